// Settings texts: every reader takes any text; whatever it accepts is written back as a
// text that reads as the same value. The first four bytes are also taken as a float.
#include "fuzzcheck.h"
#include "platform/textconv.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace tunetrawl;
using namespace tunetrawl::TextConv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto number = toNumber(text))
        fuzzCheck(std::isfinite(*number), "numbers are finite", text);
    (void)toBoolean(text);
    if (const auto v = toByte(text))
        fuzzCheck(toByte(QString::number(*v)) == v, "byte round trip", text);
    if (const auto v = toInt16(text))
        fuzzCheck(toInt16(QString::number(*v)) == v, "int16 round trip", text);
    if (const auto v = toInt32(text))
        fuzzCheck(toInt32(QString::number(*v)) == v, "int32 round trip", text);
    if (const auto v = toSingle(text)) {
        fuzzCheck(std::isfinite(*v), "singles are finite", text);
        fuzzCheck(toSingle(singleText(*v)) == (*v == 0 ? 0.0f : *v), "single round trip", text);
    }
    fuzzCheck(toBoolean(booleanText(size % 2)) == bool(size % 2), "boolean round trip");

    if (size >= sizeof(float)) {
        float raw;
        std::memcpy(&raw, data, sizeof raw);
        if (std::isfinite(raw)) {
            const QString written = singleText(raw);
            fuzzCheck(toSingle(written) == raw, "every finite single reads back", written);
        }
    }
    return 0;
}

// Any bytes parse as a list file; what was parsed saves and parses back the same, and a
// second save writes the same bytes.
#include "fuzzcheck.h"
#include "platform/listfileformat.h"

#include <cstdint>

using namespace tunetrawl;

namespace {

QByteArray save(const QList<ListItem> &items)
{
    QByteArray out;
    bool first = true;
    for (const ListItem &item : items) {
        ListFileFormat::appendLine(out, item, first);
        first = false;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<ListItem> items = ListFileFormat::parse(bytes);
    const QByteArray saved = save(items);
    const QList<ListItem> back = ListFileFormat::parse(saved);
    fuzzCheck(back.size() == items.size(), "item count survives a save");
    for (qsizetype i = 0; i < items.size(); ++i) {
        fuzzCheck(back[i].caption == items[i].caption, "caption survives", items[i].caption);
        fuzzCheck(back[i].text2 == items[i].text2, "text2 survives", items[i].text2);
        fuzzCheck(back[i].number == items[i].number, "number survives");
        fuzzCheck(back[i].icon == items[i].icon, "icon survives");
    }
    fuzzCheck(save(back) == saved, "a second save writes the same bytes");
    return 0;
}

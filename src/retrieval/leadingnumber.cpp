#include "retrieval/leadingnumber.h"

#include <cmath>
#include <limits>

namespace tunetrawl {

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    double sign = 1;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            sign = -1;
        ++i;
    }
    double value = 0;
    while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    if (i < n && text[i] == u'.') {
        double scale = 0.1;
        for (++i; i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i) {
            value += (text[i].unicode() - u'0') * scale;
            scale /= 10;
        }
    }
    return sign * value;
}

std::optional<qint32> toInt32HalfEven(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    double whole = std::floor(value);
    const double rest = value - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(whole);
}

std::optional<qint16> toInt16HalfEven(double value)
{
    const std::optional<qint32> whole = toInt32HalfEven(value);
    if (!whole || *whole < std::numeric_limits<qint16>::min()
        || *whole > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(*whole);
}

} // namespace tunetrawl

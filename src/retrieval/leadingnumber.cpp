/*
 * Reads the number in one left-to-right scan: spaces, then a sign, then integer digits, then
 * fraction digits, each weighted by a scale that shrinks tenfold. The first other character ends
 * the scan.
 */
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
        // " -2.5x" gives 2, plus 5 at scale 0.1, then the sign makes it -2.5.
        double scale = 0.1;
        for (++i; i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i) {
            value += (text[i].unicode() - u'0') * scale;
            scale /= 10;
        }
    }
    return sign * value;
}

} // namespace tunetrawl

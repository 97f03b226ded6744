#include "search/weblink.h"

bool isWebLink(QStringView text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive)
        || text.startsWith(u"https://", Qt::CaseInsensitive);
}

bool containsWebLink(QStringView text)
{
    return text.contains(u"http://", Qt::CaseInsensitive)
        || text.contains(u"https://", Qt::CaseInsensitive);
}

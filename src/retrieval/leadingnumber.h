#pragma once

#include <QStringView>

namespace tunetrawl {

// The decimal number a text begins with, read the lenient way FTP replies and
// addresses need: leading blanks skipped, an optional sign, digits with an optional
// fraction; whatever follows is ignored. A text with no digits there reads as 0.
double leadingNumber(QStringView text);

} // namespace tunetrawl

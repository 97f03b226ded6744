#pragma once

#include <QStringView>

#include <optional>

namespace tunetrawl {

// The decimal number a text begins with, read the lenient way FTP replies and
// addresses need: leading blanks skipped, an optional sign, digits with an optional
// fraction; whatever follows is ignored. A text with no digits there reads as 0.
double leadingNumber(QStringView text);

// The nearest whole number, halves to the even neighbour; nullopt outside 16 bits.
std::optional<qint16> toInt16HalfEven(double value);
// The same for a 32-bit signed number.
std::optional<qint32> toInt32HalfEven(double value);

} // namespace tunetrawl

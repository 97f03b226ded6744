#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tunetrawl {

// Conversions between the texts kept in files and the settings store and the
// values the program computes with. Every reader refuses what does not convert
// (std::nullopt), so the caller can keep its previous value.
namespace TextConv {

// A decimal number: optional blanks around it, an optional sign, digits with an
// optional decimal point ("." only) and an optional exponent. Refuses anything else,
// including "inf", "nan" and values beyond double range.
std::optional<double> toNumber(const QString &text);

// "True" / "False" in any letter case, or any number (0 false, anything else true).
std::optional<bool> toBoolean(const QString &text);

// Whole numbers: fractions round to the nearest whole number, halves to the even
// neighbour; a result outside the type's range is refused.
std::optional<quint8> toByte(const QString &text);
std::optional<qint16> toInt16(const QString &text);
std::optional<qint32> toInt32(const QString &text);
// The same rounding and range for a number already read.
std::optional<qint16> toInt16(double number);
std::optional<qint32> toInt32(double number);

// Refused when the number is beyond single-precision range.
std::optional<float> toSingle(const QString &text);

// Shortest decimal text that reads back as the same value: "1000", "1234.5".
QString singleText(float value);
QString booleanText(bool value);

} // namespace TextConv

} // namespace tunetrawl

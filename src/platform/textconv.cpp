/*
 * Converts the texts kept in settings and files to values and back. toNumber() checks the whole
 * trimmed text against a strict decimal pattern before Qt converts it, and every other reader
 * builds on it. Whole-number readers round half to even and then check the target type's range.
 * toSingle() refuses magnitudes that would become infinity as a float. The writers produce
 * shortest round-trip digits and "True"/"False".
 */
#include "platform/textconv.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace tunetrawl {

namespace TextConv {

namespace {

// Only space and tab count as blanks; a newline around a number makes it refused.
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, fraction 0.5, odd)
// gives -2.
double roundHalfEven(double x)
{
    const double down = std::floor(x);
    const double fraction = x - down;
    if (fraction > 0.5)
        return down + 1;
    if (fraction < 0.5)
        return down;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

template<typename Int>
std::optional<Int> toWholeNumber(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    const double rounded = roundHalfEven(number);
    // The range is checked after rounding: for quint8, 255.4 gives 255, 255.5 rounds to 256 and is
    // refused, and -0.4 rounds to 0 and is accepted.
    if (rounded < double(std::numeric_limits<Int>::min())
        || rounded > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(rounded);
}

template<typename Int>
std::optional<Int> toWhole(const QString &text)
{
    const std::optional<double> number = toNumber(text);
    if (!number)
        return std::nullopt;
    return toWholeNumber<Int>(*number);
}

} // namespace

std::optional<double> toNumber(const QString &text)
{
    static const QRegularExpression syntax(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = trimBlanks(text);
    // Accepts "1.", ".5" and "+3e2"; refuses ".", "1,5", hex, "inf" and "nan". The pattern sets no
    // bound on size, hence the finiteness check after it.
    if (!syntax.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> toBoolean(const QString &text)
{
    const QString trimmed = trimBlanks(text);
    // Words are tried before numbers; "2" and "-0.1" read as true, and "0.0" as false.
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = toNumber(trimmed);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

std::optional<quint8> toByte(const QString &text) { return toWhole<quint8>(text); }
std::optional<qint16> toInt16(const QString &text) { return toWhole<qint16>(text); }
std::optional<qint16> toInt16(double number) { return toWholeNumber<qint16>(number); }
std::optional<qint32> toInt32(double number) { return toWholeNumber<qint32>(number); }
std::optional<qint32> toInt32(const QString &text) { return toWhole<qint32>(text); }

std::optional<float> toSingle(const QString &text)
{
    const std::optional<double> number = toNumber(text);
    // Values up to half a step above the largest single still round to it (its shortest
    // text, "3.4028235e+38", is one of them); from there on they would round to infinity.
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;
    if (!number || std::fabs(*number) >= kRoundsToInfinity)
        return std::nullopt;
    return float(*number);
}

QString singleText(float value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    char buffer[64];
    // Without a format argument to_chars writes the shortest text that reads back as the same
    // float, well within 64 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace TextConv

} // namespace tunetrawl

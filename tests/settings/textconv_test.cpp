/*
 * Table-driven checks of the text conversions the settings use. Each to-function returns an empty
 * optional for text it refuses, and the text writers produce forms that read back unchanged.
 */
#include "platform/textconv.h"

#include <gtest/gtest.h>

#include <limits>

#include <optional>

using namespace tunetrawl;

using namespace TextConv;

TEST(TextConv, Boolean)
{
    // The words are matched without regard to case. Any other text must be a complete number,
    // where nonzero means true, so 0.4 and 1e3 count as true, while partial words, trailing
    // letters, inf and nan are refused.
    const struct { const char *text; std::optional<bool> expected; } cases[] = {
        {"True", true},   {"TRUE", true},   {"true", true},  {"False", false}, {"false", false},
        {"255", true},    {"1", true},      {"-1", true},    {"0", false},     {"0.0", false},
        {"0.4", true},    {" 1 ", true},    {"1e3", true},   {"", std::nullopt},
        {"yes", std::nullopt}, {"Tru", std::nullopt}, {"1x", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toBoolean(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(TextConv, ByteRoundsHalvesToEvenAndRefusesOutOfRange)
{
    // Rounding happens before the range check. 2.5 goes to 2 and 3.5 to 4, and 255.4 rounds to 255
    // and passes, while 255.5 rounds to 256 and fails. A comma is not taken as a decimal point.
    const struct { const char *text; std::optional<quint8> expected; } cases[] = {
        {"10", 10},   {"255", 255}, {"0", 0},      {"2.5", 2},   {"3.5", 4},   {"1.5", 2},
        {"0.5", 0},   {"2.6", 3},   {"-0.4", 0},   {" 7 ", 7},   {"1e1", 10},  {"+3", 3},
        {"255.4", 255}, {"255.5", std::nullopt}, {"256", std::nullopt}, {"-1", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toByte(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(TextConv, Int16AndInt32Limits)
{
    EXPECT_EQ(toInt16("32767"), qint16(32767));
    EXPECT_EQ(toInt16("-32768"), qint16(-32768));
    EXPECT_EQ(toInt16("32768"), std::nullopt);
    EXPECT_EQ(toInt16("2"), qint16(2));
    EXPECT_EQ(toInt16("x"), std::nullopt);
    EXPECT_EQ(toInt32("2147483647"), 2147483647);
    EXPECT_EQ(toInt32("2147483648"), std::nullopt);
    // Int32 rounds half to even as the byte conversion does, so -2.5 becomes -2.
    EXPECT_EQ(toInt32("-2.5"), -2);
}

TEST(TextConv, SingleReadsAndWritesShortestText)
{
    EXPECT_EQ(toSingle("1000"), 1000.0f);
    EXPECT_EQ(toSingle("1234.5"), 1234.5f);
    EXPECT_EQ(toSingle("-15"), -15.0f);
    EXPECT_EQ(toSingle("1e39"), std::nullopt);
    // Text is accepted only when it rounds to a finite float, and 3.40282356e38 still rounds to
    // the largest one.
    EXPECT_EQ(toSingle("3.40282356e38"), std::numeric_limits<float>::max());
    EXPECT_EQ(toSingle("3.4028236e38"), std::nullopt); // would round to infinity
    EXPECT_EQ(toSingle("Top"), std::nullopt);

    EXPECT_EQ(singleText(1000.0f), "1000");
    EXPECT_EQ(singleText(1234.5f), "1234.5");
    EXPECT_EQ(singleText(0.0f), "0");
    // Negative zero is written as plain 0.
    EXPECT_EQ(singleText(-0.0f), "0");
    EXPECT_EQ(singleText(-7.25f), "-7.25");
    // Every value reads back unchanged from its text.
    for (float v : {0.1f, 1.0f / 3.0f, 12345.678f, 16777216.0f, 3.4e38f, 1e-7f,
                    std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::denorm_min()})
        EXPECT_EQ(toSingle(singleText(v)), v) << singleText(v).toStdString();
}

TEST(TextConv, BooleanText)
{
    EXPECT_EQ(booleanText(true), "True");
    EXPECT_EQ(booleanText(false), "False");
}

// QtUISupportLayer/Sources/tests/GQUIIntSpinBoxTest.cpp - the integer rules as tables, and the
// spin box's number between prefix and suffix.
#include "GQUIIntSpinBox.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Pins how integer text is judged and repaired for a range, first through the free functions, then
// through the validator, and last through a spin box that puts a prefix and a suffix around the
// number. Judging and repairing are separate steps: text that is not acceptable can still be
// turned into a number inside the range by fixup. Rows with these two constants leave the range
// open, so only the limits of int itself can clamp them.
const int cMin = std::numeric_limits<int>::min();
const int cMax = std::numeric_limits<int>::max();

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Text that is no number counts as
// 0 and is then clamped like the rest, which is why "abc" gives 5 in the range 5 to 9.
TEST(GQUIIntSpinBoxTest, FixupReadsIntegersThenRealsAndClamps)
{
    const struct {
        const char* text;
        int bottom, top;
        const char* fixed;
    } cases[] = {
        {"2.5", cMin, cMax, "3"},
        {"-2.5", cMin, cMax, "-3"},
        {"1e9", cMin, 100, "100"},
        {"-1e9", -100, 100, "-100"},
        {" 42 ", cMin, cMax, "42"},
        {"+7", cMin, cMax, "7"},
        {"abc", cMin, cMax, "0"},
        {"abc", 5, 9, "5"},
        {"nan", cMin, cMax, "0"},
        {"99999999999999999999", cMin, cMax, "2147483647"},
        {"-99999999999", cMin, cMax, "-2147483648"},
        {"150", 1, 100, "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.fixed), FixupIntText(QString::fromLatin1(c.text), c.bottom, c.top)) << c.text;
}

// Intermediate means that the text may stand while typing goes on: 11 in the range 1 to 10, or
// 007, which has a value but not the plain spelling. Invalid is kept for characters that no
// integer contains.
TEST(GQUIIntSpinBoxTest, ValidationAcceptsOnlyTheCanonicalText)
{
    const struct {
        const char* text;
        int bottom, top;
        QValidator::State state;
    } cases[] = {
        {"12", cMin, cMax, QValidator::Acceptable},  {"-12", cMin, cMax, QValidator::Acceptable},
        {"", cMin, cMax, QValidator::Intermediate},  {"-", cMin, cMax, QValidator::Intermediate},
        {"+5", cMin, cMax, QValidator::Intermediate}, {"007", cMin, cMax, QValidator::Intermediate},
        {"0", 1, 10, QValidator::Intermediate},      {"11", 1, 10, QValidator::Intermediate},
        {"2.5", cMin, cMax, QValidator::Invalid},    {"1,5", cMin, cMax, QValidator::Invalid},
        {"1 2", cMin, cMax, QValidator::Invalid},    {"x", cMin, cMax, QValidator::Invalid},
    };
    for (const auto& c : cases) EXPECT_EQ(c.state, ValidateIntText(QString::fromLatin1(c.text), c.bottom, c.top)) << c.text;

    GQUIIntValidator validator(1, 10);
    QString text = QStringLiteral("0");
    int position = 0;
    EXPECT_EQ(QValidator::Intermediate, validator.validate(text, position));
    validator.fixup(text);
    EXPECT_EQ(QStringLiteral("1"), text);
    GQUIIntValidator defaults;
    EXPECT_EQ(cMin, defaults.bottom());
    EXPECT_EQ(cMax, defaults.top());
}

TEST(GQUIIntSpinBoxTest, TheNumberBetweenPrefixAndSuffixDecides)
{
    GQUIIntSpinBox box;
    EXPECT_EQ(cMin, box.minimum());
    EXPECT_EQ(cMax, box.maximum());
    box.setPrefix(QStringLiteral("#"));
    box.setSuffix(QStringLiteral(" pt"));
    // The bare number gets its prefix and suffix, and the cursor moves from 2 to 3, by the one
    // character of the prefix.
    QString input = QStringLiteral("12");
    int position = 2;
    EXPECT_EQ(QValidator::Acceptable, box.validate(input, position));
    EXPECT_EQ(QStringLiteral("#12 pt"), input);
    EXPECT_EQ(3, position);
    input = QStringLiteral("#2.5 pt");
    EXPECT_EQ(QValidator::Invalid, box.validate(input, position));
    // Refused as typed, the number is still repaired between the two: 2.5 rounds to 3 and both
    // ends are kept.
    box.fixup(input);
    EXPECT_EQ(QStringLiteral("#3 pt"), input);
}

} // namespace

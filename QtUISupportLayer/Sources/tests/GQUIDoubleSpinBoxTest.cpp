// QtUISupportLayer/Sources/tests/GQUIDoubleSpinBoxTest.cpp - the real-number rules as tables, and
// the spin box's number between prefix and suffix.
#include "GQUIDoubleSpinBox.h"

#include <QDoubleValidator>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// The widest range in use; the tests below expect it as the default of both the validator and the
// spin box.
const double cBottom = -999999999999.0;
const double cTop = 999999999999.0;

// Intermediate covers what can still become a number or can be fixed up: an empty text, a lone
// minus, surplus zeros, too many decimals, a value out of range. Invalid is for text that can't
// be, such as a second point, letters or an exponent.
TEST(GQUIDoubleSpinBoxTest, ValidationAcceptsOnlyTheCanonicalText)
{
    const struct {
        const char* text;
        int decimals;
        double bottom, top;
        QValidator::State state;
        // The text after validation. It differs from the input only where a decimal comma was
        // rewritten: "1,5" comes back as "1.5".
        const char* after;
    } cases[] = {
        {"1.5", 2, cBottom, cTop, QValidator::Acceptable, "1.5"},
        {"1.50", 2, cBottom, cTop, QValidator::Intermediate, "1.50"},
        {"", 2, cBottom, cTop, QValidator::Intermediate, ""},
        {"1,5", 2, cBottom, cTop, QValidator::Acceptable, "1.5"},
        {"1.5.0", 2, cBottom, cTop, QValidator::Invalid, "1.5.0"},
        {"abc", 2, cBottom, cTop, QValidator::Invalid, "abc"},
        {"1e5", 2, cBottom, cTop, QValidator::Invalid, "1e5"},
        {" 1.5", 2, cBottom, cTop, QValidator::Intermediate, " 1.5"},
        {"-", 2, cBottom, cTop, QValidator::Intermediate, "-"},
        {"-0", 2, cBottom, cTop, QValidator::Intermediate, "-0"},
        {"1.234", 2, cBottom, cTop, QValidator::Intermediate, "1.234"},
        {"5", 2, 10, 20, QValidator::Intermediate, "5"},
        {"20", 2, 10, 20, QValidator::Acceptable, "20"},
        // The default decimals: every double has a shortest text that reads back to it.
        {"1234.1", 14, cBottom, cTop, QValidator::Acceptable, "1234.1"},
        {"0.1", 14, cBottom, cTop, QValidator::Acceptable, "0.1"},
        {"١", 2, cBottom, cTop, QValidator::Invalid, "١"},
    };
    for (const auto& c : cases) {
        // The last row holds a digit outside Latin-1; decoded as UTF-8 it stays one character and
        // tests that digits other than 0 to 9 are refused.
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(c.state, ValidateDoubleText(text, c.decimals, c.bottom, c.top)) << c.text;
        EXPECT_EQ(QString::fromUtf8(c.after), text) << c.text;
    }
}

// Unreadable text counts as 0 and is then clamped like any number: "abc" gives 0 in -5 to 5, but 3
// in 3 to 9 and -3 in -9 to -3. Rounding comes with the decimals, so 1.26 at one decimal gives
// 1.3. Only zeros behind the point are trimmed ("100" stays), and -0.001 at two decimals ends as
// "0" without a sign.
TEST(GQUIDoubleSpinBoxTest, FixupGivesTheNumberClampedAndTrimmed)
{
    const struct {
        const char* text;
        int decimals;
        double bottom, top;
        const char* fixed;
    } cases[] = {
        {"abc", 2, -5, 5, "0"},
        {"abc", 2, 3, 9, "3"},
        {"abc", 2, -9, -3, "-3"},
        {"", 2, cBottom, cTop, "0"},
        {"nan", 2, cBottom, cTop, "0"},
        {"2,50", 2, cBottom, cTop, "2.5"},
        {"3.000", 3, cBottom, cTop, "3"},
        {"100", 0, cBottom, cTop, "100"},
        {"1.26", 1, cBottom, cTop, "1.3"},
        {"-0.001", 2, cBottom, cTop, "0"},
        {"1e300", 14, cBottom, cTop, "999999999999"},
        {"-inf", 14, cBottom, cTop, "-999999999999"},
        {"1234.1", 14, cBottom, cTop, "1234.1"},
        {"0.30000000000000004", 14, cBottom, cTop, "0.3"},
        {"123456789.123", 14, cBottom, cTop, "123456789.123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.fixed), FixupDoubleText(QString::fromLatin1(c.text), c.decimals, c.bottom, c.top))
            << c.text;
}

// Whatever the fix-up gives, the validator accepts: a fixed-up text is never sent round again.
TEST(GQUIDoubleSpinBoxTest, EveryFixedUpTextIsAcceptable)
{
    // Chosen for the edges: unreadable text, an exponent beyond the range of double, a value that
    // rounds to nothing even at 14 decimals, surplus digits, blanks, and numbers outside -1000 to
    // 1000. With three settings of decimals that makes 27 combinations.
    const char* const texts[] = {"abc", "1,2,3", "-1e400", "0.000000000000001", "7.77777777777777777", "  -12.5  ",
                                 "99999999999999999999", "+.", "1234.1"};
    for (int decimals : {0, 2, 14})
        for (const char* text : texts) {
            QString fixed = FixupDoubleText(QString::fromLatin1(text), decimals, -1000.0, 1000.0);
            EXPECT_EQ(QValidator::Acceptable, ValidateDoubleText(fixed, decimals, -1000.0, 1000.0))
                << text << " " << decimals << " " << fixed.toStdString();
        }
}

// Acceptable means equal to the fixed-up copy, however the validation gets there.
TEST(GQUIDoubleSpinBoxTest, AcceptableIsExactlyTheFixedUpText)
{
    // The fixed seed makes each run produce the same texts, so a failure can be repeated.
    std::mt19937 random(7);
    // Zero, point and minus appear twice, which makes leading and trailing zeros, double points
    // and stray signs more frequent. The index is taken modulo sizeof - 1 to leave out the
    // terminating null.
    const char alphabet[] = "00123456789..--+ ,";
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // Lengths run from 0 to 18, so the empty text is covered; decimals run from 0 to 15, one
        // past the default of 14.
        const int length = int(random() % 19);
        for (int k = 0; k < length; ++k) text.append(QLatin1Char(alphabet[random() % (sizeof(alphabet) - 1)]));
        const int decimals = int(random() % 16);
        const double top = (random() % 2) ? 1e6 : 999999999999.0;
        QString validated = text;
        const QValidator::State state = ValidateDoubleText(validated, decimals, -top, top);
        if (state == QValidator::Invalid) continue;
        // The fix-up is compared with the validated text, not the original, because validation may
        // have rewritten a comma: "1,5" is accepted as "1.5", which equals its fix-up while "1,5"
        // would not. Invalid texts were left out above, as the rule speaks only of the other two
        // states.
        EXPECT_EQ(FixupDoubleText(validated, decimals, -top, top) == validated, state == QValidator::Acceptable)
            << text.toStdString() << " " << decimals;
    }
}

TEST(GQUIDoubleSpinBoxTest, ValidatorUsesItsOwnRangeAndDecimals)
{
    GQUIDoubleValidator defaults;
    EXPECT_EQ(cBottom, defaults.bottom());
    EXPECT_EQ(cTop, defaults.top());
    EXPECT_EQ(14, defaults.decimals());

    // "12,34" has one decimal too many and lies above 10, so it is Intermediate; the fix-up then
    // clamps it to "10".
    GQUIDoubleValidator validator(0, 10, 1);
    QString text = QStringLiteral("12,34");
    int position = 0;
    EXPECT_EQ(QValidator::Intermediate, validator.validate(text, position));
    validator.fixup(text);
    EXPECT_EQ(QStringLiteral("10"), text);
    // Range and decimals are read at each validation: with 0 to 100 and two decimals the same
    // number is accepted by the same validator.
    validator.setRange(0, 100);
    validator.setDecimals(2);
    text = QStringLiteral("12.34");
    EXPECT_EQ(QValidator::Acceptable, validator.validate(text, position));
}

// The affixes are taken off, the number is judged alone, and both affixes are put back even if the
// input lacked them: "12" returns as "12 mm". In "12 cm" the suffix isn't found, so "12 cm" is
// taken for the number, refused, and still gets " mm" behind it.
TEST(GQUIDoubleSpinBoxTest, TheNumberBetweenPrefixAndSuffixDecides)
{
    GQUIDoubleSpinBox box;
    box.setDecimals(2);
    box.setSuffix(QStringLiteral(" mm"));
    const struct {
        const char* prefix;
        const char* input;
        QValidator::State state;
        const char* after;
    } cases[] = {
        {"", "12", QValidator::Acceptable, "12 mm"},
        {"", "12 mm", QValidator::Acceptable, "12 mm"},
        {"", "1,5 mm", QValidator::Acceptable, "1.5 mm"},
        {"", "1.50 mm", QValidator::Intermediate, "1.50 mm"},
        {"", "12 cm", QValidator::Invalid, "12 cm mm"},
        {"W ", "12 mm", QValidator::Acceptable, "W 12 mm"},
        {"W ", "W 3", QValidator::Acceptable, "W 3 mm"},
    };
    for (const auto& c : cases) {
        box.setPrefix(QString::fromLatin1(c.prefix));
        QString input = QString::fromLatin1(c.input);
        // The cursor position is passed by reference. As the text may grow or shrink during
        // validation, the position must still lie within the new text afterwards.
        int position = 1;
        EXPECT_EQ(c.state, box.validate(input, position)) << c.input;
        EXPECT_EQ(QString::fromLatin1(c.after), input) << c.input;
        EXPECT_GE(position, 0);
        EXPECT_LE(position, input.size());
    }
    // The fix-up works on the number and keeps the affixes.
    box.setPrefix(QString());
    QString input = QStringLiteral("12.50 mm");
    box.fixup(input);
    EXPECT_EQ(QStringLiteral("12.5 mm"), input);
    // Unreadable input without a suffix becomes 0 and gains the suffix.
    input = QStringLiteral("x");
    box.fixup(input);
    EXPECT_EQ(QStringLiteral("0 mm"), input);
}

// Plain QDoubleSpinBox pads to its decimals and would show 2.5 as "2.50" at two decimals; here the
// shown text must be the one the validator accepts.
TEST(GQUIDoubleSpinBoxTest, ShowsEachValueInItsCanonicalForm)
{
    GQUIDoubleSpinBox box;
    EXPECT_EQ(cBottom, box.minimum());
    EXPECT_EQ(cTop, box.maximum());
    box.setDecimals(14);
    box.setValue(1234.1);
    EXPECT_EQ(QStringLiteral("1234.1"), box.text());
    box.setDecimals(2);
    box.setValue(2.5);
    EXPECT_EQ(QStringLiteral("2.5"), box.text());
    box.setValue(-3);
    EXPECT_EQ(QStringLiteral("-3"), box.text());
}

} // namespace

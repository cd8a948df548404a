// QtUISupportLayer/Sources/tests/GQUIMeasurementUnitSpinBoxTest.cpp - values read from and shown
// as numbers with unit names, steps by the shown unit, and the lists refused.
#include "GQUIMeasurementUnitSpinBox.h"

#include "GException.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

/// Opens the conversions to the test.
class Box : public GQUIMeasurementUnitSpinBox
{
public:
    using GQUIMeasurementUnitSpinBox::GQUIMeasurementUnitSpinBox;
    using GQUIMeasurementUnitSpinBox::textFromValue;
    using GQUIMeasurementUnitSpinBox::valueFromText;
};

// Names and factors belong together by index. A factor is the number of base units in one unit, so
// here values are in seconds.
const QStringList cTimeNames = {QStringLiteral("s"), QStringLiteral("min"), QStringLiteral("h")};
const QList<int> cTimeFactors = {1, 60, 3600};

// Blanks before the number and before the unit are optional, and a bare number counts in base
// units. An unknown unit, a wrong case, a minus sign or an empty text gives 0. Too much gives the
// maximum instead of wrapping round: 999999 h would be 3,599,996,400 seconds, more than an int
// holds.
TEST(GQUIMeasurementUnitSpinBoxTest, ReadsNumbersWithUnits)
{
    Box box(cTimeNames, cTimeFactors, Qt::CaseSensitive);
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"3 min", 180}, {"3min", 180}, {"  2 h", 7200}, {"45", 45},     {"45 s", 45},
        {"3 parsec", 0}, {"3 MIN", 0}, {"-3 min", 0},   {"", 0},        {"99999999999999999999999 h", box.maximum()},
        {"999999 h", box.maximum()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, box.valueFromText(QString::fromLatin1(c.text))) << c.text;

    Box anyCase(cTimeNames, cTimeFactors, Qt::CaseInsensitive);
    EXPECT_EQ(180, anyCase.valueFromText(QStringLiteral("3 MIN")));
    // The largest int that is a whole number of hours: 2147483647 / 3600 is 596523, which makes
    // 2147482800.
    EXPECT_EQ(3600 * (std::numeric_limits<int>::max() / 3600), box.maximum());
    EXPECT_EQ(0, box.minimum());
    // With tracking off, half-typed numbers are not reported as values.
    EXPECT_FALSE(box.keyboardTracking());
}

TEST(GQUIMeasurementUnitSpinBoxTest, ShowsTheLargestUnitThatDividesTheValue)
{
    Box box(cTimeNames, cTimeFactors, Qt::CaseSensitive);
    // No unit here has the factor 1, so 30 has no name to go with it and is shown as a bare
    // number, as is 0.
    Box noSeconds({QStringLiteral("min"), QStringLiteral("h")}, {60, 3600}, Qt::CaseSensitive);
    // 7200 divides by 60 and by 3600, and the larger unit wins; 90 divides by neither and stays in
    // seconds. Zero divides by every factor, yet it is shown in the base unit, not as "0 h".
    const struct {
        const Box* box;
        int value;
        const char* text;
    } cases[] = {
        {&box, 120, "2 min"}, {&box, 90, "90 s"},     {&box, 7200, "2 h"},  {&box, 0, "0 s"},
        {&noSeconds, 0, "0"}, {&noSeconds, 30, "30"}, {&noSeconds, 120, "2 min"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.text), c.box->textFromValue(c.value)) << c.value;
        // What is shown reads back to the value.
        EXPECT_EQ(c.value, c.box->valueFromText(c.box->textFromValue(c.value))) << c.value;
    }
}

TEST(GQUIMeasurementUnitSpinBoxTest, StepsByTheShownUnit)
{
    Box box(cTimeNames, cTimeFactors, Qt::CaseSensitive);
    box.setValue(120);
    EXPECT_EQ(QStringLiteral("2 min"), box.text());
    // The step is one of the unit on show: 60 from "2 min", but 1 from "90 s" below.
    box.stepBy(1);
    EXPECT_EQ(180, box.value());
    EXPECT_EQ(QStringLiteral("3 min"), box.text());
    box.setValue(90);
    box.stepBy(-1);
    EXPECT_EQ(89, box.value());
    box.setValue(box.maximum());
    // A thousand hours more would pass the int limit, so the value has to stay at the maximum.
    box.stepBy(1000);
    EXPECT_EQ(box.maximum(), box.value());
}

TEST(GQUIMeasurementUnitSpinBoxTest, UnitNamesMatchLiterally)
{
    // Dots and brackets have a meaning in regular expressions. Read as a pattern, "in." would
    // accept "inX" and "(s)" would accept a plain "s"; both must be refused here.
    Box box({QStringLiteral("in."), QStringLiteral("(s)")}, {1, 12}, Qt::CaseSensitive);
    EXPECT_EQ(3, box.valueFromText(QStringLiteral("3 in.")));
    EXPECT_EQ(24, box.valueFromText(QStringLiteral("2 (s)")));
    EXPECT_EQ(0, box.valueFromText(QStringLiteral("3 inX")));
    QString text = QStringLiteral("2 s");
    int position = 0;
    EXPECT_EQ(QValidator::Invalid, box.validate(text, position));
    // The beginning of a unit name is unfinished, not wrong, so typing can go on.
    text = QStringLiteral("2 (");
    EXPECT_EQ(QValidator::Intermediate, box.validate(text, position));
}

TEST(GQUIMeasurementUnitSpinBoxTest, RefusesListsItCannotWorkWith)
{
    // In order: no units at all, a zero factor, a negative factor, and fewer factors than names.
    const struct {
        QStringList names;
        QList<int> factors;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("s")}, {0}},
        {{QStringLiteral("s"), QStringLiteral("min")}, {1, -60}},
        {{QStringLiteral("s"), QStringLiteral("min")}, {1}},
    };
    // The constructor itself throws, so no box with unusable lists ever comes into being.
    for (const auto& c : cases) EXPECT_THROW(Box(c.names, c.factors, Qt::CaseSensitive), GCustomException);
}

} // namespace

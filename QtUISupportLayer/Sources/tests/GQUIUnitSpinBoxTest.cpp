// QtUISupportLayer/Sources/tests/GQUIUnitSpinBoxTest.cpp - entries with units and arithmetic,
// the default unit's changes and the forced free text.
#include "GQUIUnitSpinBox.h"

#include "GPrefMemoryModule.h"
#include "GPreferences.h"
#include "GQtTestSupport.h"
#include "GUnitSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Points in one millimetre, 72 / 25.4. The box holds its value in points whatever unit it shows,
// so the tables below write a length in millimetres as a multiple of this: 25.4 mm is 72.
constexpr double cMM = 2.834645669291339;

// Finds the line edit inside the spin box, through which the tests read the text as shown; value()
// tells only the number behind it.
QLineEdit* Edit(GQUIUnitSpinBox& box)
{
    return box.findChild<QLineEdit*>();
}

/// The values of each ValueChanged.
struct EmitRecord
{
    // The connection keeps a bare pointer to this record and lasts as long as the box, so the
    // record must stay where it was made and the box must not emit once it is gone.
    explicit EmitRecord(GQUIUnitSpinBox& box)
    {
        QObject::connect(&box, &GQUIUnitSpinBox::ValueChanged, [this](double value) { values.push_back(value); });
    }
    std::vector<double> values;
};

/// The user preferences in memory for one test, the default unit chosen in them.
class GQUIUnitSpinBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module has to be in place before the default unit is set, as the unit is stored in
        // it. TearDown takes the module out again, so no test sees the unit another one chose.
        GPreferences::SetPrefModule(GPreferences::cUserModule, new GPrefMemoryModule(), true);
        GUnitSupport::SetDefaultUnitCode(GUnitSupport::cMillimeters);
    }
    void TearDown() override { GPreferences::RemovePrefModule(GPreferences::cUserModule); }

    /// Types the text over the field's and presses Enter, as a user would.
    static void Enter(GQUIUnitSpinBox& box, const QString& text)
    {
        Edit(box)->setText(text);
        PressEnter(box);
    }
    static void PressEnter(GQUIUnitSpinBox& box)
    {
        // Sent straight to the box and handled before sendEvent returns, so the box needs neither
        // a shown window nor the focus, and the event may live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&box, &press);
    }
    static void Leave(GQUIUnitSpinBox& box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&box, &out);
    }
};

struct EntryRow
{
    const char* text;
    double points;
};

// The entry function comes in as a pointer because Enter is a protected member of the fixture: the
// tests, which derive from it, can name it, but this free function cannot.
void CheckEntries(GQUIUnitSpinBox& box, const EntryRow* rows, size_t count, void (*enter)(GQUIUnitSpinBox&, const QString&))
{
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].text);
        // No row expects -1, so a text the box refuses fails its row instead of passing on the
        // value left by the row before.
        box.setValue(-1);
        enter(box, QString::fromUtf8(rows[i].text));
        // The tolerance is absolute. Near 999999999999 neighbouring doubles lie about 0.0001
        // apart, so the two rows held at a limit must match it exactly.
        EXPECT_NEAR(rows[i].points, box.value(), 1e-9);
    }
}

TEST_F(GQUIUnitSpinBoxTest, EntriesInMillimetres)
{
    // A number without unit counts in millimetres, and comma and point both mark decimals: "1 in +
    // 2,54 cm" is 72 + 72 = 144. "3 * 2" is 6 mm, so the second factor is taken as a plain number
    // and not turned into points as well. The row of ten ones fills the largest number of terms an
    // entry may have.
    const EntryRow rows[] = {
        {"10", 10 * cMM},
        {"1 in + 2,54 cm", 144},
        {"1 in + 2.54 cm", 144},
        {"2 * 3 mm", 6 * cMM},          // a unitless left side takes the right side's unit
        {"6 mm / 2", 3 * cMM},
        {"5 mm / 0", 5 * cMM},          // a division by 0 is left out
        {"10 mm - 5 mm", 5 * cMM},      // the minus standing apart
        {"10 mm -5 mm", 5 * cMM},       // the minus as the number's sign
        {"10 MM", 10 * cMM},
        {"1 IN", 72},
        {"5 mm *", 5 * cMM},            // a term without number ends the evaluation
        {"1 in * 2", 144},
        {"3 * 2", 6 * cMM},
        {"12 p", 144},
        {"1 pt + 1 p", 13},
        {"10 mm 5", 15 * cMM},          // no operator adds
        {",5 cm", 14.173228346456693},
        {"  4  mm  +  1  ", 5 * cMM},
        {"1+1+1+1+1+1+1+1+1+1", 10 * cMM},
        {"99999999999999 mm", 999999999999.0},   // held at the maximum
        {"-99999999999999 in", -999999999999.0},
    };
    GQUIUnitSpinBox box;
    EXPECT_EQ(4, box.decimals());
    CheckEntries(box, rows, std::size(rows), Enter);
}

TEST_F(GQUIUnitSpinBoxTest, EntriesInPoints)
{
    // Replaces the fixture's millimetres before the box is made, so the box starts out in points.
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cPoints);
    // Only numbers without any unit to borrow change their meaning against the millimetre table:
    // "1 cm + 1" adds one point here, while "2 * 3 mm" is 6 mm under both defaults.
    const EntryRow rows[] = {
        {"10", 10},
        {"2 * 3 mm", 6 * cMM},
        {"1 in / 2", 36},
        {"10 - 4", 6},
        {"1 cm + 1", 28.346456692913385 + 1},
        {"3 * 2", 6},
    };
    GQUIUnitSpinBox box;
    EXPECT_EQ(4, box.decimals());
    CheckEntries(box, rows, std::size(rows), Enter);
}

TEST_F(GQUIUnitSpinBoxTest, AnEntryIsShownInTheDefaultUnit)
{
    GQUIUnitSpinBox box;
    EmitRecord emitted(box);
    Enter(box, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(28.34645669291339, box.value());
    EXPECT_EQ(QStringLiteral("10 mm"), Edit(box)->text());
    // Setting the text and pressing Enter together emit once. The assertion also guards the read
    // of the first element.
    ASSERT_EQ(1u, emitted.values.size());
    EXPECT_DOUBLE_EQ(28.34645669291339, emitted.values[0]);
}

TEST_F(GQUIUnitSpinBoxTest, BadInputLeavesTheValue)
{
    GQUIUnitSpinBox box;
    Enter(box, QStringLiteral("10"));
    // Connected after the valid entry, so that entry's signal is not recorded and the list must
    // still be empty at the end.
    EmitRecord emitted(box);
    // Each text breaks the syntax: no number, unknown units (m and km, though mm is one), an
    // unknown operator, a term that is no number, an exponent, and eleven terms where ten are the
    // limit.
    const char* const bad[] = {"abc", "5 m", "1 in % 2", "5 km", "1 in + x", "1e5", "1+1+1+1+1+1+1+1+1+1+1"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Enter(box, QString::fromUtf8(text));
        // Leaving after Enter checks that the refused text is not picked up on the second occasion
        // either.
        Leave(box);
        EXPECT_DOUBLE_EQ(10 * cMM, box.value());
        EXPECT_EQ(QStringLiteral("10 mm"), Edit(box)->text());
    }
    EXPECT_TRUE(emitted.values.empty());
}

TEST_F(GQUIUnitSpinBoxTest, PreferencesChangedReformatsInTheNewUnit)
{
    GQUIUnitSpinBox box;
    // setValue takes points, not the shown unit: 72 is one inch and so appears as 25.4 mm.
    box.setValue(72);
    EXPECT_EQ(QStringLiteral("25.4 mm"), Edit(box)->text());
    struct Row
    {
        GUnitSupport::Unit unit;
        const char* shown;
        int decimals;
    };
    // The box starts in millimetres and no row repeats the unit before it, so every row is a real
    // change of unit.
    const Row rows[] = {
        {GUnitSupport::cInches, "1 in", 4},
        {GUnitSupport::cCentimeters, "2.54 cm", 3},
        {GUnitSupport::cPicas, "6 p", 3},
        {GUnitSupport::cPoints, "72 pt", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        GUnitSupport::SetDefaultUnitCode(row.unit);   // sends signal 105
        EXPECT_EQ(QString::fromUtf8(row.shown), Edit(box)->text());
        EXPECT_EQ(row.decimals, box.decimals());
        EXPECT_DOUBLE_EQ(GUnitSupport::GetFactorForUnitCode(row.unit), box.singleStep());
        // Only the display, the decimals and the step follow the unit; the value in points stays
        // as it was.
        EXPECT_DOUBLE_EQ(72, box.value());
    }
}

TEST_F(GQUIUnitSpinBoxTest, ForcedTextShowsUntilTheUserTypesAnEntry)
{
    GQUIUnitSpinBox box;
    box.forceText(QStringLiteral("Mixed"));
    EXPECT_TRUE(box.IsFreeText());
    EXPECT_EQ(QStringLiteral("Mixed"), Edit(box)->text());

    box.forceText(QStringLiteral("12.5"));   // a number is a value
    EXPECT_FALSE(box.IsFreeText());
    // A forced number is read in points, unlike a typed one: typing 12.5 in this field would give
    // 12.5 mm, about 35.43 points.
    EXPECT_DOUBLE_EQ(12.5, box.value());

    // A value that is not a number cannot be held, so it turns into free text; the next finite
    // value ends that state.
    box.forceValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(box.IsFreeText());
    EXPECT_EQ(QStringLiteral("nan"), Edit(box)->text());
    box.forceValue(20);
    EXPECT_FALSE(box.IsFreeText());
    EXPECT_DOUBLE_EQ(20, box.value());

    box.forceText(QStringLiteral("Mixed"));
    // Connected after the text is forced, so the single signal counted below belongs to the entry.
    EmitRecord emitted(box);
    Enter(box, QStringLiteral("2 mm"));
    EXPECT_FALSE(box.IsFreeText());
    EXPECT_DOUBLE_EQ(2 * cMM, box.value());
    EXPECT_EQ(QStringLiteral("2 mm"), Edit(box)->text());
    EXPECT_EQ(1u, emitted.values.size());
}

TEST_F(GQUIUnitSpinBoxTest, ClearShowsNothingAndHoldsZero)
{
    GQUIUnitSpinBox box;
    box.setValue(30);
    box.clear();
    EXPECT_TRUE(box.IsFreeText());
    EXPECT_DOUBLE_EQ(0, box.value());
    EXPECT_EQ(QString(), Edit(box)->text());
}

/// Leaving or confirming a field that shows a forced text the entry syntax accepts (blank, a
/// lone sign, a unit without number) keeps the user's value and shows it again, never 0.
TEST_F(GQUIUnitSpinBoxTest, LeavingAForcedTextKeepsTheLastValue)
{
    const char* const forced[] = {"", " ", "-", "+", "mm", "."};
    for (const char* text : forced) {
        for (const bool byEnter : {false, true}) {
            SCOPED_TRACE(std::string(text) + (byEnter ? " (Enter)" : " (focus out)"));
            // A new box for each text and each way of confirming, so that no state carries over
            // from the round before.
            GQUIUnitSpinBox box;
            Enter(box, QStringLiteral("10"));
            EmitRecord emitted(box);
            box.forceText(QString::fromUtf8(text));
            // If the forced text were not free text, the checks after leaving would prove nothing.
            ASSERT_TRUE(box.IsFreeText());
            if (byEnter)
                PressEnter(box);
            else
                Leave(box);
            EXPECT_DOUBLE_EQ(10 * cMM, box.value());
            EXPECT_TRUE(emitted.values.empty());
            EXPECT_FALSE(box.IsFreeText());
            EXPECT_EQ(QStringLiteral("10 mm"), Edit(box)->text());
        }
    }
}

/// Whatever is typed, the value stays a number within the range.
TEST_F(GQUIUnitSpinBoxTest, RandomEntriesKeepAFiniteValueInRange)
{
    // Digits, both decimal marks, the operators and the letters of the units in both cases, plus
    // characters such as x that belong to no unit, so that valid and refused entries both turn up.
    const QString alphabet = QStringLiteral("0123456789.,+-*/| ptincmPTINCMx");
    GQUIUnitSpinBox box;
    // A fixed seed repeats the same texts on each run with the same C library; the trace below
    // names the one that failed.
    std::srand(41);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        // Lengths run from 0 to 39, so the empty entry is among them.
        for (int n = std::rand() % 40; n > 0; --n) text += alphabet[std::rand() % alphabet.size()];
        SCOPED_TRACE(text.toStdString());
        Enter(box, text);
        ASSERT_TRUE(std::isfinite(box.value()));
        ASSERT_LE(std::fabs(box.value()), 999999999999.0);
    }
    // Numbers beyond a double's range.
    const QString huge(400, QLatin1Char('9'));
    // 400 nines exceed the largest double, about 1.8e308. In plain double arithmetic they become
    // infinity, and infinity minus infinity or times 0 is not a number, which no later clamp to
    // the range would mend.
    for (const QString& text : {huge, huge + QStringLiteral(" - ") + huge, huge + QStringLiteral(" * 0"),
                                QStringLiteral("-") + huge + QStringLiteral(" in")}) {
        SCOPED_TRACE(text.left(20).toStdString());
        Enter(box, text);
        EXPECT_TRUE(std::isfinite(box.value())) << box.value();
        EXPECT_LE(std::fabs(box.value()), 999999999999.0);
    }
}

TEST_F(GQUIUnitSpinBoxTest, TheEntryExpressionHasThreeGroupsPerTerm)
{
    // A local object, because QRegExp keeps the captures of its last match in itself.
    QRegExp expression = GQUIUnitSpinBox::MakeEntryExpression();
    // Ten terms of three groups each: operator, number, unit. The second term thus begins at group
    // 4, and an eleventh term has no place in the expression.
    EXPECT_EQ(30, expression.captureCount());
    ASSERT_TRUE(expression.exactMatch(QStringLiteral("3 mm + 0,5 in")));
    EXPECT_EQ(QStringLiteral("3"), expression.cap(2));
    EXPECT_EQ(QStringLiteral("mm"), expression.cap(3));
    EXPECT_EQ(QStringLiteral("+"), expression.cap(4));
    EXPECT_EQ(QStringLiteral("0,5"), expression.cap(5));
    EXPECT_EQ(QStringLiteral("in"), expression.cap(6));
    EXPECT_FALSE(expression.exactMatch(QStringLiteral("1 in % 2")));
}

} // namespace

// QtUISupportLayer/Sources/tests/GQUISpinBoxTypingTest.cpp - the layer's spin boxes typed into,
// pasted into and stepped with real keys on a real X server, under a German parent too.
#include "GQUIDoubleSpinBox.h"
#include "GQUIIntSpinBox.h"
#include "GQUIMeasurementUnitSpinBox.h"

#include "GQUITestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

/// Replaces the box's text with typed keys, then Return.
void Enter(QAbstractSpinBox* box, const QString& keys)
{
    // The keys go straight to the box's inner line edit. Ctrl+A selects the whole text, suffix or
    // unit included, so the first accepted character replaces all of it. Return then ends the
    // editing, which is when the box settles its text and value.
    QLineEdit* edit = box->findChild<QLineEdit*>();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
}

/// The shown text is one the box reads back as it stands.
bool ShowsReadableText(QAbstractSpinBox* box)
{
    // validate takes its text by reference and may rewrite it, so it gets a copy, and the
    // comparison afterwards fails if the validator had to change anything.
    QString text = box->text();
    int position = 0;
    return box->validate(text, position) == QValidator::Acceptable && text == box->text();
}

/// A window of a German locale holding one box of each kind.
class GQUISpinBoxTypingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt hands a parent's locale down to child widgets that set none of their own, so the
        // boxes made below meet German number rules.
        mWindow.setLocale(QLocale(QLocale::German, QLocale::Germany));
        auto* layout = new QVBoxLayout(&mWindow);
        mReal = new GQUIDoubleSpinBox(&mWindow);
        mReal->setDecimals(2);
        mReal->setSuffix(QStringLiteral(" mm"));
        mInteger = new GQUIIntSpinBox(&mWindow);
        // Names and factors pair by position: "min" is the second name and 60 the second factor,
        // so "3 min" is 3 × 60 = 180.
        mTime = new GQUIMeasurementUnitSpinBox({QStringLiteral("s"), QStringLiteral("min"), QStringLiteral("h")},
                                               {1, 60, 3600}, Qt::CaseSensitive, &mWindow);
        layout->addWidget(mReal);
        layout->addWidget(mInteger);
        layout->addWidget(mTime);
        // A widget has the keyboard focus only in an active window. When activation fails, the
        // fatal assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(ShowActive(&mWindow));
    }

    QWidget mWindow;
    // The boxes are children of mWindow and are deleted with it. Each test gets a new fixture,
    // hence new boxes.
    GQUIDoubleSpinBox* mReal = nullptr;
    GQUIIntSpinBox* mInteger = nullptr;
    GQUIMeasurementUnitSpinBox* mTime = nullptr;
};

TEST_F(GQUISpinBoxTypingTest, ATypedNumberGetsItsSuffixBack)
{
    mReal->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return mReal->hasFocus(); }));
    QLineEdit* edit = mReal->findChild<QLineEdit*>();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("12"));
    // Selecting all and typing removed " mm" too, yet it is back before Return. No zeros are added
    // for the two decimals.
    EXPECT_EQ(QStringLiteral("12 mm"), edit->text());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(12.0, mReal->value());

    // A German parent changes nothing: the point is the decimal point, "," one too.
    Enter(mReal, QStringLiteral("2,5"));
    EXPECT_EQ(2.5, mReal->value());
    EXPECT_EQ(QStringLiteral("2.5 mm"), mReal->text());
    // German formatting would group the digits with points, as in 1.234,5 and 1.234.567. Both
    // boxes must show plain digits.
    mReal->setValue(1234.5);
    EXPECT_EQ(QStringLiteral("1234.5 mm"), mReal->text());
    mInteger->setValue(1234567);
    EXPECT_EQ(QStringLiteral("1234567"), mInteger->text());
    SaveScreenshot(&mWindow, "GQUISpinBoxes");
}

TEST_F(GQUISpinBoxTypingTest, NoiseNeverLeavesAnUnreadableText)
{
    QApplication::clipboard()->setText(QStringLiteral("1x2;y"));
    // A box keeps what the previous case left in it, so the later cases for a box also start from
    // the text its earlier noise produced.
    const struct {
        QAbstractSpinBox* box;
        const char* keys;
    } cases[] = {
        {mReal, "abc"},      {mReal, "1.2.3"},  {mReal, "99999999999999999"}, {mReal, "-"},
        {mReal, "7.777"},    {mInteger, "abc"}, {mInteger, "99999999999"},   {mInteger, "+"},
        {mInteger, "1.5"},   {mTime, "abc"},    {mTime, "3 parsec"},         {mTime, "99999999999 h"},
    };
    for (const auto& c : cases) {
        c.box->setFocus();
        Enter(c.box, QString::fromLatin1(c.keys));
        EXPECT_TRUE(ShowsReadableText(c.box)) << c.keys << " -> " << c.box->text().toStdString();
        // Pasted noise is refused or fixed up alike.
        QLineEdit* edit = c.box->findChild<QLineEdit*>();
        // Typed characters are checked one by one, but a paste arrives as one insertion, so it
        // takes a different way through the validation.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(ShowsReadableText(c.box)) << c.keys << " pasted -> " << c.box->text().toStdString();
    }
    // The value must end at 999999999999.0 however many more nines are typed. The lambda runs at
    // once, so the value is read right after Return.
    EXPECT_EQ(999999999999.0, [this] {
        mReal->setFocus();
        Enter(mReal, QStringLiteral("99999999999999999"));
        return mReal->value();
    }());
    // With two decimals 7.777 is rounded to 7.78, not cut to 7.77.
    EXPECT_EQ(7.78, [this] {
        Enter(mReal, QStringLiteral("7.777"));
        return mReal->value();
    }());
}

TEST_F(GQUISpinBoxTypingTest, UnitsAreTypedAndStepped)
{
    // The signal's type is spelled out because valueChanged can be overloaded. The spy starts
    // before the first key, so its count covers the whole entry.
    QSignalSpy changed(mTime, QOverload<int>::of(&QSpinBox::valueChanged));
    mTime->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return mTime->hasFocus(); }));
    QLineEdit* edit = mTime->findChild<QLineEdit*>();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("3 min"));
    EXPECT_EQ(0, changed.count()); // only when editing finishes
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(180, mTime->value());
    EXPECT_EQ(QStringLiteral("3 min"), mTime->text());
    EXPECT_EQ(1, changed.count());

    // A step counts in the shown unit: one minute more makes 180 + 60 = 240, not 181.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(240, mTime->value());
    EXPECT_EQ(QStringLiteral("4 min"), mTime->text());

    // A number without a unit is taken in seconds, even though the box showed minutes before. The
    // next step is then one second, from 90 to 91.
    Enter(mTime, QStringLiteral("90"));
    EXPECT_EQ(QStringLiteral("90 s"), mTime->text());
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(91, mTime->value());

    // Letters that make no unit are refused as they are typed.
    Enter(mTime, QStringLiteral("3 parsec"));
    // Of the letters in "parsec" only the s begins one of the box's units, so the entry comes down
    // to 3 s, worth 3 × 1.
    EXPECT_EQ(3, mTime->value());
    EXPECT_EQ(QStringLiteral("3 s"), mTime->text());
}

} // namespace

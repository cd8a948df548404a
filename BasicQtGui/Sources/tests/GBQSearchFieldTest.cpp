// BasicQtGui/Sources/tests/GBQSearchFieldTest.cpp - typing, commits, the history and its menu, on
// a shown search field with real keystrokes and clicks.
#include "GBQSearchField.h"

#include "GBQTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// A shown, active search field with the keyboard focus in its line edit.
class GBQSearchFieldTest : public ::testing::Test
{
protected:
    // Keystrokes need a field that has the focus in an active window, so the set-up waits for
    // activation first. If that fails, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        mField.resize(240, 23);
        mField.show();
        mField.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mField));
        mField.lineEdit()->setFocus();
    }

    /// Where the text cursor of the empty line edit stands.
    int TextLeft() const { return mField.lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(); }
    // Flattens the menu into one list, with each separator as two hyphens, so that a single
    // comparison checks texts, order and separators together.
    QStringList MenuTexts() const
    {
        QStringList texts;
        for (const QAction* action : mField.menu()->actions())
            texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        return texts;
    }

    GBQSearchField mField;
    // Declared after mField because it connects to it: members are built in this order and
    // destroyed in reverse, so the field outlives its spy. The count is the number of commits so
    // far.
    QSignalSpy mCommits{&mField, &GBQSearchField::searchTextChanged};
};

TEST_F(GBQSearchFieldTest, KeystrokesInQuickSuccessionGiveOneCommitOfTheFinalText)
{
    QTest::keyClicks(mField.lineEdit(), QStringLiteral("cat"));
    // Typing alone commits nothing yet; the commit arrives later, while wait() below runs the
    // event loop.
    EXPECT_EQ(0, mCommits.count());
    ASSERT_TRUE(mCommits.wait(3000));
    // wait() returns false when the time passes without a signal. A field that delayed each
    // keystroke separately would commit again in this period.
    EXPECT_FALSE(mCommits.wait(800)) << "a second commit";
    EXPECT_EQ(1, mCommits.count());
    EXPECT_EQ(QStringList({"cat"}), mField.history());
    ASSERT_NE(nullptr, mField.menu());
    ASSERT_EQ(1, mField.menu()->actions().size());
    // The identifier is spelled out here, so a change of the value stored in the action shows up
    // as a failure.
    EXPECT_EQ(QVariant(QStringLiteral("com.harbrix.GBQSearchField.history.action")),
              mField.menu()->actions().first()->data());
    EXPECT_TRUE(GBQSearchField::isHistoryAction(mField.menu()->actions().first()));
    SaveScreenshot(mField.grab().toImage(), QStringLiteral("search-field-typed"));
}

TEST_F(GBQSearchFieldTest, TheHistoryKeepsTheMostRecentFirstWithoutDuplicatesUpToItsMaximum)
{
    mField.setHistory({"one", "two", "three"});
    // setText commits at once, with no event loop in between, and the count of 1 shows that
    // setHistory committed nothing. The entry two moves from second place to the front instead of
    // appearing twice.
    mField.setText(QStringLiteral("two"));
    EXPECT_EQ(1, mCommits.count());
    EXPECT_EQ(QStringList({"two", "one", "three"}), mField.history());
    EXPECT_EQ(QStringList({"two", "one", "three"}), MenuTexts());

    // With room for two entries, committing c in front of a, b pushes out b, the oldest.
    mField.setMaxHistory(2);
    mField.setHistory({"a", "b"});
    mField.setText(QStringLiteral("c"));
    EXPECT_EQ(QStringList({"c", "a"}), mField.history());

    // Choosing an entry in the menu commits it at once.
    mField.menu()->actions().at(1)->trigger();
    EXPECT_EQ(QStringLiteral("a"), mField.text());
    EXPECT_EQ(QStringList({"a", "c"}), mField.history());
    // The three commits so far are two, c and the a chosen from the menu; setHistory and
    // setMaxHistory added none.
    EXPECT_EQ(3, mCommits.count());

    // Switching the history off stops the recording only: the commit is still signalled, and the
    // entries already there stay.
    mField.setHistoryEnabled(false);
    mField.setText(QStringLiteral("unrecorded"));
    EXPECT_EQ(4, mCommits.count());
    EXPECT_EQ(QStringList({"a", "c"}), mField.history());
}

TEST_F(GBQSearchFieldTest, TheClearButtonCommitsTheEmptyTextAtOnce)
{
    mField.setText(QStringLiteral("dog"));
    // Forgets the commit of dog, so that the count below belongs to the click alone.
    mCommits.clear();
    auto* clear = mField.findChild<GBQSearchField::ClearButton*>();
    ASSERT_NE(nullptr, clear);
    ASSERT_TRUE(clear->isVisible());
    SaveScreenshot(mField.grab().toImage(), QStringLiteral("search-field-clear-button"));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(1, mCommits.count());
    EXPECT_EQ(QString(), mField.text());
    // The button is visible only while there is text to clear, so it vanishes with its own click.
    EXPECT_FALSE(clear->isVisible());
    // The empty text was committed but is not recorded as an entry.
    EXPECT_EQ(QStringList({"dog"}), mField.history());
}

TEST_F(GBQSearchFieldTest, TheOwnersActionsFollowTheHistoryBehindASeparator)
{
    // Measured before the menu has any action, so that the difference below is the menu mark's
    // share alone.
    const int textLeftWithout = TextLeft();
    QAction* owner = mField.addMenuAction(QStringLiteral("Owner"));
    ASSERT_NE(nullptr, owner);
    // The line edit's text moves right to make room for the menu mark: 18 px of padding, then 23.
    EXPECT_EQ(textLeftWithout + 5, TextLeft());
    EXPECT_FALSE(GBQSearchField::isHistoryAction(owner));

    mField.setText(QStringLiteral("first"));
    // The separator appears only once there is history to divide from the owner's actions. Later
    // commits go in above it and leave the owner's part in place.
    EXPECT_EQ(QStringList({"first", "--", "Owner"}), MenuTexts());
    mField.setText(QStringLiteral("second"));
    EXPECT_EQ(QStringList({"second", "first", "--", "Owner"}), MenuTexts());
    mField.addMenuAction(QStringLiteral("More"));
    EXPECT_EQ(QStringList({"second", "first", "--", "Owner", "More"}), MenuTexts());

    // Emptying the history takes the separator away too, while the owner's actions survive in the
    // order they were added.
    mField.setHistory({});
    EXPECT_EQ(QStringList({"Owner", "More"}), MenuTexts());
    SaveScreenshot(mField.grab().toImage(), QStringLiteral("search-field-menu-mark"));
}

TEST(GBQSearchFieldPaintTest, TheMagnifierIsACircleWithAHandleAndAMarkForTheMenu)
{
    QImage plain(23, 23, QImage::Format_RGB32);
    plain.fill(Qt::white);
    QImage marked = plain;
    {
        // Both painters end with this block, so the two pictures are finished before their pixels
        // are read. They differ in the last argument only, which asks for the mark.
        QPainter painter(&plain);
        GBQSearchField::paintMagnifier(painter, 23, 23, Qt::black, false);
        QPainter markedPainter(&marked);
        GBQSearchField::paintMagnifier(markedPainter, 23, 23, Qt::black, true);
    }
    SaveScreenshot(marked.scaled(92, 92), QStringLiteral("magnifier"));
    // The circle's square is left 6, top 5, side 8; the pen is 2 wide and antialiased.
    const QRect ink = BoundingBox(plain, qRgb(0, 0, 0));
    // Half of the 2 px pen lies outside the circle's square, so ink may begin at 5; the bound of 4
    // leaves a pixel for antialiasing.
    EXPECT_GE(ink.left(), 4);
    EXPECT_LE(ink.top(), 5);
    // The middle of the circle: 6 + 8 / 2 = 10 across and 5 + 8 / 2 = 9 down.
    EXPECT_TRUE(Is(plain, 10, 9, qRgb(255, 255, 255))) << "the circle is hollow";
    // Antialiasing mixes the pen with the white ground, so edge pixels are tested for being dark
    // rather than for pure black.
    EXPECT_LT(qGray(plain.pixel(6, 9)), 128) << "left of the circle";
    EXPECT_LT(qGray(plain.pixel(14, 14)), 128) << "the handle, down to the right";
    EXPECT_TRUE(Is(plain, 17, 17, qRgb(255, 255, 255))) << "the handle ends 3 px further";
    // The mark is the only ink the second picture adds, right of the circle.
    int added = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 23; ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y)) {
                ++added;
                // The circle's square ends at 6 + 8 = 14, so added ink further left would mean the
                // mark touches the circle.
                EXPECT_GE(x, 14);
            }
    // Asks for at least four changed pixels, so that a missing mark or a stray pixel does not
    // pass.
    EXPECT_GT(added, 3);
}

TEST(GBQSearchFieldSizeTest, TheWidthHintReplacesTheWidthOfTheSizeHint)
{
    GBQSearchField field(nullptr, 150);
    EXPECT_EQ(150, field.width());
    // The height is taken from the field itself, as it depends on style and font; only the width
    // is replaced by the hint.
    const QSize natural = field.sizeHint();
    field.setWidthHint(321);
    EXPECT_EQ(QSize(321, natural.height()), field.sizeHint());
    EXPECT_EQ(0, GBQSearchField::commonPrefixLength(QString(), QStringLiteral("a")));
    // The words search and seat share s, e, a and part at the fourth letter, which gives 3. The
    // next line shows that case counts: S and s already differ.
    EXPECT_EQ(3, GBQSearchField::commonPrefixLength(QStringLiteral("search"), QStringLiteral("seat")));
    EXPECT_EQ(0, GBQSearchField::commonPrefixLength(QStringLiteral("Search"), QStringLiteral("search")));
}

} // namespace

// BasicQtGui/Sources/tests/SearchWidgetBaseTest.cpp - the words of a search text, the history
// above the options, and the options menu with real clicks.
#include "SearchWidgetBase.h"

#include "GBQTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The expected order is by kind, not by position: "'one' and 'two'" gives one, two, and. A quote
// pairs only with its own kind, so the apostrophe in "it's" keeps the later double-quoted phrase
// from being seen and the text falls apart into it, s, big, cat. An empty pair of quotes gives no
// word.
TEST(SearchWidgetBaseSplitTest, QuotedPhrasesComeFirstThenTheWords)
{
    const struct {
        const char* text;
        QStringList words;
    } cases[] = {
        {"'big cat', dog", {"big cat", "dog"}},
        {"\"big cat\" dog", {"big cat", "dog"}},
        {"it's \"big cat\"", {"it", "s", "big", "cat"}},
        {"big \"cat", {"big", "cat"}},
        {"a;b,c", {"a", "b", "c"}},
        {"  ", {}},
        {"'' x", {"x"}},
        {"'one' and 'two'", {"one", "two", "and"}},
    };
    for (const auto& row : cases) {
        // The rows share one check, so the trace tells which text failed.
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.words, SearchWidgetBase::splitSearchText(QString::fromUtf8(row.text)));
    }
}

/// Shows what the history holds after each addition, and lets a test add at once what the
/// history timer would add after 2.5 s.
class TestSearchWidget : public SearchWidgetBase
{
public:
    TestSearchWidget() : SearchWidgetBase(nullptr, 220) {}
    using SearchWidgetBase::historyAdd;

    // The list last given to the hook; empty until the first call.
    QStringList history;
    // Counts the calls, so that a test can tell an addition that was ignored from one that was
    // reported.
    int changes = 0;

protected:
    void historyChanged(const QStringList& texts) override
    {
        history = texts;
        ++changes;
    }
};

/// A shown search widget whose menu holds two checkable options (types 1 and 2).
class SearchWidgetBaseTest : public ::testing::Test
{
protected:
    // The line edit takes keyboard focus only in an active window, so the test waits for the
    // activation; a failure here makes gtest skip the test body.
    void SetUp() override
    {
        mCase = AddOption(QStringLiteral("Match case"), 1);
        mWhole = AddOption(QStringLiteral("Whole words"), 2);
        mWidget.show();
        mWidget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mWidget));
    }

    QAction* AddOption(const QString& text, int type)
    {
        QAction* option = mWidget.menu()->addAction(text);
        option->setCheckable(true);
        // getSearchSettings finds an option by this number.
        option->setData(type);
        return option;
    }
    // Separators become "--", so that one list comparison checks the entries, their order and the
    // dividing line.
    QStringList MenuTexts()
    {
        QStringList texts;
        for (const QAction* action : mWidget.menu()->actions())
            texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        return texts;
    }
    void Enter(const QString& text)
    {
        mWidget.lineEdit()->setText(text);
        mWidget.historyAdd();
    }

    TestSearchWidget mWidget;
    QAction* mCase = nullptr;
    QAction* mWhole = nullptr;
    // Declared after mWidget because the spy connects to it when constructed; it is also destroyed
    // first.
    QSignalSpy mSearches{&mWidget, &SearchWidgetBase::search};
};

TEST_F(SearchWidgetBaseTest, TypingSearchesOnceAndATextLeftAloneEntersTheHistory)
{
    // Without a maximum the history takes nothing in.
    mWidget.setMaxHistory(3);
    mWidget.lineEdit()->setFocus();
    QTest::keyClicks(&mWidget, QStringLiteral("owl"));
    EXPECT_EQ(QStringLiteral("owl"), mWidget.lineEdit()->text());
    // The first wait takes the search that the typing starts; the second must time out, which
    // shows that three key presses led to one search and not three.
    ASSERT_TRUE(mSearches.wait(2000));
    EXPECT_FALSE(mSearches.wait(300));
    EXPECT_EQ(1, mSearches.count());
    // The limit of 5 s leaves room for the history timer's 2.5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mWidget.changes == 1; }, 5000));
    EXPECT_EQ(QStringList({"owl"}), mWidget.history);
    EXPECT_EQ(QStringList({"owl", "--", "Match case", "Whole words"}), MenuTexts());
    SaveScreenshot(mWidget.grab().toImage(), QStringLiteral("search-widget-typed"));
}

TEST_F(SearchWidgetBaseTest, TheHistoryHoldsTheMostRecentTextsAboveTheOptions)
{
    mWidget.setMaxHistory(3);
    for (const char* text : {"alpha", "beta", "gamma"}) Enter(QString::fromLatin1(text));
    EXPECT_EQ(QStringList({"gamma", "beta", "alpha", "--", "Match case", "Whole words"}), MenuTexts());
    // A fourth text in a history of three pushes out the oldest, alpha.
    Enter(QStringLiteral("delta"));
    EXPECT_EQ(QStringList({"delta", "gamma", "beta", "--", "Match case", "Whole words"}), MenuTexts());
    EXPECT_EQ(QStringList({"delta", "gamma", "beta"}), mWidget.history);
    // Neither a text that differs from a held one only in case nor an empty one is reported: the
    // count stays at the four additions alpha, beta, gamma and delta.
    Enter(QStringLiteral("GAMMA"));
    Enter(QString());
    EXPECT_EQ(4, mWidget.changes);

    // Lowering the maximum shortens the menu at once and keeps the newest text. That this is delta
    // also shows that GAMMA did not move gamma to the front.
    mWidget.setMaxHistory(1);
    EXPECT_EQ(QStringList({"delta", "--", "Match case", "Whole words"}), MenuTexts());
    Enter(QStringLiteral("epsilon"));
    EXPECT_EQ(QStringList({"epsilon", "--", "Match case", "Whole words"}), MenuTexts());
}

TEST_F(SearchWidgetBaseTest, WithoutAMaximumOrOptionsNothingEntersTheHistory)
{
    // The fixture sets no maximum, so this addition is ignored although the menu has options. The
    // second widget is the opposite case: a maximum but no options.
    Enter(QStringLiteral("alpha"));
    EXPECT_EQ(0, mWidget.changes);
    EXPECT_EQ(QStringList({"Match case", "Whole words"}), MenuTexts());

    TestSearchWidget bare;
    bare.setMaxHistory(3);
    bare.lineEdit()->setText(QStringLiteral("alpha"));
    bare.historyAdd();
    EXPECT_EQ(0, bare.changes);
    EXPECT_TRUE(bare.menu()->actions().isEmpty());
}

TEST_F(SearchWidgetBaseTest, ChoosingAHistoryEntrySearchesTwice)
{
    mWidget.setMaxHistory(3);
    Enter(QStringLiteral("alpha"));
    Enter(QStringLiteral("beta"));
    mSearches.clear();
    // The menu reads beta, alpha, "--" and the options, so index 1 is alpha.
    mWidget.menu()->actions().at(1)->trigger();
    EXPECT_EQ(QStringLiteral("alpha"), mWidget.lineEdit()->text());
    EXPECT_EQ(2, mSearches.count());
    EXPECT_EQ(QStringList({"alpha"}), mWidget.getSearchStringList());
    // The same entry again changes no text; it still searches twice, and no flag is left over.
    mWidget.menu()->actions().at(1)->trigger();
    EXPECT_EQ(4, mSearches.count());
    // A search at this point would raise the count at once; setting the text in code starts none
    // that is immediate.
    mWidget.lineEdit()->setText(QStringLiteral("alphab"));
    EXPECT_EQ(4, mSearches.count());
}

TEST_F(SearchWidgetBaseTest, ACtrlClickTogglesAnOptionAndKeepsTheMenuOpen)
{
    QMenu* menu = mWidget.menu();
    // popup() returns at once, where exec() would block the test before it could click.
    menu->popup(mWidget.mapToGlobal(QPoint(0, mWidget.height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // Taken after the menu is exposed, when its entries have been laid out.
    const QPoint onWhole = menu->actionGeometry(mWhole).center();
    QTest::mouseMove(menu, onWhole);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::ControlModifier, onWhole);
    EXPECT_TRUE(mWhole->isChecked());
    EXPECT_EQ(1, mSearches.count());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(mWidget.getSearchSettings(2));
    EXPECT_FALSE(mWidget.getSearchSettings(1));
    // No option carries type 7, and an unknown type reads as off.
    EXPECT_FALSE(mWidget.getSearchSettings(7));
    SaveScreenshot(menu->grab().toImage(), QStringLiteral("search-widget-menu"));

    // A plain click chooses the option and closes the menu.
    const QPoint onCase = menu->actionGeometry(mCase).center();
    QTest::mouseMove(menu, onCase);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, onCase);
    EXPECT_TRUE(mCase->isChecked());
    EXPECT_EQ(2, mSearches.count());
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(SearchWidgetBaseTest, AReplacedMenuGivesTheOptionsAndTheSearches)
{
    // The old option of type 1 is checked, so the false expected for type 1 after the exchange
    // proves that the new menu is asked.
    mCase->setChecked(true);
    QPointer<QMenu> previous = mWidget.menu();
    auto* replacement = new SearchWidgetMenu(&mWidget);
    QAction* option = replacement->addAction(QStringLiteral("Regular expression"));
    option->setCheckable(true);
    option->setData(1);
    mWidget.setMenu(replacement);
    // No event loop runs here, so the deferred deletion of the old menu has to be delivered by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(previous.isNull());
    EXPECT_EQ(replacement, mWidget.menu());
    EXPECT_FALSE(mWidget.getSearchSettings(1));
    option->trigger();
    EXPECT_TRUE(mWidget.getSearchSettings(1));
    // The one search comes from the trigger: neither checking the old option nor exchanging the
    // menus sent any.
    EXPECT_EQ(1, mSearches.count());
}

} // namespace

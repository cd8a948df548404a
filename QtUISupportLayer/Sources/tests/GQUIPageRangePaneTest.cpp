// QtUISupportLayer/Sources/tests/GQUIPageRangePaneTest.cpp - the page range pane driven by real
// clicks and keys on a real X server, its signals counted per user action; the scope round trip.
#include "GQUIPageRangePane.h"

#include "GQStringSupport.h"
#include "GQUIIntSpinBox.h"
#include "GQUITestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Drives a page range pane with clicks and keys, then compares what it shows, what GetScope
// returns and how often its two signals came. SetUp finds the child widgets by type and position,
// Choose picks a combo box item through the popup, and Enabled turns the widget states into a
// short string to compare. One spy counts choices, the other counts edits of the range text or the
// page count. Each fixture test starts from a new pane set to the complete document; the pane
// holder's test at the end needs no fixture.
class GQUIPageRangePaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLayer = std::make_unique<ScopedLayer>();
        mPane = std::make_unique<GQUIPageRangePane>();
        auto combos = mPane->findChildren<QComboBox*>();
        auto radios = mPane->findChildren<QRadioButton*>();
        // A failed assertion here skips the test body, but TearDown still runs; resetting the
        // pointers not yet filled does no harm.
        ASSERT_EQ(2, combos.size());
        ASSERT_EQ(2, radios.size());
        // The spies connect after the pane is built, so signals from its constructor are not
        // counted.
        mSelection = std::make_unique<QSignalSpy>(mPane.get(), &GQUIPageRangePane::SelectionChanged);
        mModified = std::make_unique<QSignalSpy>(mPane.get(), &GQUIPageRangePane::PageRangeModified);
        // The pane has to be shown before the sorting below, because the children get their final
        // y() from the layout.
        ASSERT_TRUE(ShowActive(mPane.get()));
        // The layout puts the scope box above the apply box and the options in rows.
        std::sort(combos.begin(), combos.end(), [](QComboBox* a, QComboBox* b) { return a->y() < b->y(); });
        std::sort(radios.begin(), radios.end(), [](QRadioButton* a, QRadioButton* b) { return a->y() < b->y(); });
        mScopeBox = combos[0];
        mApplyBox = combos[1];
        mFromCurrent = radios[0];
        mRange = radios[1];
        mSpinBox = mPane->findChild<GQUIIntSpinBox*>();
        mEdit = nullptr;
        // findChildren searches the whole tree and also finds the line edit inside the spin box.
        // The parent check keeps the one that belongs to the pane directly.
        for (QLineEdit* edit : mPane->findChildren<QLineEdit*>())
            if (edit->parent() == mPane.get()) mEdit = edit;
        ASSERT_TRUE(mSpinBox && mEdit);
    }
    void TearDown() override
    {
        // Releases in the reverse order of SetUp: the spies before the pane they watch, and the
        // pane while its layer still exists.
        mSelection.reset();
        mModified.reset();
        mPane.reset();
        mLayer.reset();
    }

    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
        return items;
    }
    /// Opens the popup with a click and walks to the item with the arrow keys, then Return.
    static bool Choose(QComboBox* box, const QString& text)
    {
        // findText gives -1 for a missing item; returning false lets the caller's ASSERT_TRUE
        // report it.
        const int target = box->findText(text);
        if (target < 0) return false;
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* view = box->view();
        if (!QTest::qWaitFor([view] { return view->isVisible(); })) return false;
        // At most one of the two loops runs. From row 2 to row 1 the first does nothing and the
        // second sends one Up; with no current row (-1), row 0 takes one Down.
        for (int i = view->currentIndex().row(); i < target; ++i) QTest::keyClick(view, Qt::Key_Down);
        for (int i = view->currentIndex().row(); i > target; --i) QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
        // The popup must have closed and the box must hold the target, so keys that went astray
        // count as a failure.
        return QTest::qWaitFor([view] { return !view->isVisible(); }) && box->currentIndex() == target;
    }
    /// Enabled states of the options, the spin box and the line edit, in that order.
    std::string Enabled() const
    {
        // One sign per widget, "+" for enabled. "++++-" means that everything but the line edit
        // can be used; the scope box is left out.
        std::string states;
        for (const QWidget* widget : {static_cast<const QWidget*>(mApplyBox), static_cast<const QWidget*>(mFromCurrent),
                                      static_cast<const QWidget*>(mRange), static_cast<const QWidget*>(mSpinBox),
                                      static_cast<const QWidget*>(mEdit)})
            states += widget->isEnabled() ? "+" : "-";
        return states;
    }

    std::unique_ptr<ScopedLayer> mLayer;
    std::unique_ptr<GQUIPageRangePane> mPane;
    std::unique_ptr<QSignalSpy> mSelection;
    std::unique_ptr<QSignalSpy> mModified;
    // These point to children the pane owns, so they are valid only as long as mPane is.
    QComboBox* mScopeBox = nullptr;
    QComboBox* mApplyBox = nullptr;
    QRadioButton* mFromCurrent = nullptr;
    QRadioButton* mRange = nullptr;
    GQUIIntSpinBox* mSpinBox = nullptr;
    QLineEdit* mEdit = nullptr;
};

TEST_F(GQUIPageRangePaneTest, ANewPaneAppliesToAllOfTheDocument)
{
    EXPECT_EQ((QStringList{QStringLiteral("Current page"), QStringLiteral("Pages"), QStringLiteral("Complete document")}),
              Items(mScopeBox));
    EXPECT_EQ(QStringLiteral("Complete document"), mScopeBox->currentText());
    EXPECT_EQ((QStringList{QStringLiteral("Odd only"), QStringLiteral("Even only"), QStringLiteral("All")}),
              Items(mApplyBox));
    EXPECT_EQ(QStringLiteral("All"), mApplyBox->currentText());
    EXPECT_EQ("+----", Enabled());
    const GQUIScope scope = mPane->GetScope();
    // Scope types are single bits: 1 for the current page, 2 for the user selection, 4 for pages,
    // 8 for the complete document. The apply value is the row in its box, so 2 is "All".
    EXPECT_EQ(8, scope.GetScopeType());
    EXPECT_EQ(2, scope.GetApplyTo());
    EXPECT_EQ(2, scope.GetPagesFromCurrent());
    EXPECT_EQ(2, mSpinBox->value());
    SaveScreenshot(mPane.get(), "GQUIPageRangePane");
}

TEST_F(GQUIPageRangePaneTest, EachUserChoiceStoresAndSignals)
{
    // Choosing "Pages" checks the count option as well, which signals on its own.
    ASSERT_TRUE(Choose(mScopeBox, QStringLiteral("Pages")));
    EXPECT_EQ(2, mSelection->count());
    EXPECT_EQ("++++-", Enabled());
    EXPECT_TRUE(mFromCurrent->isChecked());
    EXPECT_EQ(4, mPane->GetScope().GetScopeType());
    EXPECT_EQ(0, mPane->GetScope().GetUsesRangeText());
    SaveScreenshot(mPane.get(), "GQUIPageRangePane-pages");

    QTest::mouseClick(mRange, Qt::LeftButton);
    // Checking this option unchecks the other, yet the one click must add only one signal, 3 after
    // 2.
    EXPECT_EQ(3, mSelection->count());
    EXPECT_EQ("+++-+", Enabled());
    EXPECT_EQ(1, mPane->GetScope().GetUsesRangeText());

    QTest::mouseClick(mFromCurrent, Qt::LeftButton);
    EXPECT_EQ(4, mSelection->count());
    EXPECT_EQ("++++-", Enabled());
    EXPECT_EQ(0, mPane->GetScope().GetUsesRangeText());
    QTest::mouseClick(mFromCurrent, Qt::LeftButton); // already checked: no change
    EXPECT_EQ(4, mSelection->count());

    ASSERT_TRUE(Choose(mApplyBox, QStringLiteral("Odd only")));
    EXPECT_EQ(5, mSelection->count());
    EXPECT_EQ(0, mPane->GetScope().GetApplyTo());

    ASSERT_TRUE(Choose(mScopeBox, QStringLiteral("Current page")));
    EXPECT_EQ(6, mSelection->count());
    EXPECT_EQ("-----", Enabled());
    EXPECT_EQ(1, mPane->GetScope().GetScopeType());
    // None of these steps edited the range text or the count, so the other signal stayed silent.
    EXPECT_EQ(0, mModified->count());
}

TEST_F(GQUIPageRangePaneTest, TypingModifiesTheRangeWithoutSelecting)
{
    ASSERT_TRUE(Choose(mScopeBox, QStringLiteral("Pages")));
    QTest::mouseClick(mRange, Qt::LeftButton);
    // The two choices above have signalled already, so later checks compare with this count
    // instead of zero.
    const int selections = mSelection->count();

    QTest::mouseClick(mEdit, Qt::LeftButton);
    QTest::keyClicks(mEdit, QStringLiteral("1-3,7"));
    // Five characters typed, five signals: each key stroke counts as an edit.
    EXPECT_EQ(5, mModified->count());
    QTest::keyClick(mEdit, Qt::Key_Backspace);
    EXPECT_EQ(6, mModified->count());
    EXPECT_EQ(selections, mSelection->count());
    // The text is stored as it stands, even with the trailing comma of an unfinished range.
    EXPECT_EQ(QStringLiteral("1-3,"), GQStringSupport::ToQString(mPane->GetScope().GetRangeText()));

    // The count: letters and noise never enter, a number does.
    QTest::mouseClick(mFromCurrent, Qt::LeftButton);
    mModified->clear();
    QLineEdit* spinEdit = mSpinBox->findChild<QLineEdit*>();
    QTest::mouseClick(spinEdit, Qt::LeftButton);
    // Selects the old number so that the typed digit replaces it; otherwise 5 would be added to
    // the digits already there.
    QTest::keyClick(spinEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spinEdit, QStringLiteral("x5!"));
    EXPECT_EQ(QStringLiteral("5"), spinEdit->text());
    QTest::keyClick(spinEdit, Qt::Key_Return);
    EXPECT_EQ(5, mPane->GetScope().GetPagesFromCurrent());
    // The typed digit signals; Return signals again, as a tracking spin box always does.
    EXPECT_EQ(2, mModified->count());
    QTest::keyClick(spinEdit, Qt::Key_Up);
    EXPECT_EQ(6, mPane->GetScope().GetPagesFromCurrent());
    EXPECT_EQ(3, mModified->count());
}

TEST_F(GQUIPageRangePaneTest, TheAllowedTypesDecideTheScopeBox)
{
    // The complete document is no longer allowed: the scope follows the box's first item.
    mPane->SetAllowedScopeTypes(2 | 4);
    // Only types whose bit is in the mask get an item: 2 | 4 gives these two, in the order of
    // their bits.
    EXPECT_EQ((QStringList{QStringLiteral("User selection"), QStringLiteral("Pages")}), Items(mScopeBox));
    EXPECT_EQ(2, mPane->GetScope().GetScopeType());
    EXPECT_EQ(QStringLiteral("User selection"), mScopeBox->currentText());

    mPane->SetAllowedScopeTypes(8);
    EXPECT_EQ(QStringList{QStringLiteral("Complete document")}, Items(mScopeBox));
    EXPECT_EQ(8, mPane->GetScope().GetScopeType());
    // Taken after both mask changes, so the check below does not depend on whether those signal.
    const int selections = mSelection->count();
    ASSERT_TRUE(Choose(mApplyBox, QStringLiteral("Even only")));
    EXPECT_EQ(1, mPane->GetScope().GetApplyTo());
    EXPECT_EQ(selections + 1, mSelection->count());
}

TEST_F(GQUIPageRangePaneTest, SetScopeShowsWhatGetScopeReturns)
{
    // The first five columns go into SetScope, the last three are expected afterwards. One pane
    // serves all rows, so each must replace what the row before left: the second has to clear
    // "1-10,15,20-". In the first row the count 5 is kept although the range text is in use and
    // the spin box is disabled.
    const struct {
        long type, applyTo, usesRange;
        const char* rangeText;
        long pages;
        long typeAfter;
        const char* scopeItem;
        const char* enabled;
    } cases[] = {
        {4, 0, 1, "1-10,15,20-", 5, 4, "Pages", "+++-+"},
        {4, 1, 0, "", 3, 4, "Pages", "++++-"},
        {8, 1, 0, "", 2, 8, "Complete document", "+----"},
        {1, 2, 0, "", 2, 1, "Current page", "-----"},
        {2, 2, 0, "", 2, 1, "Current page", "-----"}, // not allowed: the first allowed type
        {16, 2, 0, "", 2, 1, "Current page", "-----"},
    };
    for (const auto& c : cases) {
        mPane->SetScope(GQUIScope(c.type, c.applyTo, c.usesRange, GString(c.rangeText), c.pages));
        long type = 0, applyTo = 0, usesRange = 0, pages = 0;
        GString rangeText;
        mPane->GetScope().Get(type, applyTo, usesRange, rangeText, pages);
        EXPECT_EQ(c.typeAfter, type) << c.type;
        EXPECT_EQ(c.applyTo, applyTo) << c.type;
        EXPECT_EQ(c.usesRange, usesRange) << c.type;
        EXPECT_EQ(QString::fromLatin1(c.rangeText), GQStringSupport::ToQString(rangeText)) << c.type;
        EXPECT_EQ(c.pages, pages) << c.type;
        EXPECT_EQ(QString::fromLatin1(c.scopeItem), mScopeBox->currentText()) << c.type;
        EXPECT_EQ(c.applyTo, mApplyBox->currentIndex()) << c.type;
        EXPECT_EQ(QString::fromLatin1(c.rangeText), mEdit->text()) << c.type;
        EXPECT_EQ(c.pages, mSpinBox->value()) << c.type;
        EXPECT_EQ(c.enabled, Enabled()) << c.type;
    }
}

TEST(GQUIPaneHolderTest, ShowsOnePaneAtATime)
{
    GQUIPaneHolder holder;
    QWidget* placeholder = holder.GetPane();
    ASSERT_NE(nullptr, placeholder);
    auto* first = new QWidget;
    // A QPointer turns null when its object is deleted, which is how the test sees that passing
    // true deleted the old pane.
    QPointer<QWidget> watch(placeholder);
    holder.SetPane(first, true);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(first, holder.GetPane());
    EXPECT_EQ(&holder, first->parentWidget());
    auto* second = new QWidget;
    holder.SetPane(second, false);
    // With false the old pane is only hidden and stays alive.
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(second, holder.GetPane());
    // Sets the pane that is already held, this time with true; the holder must still return it.
    holder.SetPane(second, true);
    EXPECT_EQ(second, holder.GetPane());
    // The holder was told not to delete this one, so the test does. A QWidget leaves its parent
    // when deleted, so it is not deleted twice.
    delete first;
}

} // namespace

// QtUISupportLayer/Sources/tests/GQUIDisclosableHelpPaneTest.cpp - the help pane opened and closed
// by real clicks in a shown dialog that grows with it; the hover-help registration it holds; the
// illegal-value popup driven through its combo box.
#include "GQUIDisclosableHelpPane.h"
#include "GQUIIllegalValueSavePopup.h"

#include "GQStringSupport.h"
#include "GQUIHelpHandler.h"
#include "GQUITestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One dialog goes through the whole cycle: open by click, close by click, close again by call,
// destroy. Every height is compared with the size and minimum size measured once after showing, so
// closing must undo exactly what opening added.
TEST(GQUIDisclosableHelpPaneTest, OpeningGrowsTheDialogAndClosingShrinksIt)
{
    // Declared before the dialog, so it is destroyed last and the layer is still up while the
    // widgets go.
    ScopedLayer layer;
    auto dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLabel(QStringLiteral("Resolution: 300 dpi")));
    auto* pane = new GQUIDisclosableHelpPane(dialog.get());
    layout->addWidget(pane);
    pane->SetResizeTarget(dialog.get());
    QSignalSpy pressed(pane, &GQUIDisclosableHelpPane::ShowHelpPressed);
    EXPECT_TRUE(GQUIHelpHandler::IsArea(dialog.get()));
    ASSERT_TRUE(ShowActive(dialog.get()));
    // Delivers the pending layout requests at once. Without it the baseline sizes could be read
    // before the layout has settled, and the later differences would be off.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize size = dialog->size();
    const QSize minimum = dialog->minimumSize();
    auto* button = pane->findChild<QPushButton*>();
    auto* text = pane->findChild<QTextEdit*>();
    EXPECT_EQ(QStringLiteral("Show Help"), button->text());
    // isHidden() tells whether the text itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(text->isHidden());

    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(pane->IsDisclosed());
    EXPECT_EQ(QStringLiteral("Hide Help"), button->text());
    EXPECT_FALSE(text->isHidden());
    EXPECT_EQ(60, text->height());
    // 66 is the text's 60 pixels plus 6 more that come with showing it: a dialog 100 high becomes
    // 166. The minimum height rises by the same amount, so the opened dialog cannot be squeezed
    // back over the text.
    EXPECT_EQ(size.height() + 66, dialog->height());
    EXPECT_EQ(minimum.height() + 66, dialog->minimumHeight());
    EXPECT_EQ(1, pressed.count());
    // The dialog is the help area of this pane.
    GQUIHelpHandler::SetHelpText(dialog.get(), GString("Dots per inch of the output"));
    EXPECT_EQ(QStringLiteral("Dots per inch of the output"), text->toPlainText());
    SaveScreenshot(dialog.get(), "GQUIDisclosableHelpPane-open");

    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(size.height(), dialog->height());
    EXPECT_EQ(minimum.height(), dialog->minimumHeight());
    // Each click signals, the closing one too. Setting the state the pane already has does not, so
    // the count stays at 2 after SetDisclosed(false).
    EXPECT_EQ(2, pressed.count());
    pane->SetDisclosed(false);
    EXPECT_EQ(2, pressed.count());

    // Only the address is kept. Once reset() has destroyed the dialog and the pane inside it, the
    // pointer may serve as a lookup key but must not be dereferenced. The registration has to end
    // with the dialog, or a later widget at the same address would pass for a help area.
    QWidget* area = dialog.get();
    dialog.reset();
    EXPECT_FALSE(GQUIHelpHandler::IsArea(area));
}

// Lists the rows as a user sees them. Qt marks a separator row with the accessible description
// "separator", and such a row is written here as "--" so that its position can be compared along
// with the texts.
QStringList Entries(const QComboBox& combo)
{
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries.append(combo.itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")
                           ? QStringLiteral("--")
                           : combo.itemText(i));
    return entries;
}

TEST(GQUIIllegalValueSavePopupTest, TheIllegalValueStandsAboveTheItems)
{
    QComboBox combo;
    GQUIIllegalValueSavePopup popup(&combo);
    popup.SetIllegalValueText(GString("Mixed"));
    GTable<GString> items;
    items.Append(GString("A"));
    items.Append(GString("B"));
    // The spies are in place before the items are added, so the two zero counts below cover both
    // AddItems and the selection of -1.
    QSignalSpy index(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    QSignalSpy text(&combo, &QComboBox::currentTextChanged);
    popup.AddItems(items);
    popup.SetSelectedIndex(-1);
    EXPECT_EQ((QStringList{QStringLiteral("Mixed"), QStringLiteral("--"), QStringLiteral("A"), QStringLiteral("B")}),
              Entries(combo));
    EXPECT_EQ(0, combo.currentIndex());
    // The popup counts only real items. With "Mixed" and the separator in combo rows 0 and 1, A is
    // combo row 2 but popup index 0, and combo row 0 reads as -1.
    EXPECT_EQ(-1, popup.GetSelectedIndex());
    EXPECT_EQ(0, index.count());
    EXPECT_EQ(0, text.count());

    // B chosen in the opened list with keys.
    ASSERT_TRUE(ShowActive(&combo));
    QTest::mouseClick(&combo, Qt::LeftButton);
    QAbstractItemView* view = combo.view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
    SaveScreenshot(view->window(), "GQUIIllegalValueSavePopup");
    // End goes to the last row, B in combo row 3, and Return commits it; less the two rows above
    // the items that is popup index 1.
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
    EXPECT_EQ(1, popup.GetSelectedIndex());

    // The choice by keys was free to signal, so the count starts afresh. The changes made by code
    // from here to the end must stay silent.
    index.clear();
    popup.SetSelectedIndex(0);
    // With a legal item selected, the illegal value and its separator leave the list, and combo
    // rows and items line up again.
    EXPECT_EQ((QStringList{QStringLiteral("A"), QStringLiteral("B")}), Entries(combo));
    EXPECT_EQ(0, popup.GetSelectedIndex());
    // An empty text adds a separator row instead of an item.
    popup.AddItem(GString());
    popup.AddItem(GString("C"));
    EXPECT_EQ((QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("--"), QStringLiteral("C")}),
              Entries(combo));
    EXPECT_EQ(0, popup.GetSelectedIndex());
    popup.ClearItems();
    // Clearing leaves nothing to select, so the illegal text set at the start comes back, without
    // a separator because no items follow it.
    EXPECT_EQ(QStringList{QStringLiteral("Mixed")}, Entries(combo));
    EXPECT_EQ(-1, popup.GetSelectedIndex());
    EXPECT_EQ(0, index.count());
}

} // namespace

// Tests of the message box with details and of the loading model.
#include "GDUSMessageBox.h"
#include "GDUSStructureLoadingModel.h"
#include "GDUSTestSupport.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

/// What the box showed when it was answered.
struct Shown {
    QString title;
    // Whether the check box is offered, not whether it is checked.
    bool dontShowVisible = false;
    bool iconShown = false;
    QStringList buttons;
    // A subset of buttons, which lists enabled and disabled ones alike.
    QStringList disabled;
    QStringList tree;   // "group" and "  line" rows
};

// Has to run inside the answer handler: the tree is emptied once the box closes. The check box,
// button box and tree are used unchecked, so they must exist in text messages too.
Shown Look(QWidget* modal)
{
    Shown shown;
    shown.title = modal->windowTitle();
    // isVisibleTo asks whether the check box would show along with the box, so the answer does not
    // depend on the box being on screen.
    shown.dontShowVisible = modal->findChild<QCheckBox*>()->isVisibleTo(modal);
    // The icon is recognised by its pixmap; a label that holds text has a null one.
    for (const QLabel* label : modal->findChildren<QLabel*>())
        if (!label->pixmap(Qt::ReturnByValue).isNull()) shown.iconShown = true;
    for (QAbstractButton* button : modal->findChild<QDialogButtonBox*>()->buttons()) {
        // Drops the mnemonic marker, so a button labelled "&Yes" compares equal to Yes whatever
        // the style adds.
        shown.buttons << button->text().remove(QLatin1Char('&'));
        if (!button->isEnabled()) shown.disabled << button->text().remove(QLatin1Char('&'));
    }
    const auto* tree = modal->findChild<QTreeWidget*>();
    for (int group = 0; group < tree->topLevelItemCount(); ++group) {
        const QTreeWidgetItem* item = tree->topLevelItem(group);
        shown.tree << item->text(0);
        // The indent keeps a line distinguishable from a group title in the flat list.
        for (int line = 0; line < item->childCount(); ++line) shown.tree << "  " + item->child(line)->text(0);
    }
    return shown;
}

TEST(GDUSMessageBoxTest, ReturnsTheClickedButtonOrZeroWhenClosed)
{
    GDUSMessageBox box;
    EXPECT_EQ(box.minimumWidth(), 360);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
    Shown shown;
    {
        // The handler is set up before the call, because ShowMessage does not return until the box
        // has been answered.
        GDUSModalAnswer answer([&](QWidget* modal) {
            shown = Look(modal);
            ClickStandardButton(modal, QDialogButtonBox::No);
        });
        EXPECT_EQ(box.ShowMessage(GDUSMessageBox::cQuestion, "Question", "Go on?",
                                  QDialogButtonBox::Yes | QDialogButtonBox::No),
                  int(QDialogButtonBox::No));
        EXPECT_EQ(answer.seen, 1);
    }
    EXPECT_EQ(shown.title, QStringLiteral("Question"));
    EXPECT_EQ(shown.buttons, QStringList({"Yes", "No"}));
    EXPECT_FALSE(shown.dontShowVisible);
    EXPECT_TRUE(shown.iconShown);

    // Closing the window picks no button, which the box reports as 0.
    GDUSModalAnswer close([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(box.ShowMessage(4, "", "No icon", QDialogButtonBox::Ok), 0);
    EXPECT_EQ(close.seen, 1);
    GDUSModalAnswer look([&](QWidget* modal) {
        shown = Look(modal);
        ClickStandardButton(modal, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(box.ShowMessage(4, "", "No icon", QDialogButtonBox::Ok), int(QDialogButtonBox::Ok));
    EXPECT_FALSE(shown.iconShown) << "kind 4 has no icon";
}

TEST(GDUSMessageBoxTest, ACheckedDontShowSuppressesItsKeyOnly)
{
    GDUSMessageBox box;
    const auto checkAndOk = [](QWidget* modal) {
        modal->findChild<QCheckBox*>()->setChecked(true);
        ClickStandardButton(modal, QDialogButtonBox::Ok);
    };
    {
        GDUSModalAnswer answer(checkAndOk);
        // The check box is read when the box closes, and KeyA is suppressed from then on.
        EXPECT_EQ(box.ShowMessage(GDUSMessageBox::cCritical, "", "Taken", QDialogButtonBox::Ok, "KeyA"),
                  int(QDialogButtonBox::Ok));
        EXPECT_EQ(answer.seen, 1);
    }
    {
        GDUSModalAnswer answer(checkAndOk);
        // A suppressed message gives 0, the same as a closed one, so a caller cannot tell the two
        // apart by the result.
        EXPECT_EQ(box.ShowMessage(GDUSMessageBox::cCritical, "", "Taken", QDialogButtonBox::Ok, "KeyA"), 0);
        EXPECT_EQ(answer.seen, 0) << "a suppressed key shows nothing";
    }
    {
        // Checked and unchecked again before closing: the key stays active.
        GDUSModalAnswer answer([](QWidget* modal) {
            EXPECT_TRUE(modal->findChild<QCheckBox*>()->isVisibleTo(modal));
            // The same box was last closed with the check box checked for KeyA, so this also shows
            // that it is cleared for the next message.
            EXPECT_FALSE(modal->findChild<QCheckBox*>()->isChecked());
            modal->findChild<QCheckBox*>()->setChecked(true);
            modal->findChild<QCheckBox*>()->setChecked(false);
            ClickStandardButton(modal, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(box.ShowMessage(GDUSMessageBox::cWarning, "", "Other", QDialogButtonBox::Ok, "KeyB"),
                  int(QDialogButtonBox::Ok));
    }
    {
        GDUSModalAnswer answer([](QWidget* modal) { ClickStandardButton(modal, QDialogButtonBox::Ok); });
        // Shows again, because what counts is the state at closing and not that the box was
        // checked for a moment.
        EXPECT_EQ(box.ShowMessage(GDUSMessageBox::cWarning, "", "Other", QDialogButtonBox::Ok, "KeyB"),
                  int(QDialogButtonBox::Ok));
        EXPECT_EQ(answer.seen, 1);
    }
    // No key: the check box is neither offered nor able to suppress anything.
    for (int round = 0; round < 2; ++round) {
        GDUSModalAnswer answer([](QWidget* modal) {
            EXPECT_FALSE(modal->findChild<QCheckBox*>()->isVisibleTo(modal));
            // Checks the hidden check box anyway. If the missing key were recorded as suppressed,
            // the second round would show nothing and seen would be 0.
            modal->findChild<QCheckBox*>()->setChecked(true);
            ClickStandardButton(modal, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(box.ShowMessage(GDUSMessageBox::cInformation, "", "Plain", QDialogButtonBox::Ok),
                  int(QDialogButtonBox::Ok));
        EXPECT_EQ(answer.seen, 1);
    }
    // Suppression belongs to one box object: KeyA is silenced in box but not here.
    GDUSMessageBox fresh;
    GDUSModalAnswer answer([](QWidget* modal) { ClickStandardButton(modal, QDialogButtonBox::Ok); });
    EXPECT_EQ(fresh.ShowMessage(GDUSMessageBox::cCritical, "", "Taken", QDialogButtonBox::Ok, "KeyA"),
              int(QDialogButtonBox::Ok))
        << "a new box shows every message again";
}

TEST(GDUSMessageBoxTest, DetailsShowNonEmptyGroupsInTitleOrder)
{
    GDUSMessageBox box;
    // Filled out of title order and with an empty group. The box should list Images, Links,
    // Missing and leave the empty one out.
    GDUSMessageBox::Details details;
    details.insert("Missing fonts", {"Minion Pro Regular", "Myriad Pro Bold"});
    details.insert("Empty group", {});
    details.insert("Links out of date", {"cover.tif"});
    details.insert("Images below 150 ppi", {"page 3: photo.jpg", "page 7: map.png", "page 9: logo.gif"});
    Shown shown;
    int stackHeight = 0;
    {
        GDUSModalAnswer answer([&](QWidget* modal) {
            shown = Look(modal);
            // Measured while the box is up and laid out.
            stackHeight = modal->findChild<QStackedWidget*>()->height();
            SaveScreenshot(modal, QStringLiteral("message-box-details"));
            ClickStandardButton(modal, QDialogButtonBox::Cancel);
        });
        // The first button set is what the box offers, the second what it greys out: OK is visible
        // but disabled, so Cancel is the button to click. The key at the end brings up the check
        // box.
        EXPECT_EQ(box.ShowDetails(GDUSMessageBox::cWarning, "Preflight", details,
                                  QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok, "Preflight"),
                  int(QDialogButtonBox::Cancel));
    }
    EXPECT_EQ(shown.tree, QStringList({"Images below 150 ppi", "  page 3: photo.jpg", "  page 7: map.png",
                                       "  page 9: logo.gif", "Links out of date", "  cover.tif", "Missing fonts",
                                       "  Minion Pro Regular", "  Myriad Pro Bold"}));
    EXPECT_EQ(shown.disabled, QStringList({"OK"}));
    EXPECT_TRUE(shown.dontShowVisible);
    EXPECT_GE(stackHeight, 100);
    EXPECT_EQ(box.findChild<QTreeWidget*>()->topLevelItemCount(), 0) << "the tree is emptied after the run";

    // A text after the details, then details again: each gets its own geometry.
    GDUSModalAnswer text([](QWidget* modal) { ClickStandardButton(modal, QDialogButtonBox::Ok); });
    // Runs on the same box object, so whatever height the text page sets is still in place when
    // the details return.
    box.ShowMessage(GDUSMessageBox::cInformation, "", "Short", QDialogButtonBox::Ok);
    QStringList many;
    for (int line = 0; line < 100; ++line) many << QStringLiteral("Font %1").arg(line);
    details.insert("Missing fonts", many);
    GDUSModalAnswer again([&](QWidget* modal) {
        // Reads the limit and not the current height, as a leftover fixed height from the short
        // text would appear here.
        stackHeight = modal->findChild<QStackedWidget*>()->maximumHeight();
        ClickStandardButton(modal, QDialogButtonBox::Ok);
    });
    box.ShowDetails(GDUSMessageBox::cWarning, "", details, QDialogButtonBox::Ok);
    EXPECT_GT(stackHeight, 100) << "the text's fixed height does not cap the tree";
}

TEST(GDUSStructureLoadingModelTest, PassesTheModelTesterAndShowsOneCell)
{
    GDUSStructureLoadingModel model(QStringLiteral("Structure"));
    // Watches the model from here on; in fatal mode a broken model rule aborts the run instead of
    // only being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 1);
    const QModelIndex cell = model.index(0, 0);
    ASSERT_TRUE(cell.isValid());
    EXPECT_EQ(cell.internalId(), quintptr(0));
    EXPECT_EQ(model.rowCount(cell), 0);
    EXPECT_FALSE(model.parent(cell).isValid());
    EXPECT_EQ(cell.data().toString(), QStringLiteral("Loading. Please wait..."));
    EXPECT_FALSE(cell.data(Qt::ToolTipRole).isValid());
    // A row too far, a column too far, a negative row and a child of the cell: none may give an
    // index.
    const QModelIndex rows[] = {model.index(1, 0), model.index(0, 1), model.index(-1, 0), model.index(0, 0, cell)};
    for (const QModelIndex& index : rows) EXPECT_FALSE(index.isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Structure"));
    // The base class would answer with section numbers here, so an invalid value shows that the
    // model handles these cases itself.
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal).isValid());

    QTreeView view;
    view.setModel(&model);
    view.show();
    EXPECT_EQ(view.model()->rowCount(), 1);
    // A view gives a valid rectangle for an index it has laid out, so the placeholder row really
    // takes up space.
    EXPECT_TRUE(view.visualRect(cell).isValid());
}

} // namespace

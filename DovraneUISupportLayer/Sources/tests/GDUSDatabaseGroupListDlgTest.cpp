// Tests of the group list dialog over a store held in memory.
#include "GDUSDatabaseGroupListDlg.h"
#include "GDUSTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// readOnly has a default, so a two-value initialiser such as {"k1", "Proof"} makes an editable
// group.
struct Group {
    QString key, name;
    bool readOnly = false;
};

/// A store in memory. A rename gives the group a new key, as a store keyed by name would.
class MemoryGroupList : public GDUSDatabaseGroupListDlg
{
public:
    // The list starts empty until a test calls RefreshUI: while the base constructor runs, neither
    // these overrides nor groups exist yet.
    explicit MemoryGroupList(std::vector<Group> groups)
        : GDUSDatabaseGroupListDlg(QStringLiteral("Output Profiles")), groups(std::move(groups))
    {
    }

    using GDUSDatabaseGroupListDlg::AddDuplicate;
    using GDUSDatabaseGroupListDlg::AddGroup;
    using GDUSDatabaseGroupListDlg::RefreshUI;
    using GDUSDatabaseGroupListDlg::RemoveGroup;
    using GDUSDatabaseGroupListDlg::RenameGroup;

    QTreeWidget* Tree() const { return findChild<QTreeWidget*>(); }
    // Buttons are told apart by child order: 0 adds, 1 removes and 2 carries the menu. Adding a
    // tool button ahead of them in the dialog shifts these indexes.
    QToolButton* Button(int index) const { return findChildren<QToolButton*>().at(index); }
    // Entry 1 of the menu is the rename.
    QAction* MenuAction(int index) const { return Button(2)->menu()->actions().at(index); }
    QStringList Shown() const
    {
        QStringList names;
        for (int index = 0; index < Tree()->topLevelItemCount(); ++index) names << Tree()->topLevelItem(index)->text(0);
        return names;
    }
    // Gives null when no row has the name, and the first row when several do. Callers use the
    // result unchecked, so the name has to be in the list.
    QTreeWidgetItem* Item(const QString& name) const { return Tree()->findItems(name, Qt::MatchExactly).value(0); }
    // The pointer leads into the vector, so it must not be kept across a change of groups.
    const Group* Find(const QString& key) const
    {
        for (const Group& group : groups)
            if (group.key == key) return &group;
        return nullptr;
    }

    // Public so that a test can change the store behind the dialog's back, without the
    // notification that Changed would send.
    std::vector<Group> groups;
    // Logs of what the dialog asked for. Attempts are logged before accept is looked at, so a
    // refused call shows up too; a duplicate is logged as "k1 as Proof (1)", a new group as its
    // bare name.
    QStringList created, selected, renames;
    // While false, the store refuses to add, delete and rename, and leaves its groups as they
    // were.
    bool accept = true;
    // Runs inside the store call, before the dialog has its result back.
    std::function<void()> onChange;   // the store notifying its views
    // Starts well above the keys the tests write by hand, so a generated key such as k100 does not
    // clash with k1 or k77.
    int next = 100;

protected:
    // Keys go out in store order; putting read-only groups first is left to the dialog.
    void GetGroupKeys(QStringList& outKeys) const override
    {
        for (const Group& group : groups) outKeys << group.key;
    }
    QString GetGroupName(const QString& key) const override { return Find(key) ? Find(key)->name : QString(); }
    bool IsGroupReadOnly(const QString& key) const override { return Find(key) && Find(key)->readOnly; }
    bool CreateGroup(const QString& name, QString& outKey) override
    {
        created << name;
        return Add(name, outKey);
    }
    bool DeleteGroup(const QString& key) override
    {
        // The refusal comes before the erase, so a refused removal neither changes the store nor
        // notifies.
        if (!accept) return false;
        groups.erase(std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.key == key; }));
        Changed();
        return true;
    }
    // The copy goes through Add, which does not carry readOnly over, so a copy of a read-only
    // group is editable.
    bool DuplicateGroup(const QString& key, const QString& newName, QString& outNewKey) override
    {
        created << key + " as " + newName;
        return Find(key) && Add(newName, outNewKey);
    }
    bool ChangeGroupName(const QString& key, const QString& newName, QString& outNewKey) override
    {
        renames << newName;
        if (!accept) return false;
        for (Group& group : groups)
            if (group.key == key) {
                group.name = newName;
                // The old key stops working here. The dialog has to take over outNewKey, or its
                // row would point at a group the store no longer finds.
                group.key = outNewKey = QStringLiteral("k%1").arg(next++);
            }
        Changed();
        return true;
    }
    void GroupSelected(const QString& key) override { selected << key; }

private:
    bool Add(const QString& name, QString& outKey)
    {
        if (!accept) return false;
        // The key is handed out and the group stored before the notification, so a listener that
        // reads the store already sees the new group.
        outKey = QStringLiteral("k%1").arg(next++);
        groups.push_back({outKey, name});
        Changed();
        return true;
    }
    void Changed()
    {
        if (onChange) onChange();
    }
};

// Read-only and editable groups alternate, so the dialog's order (Default, Web, Proof, Print)
// differs from the store's.
std::vector<Group> Profiles()
{
    return {{"k1", "Proof"}, {"k2", "Default", true}, {"k3", "Print"}, {"k4", "Web", true}};
}

TEST(GDUSDatabaseGroupListDlgTest, ReadOnlyGroupsComeFirstGreyedAndCannotBeRemoved)
{
    MemoryGroupList dialog(Profiles());
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.Tree()->headerItem()->text(0), QStringLiteral("Output Profiles"));
    dialog.RefreshUI();
    // Both halves keep the store's order: Default before Web, Proof before Print.
    EXPECT_EQ(dialog.Shown(), QStringList({"Default", "Web", "Proof", "Print"}));
    for (const char* name : {"Default", "Web"}) {
        SCOPED_TRACE(name);
        const QTreeWidgetItem* item = dialog.Item(name);
        EXPECT_EQ(item->toolTip(0), QStringLiteral("Read only"));
        EXPECT_EQ(item->foreground(0).color(), QColor(112, 112, 112, 255));
        EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
    }
    EXPECT_TRUE(dialog.Item("Proof")->flags() & Qt::ItemIsEditable);
    // The row carries its store key in the user role, apart from the text shown.
    EXPECT_EQ(dialog.Item("Proof")->data(0, Qt::UserRole).toString(), QStringLiteral("k1"));
    EXPECT_TRUE(dialog.Item("Proof")->toolTip(0).isEmpty());

    // Nothing current: no removal, no rename.
    EXPECT_FALSE(dialog.Button(1)->isEnabled());
    EXPECT_FALSE(dialog.MenuAction(1)->isEnabled());
    dialog.SelectGroup("k4");
    EXPECT_EQ(dialog.GetCurrentGroupKey(), QStringLiteral("k4"));
    EXPECT_FALSE(dialog.Button(1)->isEnabled());
    EXPECT_FALSE(dialog.MenuAction(1)->isEnabled());
    // Called directly, past the disabled button, to show that the removal itself also leaves a
    // read-only group alone.
    dialog.RemoveGroup();
    EXPECT_EQ(dialog.groups.size(), 4u);
    dialog.SelectGroup("k3");
    EXPECT_TRUE(dialog.Button(1)->isEnabled());
    EXPECT_TRUE(dialog.MenuAction(1)->isEnabled());
    // An unknown key leaves the current group as it was and, as the log below shows, reports no
    // selection.
    dialog.SelectGroup("nothing");
    EXPECT_EQ(dialog.GetCurrentGroupKey(), QStringLiteral("k3"));

    // Losing the current row is reported as a selection with an empty key, the third entry of the
    // log.
    dialog.Tree()->setCurrentItem(nullptr);
    EXPECT_EQ(dialog.selected, QStringList({"k4", "k3", ""}));
    EXPECT_FALSE(dialog.Button(1)->isEnabled());
    EXPECT_EQ(dialog.GetCurrentGroupKey(), QString());

    // The refresh keeps the current group.
    dialog.SelectGroup("k1");
    // Archive is last in the store but lands after Web, at the end of the read-only rows.
    dialog.groups.push_back({"k9", "Archive", true});
    dialog.RefreshUI();
    EXPECT_EQ(dialog.Shown(), QStringList({"Default", "Web", "Archive", "Proof", "Print"}));
    EXPECT_EQ(dialog.GetCurrentGroupKey(), QStringLiteral("k1"));

    // The current group went away elsewhere: nothing is current and nothing can be removed.
    dialog.groups.erase(dialog.groups.begin());
    dialog.RefreshUI();
    EXPECT_EQ(dialog.GetCurrentGroupKey(), QString());
    EXPECT_FALSE(dialog.Button(1)->isEnabled());
    EXPECT_EQ(dialog.selected.last(), QString());
}

TEST(GDUSDatabaseGroupListDlgTest, NewGroupsAreNumberedUntitledAgainstTheListAndTheStore)
{
    MemoryGroupList dialog({{"k1", "Untitled"}, {"k2", "Untitled (1)"}});
    dialog.RefreshUI();
    dialog.show();
    QSignalSpy changed(&dialog, &GDUSDatabaseGroupListDlg::DataChanged);
    dialog.Button(0)->click();
    // Untitled and Untitled (1) are taken, so the first free number is 2.
    EXPECT_EQ(dialog.created, QStringList({"Untitled (2)"}));
    EXPECT_EQ(dialog.Shown(), QStringList({"Untitled", "Untitled (1)", "Untitled (2)"}));
    EXPECT_EQ(dialog.GetCurrentGroupKey(), dialog.groups.back().key);
    // An item view makes its in-place editor a child of the viewport, so a line edit there means
    // editing has begun.
    EXPECT_TRUE(dialog.Tree()->viewport()->findChild<QLineEdit*>()) << "the new name is being edited";
    EXPECT_EQ(changed.count(), 1);

    // A group the list does not show yet still takes its name.
    dialog.groups.push_back({"k50", "Untitled (3)"});
    // The rows end at Untitled (2), but the store also holds (3), so the number has to be checked
    // against both and becomes 4.
    dialog.AddGroup();
    EXPECT_EQ(dialog.created.last(), QStringLiteral("Untitled (4)"));
    QString name;
    // An empty name is filled in from Untitled; (4) was taken just above, which gives (5). A free
    // name such as Fresh comes back unchanged.
    dialog.MakeUniqueName(name);
    EXPECT_EQ(name, QStringLiteral("Untitled (5)"));
    name = "Fresh";
    dialog.MakeUniqueName(name);
    EXPECT_EQ(name, QStringLiteral("Fresh"));

    dialog.accept = false;
    dialog.AddGroup();
    // The four rows are Untitled, (1), (2) and (4). Untitled (3) was put in the store without a
    // refresh, and the refused add brings no row and no DataChanged.
    EXPECT_EQ(dialog.Shown().size(), 4);
    EXPECT_EQ(changed.count(), 2);
}

TEST(GDUSDatabaseGroupListDlgTest, DuplicatesAreNumberedCopiesOfTheName)
{
    MemoryGroupList dialog({{"k1", "Proof"}, {"k2", "Rate %1"}, {"k3", "Default", true}});
    dialog.RefreshUI();
    QSignalSpy changed(&dialog, &GDUSDatabaseGroupListDlg::DataChanged);
    QString copy;
    dialog.DuplicateGroupByName("Proof", copy);
    EXPECT_EQ(copy, QStringLiteral("Proof (1)"));
    EXPECT_EQ(dialog.created, QStringList({"k1 as Proof (1)"}));
    dialog.DuplicateGroupByName("Proof", copy);
    EXPECT_EQ(copy, QStringLiteral("Proof (2)"));
    // The number must not be filled into the name's own %1, which would give a name like "Rate 1"
    // instead.
    dialog.DuplicateGroupByName("Rate %1", copy);
    EXPECT_EQ(copy, QStringLiteral("Rate %1 (1)")) << "a name's own placeholder is kept";
    dialog.DuplicateGroupByName("Default", copy);
    EXPECT_EQ(copy, QStringLiteral("Default (1)")) << "read-only groups can be copied";
    EXPECT_TRUE(dialog.Item("Default (1)")->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(changed.count(), 4);

    // Emptied first, because it still holds Default (1) from the last copy.
    copy.clear();
    dialog.DuplicateGroupByName("Missing", copy);
    EXPECT_TRUE(copy.isEmpty());
    dialog.Tree()->setCurrentItem(nullptr);
    // With no current row there is nothing to copy, so the count stays at the four copies made
    // above.
    dialog.AddDuplicate();
    EXPECT_EQ(changed.count(), 4);
}

TEST(GDUSDatabaseGroupListDlgTest, ARenameToATakenNameIsRefusedUntilSilenced)
{
    MemoryGroupList dialog({{"k1", "Proof"}, {"k2", "Print"}});
    dialog.RefreshUI();
    dialog.show();
    QSignalSpy changed(&dialog, &GDUSDatabaseGroupListDlg::DataChanged);
    QString message;
    // Builds the handler that answers the message. silence is captured by value because the
    // parameter is gone by the time the handler runs; message is shared so the test can read it
    // afterwards.
    const auto answer = [&](bool silence) {
        return [&message, silence](QWidget* modal) {
            for (const QLabel* label : modal->findChildren<QLabel*>())
                if (!label->text().isEmpty()) message = label->text();
            modal->findChild<QCheckBox*>()->setChecked(silence);
            ClickStandardButton(modal, QDialogButtonBox::Ok);
        };
    };
    {
        GDUSModalAnswer shown(answer(false));
        // Changing the text of the item reaches the dialog as a finished edit would. The dialog
        // puts the old name back after the message.
        dialog.Item("Print")->setText(0, "Proof");
        EXPECT_EQ(shown.seen, 1);
    }
    EXPECT_EQ(message, QStringLiteral("The name \"Proof\" is already taken. Please choose a different name."));
    EXPECT_EQ(dialog.Shown(), QStringList({"Proof", "Print"}));
    {
        GDUSModalAnswer shown(answer(true));
        dialog.Tree()->topLevelItem(1)->setText(0, "Proof");
        EXPECT_EQ(shown.seen, 1);
    }
    {
        // The handler stands ready but must not be needed: the name is still refused, now without
        // a message.
        GDUSModalAnswer shown(answer(false));
        dialog.Tree()->topLevelItem(1)->setText(0, "Proof");
        EXPECT_EQ(shown.seen, 0) << "silenced for the dialog's life";
    }
    EXPECT_EQ(dialog.Shown(), QStringList({"Proof", "Print"}));
    // The clash is settled in the dialog, so none of the three attempts reached the store.
    EXPECT_TRUE(dialog.renames.isEmpty());
    EXPECT_EQ(changed.count(), 0);

    // A free name goes to the store, which gives the group a new key.
    dialog.Tree()->topLevelItem(1)->setText(0, "Press");
    EXPECT_EQ(dialog.renames, QStringList({"Press"}));
    // The store's first generated key, k100, has replaced k2 in the row as well.
    EXPECT_EQ(dialog.Tree()->topLevelItem(1)->data(0, Qt::UserRole).toString(), dialog.groups[1].key);
    EXPECT_EQ(changed.count(), 1);
    dialog.accept = false;
    dialog.Tree()->topLevelItem(1)->setText(0, "Pressed");
    EXPECT_EQ(dialog.Shown(), QStringList({"Proof", "Press"})) << "a refused rename shows the old name";
    EXPECT_EQ(changed.count(), 1);

    dialog.SelectGroup(dialog.groups[0].key);
    dialog.MenuAction(1)->trigger();
    EXPECT_TRUE(dialog.Tree()->viewport()->findChild<QLineEdit*>()) << "rename edits the current name";
}

TEST(GDUSDatabaseGroupListDlgTest, ARefreshDuringTheNameTakenMessageReplacesTheItemSafely)
{
    MemoryGroupList dialog({{"k1", "Proof"}, {"k2", "Print"}});
    dialog.RefreshUI();
    // The handler runs while setText is still on the stack. UpdateUI rebuilds the rows under it,
    // so after the message the dialog may not touch the item whose edit it was handling.
    GDUSModalAnswer shown([&](QWidget* modal) {
        dialog.groups[1].name = "Press";
        dialog.UpdateUI();
        ClickStandardButton(modal, QDialogButtonBox::Ok);
    });
    dialog.Item("Print")->setText(0, "Proof");
    EXPECT_EQ(shown.seen, 1);
    // Press comes from the store's change during the message; putting back the remembered Print
    // would show a stale name.
    EXPECT_EQ(dialog.Shown(), QStringList({"Proof", "Press"}));
    EXPECT_TRUE(dialog.renames.isEmpty());
}

TEST(GDUSDatabaseGroupListDlgTest, TheStoresNotificationsRebuildOnlyWhenTheDialogIsNotChangingIt)
{
    MemoryGroupList dialog({{"k1", "Proof"}, {"k2", "Print"}});
    dialog.RefreshUI();
    // Each store change now calls back into the dialog while it is still waiting for its own add,
    // rename or removal to return.
    dialog.onChange = [&] { dialog.UpdateUI(); };
    dialog.AddGroup();
    EXPECT_EQ(dialog.Shown(), QStringList({"Proof", "Print", "Untitled"})) << "no rebuild under the add";
    dialog.SelectGroup("k1");
    dialog.AddDuplicate();
    EXPECT_EQ(dialog.Shown(), QStringList({"Proof", "Print", "Untitled", "Proof (1)"}));
    dialog.Item("Print")->setText(0, "Press");
    EXPECT_EQ(dialog.Shown(), QStringList({"Proof", "Press", "Untitled", "Proof (1)"}));
    dialog.SelectGroup("k1");
    dialog.RemoveGroup();
    EXPECT_EQ(dialog.Shown(), QStringList({"Press", "Untitled", "Proof (1)"}));

    // With the callback gone, the push below goes unnoticed until UpdateUI is called by hand.
    dialog.onChange = nullptr;
    dialog.groups.push_back({"k77", "Late", true});
    dialog.UpdateUI();
    EXPECT_EQ(dialog.Shown(), QStringList({"Late", "Press", "Untitled", "Proof (1)"}));

    dialog.accept = false;
    // The first group is Press by now, an editable one, so the refusal comes from the store and
    // not from a read-only check.
    dialog.SelectGroup(dialog.groups[0].key);
    dialog.RemoveGroup();
    EXPECT_EQ(dialog.Shown().size(), 4) << "a refused removal keeps the group";
}

TEST(GDUSDatabaseGroupListDlgTest, Screenshot)
{
    MemoryGroupList dialog({{"k1", "Proof"},
                            {"k2", "Default", true},
                            {"k3", "Print, high quality"},
                            {"k4", "Web", true},
                            {"k5", "Untitled"}});
    dialog.RefreshUI();
    // One picture then holds greyed, editable and selected rows.
    dialog.SelectGroup("k3");
    dialog.show();
    EXPECT_TRUE(SaveScreenshot(&dialog, QStringLiteral("group-list")));
}

} // namespace

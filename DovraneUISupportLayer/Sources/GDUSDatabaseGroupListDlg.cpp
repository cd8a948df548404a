// DovraneUISupportLayer/Sources/GDUSDatabaseGroupListDlg.cpp - a dialog that manages the named
// groups of a store.
#include "GDUSDatabaseGroupListDlg.h"

#include "GBQCSignalBlocker.h"
#include "GDUSMessageBox.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Mirrors the groups of a store in a one-column tree, each item holding its group's key under a
// user role beside the visible name. The buttons and menu call the store's functions first and
// touch the tree only when these succeed. Renaming runs the other way: the tree's editor changes
// the item, and OnItemChanged then asks the store, putting the old name back on refusal. A busy
// flag holds off UpdateUI while the store is being changed, and blocked tree signals keep the
// dialog's own item changes from being taken for renames.
constexpr int cKeyRole = Qt::UserRole;
const QColor cReadOnlyColor(112, 112, 112, 255);

QString ItemKey(const QTreeWidgetItem* item, int column = 0)
{
    return item ? item->data(column, cKeyRole).toString() : QString();
}

QToolButton* ImageButton(QWidget* parent, const char* image)
{
    auto* button = new QToolButton(parent);
    QIcon icon;
    icon.addFile(QLatin1String(image));
    button->setIcon(icon);
    return button;
}

} // namespace

/// Marks the dialog busy for a scope and gives back the state it found, so that a store that
/// notifies the dialog while it is being changed does not rebuild the list under it.
class GDUSDatabaseGroupListDlg::BusyScope
{
public:
    // Scopes may nest: an inner one finds the flag true and leaves it true, and only the outermost
    // sets it back to false. Resetting to false outright would let a refresh in while the outer
    // change is still running.
    explicit BusyScope(bool& busy) : mBusy(busy), mWasBusy(busy) { mBusy = true; }
    ~BusyScope() { mBusy = mWasBusy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& mBusy;
    bool mWasBusy;
};

// The list stays empty here, since the store's pure functions cannot be called while the base
// class is under construction.
GDUSDatabaseGroupListDlg::GDUSDatabaseGroupListDlg(const QString& headerLabel, QWidget* parent)
    : GDUSDialog(parent),
      mAddButton(ImageButton(this, ":/Icons/Images/add.png")),
      mRemoveButton(ImageButton(this, ":/Icons/Images/del.png")),
      mMoreButton(ImageButton(this, ":/Icons/Images/applications.png")),
      mRenameAction(nullptr),
      mMessageBox(nullptr),
      mTree(new QTreeWidget(this))
{
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    mTree->setHeaderLabel(headerLabel);
    connect(mTree, &QTreeWidget::itemChanged, this, &GDUSDatabaseGroupListDlg::OnItemChanged);
    connect(mTree, &QTreeWidget::currentItemChanged, this, &GDUSDatabaseGroupListDlg::OnCurrentItemChanged);

    // These slots are virtual, so the connections reach a derived class's override.
    connect(mAddButton, &QToolButton::clicked, this, &GDUSDatabaseGroupListDlg::AddGroup);
    connect(mRemoveButton, &QToolButton::clicked, this, &GDUSDatabaseGroupListDlg::RemoveGroup);
    auto* more = new QMenu(this);
    connect(more->addAction(tr("Duplicate")), &QAction::triggered, this, &GDUSDatabaseGroupListDlg::AddDuplicate);
    mRenameAction = more->addAction(tr("Rename"));
    connect(mRenameAction, &QAction::triggered, this, &GDUSDatabaseGroupListDlg::RenameGroup);
    mMoreButton->setMenu(more);
    mMoreButton->setPopupMode(QToolButton::InstantPopup);

    auto* done = new QPushButton(tr("Done"), this);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->addWidget(mTree);
    auto* tools = new QHBoxLayout;
    tools->addWidget(mAddButton);
    tools->addWidget(mRemoveButton);
    tools->addWidget(mMoreButton);
    tools->addStretch();
    column->addLayout(tools);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(done);
    column->addLayout(closing);
    resize(sizeHint());

    mMessageBox = new GDUSMessageBox(this);
    // Nothing is current yet.
    mRemoveButton->setEnabled(false);
    mRenameAction->setEnabled(false);
}

GDUSDatabaseGroupListDlg::~GDUSDatabaseGroupListDlg() = default;

void GDUSDatabaseGroupListDlg::UpdateUI()
{
    if (!mBusy) RefreshUI();
}

void GDUSDatabaseGroupListDlg::RefreshUI()
{
    // Taken before the clear, which destroys the items; the selection is found again by key, as
    // item pointers do not survive a refresh.
    const QString current = GetCurrentGroupKey();
    {
        GBQCSignalBlocker blocker(mTree);
        mTree->clear();
        QStringList keys;
        GetGroupKeys(keys);
        int readOnly = 0, writable = 0;
        for (const QString& key : keys) {
            auto* item = new QTreeWidgetItem(QStringList(GetGroupName(key)));
            item->setData(0, cKeyRole, key);
            if (IsGroupReadOnly(key)) {
                item->setToolTip(0, tr("Read only"));
                item->setForeground(0, QBrush(cReadOnlyColor));
                // Two counters keep the read-only groups in front and the store's order within
                // each part. With A and C writable and B and D read-only, the keys A, B, C, D go
                // to positions 0, 0, 2 and 1, which gives B, D, A, C.
                mTree->insertTopLevelItem(readOnly++, item);
            } else {
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                mTree->insertTopLevelItem(readOnly + writable++, item);
            }
        }
    }
    if (current.isEmpty()) return;
    SelectGroup(current);
    // The current group is gone, and the tree told nothing while its signals were blocked.
    if (!mTree->currentItem()) OnCurrentItemChanged(nullptr, nullptr);
}

QTreeWidgetItem* GDUSDatabaseGroupListDlg::FindItem(const QString& key) const
{
    for (int index = 0; index < mTree->topLevelItemCount(); ++index) {
        QTreeWidgetItem* item = mTree->topLevelItem(index);
        if (ItemKey(item) == key) return item;
    }
    return nullptr;
}

void GDUSDatabaseGroupListDlg::SelectGroup(const QString& key)
{
    if (QTreeWidgetItem* item = FindItem(key)) mTree->setCurrentItem(item);
}

QString GDUSDatabaseGroupListDlg::GetCurrentGroupKey() const
{
    return ItemKey(mTree->currentItem());
}

void GDUSDatabaseGroupListDlg::SetCurrentGroupName(const QString& name)
{
    // The tree's signals are not blocked, so a changed text passes through OnItemChanged and
    // renames the group in the store, just like an edit by the user.
    if (QTreeWidgetItem* item = mTree->currentItem()) item->setText(0, name);
}

void GDUSDatabaseGroupListDlg::MakeUniqueName(QString& ioName) const
{
    // The store is asked too: it may hold groups the list does not show yet.
    QSet<QString> taken;
    for (int index = 0; index < mTree->topLevelItemCount(); ++index) taken.insert(mTree->topLevelItem(index)->text(0));
    QStringList keys;
    GetGroupKeys(keys);
    for (const QString& key : keys) taken.insert(GetGroupName(key));

    // With "Untitled" and "Untitled (1)" taken, an empty name becomes "Untitled (2)". The default
    // base is the whole name, so a copy of "Plan (1)" is first tried as "Plan (1)" and then as
    // "Plan (1) (1)".
    const QString base = ioName.isEmpty() ? tr("Untitled") : GetNameBase(ioName);
    QString candidate = base;
    // Appended, not filled into a template: a name may hold "%1" itself.
    for (qint64 number = 1; taken.contains(candidate); ++number)
        candidate = base + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')');
    ioName = candidate;
}

QTreeWidgetItem* GDUSDatabaseGroupListDlg::AppendGroupItem(const QString& key)
{
    // Complete before it is added: a change of a listed item would count as the user's rename.
    auto* item = new QTreeWidgetItem(QStringList(GetGroupName(key)));
    item->setData(0, cKeyRole, key);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    mTree->addTopLevelItem(item);
    mTree->setCurrentItem(item);
    return item;
}

void GDUSDatabaseGroupListDlg::AddGroup()
{
    // Held to the end of the function, past the signal: a listener that answers DataChanged with
    // UpdateUI would otherwise rebuild the list and destroy the item whose editor has just opened.
    BusyScope busy(mBusy);
    QString name;
    MakeUniqueName(name);
    QString key;
    if (!CreateGroup(name, key) || key.isEmpty()) return;
    QTreeWidgetItem* item = AppendGroupItem(key);
    // The editor opens only if the store took the proposed name; a name the store chose itself is
    // left as it is.
    if (item->text(0) == name) mTree->editItem(item, 0);
    Q_EMIT DataChanged();
}

void GDUSDatabaseGroupListDlg::AddDuplicate()
{
    BusyScope busy(mBusy);
    const QTreeWidgetItem* current = mTree->currentItem();
    if (!current) return;
    QString name = current->text(0);
    MakeUniqueName(name);
    const QString key = ItemKey(current);
    QString newKey;
    // The name and key are read before this call, because appending the copy makes it the current
    // item.
    if (key.isEmpty() || !DuplicateGroup(key, name, newKey)) return;
    mTree->editItem(AppendGroupItem(newKey), 0);
    Q_EMIT DataChanged();
}

void GDUSDatabaseGroupListDlg::RemoveGroup()
{
    BusyScope busy(mBusy);
    QTreeWidgetItem* current = mTree->currentItem();
    const QString key = ItemKey(current);
    // Checked here as well as through the disabled button, since the slot can also be called
    // directly. The store deletes first; if it refuses, the item stays.
    if (key.isEmpty() || IsGroupReadOnly(key) || !DeleteGroup(key)) return;
    // Taking the item out of the tree passes its ownership to the caller, so it must be deleted
    // here.
    delete mTree->takeTopLevelItem(mTree->indexOfTopLevelItem(current));
}

void GDUSDatabaseGroupListDlg::RenameGroup()
{
    BusyScope busy(mBusy);
    QTreeWidgetItem* current = mTree->currentItem();
    // This only opens the editor. The store is asked later, when the edit is committed and
    // OnItemChanged runs, which is why that slot sets up a busy scope of its own.
    if (current && !IsGroupReadOnly(ItemKey(current))) mTree->editItem(current, 0);
}

void GDUSDatabaseGroupListDlg::OnItemChanged(QTreeWidgetItem* inItem, int inColumn)
{
    const QString newName = inItem->text(inColumn);
    const QString key = ItemKey(inItem, inColumn);
    int showing = 0;
    // The changed item already shows the new name and counts itself, so one match is normal and
    // two mean a clash.
    for (int index = 0; index < mTree->topLevelItemCount(); ++index)
        if (mTree->topLevelItem(index)->text(0) == newName) ++showing;

    if (showing >= 2) {
        mMessageBox->ShowMessage(
            GDUSMessageBox::cCritical, QString(),
            tr("The name \"%1\" is already taken. Please choose a different name.").arg(newName),
            QDialogButtonBox::Ok, QStringLiteral("NameAlreadyTakenId"));
        // The message ran an event loop, in which a refresh may have replaced the item.
        inItem = FindItem(key);
        if (!inItem) return;
    } else {
        QString newKey;
        bool renamed;
        {
            BusyScope busy(mBusy);
            // The busy scope keeps a notification from the store from rebuilding the list, which
            // would leave the item pointer dangling for the lines below.
            renamed = ChangeGroupName(key, newName, newKey);
        }
        if (renamed) {
            {
                // Storing the key also counts as an item change; unblocked, it would call this
                // slot again.
                GBQCSignalBlocker blocker(mTree);
                inItem->setData(0, cKeyRole, newKey);
            }
            // Emitted after the busy scope has ended, so a listener may refresh the list. The item
            // may be gone afterwards and is not used again.
            Q_EMIT DataChanged();
            return;
        }
    }
    // Reached when the name was taken or the store refused it: the store's name is shown again,
    // blocked so that this does not count as another rename.
    GBQCSignalBlocker blocker(mTree);
    inItem->setText(0, GetGroupName(key));
}

void GDUSDatabaseGroupListDlg::OnCurrentItemChanged(QTreeWidgetItem* inCurr, QTreeWidgetItem*)
{
    const QString key = ItemKey(inCurr);
    // Without a current item the state counts as read-only, which disables both commands, and
    // GroupSelected gets an empty key.
    const bool readOnly = !inCurr || IsGroupReadOnly(key);
    mRemoveButton->setEnabled(!readOnly);
    mRenameAction->setEnabled(!readOnly);
    GroupSelected(key);
}

// An override that strips the number would make a copy of "Plan (1)" try "Plan" and then count up
// from there.
QString GDUSDatabaseGroupListDlg::GetNameBase(const QString& name) const
{
    return name;
}

void GDUSDatabaseGroupListDlg::GroupSelected(const QString&)
{
}

void GDUSDatabaseGroupListDlg::DuplicateGroupByName(const QString& name, QString& outNewName)
{
    const QList<QTreeWidgetItem*> showing = mTree->findItems(name, Qt::MatchExactly, 0);
    // With no match or several, the group meant is unclear; the selection and the output name stay
    // untouched.
    if (showing.size() != 1) return;
    mTree->setCurrentItem(showing.front());
    AddDuplicate();
    if (const QTreeWidgetItem* current = mTree->currentItem()) outNewName = current->text(0);
}

// DovraneUISupportLayer/Sources/GDUSDatabaseGroupListDlg.h - a dialog that manages the named groups
// of a store.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSDATABASEGROUPLISTDLG_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSDATABASEGROUPLISTDLG_H
#include "GDUSDialog.h"

#include <QString>
#include <QStringList>

class GDUSMessageBox;
class QAction;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

/// Lists the groups of a store (a database, a preference file) and lets the user add, duplicate,
/// rename and remove them. A group is identified by a key the store chooses and shown by its name;
/// read-only groups come first, greyed, and cannot be removed or renamed. No two groups get the
/// same name through the dialog. The store is reached only through the pure functions, which a
/// derived class implements; it then calls RefreshUI() to fill the list. The application provides
/// the images ":/Icons/Images/add.png", ":/Icons/Images/del.png" and
/// ":/Icons/Images/applications.png".
class GDUSDatabaseGroupListDlg : public GDUSDialog
{
    Q_OBJECT

public:
    GDUSDatabaseGroupListDlg(const QString& headerLabel, QWidget* parent = nullptr);
    ~GDUSDatabaseGroupListDlg() override;

    /// Makes the first group with this key current; an unknown key changes nothing.
    void SelectGroup(const QString& key);
    /// Empty without a current group.
    QString GetCurrentGroupKey() const;
    void SetCurrentGroupName(const QString& name);
    /// Turns name (empty: "Untitled") into one that neither a listed group nor a group of the
    /// store has: the name base itself, else the base followed by " (1)", " (2)", ...
    void MakeUniqueName(QString& ioName) const;
    /// When exactly one group shows the name, duplicates it and gives the copy's name.
    void DuplicateGroupByName(const QString& name, QString& outNewName);

Q_SIGNALS:
    /// A group was added, duplicated or renamed through the dialog.
    void DataChanged();

public Q_SLOTS:
    /// The store changed from elsewhere: refreshes, unless the dialog itself is changing it.
    void UpdateUI();

protected Q_SLOTS:
    virtual void AddDuplicate();
    virtual void AddGroup();
    virtual void RemoveGroup();
    virtual void RenameGroup();
    void RefreshUI();

protected:
    /// The keys of all groups, in display order.
    virtual void GetGroupKeys(QStringList& outKeys) const = 0;
    virtual QString GetGroupName(const QString& key) const = 0;
    virtual bool IsGroupReadOnly(const QString& key) const = 0;
    virtual bool CreateGroup(const QString& name, QString& outKey) = 0;
    virtual bool DeleteGroup(const QString& key) = 0;
    virtual bool DuplicateGroup(const QString& key, const QString& newName, QString& outNewKey) = 0;
    virtual bool ChangeGroupName(const QString& key, const QString& newName, QString& outNewKey) = 0;
    /// The part of a name that numbered names are made from; the name itself by default.
    virtual QString GetNameBase(const QString& name) const;
    virtual void GroupSelected(const QString& key);

private Q_SLOTS:
    void OnItemChanged(QTreeWidgetItem* inItem, int inColumn);
    void OnCurrentItemChanged(QTreeWidgetItem* inCurr, QTreeWidgetItem* inPrev);

private:
    class BusyScope;
    /// The top-level item of the group, or null.
    QTreeWidgetItem* FindItem(const QString& key) const;
    /// A writable group's new item, appended and made current.
    QTreeWidgetItem* AppendGroupItem(const QString& key);

    QToolButton* mAddButton;
    QToolButton* mRemoveButton;
    QToolButton* mMoreButton;
    QAction* mRenameAction;
    GDUSMessageBox* mMessageBox;
    QTreeWidget* mTree;
    bool mBusy = false;
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSDATABASEGROUPLISTDLG_H

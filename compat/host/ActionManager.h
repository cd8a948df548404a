// compat/host/ActionManager.h - the host's actions, the menu model and the shortcut table, and the
// action-state list that components fill.
#ifndef COMPAT_HOST_ACTIONMANAGER_H
#define COMPAT_HOST_ACTIONMANAGER_H

#include "HostObject.h"
#include "IActionComponent.h"
#include "IActionManager.h"

#include <string>
#include <vector>

namespace standin {

struct HostAction
{
    ClassID component;
    ActionID id;
    std::string name;  ///< the title menus show, UTF-8
    std::string area;
    bool userEditable;
    PMIID requiredSelection;
    bool enabled;
};

struct HostMenuItem
{
    ActionID action;
    std::string menuPath;  ///< "Main:&File"
    double position;
    bool separatorBefore;
};

struct HostShortcut
{
    ActionID action;
    std::string context;
    VirtualKey key;
    int16 modifiers;
};

/// The action manager object: IActionManager, IMenuManager and IShortcutManager.
class ActionManager : public HostObject
{
public:
    ActionManager();

    const std::vector<HostAction>& GetActions() const { return mActions; }
    HostAction* FindAction(ActionID id);
    /// The items under a menu path, by position (items of one position in the order added).
    std::vector<HostMenuItem> GetMenuItems(const std::string& menuPath) const;
    const std::vector<HostMenuItem>& GetAllMenuItems() const { return mItems; }
    const std::vector<HostShortcut>& GetShortcuts() const { return mShortcuts; }
    /// The action's shortcut in a context as text ("Alt+Shift+E"), or empty.
    std::string GetShortcutText(ActionID action, const std::string& context = "DefaultContext") const;
    /// Forgets the actions that a component class carries out, with their items and shortcuts.
    void RemoveComponent(ClassID component);

private:
    class Actions : public CPMUnknown<IActionManager>
    {
    public:
        explicit Actions(ActionManager* owner) : CPMUnknown<IActionManager>(owner), mOwner(owner) {}
        ErrorCode AddAction(ClassID component, ActionID action, const PMString& name, const PMString& area,
                            int32 kind, bool16 userEditable, PMIID requiredSelection, bool16 enabled) override;
        bool16 IsValidAction(const ActionID& action) const override;

    private:
        ActionManager* mOwner;
    };
    class Menus : public CPMUnknown<IMenuManager>
    {
    public:
        explicit Menus(ActionManager* owner) : CPMUnknown<IMenuManager>(owner), mOwner(owner) {}
        ErrorCode AddMenuItem(ActionID action, const PMString& menuPath, PMReal position, bool16 separatorBefore,
                              int32 kind) override;

    private:
        ActionManager* mOwner;
    };
    class Shortcuts : public CPMUnknown<IShortcutManager>
    {
    public:
        explicit Shortcuts(ActionManager* owner) : CPMUnknown<IShortcutManager>(owner), mOwner(owner) {}
        ErrorCode AddDefaultShortcut(ActionID action, const PMString& context, VirtualKey key,
                                     int16 modifiers) override;

    private:
        ActionManager* mOwner;
    };

    std::vector<HostAction> mActions;
    std::vector<HostMenuItem> mItems;
    std::vector<HostShortcut> mShortcuts;
    Actions mActionsInterface{this};
    Menus mMenusInterface{this};
    Shortcuts mShortcutsInterface{this};
};

/// The actions of one component whose states the host asks for, with the states as they stand.
class ActionStateList : public HostObject
{
public:
    struct Entry
    {
        ActionID action;
        int16 state;
        std::string name;
        bool named = false;  ///< the component set a title
    };

    explicit ActionStateList(std::vector<Entry> entries);
    const std::vector<Entry>& GetEntries() const { return mEntries; }
    IActionStateList* GetList() { return &mList; }

private:
    class List : public CPMUnknown<IActionStateList>
    {
    public:
        explicit List(ActionStateList* owner) : CPMUnknown<IActionStateList>(owner), mOwner(owner) {}
        int32 Length() const override;
        ActionID GetNthAction(int32 index) const override;
        void SetNthActionState(int32 index, int16 state) override;
        void SetNthActionName(int32 index, const PMString& name) override;

    private:
        ActionStateList* mOwner;
    };

    std::vector<Entry> mEntries;
    List mList{this};
};

} // namespace standin

#endif // COMPAT_HOST_ACTIONMANAGER_H

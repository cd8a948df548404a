// compat/host/ActionManager.cpp
#include "ActionManager.h"

#include "ShortcutText.h"

#include <algorithm>

namespace standin {

// Keeps the actions, menu items and shortcuts that components register, and offers them through
// three interfaces on one object, which the constructor publishes under their IIDs. An action has
// to be added before its menu items and shortcuts, since both refuse an unknown id.
// RemoveComponent clears all three tables together, so no entry is left pointing at a removed
// action. ActionStateList is separate: it starts with a fixed set of entries, a component changes
// their states and names by index, and the host reads them back.
ActionManager::ActionManager()
{
    AddInterface(IActionManager::kDefaultIID, &mActionsInterface);
    AddInterface(IMenuManager::kDefaultIID, &mMenusInterface);
    AddInterface(IShortcutManager::kDefaultIID, &mShortcutsInterface);
}

// The pointer leads into mActions, so adding or removing actions can invalidate it; use it at
// once. Null means the id is unknown.
HostAction* ActionManager::FindAction(ActionID id)
{
    for (HostAction& action : mActions)
        if (action.id == id) return &action;
    return nullptr;
}

std::vector<HostMenuItem> ActionManager::GetMenuItems(const std::string& menuPath) const
{
    std::vector<HostMenuItem> items;
    for (const HostMenuItem& item : mItems)
        if (item.menuPath == menuPath) items.push_back(item);
    // Stability matters for equal positions: items added at 10, 5, 10 come out as 5, first 10,
    // second 10.
    std::stable_sort(items.begin(), items.end(),
                     [](const HostMenuItem& a, const HostMenuItem& b) { return a.position < b.position; });
    return items;
}

std::string ActionManager::GetShortcutText(ActionID action, const std::string& context) const
{
    // The first match is the only one, as AddDefaultShortcut keeps one shortcut per action and
    // context.
    for (const HostShortcut& s : mShortcuts)
        if (s.action == action && s.context == context) return FormatShortcutText(s.key, s.modifiers);
    return {};
}

void ActionManager::RemoveComponent(ClassID component)
{
    // Ids are collected before anything is erased, because items and shortcuts hold only an action
    // id and not the component.
    std::vector<ActionID> gone;
    for (const HostAction& action : mActions)
        if (action.component == component) gone.push_back(action.id);
    auto isGone = [&](ActionID id) { return std::find(gone.begin(), gone.end(), id) != gone.end(); };
    mActions.erase(std::remove_if(mActions.begin(), mActions.end(), [&](const HostAction& a) { return isGone(a.id); }),
                   mActions.end());
    mItems.erase(std::remove_if(mItems.begin(), mItems.end(), [&](const HostMenuItem& i) { return isGone(i.action); }),
                 mItems.end());
    mShortcuts.erase(
        std::remove_if(mShortcuts.begin(), mShortcuts.end(), [&](const HostShortcut& s) { return isGone(s.action); }),
        mShortcuts.end());
}

ErrorCode ActionManager::Actions::AddAction(ClassID component, ActionID action, const PMString& name,
                                            const PMString& area, int32 kind, bool16 userEditable,
                                            PMIID requiredSelection, bool16 enabled)
{
    // Only kind 0 is accepted, and a repeated id fails, leaving the first registration as it was.
    if (kind != 0 || mOwner->FindAction(action)) return kFailure;
    mOwner->mActions.push_back({component, action, name.GetUTF8String(), area.GetUTF8String(), userEditable != 0,
                                requiredSelection, enabled != 0});
    return kSuccess;
}

bool16 ActionManager::Actions::IsValidAction(const ActionID& action) const
{
    return mOwner->FindAction(action) ? 1 : 0;
}

ErrorCode ActionManager::Menus::AddMenuItem(ActionID action, const PMString& menuPath, PMReal position,
                                            bool16 separatorBefore, int32 kind)
{
    if (kind != 0 || !mOwner->FindAction(action) || menuPath.IsEmpty()) return kFailure;
    mOwner->mItems.push_back({action, menuPath.GetUTF8String(), position, separatorBefore != 0});
    return kSuccess;
}

ErrorCode ActionManager::Shortcuts::AddDefaultShortcut(ActionID action, const PMString& context, VirtualKey key,
                                                       int16 modifiers)
{
    const std::string where = context.GetUTF8String();
    // A key without a text form is refused, so an empty GetShortcutText result means that no
    // shortcut is stored.
    if (!mOwner->FindAction(action) || FormatShortcutText(key, modifiers).empty()) return kFailure;
    auto& table = mOwner->mShortcuts;
    // Checked before the erase below, so a key already taken by another action in this context
    // fails without losing the action's present shortcut.
    for (const HostShortcut& s : table)
        if (s.context == where && s.key == key && s.modifiers == modifiers && s.action != action) return kFailure;
    // Replaces the action's earlier shortcut in this context; those in other contexts stay.
    table.erase(std::remove_if(table.begin(), table.end(),
                               [&](const HostShortcut& s) { return s.action == action && s.context == where; }),
                table.end());
    table.push_back({action, where, key, modifiers});
    return kSuccess;
}

ActionStateList::ActionStateList(std::vector<Entry> entries) : mEntries(std::move(entries))
{
    AddInterface(IActionStateList::kDefaultIID, &mList);
}

int32 ActionStateList::List::Length() const { return static_cast<int32>(mOwner->mEntries.size()); }

ActionID ActionStateList::List::GetNthAction(int32 index) const
{
    // An index outside the list yields 0, while the setters below ignore one.
    return index >= 0 && index < Length() ? mOwner->mEntries[static_cast<size_t>(index)].action : 0;
}

void ActionStateList::List::SetNthActionState(int32 index, int16 state)
{
    if (index >= 0 && index < Length()) mOwner->mEntries[static_cast<size_t>(index)].state = state;
}

void ActionStateList::List::SetNthActionName(int32 index, const PMString& name)
{
    if (index < 0 || index >= Length()) return;
    Entry& entry = mOwner->mEntries[static_cast<size_t>(index)];
    entry.name = name.GetUTF8String();
    // Set even for an empty name, so the host can tell a title from the component from the initial
    // one.
    entry.named = true;
}

} // namespace standin

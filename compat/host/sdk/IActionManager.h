// compat/host/sdk/IActionManager.h - the host's actions, their File-menu items and shortcuts.
// The action manager object carries all three interfaces.
#ifndef COMPAT_HOST_SDK_IACTIONMANAGER_H
#define COMPAT_HOST_SDK_IACTIONMANAGER_H

#include "PMString.h"
#include "IPMUnknown.h"

typedef int32 VirtualKey;

/// Modifier bits of a shortcut.
enum : int16 { kShortcutShift = 1, kShortcutCtrl = 2, kShortcutAlt = 4 };

class IActionManager : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x9005 };
    /// Method 3: adds an action that the component class `component` carries out. `kind` 0 is a
    /// plain command (the only kind the host has: another fails); `userEditable` lets the user
    /// change its shortcut; `requiredSelection` is an interface the selection must have for the
    /// action to be offered (kInvalidInterfaceID: none); `enabled` is its state until the first
    /// update. An action ID that is known already fails and changes nothing.
    virtual ErrorCode AddAction(ClassID component, ActionID action, const PMString& name, const PMString& area,
                                int32 kind, bool16 userEditable, PMIID requiredSelection, bool16 enabled) = 0;
    /// Method 8: 1 when the action is known, else 0.
    virtual bool16 IsValidAction(const ActionID& action) const = 0;
};

class IMenuManager : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0xD204 };
    /// Method 3: adds an item for a known action under a menu path ("Main:&File"); items of a
    /// menu are ordered by position. `separatorBefore` puts a separator line above it;
    /// `kind` 0 is a plain item (the only kind the host has: another fails).
    virtual ErrorCode AddMenuItem(ActionID action, const PMString& menuPath, PMReal position, bool16 separatorBefore,
                                  int32 kind) = 0;
};

class IShortcutManager : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0xD203 };
    /// Method 3: makes key and modifiers the action's default shortcut in a context
    /// ("DefaultContext"), replacing its earlier one there; a shortcut that another action of the
    /// context holds fails and changes nothing.
    virtual ErrorCode AddDefaultShortcut(ActionID action, const PMString& context, VirtualKey key,
                                         int16 modifiers) = 0;
};

#endif // COMPAT_HOST_SDK_IACTIONMANAGER_H

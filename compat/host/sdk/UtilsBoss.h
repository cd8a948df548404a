// compat/host/sdk/UtilsBoss.h - the host's utilities: front document, shortcut texts, modal state.
#ifndef COMPAT_HOST_SDK_UTILSBOSS_H
#define COMPAT_HOST_SDK_UTILSBOSS_H

#include "IActionManager.h"
#include "IPMUnknown.h"

class IDocument;

class ILayoutUtils : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x1D03E };
    /// Method 4: the front document without a reference added, or null when none is open.
    virtual IDocument* GetFrontDocument() const = 0;
};

class IShortcutUtils : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x1610B };
    /// Method 5: reads a shortcut text such as "Alt+Shift+E" or "Ctrl+F12" (modifiers Ctrl,
    /// Alt and Shift in any order and case, then one key). `parsed` tells whether the text was a
    /// shortcut; when it was not, key and modifiers are 0.
    virtual void ParseShortcutString(const PMString& text, VirtualKey& key, int16& modifiers,
                                     bool16& parsed) const = 0;
};

/// Tokens that the host hands out while a module runs a modal dialog of its own: the host stays
/// in its modal state until every token is given back.
class IModalStateUtils : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x681 };
    /// Method 6: enters the modal state; the token to give back, never 0.
    virtual int32 BeginModalState() = 0;
    /// Method 7: gives a token back; one that is not out (given back already, or never handed
    /// out) is refused with kFailure.
    virtual ErrorCode EndModalState(int32 token) = 0;
};

class UtilsBoss
{
public:
    /// The utilities' interface `interfaceID` with a reference added, or null.
    static IPMUnknown* QueryUtils(PMIID interfaceID);
    template <class T> static T* QueryUtils() { return static_cast<T*>(QueryUtils(T::kDefaultIID)); }
};

#endif // COMPAT_HOST_SDK_UTILSBOSS_H

// compat/host/ShortcutText.h - shortcut texts ("Alt+Shift+E") and the keys and modifiers they name.
#ifndef COMPAT_HOST_SHORTCUTTEXT_H
#define COMPAT_HOST_SHORTCUTTEXT_H

#include "IActionManager.h"

#include <string>

namespace standin {

/// Reads "Ctrl+Alt+Shift+<key>": modifiers in any order and case, each once, then one key: a
/// letter, a digit, F1 to F24 or a named key (Tab, Enter, Esc, Space, Backspace, Ins, Del, Home,
/// End, PageUp, PageDown, Left, Up, Right, Down). Keys are Windows virtual-key codes. False for
/// anything else, with key and modifiers 0.
bool ParseShortcutText(const std::u16string& text, VirtualKey& key, int16& modifiers);
/// The text of a shortcut, modifiers in the order Ctrl, Alt, Shift; empty for an unknown key.
std::string FormatShortcutText(VirtualKey key, int16 modifiers);

} // namespace standin

#endif // COMPAT_HOST_SHORTCUTTEXT_H

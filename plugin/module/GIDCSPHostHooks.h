// plugin/module/GIDCSPHostHooks.h - the host-window hooks that let the Qt UI layer's dialogs run
// modally inside the host: its main window and its modal state.
#ifndef PLUGIN_MODULE_GIDCSPHOSTHOOKS_H
#define PLUGIN_MODULE_GIDCSPHOSTHOOKS_H

#include <cstdint>

struct HWND__;
typedef HWND__* HWND;

/// The first top-level window of this process that is not one of the Qt UI layer's own (its
/// dialogs, message boxes and the wrapper around the host window); null when there is none.
HWND FindHostMainWindow();
/// Takes a modal-state token from the host and keeps it. Modal runs nest (an error box inside the
/// export dialog), so the tokens are kept as a stack; the window plays no part.
void BeginHostModal(HWND window);
/// Gives the last kept token back to the host; nothing when none is kept.
void EndHostModal(HWND window);
/// Tokens kept now (a begin without the host's modal-state utilities keeps 0).
int32_t GetHostModalDepth();

#endif // PLUGIN_MODULE_GIDCSPHOSTHOOKS_H

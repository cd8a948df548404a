// plugin/module/GIDCSPHostHooks.cpp
#include "GIDCSPHostHooks.h"

#include "GQUIWinWidget.h"
#include "IPMUnknown.h"
#include "UtilsBoss.h"

#include "win32/PWin32Support.h"

#include <QApplication>
#include <QWidget>

#include <vector>

namespace {

// Host UI thread only, like every call of the host.
std::vector<int32> sModalTokens;

/// A window of ours: one that Qt knows in this process and that is a dialog, message box, tool
/// or pop-up window, or lies inside the wrapper around the host window. A host built on Qt has a
/// plain main window that Qt knows too, and that one is not skipped.
bool IsQtLayerWindow(HWND window)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    QWidget* widget = QWidget::find(static_cast<WId>(reinterpret_cast<uintptr_t>(window)));
    if (!widget) return false;
    if (widget->windowType() != Qt::Window) return true;
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<GQUIWinWidget*>(w)) return true;
    return false;
}

BOOL CALLBACK TakeFirstHostWindow(HWND window, LPARAM parameter)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || IsQtLayerWindow(window)) return TRUE;
    *reinterpret_cast<HWND*>(parameter) = window;
    return FALSE;
}

} // namespace

HWND FindHostMainWindow()
{
    HWND found = nullptr;
    EnumWindows(&TakeFirstHostWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void BeginHostModal(HWND)
{
    // Without the utilities 0 is kept, so that the matching end gives back no outer token.
    InterfacePtr<IModalStateUtils> modal(UtilsBoss::QueryUtils<IModalStateUtils>());
    sModalTokens.push_back(modal ? modal->BeginModalState() : 0);
}

void EndHostModal(HWND)
{
    if (sModalTokens.empty()) return;
    const int32 token = sModalTokens.back();
    sModalTokens.pop_back();
    if (token == 0) return;
    InterfacePtr<IModalStateUtils> modal(UtilsBoss::QueryUtils<IModalStateUtils>());
    if (modal) modal->EndModalState(token);
}

int32_t GetHostModalDepth()
{
    return static_cast<int32_t>(sModalTokens.size());
}

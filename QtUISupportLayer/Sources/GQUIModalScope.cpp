// QtUISupportLayer/Sources/GQUIModalScope.cpp
#include "GQUIModalScope.h"

#include "GQtUISupportLayer.h"

#include <QWidget>

GQUIModalScope::GQUIModalScope(QWidget* window)
    : mHandle(window ? reinterpret_cast<void*>(window->winId()) : nullptr)
{
    GQtUISupportLayer::CallBeginModalCallback(static_cast<HWND>(mHandle));
}

GQUIModalScope::~GQUIModalScope()
{
    // Also while an exception unwinds the run: a second one from the hook must not end the process.
    try {
        GQtUISupportLayer::CallEndModalCallback(static_cast<HWND>(mHandle));
    } catch (...) {
    }
}

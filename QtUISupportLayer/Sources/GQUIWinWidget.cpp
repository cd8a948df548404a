// QtUISupportLayer/Sources/GQUIWinWidget.cpp
#include "GQUIWinWidget.h"

#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QWizardPage>

#include <windows.h>

namespace {

// Stands a Qt widget as a native child inside a foreign window and keeps modality and keyboard
// focus in step between the two. Construction embeds the widget; from then on childEvent puts an
// event filter on widgets parented to it, and eventFilter reacts when they show, hide or close.
// mReenableParent links these paths: it is set when the host is disabled for a modal window and
// cleared by whichever path enables the host again. Focus comes in through nativeEvent and
// focusInEvent and goes back to the host through focusNextPrevChild.
HWND HandleOf(const QWidget* widget)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(widget->winId()));
}

/// Pages shown and hidden inside their wizard are no windows of the host's concern.
bool IsWizardPage(QObject* object)
{
    return qobject_cast<QWizardPage*>(object) != nullptr;
}

} // namespace

GQUIWinWidget::GQUIWinWidget(HWND hostWindow, QObject* parentObject, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), mHostWindow(hostWindow)
{
    // A widget's QObject parent must be a widget that holds it on screen; this one stands in a
    // foreign window, so its owner only decides its lifetime.
    if (parentObject) connect(parentObject, &QObject::destroyed, this, [this] { delete this; });
    Embed();
}

GQUIWinWidget::~GQUIWinWidget()
{
    // A widget destroyed while a modal child is still up must not leave the host window without
    // input.
    if (mReenableParent) EnableHostWindow();
}

void GQUIWinWidget::Embed()
{
    Q_ASSERT_X(mHostWindow, "GQUIWinWidget", "hParent");
    if (!mHostWindow) return;
    const HWND own = HandleOf(this);
    // SetParent does not turn a top-level window into a child by itself, so the style is changed
    // to WS_CHILD first.
    SetWindowLongA(own, GWL_STYLE, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetParent(own, mHostWindow);
    // The reparenting went through the Windows API, past Qt, so Qt is told by this event that the
    // widget is now embedded.
    QEvent embedding(QEvent::EmbeddingControl);
    QCoreApplication::sendEvent(this, &embedding);
}

void GQUIWinWidget::EnableHostWindow()
{
    mReenableParent = false;
    EnableWindow(mHostWindow, TRUE);
}

void GQUIWinWidget::center()
{
    for (QObject* child : children()) {
        QWidget* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow()) {
            qWarning("GQUIWinWidget::center: Call this function only for GQUIWinWidgets with toplevel children");
            break;
        }
    }
    RECT rect{};
    GetWindowRect(mHostWindow, &rect);
    // A host rectangle from (100, 50) to (900, 650) gives the point (500, 350). The warning above
    // does not stop the placement.
    setGeometry(rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2, 0, 0);
}

void GQUIWinWidget::childEvent(QChildEvent* event)
{
    QObject* child = event->child();
    // A child may still be under construction when it is added, so only its widget flag is asked
    // here, not its exact class.
    if (child && child->isWidgetType()) {
        if (event->added()) {
            child->installEventFilter(this);
        } else if (event->removed() && mReenableParent) {
            EnableHostWindow();
            child->removeEventFilter(this);
        }
    }
    QWidget::childEvent(event);
}

bool GQUIWinWidget::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (w) {
        switch (event->type()) {
        case QEvent::Show:
            if (!IsWizardPage(w) && w->isWindow()) {
                hide();
                // A modeless window leaves the host enabled; a second modal one finds the flag set
                // and changes nothing.
                if (w->isModal() && !mReenableParent) {
                    EnableWindow(mHostWindow, FALSE);
                    mReenableParent = true;
                }
            }
            break;
        case QEvent::Hide:
            if (!IsWizardPage(w)) {
                if (mReenableParent) EnableHostWindow();
                // Deletion is deferred because this object is still in the middle of handling the
                // event of its own child.
                if (w->testAttribute(Qt::WA_DeleteOnClose) && w->isWindow()) deleteLater();
            }
            break;
        case QEvent::Close:
            // The close event comes before the window hides, so activation moves to the host while
            // the closing window still exists.
            SetActiveWindow(mHostWindow);
            if (w->testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
            break;
        case QEvent::WindowDeactivate:
            if (w->isModal() && w->isHidden()) BringWindowToTop(mHostWindow);
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool GQUIWinWidget::nativeEvent(const QByteArray& eventType, void* message, long*)
{
    if (eventType == "windows_generic_MSG" && message) {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_SETFOCUS) {
            // WM_SETFOCUS does not tell the direction of travel, so the Shift key decides:
            // GetKeyState is negative while the key is down, which means Shift+Tab.
            const Qt::FocusReason reason = GetKeyState(VK_SHIFT) < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason;
            QFocusEvent focus(QEvent::FocusIn, reason);
            QCoreApplication::sendEvent(this, &focus);
        }
    }
    return false;
}

void GQUIWinWidget::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return;
    // The focus chain is a ring, so the search ends back at this widget when no child accepts Tab.
    QWidget* candidate = nextInFocusChain();
    while (candidate != this && !(candidate->focusPolicy() & Qt::TabFocus)) candidate = candidate->nextInFocusChain();
    if (candidate == this) return;
    candidate->setFocus(reason);
    candidate->setAttribute(Qt::WA_KeyboardFocusChange);
    candidate->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // Entering backwards must land on the last tab stop. With A, B and C the search found A, and
    // one step back wraps round to C. The base version is called because the override would hand
    // the focus to the host at A.
    if (reason == Qt::BacktabFocusReason) QWidget::focusNextPrevChild(false);
}

bool GQUIWinWidget::focusNextPrevChild(bool next)
{
    QWidget* current = focusWidget();
    if (!current) current = this;
    if (next) {
        // Reaching the window before another tab stop means the current widget was the last one,
        // and the focus leaves for the host.
        for (QWidget* w = current->nextInFocusChain();; w = w->nextInFocusChain()) {
            if (w->isWindow()) break;
            if (w->focusPolicy() & Qt::TabFocus) return QWidget::focusNextPrevChild(true);
        }
    } else if (!current->isWindow()) {
        QWidget* window = nullptr;
        // Goes once round the ring; `window` survives only if no tab stop follows it before the
        // current widget. In the ring W, A, B with W the window, A ends with W and leaves for the
        // host, while at B the later A clears it and Qt steps back to A.
        for (QWidget* w = current->nextInFocusChain(); w != current; w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                window = nullptr;
            else if (w->isWindow() && !window)
                window = w;
        }
        if (!window) return QWidget::focusNextPrevChild(false);
    }
    SetFocus(mHostWindow);
    // True tells Qt that the focus change has been dealt with.
    return true;
}

GQUIWidgetWrapper::GQUIWidgetWrapper(HWND hostWindow, QObject* parentObject, Qt::WindowFlags flags)
    : GQUIWinWidget(hostWindow, parentObject, flags)
{
}

GQUIWidgetWrapper::~GQUIWidgetWrapper() = default;

// QtUISupportLayer/Sources/GQUIWindow.cpp
#include "GQUIWindow.h"

#include "GQStringSupport.h"
#include "GQUISupport.h"
#include "GQUIWinWidget.h"
#include "GQtUISupportLayer.h"

#include <QApplication>
#include <QEvent>
#include <QSettings>
#include <QSplitter>

#include <windows.h>

namespace {

// Gives dialogs their life cycle towards the host: announced runs, reported window events, stored
// geometry and a visibility mirrored in a boolean state. exec and show both pass through BeginRun,
// and EndRun follows after exec or in the destructor, with mBeginAnnounced keeping the two paired.
// The show event fixes the class name that the geometry key is built from and then restores the
// geometry; hiding and destruction save it. Show and hide events also write the linked state,
// whose change notice comes back through VisibleStateLink::Update.
const char cGeometryGroup[] = "Geometry/";

QWidget* DefaultParent(QWidget* parent)
{
    // The result is still null when the layer has no main window provider; the dialog then has no
    // parent.
    return parent ? parent : GQtUISupportLayer::GetMainWindowWrapper();
}

HWND HandleOf(const QWidget* widget)
{
    // winId creates the native window if there is none yet, so BeginRun can hand the host a handle
    // before the first show.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(widget->winId()));
}

} // namespace

// The state must outlive the link, whose destructor still detaches from it.
GQUIWindow::VisibleStateLink::VisibleStateLink(GQUIWindow* window, GSimpleBoolState* state)
    : mWindow(window), mState(state)
{
    mState->Attach(this, 0);
}

GQUIWindow::VisibleStateLink::~VisibleStateLink()
{
    mState->Detach(this);
}

void GQUIWindow::VisibleStateLink::Update(GSubject*)
{
    // Acting only on a difference ends the round trip: a show event sets the state, the state
    // notifies this link, and the window is found visible already.
    const bool visible = mWindow->isVisible();
    if (mState->Get() && !visible)
        mWindow->show();
    else if (!mState->Get() && visible)
        mWindow->hide();
}

GQUIWindow::GQUIWindow(const GString& title, bool modal, QWidget* parent)
    : QDialog(DefaultParent(parent)), mModal(modal), mGeometryFile(GQUISupport::GetGeometrySettingsFileName())
{
    const Qt::WindowFlags current = windowFlags();
    // In the tool window case the mask 0xFFFFFF0B clears the bits 0xF4 of the type byte and
    // Qt::Tool sets 0x0B, so a dialog's type 0x03 becomes exactly 0x0B.
    Qt::WindowFlags flags;
    if (modal) {
        setWindowModality(Qt::ApplicationModal);
        setModal(true);
        flags = current & ~Qt::WindowContextHelpButtonHint;
    } else if (GQtUISupportLayer::UseToolWindows()) {
        // Only the window type changes; the hints, the context help one included, stay.
        flags = Qt::WindowFlags((int(current) & int(0xFFFFFF0B)) | int(Qt::Tool));
    } else {
        flags = current & ~Qt::WindowContextHelpButtonHint;
    }
    setWindowFlags(flags);
    setWindowTitle(GQStringSupport::ToQString(title));
    setSizeGripEnabled(true);
}

GQUIWindow::~GQUIWindow()
{
    // Saving comes first, while the splitters are still registered and the child widgets still
    // exist.
    if (mRememberGeometry) SaveGeometry();
    mSplitters.clear();
    // This is where the run of a modeless window ends; exec has normally ended its own by now.
    if (mBeginAnnounced) {
        try {
            EndRun();
        } catch (...) {
            // A destructor cannot report the host's failure.
        }
    }
    // Deletes the link and so detaches it, after which the state can no longer call into this
    // window.
    SetVisibleState(nullptr);
}

int GQUIWindow::exec()
{
    BeginRun();
    int result = 0;
    try {
        // QDialog::exec shows the window without passing through GQUIWindow::show, which is why
        // the run is announced separately above.
        result = QDialog::exec();
    } catch (...) {
        try {
            EndRun();
        } catch (...) {
        }
        throw;
    }
    // The dialog's result is settled by now, so a failing end hook does not cost the caller the
    // user's answer.
    try {
        EndRun();
    } catch (...) {
    }
    return result;
}

void GQUIWindow::show()
{
    BeginRun();
    QWidget::show();
    raise();
    activateWindow();
    setFocus();
}

void GQUIWindow::BeginRun()
{
    if (mBeginAnnounced) return;
    if (mModal)
        GQtUISupportLayer::CallBeginModalCallback(HandleOf(this));
    else
        GQtUISupportLayer::CallModelessShownCallback(HandleOf(this));
    // Set only after the hook has returned: if the begin hook throws, the run counts as not
    // announced and no end hook follows.
    mBeginAnnounced = true;
}

void GQUIWindow::EndRun()
{
    if (!mBeginAnnounced) return;
    // Cleared first, so that a throwing hook is not called again for the same run.
    mBeginAnnounced = false;
    if (mModal)
        GQtUISupportLayer::CallEndModalCallback(HandleOf(this));
    else
        GQtUISupportLayer::CallModelessHiddenCallback(HandleOf(this));
}

void GQUIWindow::SetGeometryKeySuffix(const GString& suffix)
{
    mKeySuffix = GQStringSupport::ToQString(suffix);
}

void GQUIWindow::SetVisibleState(GSimpleBoolState* state)
{
    // The old link goes first, so the window is never attached through two links at once.
    if (mLinkOwned) delete mVisibleStateLink;
    mVisibleStateLink = state ? new VisibleStateLink(this, state) : nullptr;
    mLinkOwned = mVisibleStateLink != nullptr;
}

void GQUIWindow::AddSplitter(QSplitter* splitter)
{
    mSplitters.append(splitter);
}

void GQUIWindow::RemoveSplitter(QSplitter* splitter)
{
    // Before the first show, and without a suffix, there is no key to save under, and the splitter
    // is merely forgotten.
    if (HasGeometryKey() && HasSplitterKey(splitter)) {
        QSettings settings(mGeometryFile, QSettings::IniFormat);
        settings.setValue(GetGeometryKey() + QLatin1Char('/') + splitter->objectName(), splitter->saveState());
    }
    const int index = mSplitters.indexOf(splitter);
    if (index >= 0) mSplitters.removeAt(index);
}

QString GQUIWindow::GetGeometryKey() const
{
    // The suffix follows the class name without a separator: class GQUIVariablePickerWindow with
    // the suffix Left gives "Geometry/GQUIVariablePickerWindowLeft".
    return QLatin1String(cGeometryGroup) + mClassName + mKeySuffix;
}

bool GQUIWindow::HasGeometryKey() const
{
    // With both parts empty the key would be the bare group, the same for every such window.
    return !mClassName.isEmpty() || !mKeySuffix.isEmpty();
}

bool GQUIWindow::HasSplitterKey(const QSplitter* splitter)
{
    // QSettings drops a trailing "/", so an unnamed splitter's key would be the window's own and
    // its state would overwrite the window's geometry.
    return splitter && !splitter->objectName().isEmpty();
}

void GQUIWindow::RestoreGeometry()
{
    if (!HasGeometryKey()) return;
    QSettings settings(mGeometryFile, QSettings::IniFormat);
    const QString key = GetGeometryKey();
    // A value that is no saved geometry (a damaged file) counts as none.
    if (!settings.contains(key) || !restoreGeometry(settings.value(key).toByteArray()))
        GQUISupport::CenterOnCursorScreen(this);
    // A splitter with nothing stored gets an empty array, which restoreState rejects, leaving its
    // present sizes.
    for (int i = mSplitters.size() - 1; i >= 0; --i)
        if (QSplitter* splitter = mSplitters[i]; HasSplitterKey(splitter))
            splitter->restoreState(settings.value(key + QLatin1Char('/') + splitter->objectName()).toByteArray());
}

void GQUIWindow::SaveGeometry()
{
    if (!HasGeometryKey()) return;
    QSettings settings(mGeometryFile, QSettings::IniFormat);
    const QString key = GetGeometryKey();
    settings.setValue(key, saveGeometry());
    for (int i = mSplitters.size() - 1; i >= 0; --i)
        if (QSplitter* splitter = mSplitters[i]; HasSplitterKey(splitter))
            settings.setValue(key + QLatin1Char('/') + splitter->objectName(), splitter->saveState());
}

void GQUIWindow::UpdateVisibleState()
{
    // Reads the real visibility instead of trusting which event led here.
    if (mVisibleStateLink) mVisibleStateLink->GetState()->Set(isVisible());
}

bool GQUIWindow::event(QEvent* event)
{
    // Stays at -1 for events that the host is not told about.
    long code = -1;
    switch (event->type()) {
    case QEvent::WindowActivate: code = GQtUISupportLayer::cActivated; break;
    case QEvent::FocusOut: code = GQtUISupportLayer::cFocusLost; break;
    case QEvent::Show: code = GQtUISupportLayer::cShown; break;
    case QEvent::Hide:
        // Minimising also sends a hide event, but isVisible stays true then, so the host is not
        // told that the window is hidden.
        if (!isVisible()) code = GQtUISupportLayer::cHidden;
        break;
    default: break;
    }
    // The host hears of the event before QDialog handles it, so on a show its hook runs before the
    // geometry is restored.
    if (code >= 0) GQtUISupportLayer::CallWindowEventCallback(HandleOf(this), code);
    return QDialog::event(event);
}

void GQUIWindow::showEvent(QShowEvent* event)
{
    // Kept as a copy because metaObject() names the derived class only while the object is whole;
    // in this class's destructor, which still saves under this name, it would give GQUIWindow.
    mClassName = QLatin1String(metaObject()->className());
    // Comes before QDialog::showEvent, which picks a position itself for a dialog that has not
    // been moved yet.
    if (mRememberGeometry) RestoreGeometry();
    QDialog::showEvent(event);
    UpdateVisibleState();
}

void GQUIWindow::hideEvent(QHideEvent* event)
{
    // Only a window that remembers its geometry writes it, here as on destruction.
    if (mRememberGeometry) SaveGeometry();
    QDialog::hideEvent(event);
    UpdateVisibleState();
}

bool GQUIWindow::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (eventType == "windows_generic_MSG" && message) {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_ACTIVATE && msg->wParam == WA_INACTIVE && QApplication::activeWindow() == this)
            QApplication::setActiveWindow(nullptr);
    }
    return QDialog::nativeEvent(eventType, message, result);
}

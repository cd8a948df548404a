// QtUISupportLayer/Sources/GQtUISupportLayer.cpp
#include "GQtUISupportLayer.h"

#include "GBQCSharedObject.h"
#include "GBQLayoutDebugger.h"
#include "GBasicFrameworkCoreLayer.h"
#include "GFileSystem.h"
#include "GPreferences.h"
#include "GQEventsSenderHelper.h"
#include "GQUIHelpHandler.h"
#include "GQUINativeLookingApplication.h"
#include "GQUIStringTable.h"
#include "GQUISupport.h"
#include "GQUIUserMessage.h"
#include "GQUIWinWidget.h"
#include "GStringPoolSupport.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QPointer>

namespace {

// Brings the Qt UI up and down inside a host that may already run a Qt application, and holds the
// hooks through which dialogs reach the host. Everything works on the single LayerState returned
// by State(). The first Initialize sets up the core layer, application, look and services, and the
// Finalize that brings the use count back to zero takes them down, with the wrapper and events
// sender gone before the application share is released. In between, the Call methods forward to
// whichever hooks are set, and GetMainWindowWrapper supplies the default parent for dialogs.
struct LayerState
{
    int32_t useCount = 0;
    GQtUISupportLayer::WindowCallback beginModal = nullptr;
    GQtUISupportLayer::WindowCallback endModal = nullptr;
    GQtUISupportLayer::WindowCallback modelessShown = nullptr;
    GQtUISupportLayer::WindowCallback modelessHidden = nullptr;
    GQtUISupportLayer::WindowEventCallback windowEvent = nullptr;
    GQtUISupportLayer::MainWindowProvider mainWindowProvider = nullptr;
    /// The application this layer holds one share of; guarded, since another module may end it.
    QPointer<QCoreApplication> sharedApplication;
    GQEventsSenderHelper* eventsSender = nullptr;
    /// Guarded: a wrapper deletes itself once a delete-on-close dialog of it closes.
    QPointer<GQUIWidgetWrapper> wrapper;
    GBQLayoutDebugger* layoutDebugger = nullptr;
    GQUIHelpHandlerListener* helpListener = nullptr;
    // Empty means that the default path is used.
    GPathName geometryFile;
    // Read only by the Initialize that does the set-up; a later change waits for the next one.
    bool nativeLook = true;
    // Read as each modeless GQUIWindow is constructed, so a change affects later windows only;
    // modal ones ignore it.
    bool toolWindows = true;

    ~LayerState()
    {
        // At exit, only while an application still exists: widgets cannot outlive it.
        if (QCoreApplication::instance()) delete wrapper.data();
        delete layoutDebugger;
    }
};

LayerState& State()
{
    // Created on first use, so setters may be called before Initialize and their values are found
    // there.
    static LayerState state;
    return state;
}

void ReplaceEventsSender(LayerState& state)
{
    delete state.eventsSender;
    state.eventsSender = new GQEventsSenderHelper;
}

// `shares` covers all holders of the new application: one when this layer is alone, otherwise the
// others' shares plus its own.
void MakeApplication(LayerState& state, unsigned int shares)
{
    auto* application = new GQUINativeLookingApplication;
    GBQCSharedObject::Acquire(application, shares);
    state.sharedApplication = application;
    ReplaceEventsSender(state);
}

// An existing application that is not shared is used as it stands: sharedApplication stays null,
// so ReleaseApplication will not release it.
void SetUpApplication(LayerState& state)
{
    QCoreApplication* existing = QCoreApplication::instance();
    if (!existing) {
        MakeApplication(state, 1);
    } else if (!qobject_cast<QApplication*>(existing)) {
        // A plain core application that another module made and shares: it cannot show
        // windows, so a widget application takes its place and every share it counted.
        if (GBQCSharedObject::IsShared(existing)) {
            // The count has to be read before the object goes. With two shares held elsewhere the
            // new application is registered with three, so the later releases still add up.
            const unsigned int shares = GBQCSharedObject::GetRefCount(existing);
            delete existing;
            MakeApplication(state, shares + 1);
        }
    } else if (GBQCSharedObject::IsShared(existing)) {
        GBQCSharedObject::Acquire(existing, 1);
        state.sharedApplication = existing;
    }

    // Asked for again, since the branches above may have made or replaced the application.
    QApplication* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application && GPreferences::GetBool(GBuffer("General"), GBuffer("ShowQtLayoutDebugGuides"))) {
        delete state.layoutDebugger;
        state.layoutDebugger = new GBQLayoutDebugger;
        application->installEventFilter(state.layoutDebugger);
    }
}

void ApplyNativeLook()
{
    // Selected rows in list widgets keep their active colours when the window loses activation;
    // the palette is set for QListWidget only.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    QApplication::setPalette(palette, "QListWidget");
    QLocale locale(QLocale::English, QLocale::AnyCountry);
    // Numbers formatted with the default locale come out as 1234567, not 1,234,567.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
    QApplication::setWindowIcon(GQUISupport::LoadIcon(QStringLiteral("App_Icon.png")));
    // A menu indicator of zero size hides the small arrow on tool buttons that have a menu. The
    // call replaces the application's whole style sheet.
    qApp->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { height:0;width:0; }"));
}

void ReleaseApplication(LayerState& state)
{
    if (state.sharedApplication) {
        // Only the one share this layer counted: what other modules hold keeps the object.
        GBQCSharedObject::Release(state.sharedApplication.data(), 1);
    }
    state.sharedApplication = nullptr;
    // Fetched after the release, which may have ended the application; the filter is removed only
    // from one that is still there.
    QApplication* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application && state.layoutDebugger) application->removeEventFilter(state.layoutDebugger);
    delete state.layoutDebugger;
    state.layoutDebugger = nullptr;
}

} // namespace

void GQtUISupportLayer::Initialize()
{
    LayerState& state = State();
    // Only the step from 0 to 1 sets anything up: a second call raises the count to 2 and returns,
    // and then two Finalize calls are needed.
    if (state.useCount++ != 0) return;
    GBasicFrameworkCoreLayer::Initialize();
    SetUpApplication(state);
    // An unshared core application is left in place by SetUpApplication, and the look needs a
    // widget application.
    if (state.nativeLook && qobject_cast<QApplication*>(QCoreApplication::instance())) ApplyNativeLook();
    state.helpListener = new GQUIHelpHandlerListener;
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", GQUIStringTable::cRows,
                                          GQUIStringTable::cRowCount, false);
    // Only while the default service is in place: another layer's service stays.
    if (GUserMessage::HasDefaultInstance()) GUserMessage::SetInstance(new GQUIUserMessage);
}

void GQtUISupportLayer::Finalize()
{
    LayerState& state = State();
    // A surplus Finalize does nothing and keeps the count at zero, so the next Initialize is again
    // a first one.
    if (state.useCount <= 0) {
        state.useCount = 0;
        return;
    }
    if (--state.useCount != 0) return;
    delete state.helpListener;
    state.helpListener = nullptr;
    // Cleared before the wrapper goes: dialogs deleted along with it as its children still end
    // their runs, but no longer reach these hooks. The geometry file and the look settings keep
    // their values for a later Initialize.
    state.beginModal = state.endModal = nullptr;
    state.modelessShown = state.modelessHidden = nullptr;
    // Without a provider GetMainWindowWrapper cannot build a new wrapper during the teardown.
    state.mainWindowProvider = nullptr;
    // The wrapper is a widget and has to be deleted while the application still exists.
    delete state.wrapper.data();
    state.wrapper = nullptr;
    // Stopped before the core layer is finalized, but deleted only afterwards.
    if (state.eventsSender) state.eventsSender->Stop();
    GBasicFrameworkCoreLayer::Finalize();
    delete state.eventsSender;
    state.eventsSender = nullptr;
    // Last, because this may end the application that the steps above still rely on.
    ReleaseApplication(state);
}

int32_t GQtUISupportLayer::GetUseCount()
{
    return State().useCount;
}

void GQtUISupportLayer::SetBeginModalCallback(WindowCallback callback)
{
    State().beginModal = callback;
}

void GQtUISupportLayer::SetEndModalCallback(WindowCallback callback)
{
    State().endModal = callback;
}

// With no hook set the call does nothing; the same holds for the other hooks.
void GQtUISupportLayer::CallBeginModalCallback(HWND window)
{
    if (State().beginModal) State().beginModal(window);
}

void GQtUISupportLayer::CallEndModalCallback(HWND window)
{
    if (State().endModal) State().endModal(window);
}

void GQtUISupportLayer::SetModelessShownCallback(WindowCallback callback)
{
    State().modelessShown = callback;
}

void GQtUISupportLayer::SetModelessHiddenCallback(WindowCallback callback)
{
    State().modelessHidden = callback;
}

void GQtUISupportLayer::CallModelessShownCallback(HWND window)
{
    if (State().modelessShown) State().modelessShown(window);
}

void GQtUISupportLayer::CallModelessHiddenCallback(HWND window)
{
    if (State().modelessHidden) State().modelessHidden(window);
}

void GQtUISupportLayer::SetWindowEventCallback(WindowEventCallback callback)
{
    State().windowEvent = callback;
}

void GQtUISupportLayer::CallWindowEventCallback(HWND window, long code)
{
    if (State().windowEvent) State().windowEvent(window, code);
}

// Calls the provider at once and builds a widget around its window, so both the host window and a
// QApplication must exist by then. Finalize forgets the provider, so it has to be set again after
// a new Initialize.
void GQtUISupportLayer::SetMainWindowProvider(MainWindowProvider provider)
{
    LayerState& state = State();
    state.mainWindowProvider = provider;
    GQUIWidgetWrapper* previous = state.wrapper.data();
    state.wrapper = provider ? new GQUIWidgetWrapper(provider()) : nullptr;
    // Deleting the old wrapper also deletes the dialogs that still have it as their parent.
    if (previous != state.wrapper.data()) delete previous;
}

HWND GQtUISupportLayer::CallMainWindowProvider()
{
    // Asks the provider afresh on each call, whereas the wrapper keeps the window it was built
    // with.
    return State().mainWindowProvider ? State().mainWindowProvider() : nullptr;
}

GQUIWidgetWrapper* GQtUISupportLayer::GetMainWindowWrapper()
{
    LayerState& state = State();
    // A wrapper that deleted itself with a delete-on-close dialog is built again around the
    // same window, so that later dialogs still get the host window as their owner.
    if (!state.wrapper && state.mainWindowProvider) state.wrapper = new GQUIWidgetWrapper(state.mainWindowProvider());
    return state.wrapper.data();
}

void GQtUISupportLayer::SetGeometrySettingsFile(const GPathName& file)
{
    State().geometryFile = file;
}

GPathName GQtUISupportLayer::GetGeometrySettingsFile()
{
    // The default is put together on each call and not stored, so setting an empty path returns to
    // it.
    if (!State().geometryFile.IsEmpty()) return State().geometryFile;
    GPathName file = GFileSystem::GetSpecialPath(36);
    file /= GPathName("UIGeometrySettings.ini");
    return file;
}

void GQtUISupportLayer::SetUseNativeLook(bool use)
{
    State().nativeLook = use;
}

void GQtUISupportLayer::SetUseToolWindows(bool use)
{
    State().toolWindows = use;
}

bool GQtUISupportLayer::UseToolWindows()
{
    return State().toolWindows;
}

QCoreApplication* GQtUISupportLayer::GetSharedApplication()
{
    // Null when the layer holds no share, even though an application may be running.
    return State().sharedApplication.data();
}

GBQLayoutDebugger* GQtUISupportLayer::GetLayoutDebugger()
{
    // Null unless the preference was on when the application was set up.
    return State().layoutDebugger;
}

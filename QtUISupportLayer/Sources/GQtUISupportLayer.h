// QtUISupportLayer/Sources/GQtUISupportLayer.h - the use-counted Qt UI layer: the application
// object, the host's hooks and the wrapper around the host's main window.
#ifndef QTUISUPPORTLAYER_SOURCES_GQTUISUPPORTLAYER_H
#define QTUISUPPORTLAYER_SOURCES_GQTUISUPPORTLAYER_H
#include "GPathName.h"

#include <cstdint>

struct HWND__;
typedef HWND__* HWND;

class GBQLayoutDebugger;
class QCoreApplication;
class GQUIWidgetWrapper;

/// Makes Qt dialogs usable inside a host that is not built on this layer. Process-wide, on the
/// host's UI thread only, nothing locked. Only the first Initialize and the last Finalize act;
/// the callbacks and the main-window provider are the host's, set after Initialize.
class GQtUISupportLayer
{
public:
    using WindowCallback = void (*)(HWND window);
    /// Codes: cActivated, cFocusLost, cShown, cHidden.
    using WindowEventCallback = void (*)(HWND window, long code);
    using MainWindowProvider = HWND (*)();
    enum WindowEvent : long { cActivated = 0, cFocusLost = 1, cShown = 2, cHidden = 3 };

    GQtUISupportLayer() = delete;

    /// The first call starts the framework core, makes or shares the Qt application, the hover
    /// help and the layer's texts. Exceptions pass on with the count already raised.
    static void Initialize();
    /// The last call releases what the first one made or counted, in reverse. The window-event
    /// callback, the installed user-message object and the texts stay. Extra calls do nothing.
    static void Finalize();
    static int32_t GetUseCount();

    static void SetBeginModalCallback(WindowCallback callback);
    static void SetEndModalCallback(WindowCallback callback);
    static void CallBeginModalCallback(HWND window);
    static void CallEndModalCallback(HWND window);
    static void SetModelessShownCallback(WindowCallback callback);
    static void SetModelessHiddenCallback(WindowCallback callback);
    static void CallModelessShownCallback(HWND window);
    static void CallModelessHiddenCallback(HWND window);
    static void SetWindowEventCallback(WindowEventCallback callback);
    static void CallWindowEventCallback(HWND window, long code);

    /// Stores the provider and wraps the window it returns at once; null drops the wrapper.
    static void SetMainWindowProvider(MainWindowProvider provider);
    /// The provider's window; null while none is set.
    static HWND CallMainWindowProvider();
    /// The default parent of every dialog; null without a provider.
    static GQUIWidgetWrapper* GetMainWindowWrapper();

    /// An empty path means the default.
    static void SetGeometrySettingsFile(const GPathName& file);
    /// The override, else special folder 36 with "UIGeometrySettings.ini" (which throws while 36
    /// is not registered).
    static GPathName GetGeometrySettingsFile();

    /// Read by the next first Initialize; true at start.
    static void SetUseNativeLook(bool use);
    /// Read by each GQUIWindow's constructor; true at start.
    static void SetUseToolWindows(bool use);
    static bool UseToolWindows();

    /// The application this layer holds a share of (made or shared), else null.
    static QCoreApplication* GetSharedApplication();
    /// The developer aid made on the preference "ShowQtLayoutDebugGuides", else null.
    static GBQLayoutDebugger* GetLayoutDebugger();
};

#endif // QTUISUPPORTLAYER_SOURCES_GQTUISUPPORTLAYER_H

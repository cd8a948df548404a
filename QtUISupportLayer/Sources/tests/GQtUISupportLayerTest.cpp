// QtUISupportLayer/Sources/tests/GQtUISupportLayerTest.cpp - the counted start and stop, the three
// kinds of application the layer meets, its hooks, its wrapper and its texts.
#include "GQtUISupportLayer.h"

#include "GBQCSharedObject.h"
#include "GBQLayoutDebugger.h"
#include "GFileSystem.h"
#include "GPrefMemoryModule.h"
#include "GPreferences.h"
#include "GQUINativeLookingApplication.h"
#include "GQUIStringTable.h"
#include "GQUISupport.h"
#include "GQUITestSupport.h"
#include "GQUIWinWidget.h"
#include "GSignal.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUserMessage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>

#include <w32windowtable.h>

#include <gtest/gtest.h>

namespace {

// The tests start and stop the layer with no application, a shared or unshared core application,
// and a host's or shared widget application, then check its hooks, main window wrapper, texts,
// geometry file, layout debugger, size attributes and user message object. The application tests
// need the process to have no application when they begin, and each leaves none behind. Later
// tests hold the layer through ScopedLayer, whose scope ends in the last Finalize. Hooks,
// preferences, special paths and overrides are process-wide, so a test that sets one also takes it
// back.
int sArgc = 1;
// A writable array, because Qt takes argv as char* and not as const char*.
char sName[] = "gqtui-tests";
// Qt keeps using argc and argv for as long as the application lives, so they are static and not
// locals of a test. One argument and the closing null match sArgc = 1.
char* sArgv[] = {sName, nullptr};

std::string Utf8(const GString& text)
{
    // The length comes from the buffer, so nothing depends on a closing zero byte.
    GBuffer bytes;
    text.GetBuffer(bytes, GUTF8Encoding::GetInstance());
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), size_t(bytes.GetLength()));
}

/// Whether signal 101 delivers Qt's posted events: a queued call is made by it alone.
bool RepeaterDeliversPostedEvents()
{
    // No event loop runs here, so the queued call can only arrive through the repeaters. The
    // receiver lives on this thread, and the queued connection keeps invokeMethod from calling at
    // once.
    QObject receiver;
    bool called = false;
    QMetaObject::invokeMethod(&receiver, [&called] { called = true; }, Qt::QueuedConnection);
    GBasicSignals::DevoteTimeToRepeaters();
    const bool delivered = called;
    // An undelivered call still holds a reference to the local flag, so it is taken out of the
    // queue before the flag goes out of scope.
    QCoreApplication::removePostedEvents(&receiver);
    return delivered;
}

// Use count and shares are two different numbers: two starts give a use count of 2, but the layer
// holds a single share of the application all the time. The application goes with that share at
// the last stop.
TEST(GQtUISupportLayerTest, WithoutApplicationTheFirstInitializeMakesOneAndTheLastFinalizeEndsIt)
{
    ASSERT_EQ(nullptr, QCoreApplication::instance());
    GQtUISupportLayer::Initialize();
    QCoreApplication* made = QCoreApplication::instance();
    // An assertion and not an expectation, because the share count below is asked of this object.
    ASSERT_NE(nullptr, qobject_cast<GQUINativeLookingApplication*>(made));
    EXPECT_EQ(made, GQtUISupportLayer::GetSharedApplication());
    EXPECT_EQ(1u, GBQCSharedObject::GetRefCount(made));
    EXPECT_TRUE(RepeaterDeliversPostedEvents());

    // A second start only counts.
    GQtUISupportLayer::Initialize();
    EXPECT_EQ(2, GQtUISupportLayer::GetUseCount());
    EXPECT_EQ(made, QCoreApplication::instance());
    EXPECT_EQ(1u, GBQCSharedObject::GetRefCount(made));
    GQtUISupportLayer::Finalize();
    EXPECT_EQ(made, QCoreApplication::instance());

    // The use count falls from 1 to 0, the only share is released, and that deletes the
    // application.
    GQtUISupportLayer::Finalize();
    EXPECT_EQ(nullptr, QCoreApplication::instance());
    EXPECT_EQ(nullptr, GQtUISupportLayer::GetSharedApplication());
    EXPECT_EQ(0, GQtUISupportLayer::GetUseCount());

    // A stop without a start changes nothing.
    GQtUISupportLayer::Finalize();
    // The count stops at 0 and does not become -1, or the next start would not be seen as the
    // first.
    EXPECT_EQ(0, GQtUISupportLayer::GetUseCount());
}

// A core application can't carry widgets, so the layer puts a widget application in its place. The
// shares move along: 2 of the other module and 1 of the layer make 3, and the stop brings them
// back to 2.
TEST(GQtUISupportLayerTest, ASharedCoreApplicationIsReplacedWithEveryShareAndKeepsTheOtherModulesShares)
{
    // On the heap, since a shared application is deleted by the code that handles its shares.
    // After Initialize this pointer must not be used any more; the test goes on with the new
    // instance.
    auto* core = new QCoreApplication(sArgc, sArgv);
    GBQCSharedObject::Acquire(core, 2);  // another module's two shares
    GQtUISupportLayer::Initialize();
    QCoreApplication* replaced = QCoreApplication::instance();
    ASSERT_NE(nullptr, qobject_cast<GQUINativeLookingApplication*>(replaced));
    EXPECT_EQ(3u, GBQCSharedObject::GetRefCount(replaced));
    EXPECT_TRUE(RepeaterDeliversPostedEvents());

    GQtUISupportLayer::Finalize();
    // Only the layer's own share went: the other module still holds a live application.
    ASSERT_EQ(replaced, QCoreApplication::instance());
    EXPECT_EQ(2u, GBQCSharedObject::GetRefCount(replaced));
    EXPECT_EQ(nullptr, GQtUISupportLayer::GetSharedApplication());
    // Giving back the other module's two shares brings the count to 0, which ends the application
    // and leaves none for the next test.
    GBQCSharedObject::Release(replaced, 2);
    EXPECT_EQ(nullptr, QCoreApplication::instance());
}

// An application without shares belongs to whoever made it, here the stack. The layer neither
// replaces it nor takes a share, so its stop has nothing to release.
TEST(GQtUISupportLayerTest, AnUnsharedCoreApplicationIsLeftAlone)
{
    QCoreApplication core(sArgc, sArgv);
    GQtUISupportLayer::Initialize();
    EXPECT_EQ(&core, QCoreApplication::instance());
    EXPECT_EQ(nullptr, GQtUISupportLayer::GetSharedApplication());
    EXPECT_FALSE(GBQCSharedObject::IsShared(&core));
    GQtUISupportLayer::Finalize();
    EXPECT_EQ(&core, QCoreApplication::instance());
}

// The host keeps ownership, so no shared application is reported, yet style sheet, default locale
// and list palette are set on it.
TEST(GQtUISupportLayerTest, TheHostsOwnApplicationIsUsedAsItIsAndStillGetsTheNativeLook)
{
    QApplication host(sArgc, sArgv);
    GQtUISupportLayer::Initialize();
    EXPECT_EQ(&host, QCoreApplication::instance());
    EXPECT_EQ(nullptr, GQtUISupportLayer::GetSharedApplication());
    EXPECT_FALSE(RepeaterDeliversPostedEvents());  // no events sender: the host's loop runs Qt's
    EXPECT_EQ(QStringLiteral("QToolButton::menu-indicator { height:0;width:0; }"), host.styleSheet());
    EXPECT_EQ(QLocale::English, QLocale().language());
    // English would group the digits as 1,234,567; the expected text shows that the default locale
    // leaves group separators out.
    EXPECT_EQ(QStringLiteral("1234567"), QLocale().toString(1234567));
    // Inactive colours equal to the active ones keep a selected row looking the same when its
    // window loses the focus.
    const QPalette lists = QApplication::palette("QListWidget");
    EXPECT_EQ(lists.color(QPalette::Active, QPalette::Highlight), lists.color(QPalette::Inactive, QPalette::Highlight));
    EXPECT_EQ(lists.color(QPalette::Active, QPalette::HighlightedText),
              lists.color(QPalette::Inactive, QPalette::HighlightedText));
    GQtUISupportLayer::Finalize();
    EXPECT_EQ(&host, QCoreApplication::instance());
    // Both outlive the application object.
    QLocale::setDefault(QLocale::c());
    host.setStyleSheet(QString());
}

// A widget application that is already shared needs no replacement: the share count goes from 1 to
// 2 for the layer's run and back to 1.
TEST(GQtUISupportLayerTest, ASharedWidgetApplicationGetsOneMoreShareForTheLayersRun)
{
    QApplication* shared = new QApplication(sArgc, sArgv);
    GBQCSharedObject::Acquire(shared, 1);
    // Set before the start, so that the start leaves the style sheet empty.
    GQtUISupportLayer::SetUseNativeLook(false);
    GQtUISupportLayer::Initialize();
    EXPECT_EQ(shared, GQtUISupportLayer::GetSharedApplication());
    EXPECT_EQ(2u, GBQCSharedObject::GetRefCount(shared));
    EXPECT_TRUE(shared->styleSheet().isEmpty());
    GQtUISupportLayer::Finalize();
    // The switch is static and outlives the run, so it is turned on again for later tests, and
    // before the assertion below, which could leave the test early.
    GQtUISupportLayer::SetUseNativeLook(true);
    ASSERT_EQ(shared, QCoreApplication::instance());
    EXPECT_EQ(1u, GBQCSharedObject::GetRefCount(shared));
    GBQCSharedObject::Release(shared, 1);
    EXPECT_EQ(nullptr, QCoreApplication::instance());
}

// Hooks are plain function pointers without a context argument, so the record is static. Each call
// adds one line with the window handle as a number: handle 7 gives "begin 7" and a null handle
// gives "end 0".
struct CallRecord
{
    static inline std::vector<std::string> sCalls;
    static void BeginModal(HWND w) { sCalls.push_back("begin " + std::to_string(uintptr_t(w))); }
    static void EndModal(HWND w) { sCalls.push_back("end " + std::to_string(uintptr_t(w))); }
    static void Shown(HWND w) { sCalls.push_back("shown " + std::to_string(uintptr_t(w))); }
    static void Hidden(HWND w) { sCalls.push_back("hidden " + std::to_string(uintptr_t(w))); }
    static void Event(HWND w, long code) { sCalls.push_back("event " + std::to_string(uintptr_t(w)) + " " + std::to_string(code)); }
    static inline HWND sMainWindow = nullptr;
    static HWND Provider() { return sMainWindow; }
};

TEST(GQtUISupportLayerTest, HooksAreCalledWhileSetAndTheLastFinalizeClearsAllButTheWindowEventOne)
{
    CallRecord::sCalls.clear();
    // Not a window at all: the value is only passed through the hooks and turned into text.
    const HWND a = reinterpret_cast<HWND>(uintptr_t(7));
    // Unset hooks do nothing.
    GQtUISupportLayer::CallBeginModalCallback(a);
    GQtUISupportLayer::CallWindowEventCallback(a, 2);
    EXPECT_EQ(nullptr, GQtUISupportLayer::CallMainWindowProvider());
    EXPECT_TRUE(CallRecord::sCalls.empty());
    {
        ScopedLayer layer;
        // The provider needs a real window, unlike the other hooks, because setting it makes the
        // layer build a wrapper inside that window.
        CallRecord::sMainWindow = W32AddWindow(0, nullptr, WS_OVERLAPPEDWINDOW, nullptr, nullptr, nullptr);
        GQtUISupportLayer::SetBeginModalCallback(&CallRecord::BeginModal);
        GQtUISupportLayer::SetEndModalCallback(&CallRecord::EndModal);
        GQtUISupportLayer::SetModelessShownCallback(&CallRecord::Shown);
        GQtUISupportLayer::SetModelessHiddenCallback(&CallRecord::Hidden);
        GQtUISupportLayer::SetWindowEventCallback(&CallRecord::Event);
        GQtUISupportLayer::SetMainWindowProvider(&CallRecord::Provider);
        GQtUISupportLayer::CallBeginModalCallback(a);
        // A null window is passed on to the hook and recorded as "end 0".
        GQtUISupportLayer::CallEndModalCallback(nullptr);
        GQtUISupportLayer::CallModelessShownCallback(a);
        GQtUISupportLayer::CallModelessHiddenCallback(a);
        GQtUISupportLayer::CallWindowEventCallback(a, 1);
        EXPECT_EQ(CallRecord::sMainWindow, GQtUISupportLayer::CallMainWindowProvider());
        EXPECT_EQ((std::vector<std::string>{"begin 7", "end 0", "shown 7", "hidden 7", "event 7 1"}), CallRecord::sCalls);
    }
    // The scope above ended the layer. Of the calls that follow, only the window event may add a
    // line.
    CallRecord::sCalls.clear();
    GQtUISupportLayer::CallBeginModalCallback(a);
    GQtUISupportLayer::CallEndModalCallback(a);
    GQtUISupportLayer::CallModelessShownCallback(a);
    GQtUISupportLayer::CallModelessHiddenCallback(a);
    EXPECT_EQ(nullptr, GQtUISupportLayer::CallMainWindowProvider());
    EXPECT_EQ(nullptr, GQtUISupportLayer::GetMainWindowWrapper());
    GQtUISupportLayer::CallWindowEventCallback(a, 3);
    EXPECT_EQ((std::vector<std::string>{"event 7 3"}), CallRecord::sCalls);
    // The last stop leaves this hook set, so it is cleared by hand; otherwise later tests would
    // still call into the record.
    GQtUISupportLayer::SetWindowEventCallback(nullptr);
    W32RemoveWindow(CallRecord::sMainWindow);
}

// The wrapper is made when the provider is set, not when the wrapper is first asked for, and it
// stays tied to the window the provider gave at that moment.
TEST(GQtUISupportLayerTest, TheMainWindowProviderIsWrappedAtOnceAndTheWrapperReplacedWithIt)
{
    ScopedLayer layer;
    const HWND first = W32AddWindow(0, nullptr, WS_OVERLAPPEDWINDOW, nullptr, nullptr, nullptr);
    CallRecord::sMainWindow = first;
    GQtUISupportLayer::SetMainWindowProvider(&CallRecord::Provider);
    // A QPointer turns null when its object is deleted, which is how the test sees that an old
    // wrapper is really gone and not just replaced in the layer.
    QPointer<GQUIWidgetWrapper> wrapper = GQtUISupportLayer::GetMainWindowWrapper();
    ASSERT_FALSE(wrapper.isNull());
    EXPECT_EQ(first, wrapper->parentWindow());
    EXPECT_EQ(first, GetParent(HandleOf(wrapper)));
    // The whole style is compared, so an extra flag such as WS_VISIBLE would fail too.
    EXPECT_EQ(LONG(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), GetWindowLongA(HandleOf(wrapper), GWL_STYLE));

    // A provider that now gives another window: the wrapper is rebuilt when it is set again.
    const HWND second = W32AddWindow(0, nullptr, WS_OVERLAPPEDWINDOW, nullptr, nullptr, nullptr);
    CallRecord::sMainWindow = second;
    // The function is the same as before; setting it again is what makes the layer ask for the
    // window anew.
    GQtUISupportLayer::SetMainWindowProvider(&CallRecord::Provider);
    EXPECT_TRUE(wrapper.isNull());
    wrapper = GQtUISupportLayer::GetMainWindowWrapper();
    ASSERT_FALSE(wrapper.isNull());
    EXPECT_EQ(second, wrapper->parentWindow());

    GQtUISupportLayer::SetMainWindowProvider(nullptr);
    EXPECT_TRUE(wrapper.isNull());
    EXPECT_EQ(nullptr, GQtUISupportLayer::GetMainWindowWrapper());
    // The windows go only after the wrapper inside them has been deleted.
    W32RemoveWindow(first);
    W32RemoveWindow(second);
}

TEST(GQtUISupportLayerTest, TheLayersTextsAreRegisteredInEnglish)
{
    ScopedLayer layer;
    // Whoever adds or removes a row of the table has to change this number as well.
    EXPECT_EQ(80, GQUIStringTable::cRowCount);
    // A sample of the table with low and high ids, a placeholder, line breaks and quotes, which
    // must all come through unchanged.
    const struct
    {
        int32_t id;
        const char* text;
    } rows[] = {
        {1, "Framework DEBUG Alert\r\n\r\n%1\r\n\r\n"},
        {11, "OK"},
        {1100, "Don't show this message again"},
        {2421, "Select \"%1\""},
        {2443, "Passwords do not match"},
        {11010027, "b"},
        {11010119, "Present value: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        // Utf8 returns a std::string, so the contents are compared and not the pointers.
        EXPECT_EQ(row.text, Utf8(GStringPool::GetString(row.id)));
    }
}

TEST(GQtUISupportLayerTest, TheGeometryFileIsTheOverrideOrLiesInSpecialFolder36)
{
    const GPathName folder = ToGPathName(MakeTestFolder("folder36"));
    // The folder is registered by the test, so that the expected path doesn't depend on the
    // machine.
    GFileSystem::AddSpecialPath(36, folder);
    GPathName expected = folder;
    expected /= GPathName("UIGeometrySettings.ini");
    EXPECT_EQ(expected.GetCrossPlatformString(), GQtUISupportLayer::GetGeometrySettingsFile().GetCrossPlatformString());

    const GPathName override = ToGPathName(MakeTestFolder("override") / "Elsewhere.ini");
    GQtUISupportLayer::SetGeometrySettingsFile(override);
    EXPECT_EQ(override.GetCrossPlatformString(), GQtUISupportLayer::GetGeometrySettingsFile().GetCrossPlatformString());
    // An empty path takes the override away, and the special folder counts again.
    GQtUISupportLayer::SetGeometrySettingsFile(GPathName());

    GFileSystem::RemoveSpecialPath(36);
    // With neither an override nor the special folder there is no default location: the call
    // throws.
    EXPECT_ANY_THROW(GQtUISupportLayer::GetGeometrySettingsFile());
}

/// Pixels of exactly one colour in the image.
int CountPixels(const QImage& image, QRgb colour)
{
    // The mask drops the alpha byte on both sides, so only red, green and blue decide; qRgb itself
    // sets alpha to 255.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) ++count;
    return count;
}

// The preference is set before the layer starts in each half. The second half is the
// counter-check: the same kind of widget without the guides has no red or blue pixel, so those
// colours in the first half come from the debugger.
TEST(GQtUISupportLayerTest, TheLayoutDebugGuidesPreferenceMakesOneDebuggerThatPaintsEveryWidget)
{
    // A module held in memory keeps the test away from stored preferences.
    GPreferences::SetPrefModule(7, new GPrefMemoryModule, true);
    GPreferences::Set(7, GBuffer("General"), GBuffer("ShowQtLayoutDebugGuides"), true);
    {
        ScopedLayer layer;
        ASSERT_NE(nullptr, GQtUISupportLayer::GetLayoutDebugger());
        QWidget widget;
        auto* grid = new QGridLayout(&widget);
        grid->addWidget(new QLabel(QStringLiteral("A")), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("B")), 1, 1);
        widget.resize(200, 120);
        // grab() renders the widget without showing it, so no window has to appear on a screen.
        const QImage image = widget.grab().toImage();
        SaveScreenshot(&widget, "gqtui-layout-debugger");
        EXPECT_LT(0, CountPixels(image, qRgb(255, 0, 0)));
        EXPECT_LT(0, CountPixels(image, qRgb(0, 0, 255)));
    }
    // The debugger ends with the layer's run, although the preference is still on.
    EXPECT_EQ(nullptr, GQtUISupportLayer::GetLayoutDebugger());

    GPreferences::Set(7, GBuffer("General"), GBuffer("ShowQtLayoutDebugGuides"), false);
    {
        ScopedLayer layer;
        EXPECT_EQ(nullptr, GQtUISupportLayer::GetLayoutDebugger());
        QWidget widget;
        auto* grid = new QGridLayout(&widget);
        grid->addWidget(new QLabel(QStringLiteral("A")), 0, 0);
        widget.resize(200, 120);
        const QImage image = widget.grab().toImage();
        EXPECT_EQ(0, CountPixels(image, qRgb(255, 0, 0)));
        EXPECT_EQ(0, CountPixels(image, qRgb(0, 0, 255)));
    }
    GPreferences::RemovePrefModule(7);
}

// Tabs and menus get the normal size and a label the small one; a widget that already has a size
// attribute keeps just that.
TEST(GQtUISupportLayerTest, NativeSizeAttributesGoOnlyToWidgetsWithoutOne)
{
    ScopedLayer layer;
    QTabWidget tabs;
    QMenu menu;
    QLabel label;
    QLabel mini;
    mini.setAttribute(Qt::WA_MacMiniSize);
    // The casts give the braced list one element type, without which it could not be deduced.
    for (QWidget* widget : {static_cast<QWidget*>(&tabs), static_cast<QWidget*>(&menu), static_cast<QWidget*>(&label),
                            static_cast<QWidget*>(&mini)})
        GQUISupport::ApplyNativeSizeAttribute(widget);
    EXPECT_TRUE(tabs.testAttribute(Qt::WA_MacNormalSize));
    EXPECT_TRUE(menu.testAttribute(Qt::WA_MacNormalSize));
    EXPECT_TRUE(label.testAttribute(Qt::WA_MacSmallSize));
    EXPECT_TRUE(mini.testAttribute(Qt::WA_MacMiniSize));
    EXPECT_FALSE(mini.testAttribute(Qt::WA_MacSmallSize));
}

// Adds nothing to its base; the test only needs an object of its own whose address it can
// recognise.
class RecordingUserMessage : public GUserMessage
{
};

// The layer brings its own user message service, but must not push out one that is already there,
// neither at its start nor at its stop. Addresses are compared, so a copy or a new object would
// fail.
TEST(GQtUISupportLayerTest, AUserMessageObjectInstalledBeforeTheStartStaysInstalled)
{
    auto* installed = new RecordingUserMessage;
    GUserMessage::SetInstance(installed);
    {
        ScopedLayer layer;
        EXPECT_EQ(installed, &GUserMessage::GetInstance());
    }
    EXPECT_EQ(installed, &GUserMessage::GetInstance());
}

} // namespace

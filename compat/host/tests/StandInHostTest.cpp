// compat/host/tests/StandInHostTest.cpp - loading a module, its start-up service, action states,
// menu, shortcuts, modal state, alerts, unit preferences and unloading.
#include "StandInHost.h"

#include "HostTestSupport.h"
#include "ISession.h"
#include "IUnitPrefs.h"
#include "ShortcutText.h"
#include "UtilsBoss.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

// Drives StandInHost inside the test process with a real module, then compares what the host
// recorded (actions, menu items, alerts, modal tokens, faults) with what the module should have
// caused. The fixture names a log file in the environment before a module is loaded, and the
// module's own steps are read back from it. Each test that needs a host makes its own, because the
// SDK's session exists only while a host does. Held reference counts are checked once the smart
// pointers have gone out of scope. The modal recorder and the shortcut text functions are also
// tested alone, without a host.
constexpr ActionID kTestExport = 0x5E5704;

// The tests here depend only on whether a document is open, not on these values.
DocumentDescription Brochure()
{
    DocumentDescription d;
    d.name = "Brochure.indd";
    d.pageCount = 4;
    d.width = 595;
    d.height = 842;
    return d;
}

class StandInHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = MakeTestFolder("host");
        mLog = mFolder / "module.log";
        // The module runs in this process and so sees this variable. It must be set before
        // LoadModule, since the first logged step is the construction of the component.
        setenv("STANDIN_TEST_MODULE_LOG", mLog.c_str(), 1);
        // A value left by the environment or an earlier test would make every load fail.
        unsetenv("STANDIN_TEST_MODULE_THROW");
    }
    void TearDown() override { unsetenv("STANDIN_TEST_MODULE_LOG"); }

    // Gives an empty text when no module has written the log yet, as ReadText does for a file it
    // cannot open.
    std::string Steps() const { return ReadText(mLog); }

    std::filesystem::path mFolder, mLog;
};

TEST_F(StandInHostTest, ModuleAddsItsActionAndMenuItemOnceAndUnloadsInReverse)
{
    {
        StandInHost host;
        std::string error;
        ASSERT_TRUE(host.LoadModule(G_TEST_MODULE, error)) << error;
        host.RunStartupServices();  // a second start adds nothing

        const auto items = host.GetActionManager().GetMenuItems("Main:&File");
        ASSERT_EQ(1u, items.size());
        EXPECT_EQ(kTestExport, items[0].action);
        EXPECT_EQ(1426.0, items[0].position);
        ASSERT_EQ(2u, host.GetActionManager().GetActions().size());
        const HostAction& action = host.GetActionManager().GetActions()[0];
        EXPECT_EQ(0x5E5700u, action.component);
        EXPECT_EQ("KBSCE File menu", action.area);
        EXPECT_TRUE(action.userEditable);
        EXPECT_EQ(kInvalidInterfaceID, action.requiredSelection);
        EXPECT_EQ(0, host.GetHeldReferenceCount());
        host.UnloadModules();
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(host.GetFaults().empty()) << host.GetFaults().front();
        EXPECT_TRUE(host.GetActionManager().GetActions().empty());
        EXPECT_TRUE(host.GetActionManager().GetAllMenuItems().empty());
    }
    // "startup" appears twice, once from LoadModule and once from the explicit second start, but
    // each object is constructed once. Destruction runs backwards: the startup service goes before
    // the component.
    EXPECT_EQ("construct component\nconstruct startup\nstartup\nstartup\nshutdown\ndestroy startup\n"
              "destroy component\n",
              Steps());
}

TEST_F(StandInHostTest, ActionIsEnabledOnlyWithAFrontDocumentAndKeepsTitleAndShortcut)
{
    StandInHost host;
    std::string error;
    ASSERT_TRUE(host.LoadModule(G_TEST_MODULE, error)) << error;
    // The pointer is kept across all three updates, so the manager has to change the action in
    // place rather than replace it.
    const HostAction* action = host.GetActionManager().FindAction(kTestExport);
    // The last pass shows that closing the document disables the item again. The first pass closes
    // with no document open, which must change nothing.
    for (bool withDocument : {false, true, false}) {
        SCOPED_TRACE(withDocument);
        if (withDocument)
            host.OpenDocument(Brochure());
        else
            host.CloseDocument();
        host.UpdateActionStates();
        EXPECT_EQ(withDocument, action->enabled);
        EXPECT_EQ("Export Test...", action->name);
        EXPECT_EQ("Alt+Shift+E", host.GetActionManager().GetShortcutText(kTestExport));
    }
    EXPECT_EQ(1u, host.GetActionManager().GetShortcuts().size());  // set on every update, kept once
    EXPECT_EQ(0, host.GetHeldReferenceCount());

    // The loop ended without a document, so the item is found but refused.
    EXPECT_FALSE(host.Invoke("Export Test...", error));
    EXPECT_EQ("menu item \"Export Test...\" is disabled", error);
    host.OpenDocument(Brochure());
    // The ampersand marks the menu's access key and does not count in the search: the name is
    // found with it and without it.
    EXPECT_TRUE(host.Invoke("&Export Test...", error)) << error;
    EXPECT_TRUE(host.GetModalStates().IsBalanced()) << host.GetModalStates().Describe();
    // Only the successful call began a modal run; the refused one before it must not have started
    // any.
    EXPECT_EQ(1, host.GetModalStates().GetBeginCount());
    EXPECT_FALSE(host.Invoke("Nothing...", error));
    EXPECT_EQ("no menu item \"Nothing...\"", error);
}

TEST_F(StandInHostTest, AboutActionShowsAnAlertThatIsRecorded)
{
    StandInHost host;
    std::string error;
    ASSERT_TRUE(host.LoadModule(G_TEST_MODULE, error)) << error;
    // The presenter takes the user's place and must be set before the action raises its alert.
    // Answers count from 1 while the button texts count from 0, so answer 1 is buttons[0], "OK".
    host.GetAlerts().SetPresenter([](const AlertRecord& alert) { return alert.cancelButton; });
    ASSERT_TRUE(host.DoAction(0x5E5700, error)) << error;
    ASSERT_EQ(1u, host.GetAlerts().GetAlerts().size());
    const AlertRecord& alert = host.GetAlerts().GetAlerts()[0];
    EXPECT_EQ("Test module", alert.message);
    EXPECT_EQ("OK", alert.buttons[0]);
    EXPECT_EQ("", alert.buttons[1]);
    EXPECT_EQ(1, alert.answer);
}

TEST_F(StandInHostTest, LoadFailuresSayWhatIsWrongAndLeaveNothing)
{
    // One host goes through all the failures, so anything a failed load left behind would show in
    // the later checks.
    StandInHost host;
    std::string error;
    EXPECT_FALSE(host.LoadModule((mFolder / "missing.pln").string(), error));
    EXPECT_NE(std::string::npos, error.find("cannot load module")) << error;
    EXPECT_FALSE(host.LoadModule(G_NOENTRY_MODULE, error));
    EXPECT_NE(std::string::npos, error.find("no entry function GetPlugIn")) << error;

    // With this variable set the module fails during loading, and LoadModule must turn that into
    // false with the module's own reason in the error text.
    setenv("STANDIN_TEST_MODULE_THROW", "1", 1);
    EXPECT_FALSE(host.LoadModule(G_TEST_MODULE, error));
    EXPECT_NE(std::string::npos, error.find("the component refuses to start")) << error;
    unsetenv("STANDIN_TEST_MODULE_THROW");
    EXPECT_TRUE(host.GetActionManager().GetActions().empty());

    ASSERT_TRUE(host.LoadModule(G_TEST_MODULE, error)) << error;
    // Exactly two actions after the retry: the failed attempt left none that would now be doubled.
    EXPECT_EQ(2u, host.GetActionManager().GetActions().size());
}

TEST_F(StandInHostTest, ModalStateRecorderReportsBalance)
{
    ModalStateRecorder modal;
    int32_t seen = 0;
    // The listener hears each Begin, so after the nested pair it holds the inner token.
    modal.SetBeginListener([&](int32_t token) { seen = token; });
    const int32_t outer = modal.Begin();
    const int32_t inner = modal.Begin();
    EXPECT_EQ(inner, seen);
    EXPECT_NE(0, outer);
    EXPECT_NE(outer, inner);
    EXPECT_FALSE(modal.IsBalanced());
    EXPECT_TRUE(modal.End(inner));
    EXPECT_TRUE(modal.End(outer));
    EXPECT_TRUE(modal.IsBalanced()) << modal.Describe();
    EXPECT_FALSE(modal.End(outer));  // given back twice
    EXPECT_FALSE(modal.IsBalanced());
    // Balance needs more than no open tokens: here none is out, yet the one refused end keeps the
    // recorder unbalanced for good.
    EXPECT_EQ(1, modal.GetFaultCount());
    EXPECT_EQ("0 token(s) out, 1 refused end(s): begin 1; begin 2; end 2; end 1; refused end 1;", modal.Describe());
}

TEST_F(StandInHostTest, SdkReachesTheInstalledHost)
{
    // Null here also shows that the hosts of earlier tests removed themselves when they were
    // destroyed.
    EXPECT_EQ(nullptr, GetExecutionContextSession());
    {
        StandInHost host;
        ISession* session = GetExecutionContextSession();
        ASSERT_NE(nullptr, session);
        host.SetMeasurementUnit(kMillimetersUnitClass);
        {
            InterfacePtr<IUnitPrefs> units(QueryPreferences<IUnitPrefs>(session->GetActiveContext()));
            ASSERT_TRUE(units);
            ClassID unit = 0;
            units->GetMeasurementUnit(unit);
            EXPECT_EQ(kMillimetersUnitClass, unit);
            InterfacePtr<IModalStateUtils> modal(UtilsBoss::QueryUtils<IModalStateUtils>());
            // Token 99 was not handed out by any begin, so ending it is refused.
            EXPECT_EQ(kFailure, modal->EndModalState(99));
            EXPECT_EQ(nullptr, QueryPreferences(0x4444, nullptr));
            // The two are units and modal. The session pointer is not counted, and the failed
            // preference query left no reference behind.
            EXPECT_EQ(2, host.GetHeldReferenceCount());
        }
        EXPECT_EQ(0, host.GetHeldReferenceCount());
        // A release without a reference is a fault of the module, not a crash of the host.
        session->Release();
        host.UnloadModules();
        ASSERT_EQ(1u, host.GetFaults().size());
        EXPECT_EQ("a host object was released 1 time(s) too often", host.GetFaults()[0]);
    }
    EXPECT_EQ(nullptr, GetExecutionContextSession());
}

// EnumWindows calls this for each top-level window: TRUE goes on to the next, FALSE stops. The
// parameter carries the address of the caller's HWND, which stays null when no window belongs to
// this process.
BOOL CALLBACK FirstOfProcess(HWND window, LPARAM parameter)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    *reinterpret_cast<HWND*>(parameter) = window;
    return FALSE;
}

TEST_F(StandInHostTest, MainWindowIsTheFirstWindowOfTheProcess)
{
    StandInHost host;
    HWND found = nullptr;
    EnumWindows(&FirstOfProcess, reinterpret_cast<LPARAM>(&found));
    ASSERT_EQ(host.GetMainWindow(), found);
    // EnableWindow returns whether the window was disabled before the call, not whether it worked:
    // false for this first call, true for the one that enables it again.
    EXPECT_FALSE(EnableWindow(found, FALSE));
    EXPECT_FALSE(IsWindowEnabled(host.GetMainWindow()));
    EXPECT_TRUE(EnableWindow(found, TRUE));
    EXPECT_TRUE(IsWindowEnabled(host.GetMainWindow()));

    const RECT rect{0, 0, 640, 480};
    ASSERT_TRUE(host.AttachMainWindow(0x4242, rect, nullptr, nullptr));
    EXPECT_EQ(reinterpret_cast<HWND>(0x4242), host.GetMainWindow());
    EXPECT_FALSE(IsWindowEnabled(found));  // the window it had is gone
    // The error code belongs to the IsWindowEnabled call just above. Another window call in
    // between could overwrite it.
    EXPECT_EQ(DWORD(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

// For a text that must be refused, key and modifiers are still compared, and both are expected to
// be 0.
struct ShortcutRow
{
    const char16_t* text;
    bool parsed;
    VirtualKey key;
    int16 modifiers;
};

TEST(ShortcutTextTest, ReadsModifiersAndOneKey)
{
    // Function keys start at 0x70 for F1, so F12 is 0x70 + 11 = 0x7B. F24 is the last one Windows
    // defines, which is why F25 is refused.
    const ShortcutRow rows[] = {
        {u"Alt+Shift+E", true, 'E', kShortcutAlt | kShortcutShift},
        {u"shift+alt+e", true, 'E', kShortcutAlt | kShortcutShift},
        {u"Ctrl+F12", true, 0x7B, kShortcutCtrl},
        {u"F1", true, 0x70, 0},
        {u"Ctrl+Alt+Del", true, 0x2E, kShortcutCtrl | kShortcutAlt},
        {u"7", true, '7', 0},
        {u"", false, 0, 0},
        {u"Alt+", false, 0, 0},
        {u"Alt+Alt+E", false, 0, 0},
        {u"Meta+E", false, 0, 0},
        {u"Alt+EE", false, 0, 0},
        {u"F25", false, 0, 0},
        {u"F01", false, 0, 0},
        {u"Alt+\u00c9", false, 0, 0},
    };
    for (const ShortcutRow& row : rows) {
        SCOPED_TRACE(std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text)));
        // Starting from -1 proves that the parser writes both results even when it refuses a text;
        // untouched values would not equal the expected 0.
        VirtualKey key = -1;
        int16 modifiers = -1;
        EXPECT_EQ(row.parsed, ParseShortcutText(row.text, key, modifiers));
        EXPECT_EQ(row.key, key);
        EXPECT_EQ(row.modifiers, modifiers);
        if (row.parsed) {
            VirtualKey again = 0;
            int16 againModifiers = 0;
            // The formatted text is parsed again and must give the same key and modifiers. The
            // spelling may differ: "shift+alt+e" need not come back in that form.
            const std::string text = FormatShortcutText(key, modifiers);
            EXPECT_TRUE(ParseShortcutText(std::u16string(text.begin(), text.end()), again, againModifiers));
            EXPECT_EQ(key, again);
            EXPECT_EQ(modifiers, againModifiers);
        }
    }
    // The modifiers are bits, so the order they are joined in is lost; the text always lists Ctrl,
    // Alt, Shift and then the key.
    EXPECT_EQ("Ctrl+Alt+Shift+PageUp", FormatShortcutText(0x21, kShortcutShift | kShortcutAlt | kShortcutCtrl));
}

} // namespace
} // namespace standin

// compat/host/tests/TestModule.cpp - a module of the host's tests: an action component and a
// start-up service registered the way a plug-in registers them. Each step it takes is appended to
// the file that STANDIN_TEST_MODULE_LOG names, which outlives the module.
#include "CAlert.h"
#include "IActionComponent.h"
#include "IActionManager.h"
#include "ISession.h"
#include "PlugIn.h"
#include "UtilsBoss.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// Four static objects at the end register two implementations and two classes when the module is
// loaded. The start-up service then adds two actions under the component's class ID, which ties
// them to the component, and puts one of them on a menu. The component names and enables the
// export action whenever states are updated and carries out both actions on request. Construction,
// destruction, start-up, shutdown and an export leave a line in the log, so the order of the lines
// shows the order of those steps.
constexpr ImplementationID kComponentImpl = 0x5E5700;
constexpr ImplementationID kStartupImpl = 0x5E5703;
constexpr ClassID kComponentClass = 0x5E5700;
constexpr ClassID kStartupClass = 0x5E5703;
constexpr ActionID kAboutAction = 0x5E5700;
constexpr ActionID kExportAction = 0x5E5704;

// Opens and closes the file for each step, so a line is on its way to disk before the next step
// runs, and append mode keeps the earlier ones. When the variable is unset or the file cannot be
// opened, the step goes unrecorded and the caller carries on.
void Log(const char* step)
{
    const char* path = std::getenv("STANDIN_TEST_MODULE_LOG");
    if (!path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", step);
        std::fclose(file);
    }
}

class TestComponent : public CActionComponent
{
public:
    explicit TestComponent(IPMUnknown* owner) : CActionComponent(owner)
    {
        Log("construct component");
        // The presence of the variable counts, not its value. The step is logged before the throw,
        // and C++ runs no destructor for an object whose constructor throws, so the log then holds
        // "construct component" without "destroy component".
        if (std::getenv("STANDIN_TEST_MODULE_THROW")) throw std::runtime_error("the component refuses to start");
    }
    ~TestComponent() override { Log("destroy component"); }

    void UpdateActionStates(IActiveContext*, IActionStateList* list) override
    {
        for (int32 i = 0; i < list->Length(); ++i) {
            if (list->GetNthAction(i) != kExportAction) continue;
            InterfacePtr<ILayoutUtils> layout(UtilsBoss::QueryUtils<ILayoutUtils>());
            // Enabled needs both the layout utilities and a front document; if either is missing
            // the action is disabled.
            list->SetNthActionState(i, layout && layout->GetFrontDocument() ? kEnabledAction : kDisabledAction);
            // Startup adds this action without a name, so the text is given here.
            list->SetNthActionName(i, PMString("Export Test...", PMString::kDontTranslateDuringCall));
            ISession* session = GetExecutionContextSession();
            InterfacePtr<IApplication> application(session ? session->QueryApplication() : nullptr);
            InterfacePtr<IActionManager> actions(application ? application->QueryActionManager() : nullptr);
            InterfacePtr<IShortcutManager> shortcuts(actions.get(), IShortcutManager::kDefaultIID);
            InterfacePtr<IShortcutUtils> parser(UtilsBoss::QueryUtils<IShortcutUtils>());
            // State and name are already set at this point; lacking either interface costs only
            // the shortcut.
            if (!shortcuts || !parser) continue;
            VirtualKey key = 0;
            int16 modifiers = 0;
            bool16 parsed = 0;
            parser->ParseShortcutString(PMString("Alt+Shift+E"), key, modifiers, parsed);
            shortcuts->AddDefaultShortcut(kExportAction, PMString("DefaultContext"), key, modifiers);
        }
    }

    void DoAction(IActiveContext*, ActionID action) override
    {
        if (action == kAboutAction) {
            CAlert::ModalAlert(PMString("Test module"), PMString("OK"), kNullString, kNullString, 1, 1);
            return;
        }
        if (action != kExportAction) return;
        Log("export");
        InterfacePtr<IModalStateUtils> modal(UtilsBoss::QueryUtils<IModalStateUtils>());
        const int32 token = modal->BeginModalState();
        modal->EndModalState(token);
    }
};

class TestStartup : public CPMUnknown<IStartupShutdownService>
{
public:
    explicit TestStartup(IPMUnknown* owner) : CPMUnknown<IStartupShutdownService>(owner)
    {
        Log("construct startup");
    }
    ~TestStartup() override { Log("destroy startup"); }

    void Startup() override
    {
        Log("startup");
        ISession* session = GetExecutionContextSession();
        InterfacePtr<IApplication> application(session ? session->QueryApplication() : nullptr);
        InterfacePtr<IActionManager> actions(application ? application->QueryActionManager() : nullptr);
        InterfacePtr<IMenuManager> menus(actions.get(), IMenuManager::kDefaultIID);
        // Null is handed down from session to application to action manager, so this one check
        // also covers actions, which the lines below use.
        if (!menus) return;
        // A known export action means that the additions were made before; returning keeps a
        // second start-up from adding actions and menu item twice.
        if (actions->IsValidAction(kExportAction)) return;
        actions->AddAction(kComponentClass, kExportAction, kNullString,
                           PMString("KBSCE File menu", PMString::kDontTranslateDuringCall), 0, 1,
                           kInvalidInterfaceID, 1);
        menus->AddMenuItem(kExportAction, PMString("Main:&File"), 1426.0, 0, 0);
        actions->AddAction(kComponentClass, kAboutAction, PMString("About Test Module..."), kNullString, 0, 0,
                           kInvalidInterfaceID, 1);
    }
    void Shutdown() override { Log("shutdown"); }
};

// Objects in one source file are constructed in the order they are written, so the implementations
// are registered before the classes that refer to them by ID.
ImplementationRegistration<TestComponent> sComponent(kComponentImpl);
ImplementationRegistration<TestStartup> sStartup(kStartupImpl);
ClassRegistration sComponentClass(kComponentClass, {{IActionComponent::kDefaultIID, kComponentImpl}});
ClassRegistration sStartupClass(kStartupClass, {{IStartupShutdownService::kDefaultIID, kStartupImpl}});

} // namespace

// compat/host/StandInHost.h - the stand-in host: loads modules, creates their objects and runs
// their start-up services, keeps the actions, File menu and shortcuts, the front document, the
// measurement-unit preference, the modal state and the alerts, and runs export commands.
#ifndef COMPAT_HOST_STANDINHOST_H
#define COMPAT_HOST_STANDINHOST_H

#include "ActionManager.h"
#include "AlertRecorder.h"
#include "HostDocument.h"
#include "HostServices.h"
#include "IUnitPrefs.h"
#include "ModalStateRecorder.h"
#include "PDFExportCommand.h"

#include <windows.h>
#include <w32windowtable.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace standin {

/// One host per process: it installs itself as the SDK's host while it lives.
class StandInHost : private HostServices, private DocumentFinder
{
public:
    StandInHost();
    /// Unloads every module.
    ~StandInHost();
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    /// Loads a module (a host path): its static registrations run, GetPlugIn is called, one
    /// object of each declared class is made, and its start-up services start. False with a
    /// one-line error, and nothing of the module left, when the module cannot be loaded, has no
    /// entry function, or its registrations do not fit together or with those already loaded.
    bool LoadModule(const std::string& path, std::string& error);
    /// Stops the start-up services and destroys every object of every module in reverse order,
    /// then unloads the modules. References still held are recorded as faults.
    void UnloadModules();
    /// Starts every module's start-up services again, as a second host session would.
    void RunStartupServices();

    /// Opens a document file as the front document; false with a one-line error.
    bool OpenDocument(const std::string& path, std::string& error);
    void OpenDocument(const DocumentDescription& description);
    void CloseDocument();
    HostDocument* GetFrontDocument() const { return mDocument.get(); }

    /// Asks each component for the states, titles and shortcuts of its actions.
    void UpdateActionStates();
    /// Runs the File-menu item titled `title` ("&" marks ignored): updates the action states,
    /// then the component's DoAction. False with an error for an unknown or disabled item.
    bool Invoke(const std::string& title, std::string& error);
    /// Runs an action by ID as a component's DoAction, whether a menu item shows it or not.
    bool DoAction(ActionID action, std::string& error);

    ActionManager& GetActionManager() { return *mActionManager; }
    ModalStateRecorder& GetModalStates() { return mModalStates; }
    AlertRecorder& GetAlerts() { return mAlerts; }
    /// Every export command made, in order, with what became of it.
    const std::vector<std::shared_ptr<ExportRecord>>& GetExports() const { return mExports; }
    void SetMeasurementUnit(ClassID unitClass) { mUnitClass = unitClass; }
    /// From now on the host lacks an interface (its utilities, documents and commands answer no
    /// query for it) or a command class, so that a module's answer to a missing part shows.
    void WithholdInterface(PMIID interfaceID);
    void WithholdClass(ClassID commandClass) { mWithheldClasses.insert(commandClass); }

    /// The host's main window in the platform's window table: a window of its own (800 by 600
    /// at 100, 100) until a real one is attached.
    HWND GetMainWindow() const { return mMainWindow; }
    /// Makes a toolkit's window (its native handle) the main window in place of the current one;
    /// the listener hears what modules do to it. False when the table refuses the handle.
    bool AttachMainWindow(uintptr_t nativeHandle, const RECT& rect, W32WindowListener listener, void* context);

    /// What went wrong between the host and its modules: references not given back at unload or
    /// given back too often, objects that a constructor failed to make.
    const std::vector<std::string>& GetFaults() const { return mFaults; }
    /// References that modules hold now on the host's own objects (session, application, action
    /// manager, utilities, preferences, document).
    int32 GetHeldReferenceCount() const;

private:
    struct Module;
    class ModuleObject;
    class HostParts;

    // HostServices
    ISession* GetSession() override;
    IPMUnknown* QueryUtils(PMIID interfaceID) override;
    IPMUnknown* QueryPreferences(PMIID interfaceID, IActiveContext* context) override;
    ICommand* CreateCommand(ClassID commandClass) override;
    ErrorCode ProcessCommand(ICommand* command) override;
    int16 ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                     const PMString& button3, int16 defaultButton, int16 cancelButton) override;
    IDataBase* GetDataBase(const IPMUnknown* object) override;
    // DocumentFinder
    HostDocument* FindDocument(const IDataBase* database) const override;

    IActionComponent* FindComponent(ClassID component) const;
    void CheckReferences(const HostObject& object, const std::string& what);
    void ApplyWithheld(HostObject& object) const;

    std::unique_ptr<HostParts> mParts;
    HWND mMainWindow = nullptr;
    ActionManager* mActionManager;
    std::unique_ptr<HostDocument> mDocument;
    std::vector<std::unique_ptr<Module>> mModules;
    ModalStateRecorder mModalStates;
    AlertRecorder mAlerts;
    std::vector<std::shared_ptr<ExportRecord>> mExports;
    ClassID mUnitClass = kPointsUnitClass;
    std::set<PMIID> mWithheldInterfaces;
    std::set<ClassID> mWithheldClasses;
    std::vector<std::string> mFaults;
};

} // namespace standin

#endif // COMPAT_HOST_STANDINHOST_H

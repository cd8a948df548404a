// compat/host/StandInHost.cpp
#include "StandInHost.h"

#include "ISession.h"
#include "ShortcutText.h"
#include "UtilsBoss.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>

namespace standin {

namespace {

// Plays the host for plug-in modules: it loads their libraries, builds their objects, answers
// their calls for session, utilities, document and commands, and carries out their menu actions.
// LoadModule collects what a library registered while loading, checks it, builds one object per
// class and then starts the services; UnloadModules takes this apart in reverse. A menu call goes
// from Invoke through UpdateActionStates and DoAction to the component that owns the action.
// Reference counts are checked when modules are unloaded and documents closed, and what does not
// balance is noted in mFaults.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Drops each ampersand, so "E&xport" and "Export" compare equal. Invoke applies it to both the
// wanted title and the action's name.
std::string WithoutMnemonics(const std::string& title)
{
    std::string plain;
    for (char c : title)
        if (c != '&') plain += c;
    return plain;
}

} // namespace

/// The host's own objects: session, active context, application, utilities, preferences and
/// the action manager.
class StandInHost::HostParts
{
public:
    // Runs while the StandInHost is still being built, so it stores the reference and uses nothing
    // behind it. The three utility interfaces share one object, which lets QueryUtils answer for
    // them with a single lookup.
    explicit HostParts(StandInHost& host) : mHost(host)
    {
        mSessionObject.AddInterface(ISession::kDefaultIID, &mSession);
        mContextObject.AddInterface(IActiveContext::kDefaultIID, &mContext);
        mApplicationObject.AddInterface(IApplication::kDefaultIID, &mApplication);
        mUtilities.AddInterface(ILayoutUtils::kDefaultIID, &mLayout);
        mUtilities.AddInterface(IShortcutUtils::kDefaultIID, &mShortcuts);
        mUtilities.AddInterface(IModalStateUtils::kDefaultIID, &mModal);
        mUnitPrefsObject.AddInterface(IUnitPrefs::kDefaultIID, &mUnitPrefs);
    }

    // UnloadModules and GetHeldReferenceCount look at just these objects; a host object left out
    // here could be leaked without a trace.
    std::vector<const HostObject*> Objects() const
    {
        return {&mSessionObject, &mContextObject, &mApplicationObject, &mUtilities, &mUnitPrefsObject, &mActionManager};
    }

    class Session : public CPMUnknown<ISession>
    {
    public:
        explicit Session(HostParts* parts) : CPMUnknown<ISession>(&parts->mSessionObject), mParts(parts) {}
        IActiveContext* GetActiveContext() const override { return &mParts->mContext; }
        // Adds a reference that the caller has to give back, unlike GetActiveContext above.
        IApplication* QueryApplication() const override
        {
            mParts->mApplicationObject.AddRef();
            return &mParts->mApplication;
        }

    private:
        HostParts* mParts;
    };
    class Context : public CPMUnknown<IActiveContext>
    {
    public:
        explicit Context(HostParts* parts) : CPMUnknown<IActiveContext>(&parts->mContextObject) {}
    };
    class Application : public CPMUnknown<IApplication>
    {
    public:
        explicit Application(HostParts* parts) : CPMUnknown<IApplication>(&parts->mApplicationObject), mParts(parts) {}
        IActionManager* QueryActionManager() const override
        {
            return static_cast<IActionManager*>(mParts->mActionManager.QueryInterface(IActionManager::kDefaultIID));
        }

    private:
        HostParts* mParts;
    };
    class Layout : public CPMUnknown<ILayoutUtils>
    {
    public:
        explicit Layout(HostParts* parts) : CPMUnknown<ILayoutUtils>(&parts->mUtilities), mParts(parts) {}
        IDocument* GetFrontDocument() const override
        {
            // Asked anew at each call, because the front document can be closed or replaced
            // between two calls.
            HostDocument* document = mParts->mHost.GetFrontDocument();
            return document ? static_cast<IDocument*>(document->GetInterface(IDocument::kDefaultIID)) : nullptr;
        }

    private:
        HostParts* mParts;
    };
    class Shortcuts : public CPMUnknown<IShortcutUtils>
    {
    public:
        explicit Shortcuts(HostParts* parts) : CPMUnknown<IShortcutUtils>(&parts->mUtilities) {}
        void ParseShortcutString(const PMString& text, VirtualKey& key, int16& modifiers, bool16& parsed) const override
        {
            // The text is copied by its length, so it need not end with a zero.
            parsed = ParseShortcutText(std::u16string(text.UTF16Buffer(), static_cast<size_t>(text.UTF16Length())),
                                       key, modifiers);
        }
    };
    class Modal : public CPMUnknown<IModalStateUtils>
    {
    public:
        explicit Modal(HostParts* parts) : CPMUnknown<IModalStateUtils>(&parts->mUtilities), mParts(parts) {}
        int32 BeginModalState() override { return mParts->mHost.mModalStates.Begin(); }
        ErrorCode EndModalState(int32 token) override
        {
            return mParts->mHost.mModalStates.End(token) ? kSuccess : kFailure;
        }

    private:
        HostParts* mParts;
    };
    class UnitPrefs : public CPMUnknown<IUnitPrefs>
    {
    public:
        explicit UnitPrefs(HostParts* parts) : CPMUnknown<IUnitPrefs>(&parts->mUnitPrefsObject), mParts(parts) {}
        void GetMeasurementUnit(ClassID& unitClass) const override { unitClass = mParts->mHost.mUnitClass; }

    private:
        HostParts* mParts;
    };

    StandInHost& mHost;
    // The order matters. Members are built from top to bottom, and each interface below hands the
    // address of its object to its base class; on destruction the interfaces go before the objects
    // they belong to.
    HostObject mSessionObject, mContextObject, mApplicationObject, mUtilities, mUnitPrefsObject;
    ActionManager mActionManager;
    Session mSession{this};
    Context mContext{this};
    Application mApplication{this};
    Layout mLayout{this};
    Shortcuts mShortcuts{this};
    Modal mModal{this};
    UnitPrefs mUnitPrefs{this};
};

/// One object of a module's class: its implementations live in memory the host gives them.
class StandInHost::ModuleObject : public HostObject
{
public:
    explicit ModuleObject(ClassID id) : mID(id) {}
    ~ModuleObject() override
    {
        // The parts go last to first and before the HostObject base, whose address each was given
        // when made. destroy ends the implementation but leaves its memory, which came from calloc
        // in Add.
        for (auto it = mParts.rbegin(); it != mParts.rend(); ++it) {
            it->destroy(it->memory);
            std::free(it->memory);
        }
    }
    /// Makes an implementation as part of this object; false when its constructor throws.
    bool Add(PMIID interfaceID, const ImplementationRecord& implementation, std::string& error)
    {
        // The implementation starts in zero-filled memory. At least one byte is asked for because
        // calloc may return null for a size of 0.
        void* memory = std::calloc(1, std::max<size_t>(implementation.size, 1));
        try {
            IPMUnknown* made = implementation.create(memory, this);
            // Put on record only after create has returned, so the destructor does not destroy a
            // part whose constructor threw.
            mParts.push_back({memory, implementation.destroy});
            AddInterface(interfaceID, made);
            return true;
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "an exception";
        }
        // Reached only after an exception. When create threw, no part holds this memory, so nobody
        // else would free it.
        std::free(memory);
        return false;
    }
    ClassID GetID() const { return mID; }

private:
    struct Part
    {
        void* memory;
        DestroyImplementationProc destroy;
    };
    ClassID mID;
    std::vector<Part> mParts;
};

// One loaded library with what it registered and the objects made from it. Destroying a Module
// does not close the library: LoadModule's fail and UnloadModules call dlclose themselves, after
// the objects are gone.
struct StandInHost::Module
{
    std::string path;
    void* handle = nullptr;
    IPlugIn* plugIn = nullptr;
    ModuleRegistrations registrations;
    std::vector<std::unique_ptr<ModuleObject>> objects;
    bool started = false;
};

// mActionManager is a shortcut to the action manager inside mParts, which owns it.
StandInHost::StandInHost() : mParts(std::make_unique<HostParts>(*this)), mActionManager(&mParts->mActionManager)
{
    HostServices::Install(this);
    const RECT rect{100, 100, 900, 700};
    mMainWindow = W32AddWindow(0, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, &rect, nullptr, nullptr);
}

StandInHost::~StandInHost()
{
    // The modules go while the host services are still installed, since their Shutdown and
    // destructors may call the host.
    UnloadModules();
    W32RemoveWindow(mMainWindow);
    HostServices::Install(nullptr);
}

bool StandInHost::AttachMainWindow(uintptr_t nativeHandle, const RECT& rect, W32WindowListener listener,
                                   void* context)
{
    // The new window is added first, so that a failure leaves the present main window in place.
    HWND window = W32AddWindow(nativeHandle, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, &rect, listener, context);
    if (!window) return false;
    W32RemoveWindow(mMainWindow);
    mMainWindow = window;
    return true;
}

bool StandInHost::LoadModule(const std::string& path, std::string& error)
{
    TakeModuleRegistrations();  // whatever another library left
    auto module = std::make_unique<Module>();
    module->path = path;
    // RTLD_NOW makes a missing function fail here and not at some later call. RTLD_LOCAL keeps the
    // module's symbols from being used to resolve those of modules loaded later.
    module->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module->handle) {
        const char* why = dlerror();
        error = "cannot load module " + path + ": " + (why ? why : "unknown error");
        // The library may have registered something before the load failed; it must not end up
        // with the next module.
        TakeModuleRegistrations();
        return false;
    }
    module->registrations = TakeModuleRegistrations();
    // A library that stayed resident after its last unload (the C library keeps one with unique
    // symbols, as C++ code with inline statics has) runs no static registrations on a new load:
    // its registrations are the ones recorded when it first loaded.
    static std::map<void*, ModuleRegistrations> sResident;
    // Both lists empty is taken as the sign that no static registration ran. Otherwise the new
    // lists replace those kept for this handle.
    if (module->registrations.implementations.empty() && module->registrations.classes.empty()) {
        const auto resident = sResident.find(module->handle);
        if (resident != sResident.end()) module->registrations = resident->second;
    } else {
        sResident[module->handle] = module->registrations;
    }
    // The objects are destroyed before dlclose because their destroy functions are code inside the
    // library. Usable only until the module is moved into mModules.
    auto fail = [&](const std::string& why) {
        error = "module " + path + ": " + why;
        module->objects.clear();
        dlclose(module->handle);
        return false;
    };
    using Entry = IPlugIn* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(module->handle, "GetPlugIn"));
    if (!entry) return fail("no entry function GetPlugIn");
    module->plugIn = entry();
    if (!module->plugIn) return fail("GetPlugIn gave no plug-in object");

    // The registrations must fit together and with those of the modules loaded before.
    std::set<ImplementationID> implementations, used;
    std::set<ClassID> classes;
    // The sets start with the ids of the loaded modules and grow by those of this one, so a single
    // insert finds a clash with another module and a repeat within this one.
    for (const auto& loaded : mModules) {
        for (const auto& i : loaded->registrations.implementations) implementations.insert(i.id);
        for (const auto& c : loaded->registrations.classes) classes.insert(c.id);
    }
    const ModuleRegistrations& r = module->registrations;
    // Kept apart from the larger set because a class may use only implementations of its own
    // module.
    std::set<ImplementationID> own;
    for (const auto& i : r.implementations) {
        if (!implementations.insert(i.id).second) return fail("implementation " + Hex(i.id) + " registered twice");
        if (!i.create || !i.destroy) return fail("implementation " + Hex(i.id) + " without create or destroy");
        own.insert(i.id);
    }
    if (r.classes.empty()) return fail("no class declared");
    for (const auto& c : r.classes) {
        if (!classes.insert(c.id).second) return fail("class " + Hex(c.id) + " declared twice");
        for (const auto& in : c.interfaces)
            if (!own.count(in.implementation))
                return fail("class " + Hex(c.id) + " names implementation " + Hex(in.implementation) +
                            ", which the module does not register");
            else
                used.insert(in.implementation);
    }
    // An implementation that no class names would never be created, so it is reported as an error
    // in the module.
    for (ImplementationID id : own)
        if (!used.count(id)) return fail("implementation " + Hex(id) + " belongs to no class");

    for (const auto& c : r.classes) {
        auto object = std::make_unique<ModuleObject>(c.id);
        for (const auto& in : c.interfaces) {
            // The search cannot miss: a class naming an unregistered implementation was refused
            // above.
            const auto& record = *std::find_if(r.implementations.begin(), r.implementations.end(),
                                               [&](const ImplementationRecord& i) { return i.id == in.implementation; });
            std::string why;
            if (!object->Add(in.interfaceID, record, why)) {
                // The half-built object joins the others so that its finished parts are destroyed
                // too. They are emptied by hand, last to first, before fail clears the list.
                module->objects.push_back(std::move(object));
                for (auto it = module->objects.rbegin(); it != module->objects.rend(); ++it) it->reset();
                return fail("creating implementation " + Hex(in.implementation) + " failed: " + why);
            }
        }
        module->objects.push_back(std::move(object));
    }
    // The module is listed before its services start, so FindComponent can already find its
    // objects if a Startup leads back into the host. From here on the local pointer is empty.
    mModules.push_back(std::move(module));
    Module& loaded = *mModules.back();
    for (const auto& object : loaded.objects) {
        auto* service = static_cast<IStartupShutdownService*>(object->GetInterface(IStartupShutdownService::kDefaultIID));
        if (service) service->Startup();
    }
    // Set after the last Startup has returned; UnloadModules calls Shutdown only on modules marked
    // this way.
    loaded.started = true;
    return true;
}

// Calls Startup on the services of all loaded modules in load order. LoadModule has already called
// it once on each, so a service sees it again without a Shutdown between.
void StandInHost::RunStartupServices()
{
    for (const auto& module : mModules)
        for (const auto& object : module->objects) {
            auto* service =
                static_cast<IStartupShutdownService*>(object->GetInterface(IStartupShutdownService::kDefaultIID));
            if (service) service->Startup();
        }
}

// Only notes what it finds; the callers go on and destroy the object whatever its count.
void StandInHost::CheckReferences(const HostObject& object, const std::string& what)
{
    if (object.GetReferenceCount() > 0)
        mFaults.push_back(what + " still holds " + std::to_string(object.GetReferenceCount()) + " reference(s)");
    if (object.GetOverReleaseCount() > 0)
        mFaults.push_back(what + " was released " + std::to_string(object.GetOverReleaseCount()) + " time(s) too often");
}

void StandInHost::UnloadModules()
{
    // The module loaded last goes first. It leaves the list before its services shut down, so
    // FindComponent no longer finds its objects.
    while (!mModules.empty()) {
        std::unique_ptr<Module> module = std::move(mModules.back());
        mModules.pop_back();
        auto& objects = module->objects;
        // Each service of the module shuts down before the first object is destroyed, so a
        // Shutdown can still use the other objects and give back references before they are
        // counted.
        if (module->started)
            for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
                auto* service =
                    static_cast<IStartupShutdownService*>((*it)->GetInterface(IStartupShutdownService::kDefaultIID));
                if (service) service->Shutdown();
            }
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            CheckReferences(**it, "object of class " + Hex((*it)->GetID()) + " of " + module->path);
            mActionManager->RemoveComponent((*it)->GetID());  // its actions, items and shortcuts go with it
            it->reset();
        }
        // Comes after the last reset, because destroying the objects runs code of the library.
        dlclose(module->handle);
    }
    // Counted last, since a module may give back references to host objects as late as in its
    // destructors.
    for (const HostObject* object : mParts->Objects()) CheckReferences(*object, "a host object");
    if (mDocument) CheckReferences(*mDocument, "the front document");
}

bool StandInHost::OpenDocument(const std::string& path, std::string& error)
{
    DocumentDescription description;
    std::string why;
    // The file is read before anything is closed, so a bad file leaves the current document open.
    if (!ReadDocumentFile(path, description, why)) {
        error = "bad document file " + path + ": " + why;
        return false;
    }
    OpenDocument(description);
    return true;
}

void StandInHost::OpenDocument(const DocumentDescription& description)
{
    // Closing first checks the old document for references still held on it.
    CloseDocument();
    mDocument = std::make_unique<HostDocument>(description);
    // A new document knows nothing of earlier WithholdInterface calls, so they are applied again.
    ApplyWithheld(*mDocument);
}

void StandInHost::WithholdInterface(PMIID interfaceID)
{
    // Remembered as well as applied: documents opened and commands created later get the same set
    // in OpenDocument and CreateCommand.
    mWithheldInterfaces.insert(interfaceID);
    ApplyWithheld(mParts->mUtilities);
    if (mDocument) ApplyWithheld(*mDocument);
}

void StandInHost::ApplyWithheld(HostObject& object) const
{
    for (PMIID id : mWithheldInterfaces) object.Withhold(id);
}

void StandInHost::CloseDocument()
{
    if (mDocument) CheckReferences(*mDocument, "the closed document");
    mDocument.reset();
}

IActionComponent* StandInHost::FindComponent(ClassID component) const
{
    // At most one object can match, because LoadModule refuses a class id that is already in use.
    for (const auto& module : mModules)
        for (const auto& object : module->objects)
            if (object->GetID() == component)
                return static_cast<IActionComponent*>(object->GetInterface(IActionComponent::kDefaultIID));
    return nullptr;
}

void StandInHost::UpdateActionStates()
{
    // Lists each component once, in order of first appearance: actions owned by A, B and A give A,
    // B. Each component is then asked a single time for its actions together.
    std::vector<ClassID> components;
    for (const HostAction& action : mActionManager->GetActions())
        if (std::find(components.begin(), components.end(), action.component) == components.end())
            components.push_back(action.component);
    for (ClassID component : components) {
        IActionComponent* target = FindComponent(component);
        if (!target) continue;
        // The component works on copies of the states and names; they are carried back to the
        // actions after its call returns.
        std::vector<ActionStateList::Entry> entries;
        for (const HostAction& action : mActionManager->GetActions())
            if (action.component == component)
                entries.push_back({action.id, action.enabled ? kEnabledAction : kDisabledAction, action.name});
        ActionStateList list(std::move(entries));
        target->UpdateActionStates(&mParts->mContext, list.GetList());
        CheckReferences(list, "the action-state list");
        for (const ActionStateList::Entry& entry : list.GetEntries()) {
            HostAction* action = mActionManager->FindAction(entry.action);
            // Tests the one bit, so other state bits do not affect whether the action is enabled.
            action->enabled = (entry.state & kEnabledAction) != 0;
            if (entry.named) action->name = entry.name;
        }
    }
}

bool StandInHost::Invoke(const std::string& title, std::string& error)
{
    // Comes before the search because a component can rename its action, and the title is compared
    // with the current name.
    UpdateActionStates();
    const std::string wanted = WithoutMnemonics(title);
    for (const HostMenuItem& item : mActionManager->GetAllMenuItems()) {
        const HostAction* action = mActionManager->FindAction(item.action);
        if (!action || WithoutMnemonics(action->name) != wanted) continue;
        // The first item with the title decides: if it is disabled, the search ends even when a
        // later item has the same title.
        if (!action->enabled) {
            error = "menu item \"" + wanted + "\" is disabled";
            return false;
        }
        return DoAction(action->id, error);
    }
    error = "no menu item \"" + wanted + "\"";
    return false;
}

bool StandInHost::DoAction(ActionID id, std::string& error)
{
    const HostAction* action = mActionManager->FindAction(id);
    // An unknown action and an action whose component is not loaded both end up as null and share
    // one error.
    IActionComponent* component = action ? FindComponent(action->component) : nullptr;
    if (!component) {
        error = "no component carries out action " + Hex(id);
        return false;
    }
    // An exception from the module becomes an error text, so a failing action does not end the
    // host.
    try {
        component->DoAction(&mParts->mContext, id);
    } catch (const std::exception& e) {
        error = "action " + Hex(id) + " ended with an exception: " + e.what();
        return false;
    } catch (...) {
        error = "action " + Hex(id) + " ended with an exception";
        return false;
    }
    return true;
}

int32 StandInHost::GetHeldReferenceCount() const
{
    // Counts references to the host's own objects and the front document; module objects and
    // export commands are left out.
    int32 count = 0;
    for (const HostObject* object : mParts->Objects()) count += object->GetReferenceCount();
    if (mDocument) count += mDocument->GetReferenceCount();
    return count;
}

ISession* StandInHost::GetSession() { return &mParts->mSession; }

IPMUnknown* StandInHost::QueryUtils(PMIID interfaceID) { return mParts->mUtilities.QueryInterface(interfaceID); }

IPMUnknown* StandInHost::QueryPreferences(PMIID interfaceID, IActiveContext*)
{
    return mParts->mUnitPrefsObject.QueryInterface(interfaceID);
}

ICommand* StandInHost::CreateCommand(ClassID commandClass)
{
    // The export command is the only class made here. Any other class, or this one when withheld,
    // gives null.
    if (commandClass != kPDFExportCommandClass || mWithheldClasses.count(commandClass)) return nullptr;
    // mExports and the command share the record, so it can still be read after the command has
    // been destroyed.
    mExports.push_back(std::make_shared<ExportRecord>());
    auto* command = new PDFExportCommand(*this, mExports.back());
    // Done before the interface is handed out, so the module meets the command with the withheld
    // interfaces already applied.
    ApplyWithheld(*command);
    return static_cast<ICommand*>(command->GetInterface(ICommand::kDefaultIID));
}

ErrorCode StandInHost::ProcessCommand(ICommand* command)
{
    // Only the host's own commands run here.
    auto* own = dynamic_cast<PDFExportCommand::Command*>(command);
    return own ? own->GetCommand()->Process() : kFailure;
}

int16 StandInHost::ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                              const PMString& button3, int16 defaultButton, int16 cancelButton)
{
    AlertRecord alert;
    alert.message = message.GetUTF8String();
    alert.buttons[0] = button1.GetUTF8String();
    alert.buttons[1] = button2.GetUTF8String();
    alert.buttons[2] = button3.GetUTF8String();
    alert.defaultButton = defaultButton;
    alert.cancelButton = cancelButton;
    return mAlerts.Show(alert);
}

IDataBase* StandInHost::GetDataBase(const IPMUnknown* object)
{
    // Only objects of the front document have a database here; for any other object the answer is
    // null.
    return mDocument && mDocument->Holds(object) ? mDocument->GetDataBase() : nullptr;
}

HostDocument* StandInHost::FindDocument(const IDataBase* database) const
{
    // One document is open at most, so a single comparison settles it. PDFExportCommand is given
    // the host as its DocumentFinder and reaches the document this way.
    return mDocument && database == mDocument->GetDataBase() ? mDocument.get() : nullptr;
}

} // namespace standin

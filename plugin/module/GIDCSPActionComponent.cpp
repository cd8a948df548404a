// plugin/module/GIDCSPActionComponent.cpp
#include "GIDCSPActionComponent.h"

#include "GBasicFrameworkCoreLayer.h"
#include "GCSPUSaveAsVeristampPDFDialog.h"
#include "GCSPluginLayer.h"
#include "GCSPluginUILayer.h"
#include "GDPTSaveAsTool.h"
#include "GDict.h"
#include "GException.h"
#include "GFileSystem.h"
#include "GIDCSPHostHooks.h"
#include "GIDCSPHostText.h"
#include "GIDCSPSaveAsAction.h"
#include "GIDCSPStartupShutdown.h"
#include "GLngString.h"
#include "GPrefFileModule.h"
#include "GPreferences.h"
#include "GQtUISupportLayer.h"
#include "GUnicodeEncoding.h"
#include "GUserMessage.h"

#include "CAlert.h"
#include "IActionManager.h"
#include "ISession.h"
#include "IUnitPrefs.h"
#include "UtilsBoss.h"

#include <exception>

namespace {

// Connects the host's menu actions to the export dialog and starts and stops the layers that the
// dialog needs. The constructor brings up the core layer, the folders and preferences, the UI
// layer with its host hooks, and last the action object; the destructor takes the action and the
// layers down in reverse. In between, the host asks for action states, where the export item gets
// its state, title and shortcut, and calls DoAction, which runs a command and turns exceptions
// into a message. These calls share mAction: its title names the menu item, and the dialog's tool
// works on it.
constexpr int32_t cStringsFolder = 22;
constexpr int32_t cMakerPrefsFolder = 35;
constexpr int32_t cPluginPrefsFolder = 36;
constexpr int32_t cPluginPrefModule = -3;

/// Shows what went wrong in a command; nothing of it may reach the host, not even a failure to
/// show it.
void ReportFailure(const GString& description)
{
    // This runs inside DoAction's catch handlers, where a new exception would bypass the sibling
    // handlers and leave the function.
    try {
        GLngString text(GCSPStringID::cPlugInError);
        text.AddString(description);
        GUserMessage::GetInstance().ShowErrorMessage(GLngString(GCSPStringID::cExportToParcelonError).GetReadableString(),
                                                     text.GetReadableString());
    } catch (...) {
    }
}

// Must run before InstallPluginPreferences, which asks for the folder registered here as 36.
// Folder 35 is only looked up, so it has to be known already.
void RegisterPluginFolders()
{
    GPathName strings;
    GFileSystem::GetCommonAppDataFolder(strings);
    for (const char* part : {"Harbrix", "DovranePlugins", "13", "Strings"}) strings /= GPathName(part);
    GFileSystem::AddSpecialPath(cStringsFolder, strings);

    GPathName prefs = GFileSystem::GetSpecialPath(cMakerPrefsFolder);
    prefs /= GPathName("Dovrane_CS6_InDesign");
    // Created here because the preference file is placed in this folder; the strings folder above
    // is only registered.
    if (!GFileSystem::TryFolderExists(prefs)) GFileSystem::CreateFolder(prefs);
    GFileSystem::AddSpecialPath(cPluginPrefsFolder, prefs);
}

void InstallPluginPreferences()
{
    GPathName file = GFileSystem::GetSpecialPath(cPluginPrefsFolder);
    file /= GPathName("DovranePlugins.pref");
    GPreferences::SetPrefModule(cPluginPrefModule, new GPrefFileModule(file, GUnicodeEncoding::GetInstance()), true);
}

} // namespace

GIDCSPActionComponent::GIDCSPActionComponent(IPMUnknown* owner) : CActionComponent(owner)
{
    // Stands outside the try: if it throws, no layer is up yet and there is nothing to undo.
    GBasicFrameworkCoreLayer::Initialize();
    // C++ runs no destructor for an object whose constructor throws, so the handler below has to
    // undo the layers itself. The flag is set once the UI layer's Initialize has returned; a
    // failure in RegisterPluginFolders therefore finalizes the core layer alone.
    bool uiLayer = false;
    try {
        RegisterPluginFolders();
        InstallPluginPreferences();
        GCSPluginUILayer::Initialize();
        uiLayer = true;
        GQtUISupportLayer::SetBeginModalCallback(&BeginHostModal);
        GQtUISupportLayer::SetEndModalCallback(&EndHostModal);
        GQtUISupportLayer::SetMainWindowProvider(&FindHostMainWindow);
        // Made last, so that folders, preferences and hooks are in place for it, and a failure
        // here leaves no action object for the handler to release.
        mAction = std::make_unique<GIDCSPSaveAsAction>();
    } catch (...) {
        if (uiLayer) GCSPluginUILayer::Finalize();
        GBasicFrameworkCoreLayer::Finalize();
        throw;
    }
}

GIDCSPActionComponent::~GIDCSPActionComponent()
{
    // Members are destroyed after the destructor's body, which would be after both layers are
    // gone, so the action is released by hand first.
    mAction.reset();
    // The host destroys its objects in turn and can take no exception from one of them.
    try {
        GCSPluginUILayer::Finalize();
    } catch (...) {
    }
    // A try of its own, so that the core layer is finalized even when the UI layer's Finalize
    // threw.
    try {
        GBasicFrameworkCoreLayer::Finalize();
    } catch (...) {
    }
}

void GIDCSPActionComponent::UpdateActionStates(IActiveContext*, IActionStateList* list)
{
    if (!list) return;
    for (int32 i = 0; i < list->Length(); ++i) {
        const ActionID action = list->GetNthAction(i);
        if (action != GIDCSPHostID::cExportAction) continue;

        InterfacePtr<ILayoutUtils> layout(UtilsBoss::QueryUtils<ILayoutUtils>());
        // Missing layout utilities count like having no front document: the export is disabled.
        list->SetNthActionState(i, layout && layout->GetFrontDocument() ? kEnabledAction : kDisabledAction);
        PMString title;
        // The title is asked for at each update, so the menu name follows the action's current
        // title.
        ToPMString(mAction->GetTitle(), title);
        list->SetNthActionName(i, title);

        ISession* session = GetExecutionContextSession();
        InterfacePtr<IApplication> application(session ? session->QueryApplication() : nullptr);
        InterfacePtr<IActionManager> actions(application ? application->QueryActionManager() : nullptr);
        InterfacePtr<IShortcutManager> shortcuts(actions.get(), IShortcutManager::kDefaultIID);
        InterfacePtr<IShortcutUtils> parser(UtilsBoss::QueryUtils<IShortcutUtils>());
        // Without the shortcut services only the shortcut is skipped; the state and name set above
        // stay.
        if (!shortcuts || !parser) continue;
        VirtualKey key = 0;
        int16 modifiers = 0;
        bool16 parsed = 0;
        parser->ParseShortcutString(PMString("Alt+Shift+E", PMString::kDontTranslateDuringCall), key, modifiers,
                                    parsed);
        shortcuts->AddDefaultShortcut(action, PMString("DefaultContext", PMString::kDontTranslateDuringCall), key,
                                      modifiers);
    }
}

void GIDCSPActionComponent::DoAction(IActiveContext*, ActionID action)
{
    // A GException reports its full description, a standard exception its what() text, and
    // anything else an empty description, so that a message is still attempted. An action ID other
    // than these two does nothing.
    try {
        if (action == GIDCSPHostID::cAboutAction)
            ShowAboutBox();
        else if (action == GIDCSPHostID::cExportAction)
            RunExportDialog();
    } catch (const GException& e) {
        ReportFailure(e.GetFullDescription());
    } catch (const std::exception& e) {
        ReportFailure(GString(e.what()));
    } catch (...) {
        ReportFailure(GString());
    }
}

void GIDCSPActionComponent::RunExportDialog()
{
    GDict<int32_t, bool> options;
    for (int32_t group = 0; group < 4; ++group) options.Put(group, true);
    // Set on each run before the dialog is built, since the user may have changed the host's unit
    // since the last export.
    GUnitSupport::SetDefaultUnitCode(GetHostMeasurementUnitCode());
    // The tool is declared before the dialog that receives its address, so it is destroyed after
    // it. exec() blocks until the dialog closes, which keeps both alive while it is in use.
    GDPTSaveAsTool tool(*mAction, options);
    GCSPUSaveAsVeristampPDFDialog dialog(mAction->GetDialogTitle(), &tool);
    dialog.exec();
}

void GIDCSPActionComponent::ShowAboutBox() const
{
    static const char16_t cAbout[] = u"Dovrane Export to Parcelon\n"
                                     u"Harbrix\n"
                                     u"\u00a9 Harbrix. All rights reserved.\n"
                                     u"Version 13";
    // The array's size includes the closing zero, which is not part of the text: u"OK" has three
    // units and would give a length of 2.
    CAlert::ModalAlert(PMString(cAbout, static_cast<int32>(sizeof cAbout / sizeof cAbout[0] - 1)),
                       PMString("OK", PMString::kDontTranslateDuringCall), kNullString, kNullString, 1, 1);
}

// Both inch classes share one code, and a class not listed here is treated as points.
GUnitSupport::Unit MapHostUnitClass(ClassID unitClass)
{
    switch (unitClass) {
    case kPicasUnitClass: return GUnitSupport::cPicas;
    case kInchesUnitClass:
    case kInchesDecimalUnitClass: return GUnitSupport::cInches;
    case kMillimetersUnitClass: return GUnitSupport::cMillimeters;
    case kCentimetersUnitClass: return GUnitSupport::cCentimeters;
    default: return GUnitSupport::cPoints;
    }
}

GUnitSupport::Unit GetHostMeasurementUnitCode()
{
    ISession* session = GetExecutionContextSession();
    // With no session a null context is passed on. When no unit preferences come back, the answer
    // is points, the same as for an unlisted class.
    InterfacePtr<IUnitPrefs> prefs(QueryPreferences<IUnitPrefs>(session ? session->GetActiveContext() : nullptr));
    if (!prefs) return GUnitSupport::cPoints;
    ClassID unitClass = 0;
    prefs->GetMeasurementUnit(unitClass);
    return MapHostUnitClass(unitClass);
}

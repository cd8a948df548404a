// plugin/module/GIDCSPActionComponent.h - the plug-in's action component: the framework and the
// plug-in's UI layer for as long as the host keeps it, the About box and "Export to
// Parcelon...", whose state, title and shortcut it keeps current.
#ifndef PLUGIN_MODULE_GIDCSPACTIONCOMPONENT_H
#define PLUGIN_MODULE_GIDCSPACTIONCOMPONENT_H

#include "GUnitSupport.h"
#include "IActionComponent.h"

#include <memory>

class GIDCSPSaveAsAction;

/// Lives as part of the owner object that the host makes for it. The framework layers it starts
/// are use-counted, so a second component in one process only counts. Host UI thread only.
class GIDCSPActionComponent : public CActionComponent
{
public:
    /// Starts the framework, registers the plug-in's string folder (22) and preference folder (36,
    /// made when missing), installs "DovranePlugins.pref" as preference module -3, starts the
    /// plug-in's UI layer, hands the Qt UI layer the host-window hooks and makes the save-as
    /// action. A step that throws undoes the steps before it.
    explicit GIDCSPActionComponent(IPMUnknown* owner);
    ~GIDCSPActionComponent() override;
    GIDCSPActionComponent(const GIDCSPActionComponent&) = delete;
    GIDCSPActionComponent& operator=(const GIDCSPActionComponent&) = delete;

    /// For the export action of the list: enabled only with a front document, its title, and
    /// its default shortcut "Alt+Shift+E". Other actions are left alone; a missing host part
    /// skips its step.
    void UpdateActionStates(IActiveContext* context, IActionStateList* list) override;
    /// The About box or the export dialog; other actions do nothing. Whatever they throw is
    /// shown through the user-message service and never reaches the host.
    void DoAction(IActiveContext* context, ActionID action) override;

    /// The export dialog, run modally in the host's measurement unit; the export runs inside it.
    void RunExportDialog();
    GIDCSPSaveAsAction& GetSaveAsAction() const { return *mAction; }

private:
    void ShowAboutBox() const;

    std::unique_ptr<GIDCSPSaveAsAction> mAction;
};

/// The framework's unit for a host measurement-unit class; points for an unknown class.
GUnitSupport::Unit MapHostUnitClass(ClassID unitClass);
/// The framework's unit for the host's measurement-unit preference in the active context; points
/// when the host gives none.
GUnitSupport::Unit GetHostMeasurementUnitCode();

#endif // PLUGIN_MODULE_GIDCSPACTIONCOMPONENT_H

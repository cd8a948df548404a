// plugin/GDPTSaveAsTool.cpp - the export dialog's handle on the save-as action.
#include "GDPTSaveAsTool.h"

#include "GDPTSaveAsAction.h"
#include "GDPTSaveAsProperties.h"
#include "GException.h"
#include "GPrinterJob.h"
#include "GPrinterProcessorRegistry.h"
#include "GSignal.h"
#include "GStringPool.h"
#include "GUserMessage.h"

namespace {

constexpr int32_t cErrorTitle = 30060014;        // "Export to Parcelon error"
constexpr int32_t cUnableToLaunch = 30060003;    // "Unable to automatically launch Parcelon. ..."

/// The error box of an export to a Parcelon: the Parcelon as the dialog names it (its key where
/// it has no display name any more), then what went wrong.
void ShowError(const GString& key, const GString& cause)
{
    GString name;
    try {
        if (!GetParcelonDisplayName(key, name)) name = key;
    } catch (const GException&) {
        name = key;  // a registry that cannot be read still leaves the key
    }
    GString text("\"");
    text += name;
    text += GString("\": ");
    text += cause;
    GUserMessage::GetInstance().ShowErrorMessage(GStringPool::GetString(cErrorTitle), text);
}

} // namespace

GDPTSaveAsTool::GDPTSaveAsTool(GDPTSaveAsAction& action, GDict<int32_t, bool>& options)
    : mAction(action), mOptions(options)
{
    mAction.Attach(this, 0);
}

GDPTSaveAsTool::~GDPTSaveAsTool()
{
    mAction.Detach(this);
}

void GDPTSaveAsTool::SetProperties(const GString& key)
{
    mProperties.reset(new GDPTSaveAsProperties(key));
}

void GDPTSaveAsTool::SetPageRange(const GString& text)
{
    if (mProperties) mProperties->SetPageRange(text);
}

void GDPTSaveAsTool::SendProperties()
{
    if (mProperties)
        GSignal<GDPTSaveAsProperties>::GetOrCreate(GDPTSaveAsAction::cPropertiesSignal)->Send(*mProperties);
}

GPluginSettings* GDPTSaveAsTool::GetPluginSettings() const
{
    return mProperties ? &mProperties->GetPluginSettings() : nullptr;
}

void GDPTSaveAsTool::Update(GSubject* subject, int32_t code)
{
    if (subject != static_cast<GSubject*>(&mAction)) return;
    if (code == GDPTSaveAsAction::cExported) {
        // The PDF stays in the output folder either way; the user can start the Parcelon by hand.
        if (!SendPrintJob(mAction.GetParcelonName(), mAction.GetOutputPath()))
            ShowError(mAction.GetParcelonName(), GStringPool::GetString(cUnableToLaunch));
    } else if (code == GDPTSaveAsAction::cFailed) {
        ShowError(mAction.GetParcelonName(), mAction.GetMessage());
    }
}

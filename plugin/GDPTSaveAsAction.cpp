// plugin/GDPTSaveAsAction.cpp - the export to a Parcelon, run when the dialog sends its properties.
#include "GDPTSaveAsAction.h"

#include "GException.h"
#include "GFileSystem.h"
#include "GParcelonPackage.h"
#include "GPrinterJob.h"
#include "GStringPool.h"
#include "PSystem.h"

namespace {

constexpr int32_t cUnableToRetrieveSetting = 30060004;  // "Unable to retrieve PDF setting: %1"
constexpr int32_t cPluginError = 30060005;              // "Plug-in Error: %1"

/// Windows opens a device for "CON", "nul.txt", "COM1 .log" and the like, whatever follows the
/// first dot.
bool IsDeviceName(const GString& leaf)
{
    int32_t end = leaf.FindFirst(GUniChar('.'));
    if (end < 0) end = leaf.GetLength();
    while (end > 0 && leaf[end - 1] == GUniChar(' ')) --end;
    GString stem = leaf.GetSubstring(0, end);
    stem.ToUpper();
    static const char* const cDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : cDevices)
        if (stem == GString(device)) return true;
    if (stem.GetLength() != 4 || stem[3] < GUniChar('1') || stem[3] > GUniChar('9')) return false;
    const GString prefix = stem.GetSubstring(0, 3);
    return prefix == GString("COM") || prefix == GString("LPT");
}

GString Substituted(int32_t id, const GString& parameter)
{
    GString text = GStringPool::GetString(id);
    text.SubstituteParams(&parameter, nullptr);
    return text;
}

} // namespace

GDPTSaveAsAction::GDPTSaveAsAction()
{
    Subscribe(cPropertiesSignal);
}

GDPTSaveAsAction::~GDPTSaveAsAction()
{
    UnSubscribe(cPropertiesSignal);
}

void GDPTSaveAsAction::SetOutputPath(const GPathName& path)
{
    if (!(path == mOutputPath)) mOutputPath = path;
}

void GDPTSaveAsAction::Receive(int32_t number, const GDPTSaveAsProperties& properties)
{
    mProperties.reset(new GDPTSaveAsProperties(properties));
    mParcelonName = mProperties->GetKey();
    if (number != cPropertiesSignal || mParcelonName.IsEmpty()) return;
    bool exported = false;
    try {
        exported = Execute();
    } catch (const GException& error) {
        // The host called in through the dialog: the failure is reported, never thrown at it.
        mMessage = error.GetFullDescription();
    }
    Notify(exported ? cExported : cFailed);
}

bool GDPTSaveAsAction::Execute()
{
    if (mParcelonName.IsEmpty()) return false;
    GPathName folder;
    GetUserTempFolder(folder);
    folder /= GPathName(GetSafeLeafName(mParcelonName));

    // The package must still give its settings file. The export loads the copy that the
    // properties extracted, so this one is only read through, never written out.
    if (!TestParcelonPrinterFile(mParcelonName)) {
        mMessage = Substituted(cUnableToRetrieveSetting, mParcelonName);
        return false;
    }
    if (!ExportPDF(*mProperties, folder)) return false;
    if (!MakePrintJob(mParcelonName, mOutputPath).IsValid()) {
        mMessage = Substituted(cPluginError, GString("the print job has no user name, PDF or Parcelon"));
        return false;
    }
    return true;
}

void GetUserTempFolder(GPathName& folder)
{
    folder = GFileSystem::GetSpecialPath(-2);
    GString logon;
    if (PSystem::GetLogonName(logon) && !logon.IsEmpty()) folder /= GPathName(GetSafeLeafName(logon));
}

GString GetSafeLeafName(const GString& name)
{
    GString leaf = name;
    GPathName::CreateValidFileName(leaf, 4, GUniChar('_'));
    for (int32_t i = 0; i < leaf.GetLength(); ++i)
        if (leaf[i] < 0x20) leaf.SetChar(i, GUniChar('_'));
    // Windows drops trailing dots and spaces: a name of nothing else names the folder above.
    const GUniChar dotsAndSpaces[] = {GUniChar('.'), GUniChar(' ')};
    if (leaf.FindFirstNot(dotsAndSpaces, 2) < 0) return GString("_");
    if (IsDeviceName(leaf)) leaf.Insert(0, GUniChar('_'));
    return leaf;
}

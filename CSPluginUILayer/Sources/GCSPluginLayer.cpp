// CSPluginUILayer/Sources/GCSPluginLayer.cpp
#include "GCSPluginLayer.h"

#include "GBasicFrameworkCoreLayer.h"
#include "GCSPTranslators.h"
#include "GPPIPCSupportLayer.h"
#include "GStringPoolSupport.h"

namespace {

// Holds the plug-in's built-in English texts and, by a use count, starts and stops what lies below
// its dialogs. The first start brings up the framework, the channel and the translators, then
// hands this table to the string pool; the last stop takes the first three down in reverse. The
// count becomes 1 after the last step, so a start that throws leaves it at 0.
const GStringPoolDataStruct cPluginStrings[] = {
    {GCSPStringID::cCantAcquirePlugIn, "Can't acquire plug-in"},
    {GCSPStringID::cNoCurrentDocument, "No current document"},
    {GCSPStringID::cExportAsVeristampPDFError, "Export as Veristamp PDF error"},
    {GCSPStringID::cUnableToLaunchParcelon,
     "Unable to automatically launch Parcelon. Launch the Parcelon manually and try again."},
    {GCSPStringID::cUnableToRetrievePDFSetting, "Unable to retrieve PDF setting: %1"},
    {GCSPStringID::cPlugInError, "Plug-in Error: %1"},
    {GCSPStringID::cPDFExportCommandNotFound, "PDF Export command not found"},
    {GCSPStringID::cUnableToExecutePDFExport, "Unable to execute PDF Export command"},
    {GCSPStringID::cUnableToRetrievePDFExportPrefs, "Unable to retrieve PDF Export preferences"},
    {GCSPStringID::cUnableToReadJobOptions, "Unable to read job options. Reselect the job options setting under the "
                                            "Printer tab and recreate the Parcelon again."},
    {GCSPStringID::cUnableToRetrieveSystemFileData, "Unable to retrieve system file data"},
    {GCSPStringID::cFontIsMissing, "Font is Missing! Correct the following font and try again:"},
    {GCSPStringID::cFontsAreMissing, "Fonts are Missing! Correct the following fonts and try again:"},
    {GCSPStringID::cCantRetrieveAllFonts, "Can't retrieve all fonts used in the document."},
    {GCSPStringID::cExportToParcelonError, "Export to Parcelon error"},
};
constexpr int32_t cPluginStringCount = sizeof cPluginStrings / sizeof cPluginStrings[0];
// Adding or removing a text stops the build until this number is changed too.
static_assert(cPluginStringCount == 15, "the plug-in's table has 15 texts");

} // namespace

int32_t GCSPluginLayer::sUseCount = 0;
GCSPTranslators* GCSPluginLayer::sTranslators = nullptr;
bool GCSPluginLayer::sCoreStarted = false;

void GCSPluginLayer::Initialize()
{
    if (sUseCount > 0) {
        ++sUseCount;
        return;
    }
    // A false result does not end the start; it is kept so that StopCore gives back no share that
    // was not got.
    sCoreStarted = GBasicFrameworkCoreLayer::Initialize();
    // Tells the catch block whether the channel itself had started, since a throw from its
    // Initialize must not lead to its Finalize.
    bool channelStarted = false;
    try {
        GPPIPCSupportLayer::Initialize();
        channelStarted = true;
        sTranslators = new GCSPTranslators;
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", cPluginStrings, cPluginStringCount,
                                              false);
    } catch (...) {
        // Left half started, the layer would count as started and never try again.
        delete sTranslators;
        sTranslators = nullptr;
        if (channelStarted) GPPIPCSupportLayer::Finalize();
        StopCore();
        throw;
    }
    sUseCount = 1;
}

void GCSPluginLayer::Finalize()
{
    if (sUseCount <= 0) return;
    // With a count of 2, the first call stops here at 1 and the second goes on at 0.
    if (--sUseCount > 0) return;
    delete sTranslators;
    sTranslators = nullptr;
    GPPIPCSupportLayer::Finalize();
    StopCore();
}

void GCSPluginLayer::StopCore()
{
    if (!sCoreStarted) return;
    // Cleared first, so a repeated call returns above.
    sCoreStarted = false;
    GBasicFrameworkCoreLayer::Finalize();
}

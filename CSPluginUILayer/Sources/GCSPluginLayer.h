// CSPluginUILayer/Sources/GCSPluginLayer.h - what the plug-in needs below its dialogs: the
// framework, the printer-processor channel, its texts and translators.
#ifndef CSPLUGINUILAYER_SOURCES_GCSPLUGINLAYER_H
#define CSPLUGINUILAYER_SOURCES_GCSPLUGINLAYER_H
#include <cstdint>

class GCSPTranslators;

/// The plug-in's texts by ID, the built-in English ones of its table.
namespace GCSPStringID {
enum : int32_t {
    cCantAcquirePlugIn = 30060000,
    cNoCurrentDocument = 30060001,
    cExportAsVeristampPDFError = 30060002,
    cUnableToLaunchParcelon = 30060003,
    cUnableToRetrievePDFSetting = 30060004,   ///< %1: the setting
    cPlugInError = 30060005,                  ///< %1: the error
    cPDFExportCommandNotFound = 30060006,
    cUnableToExecutePDFExport = 30060007,
    cUnableToRetrievePDFExportPrefs = 30060008,
    cUnableToReadJobOptions = 30060009,
    cUnableToRetrieveSystemFileData = 30060010,
    cFontIsMissing = 30060011,
    cFontsAreMissing = 30060012,
    cCantRetrieveAllFonts = 30060013,
    cExportToParcelonError = 30060014,
};
} // namespace GCSPStringID

/// Counted start and stop, for the host's UI thread. The first Initialize starts the framework
/// and the printer-processor channel, chooses the language with its translators and registers
/// the plug-in's built-in table; later calls only count. The Finalize that brings the count back
/// to 0 removes the translators and stops the channel and the framework; a Finalize without an
/// Initialize changes nothing.
class GCSPluginLayer
{
public:
    GCSPluginLayer() = delete;

    /// When a step throws, the steps done are undone and the count stays as it was, so the next
    /// call tries again.
    static void Initialize();
    static void Finalize();

    static int32_t GetUseCount() { return sUseCount; }
    /// Null outside the layer's life.
    static const GCSPTranslators* GetTranslators() { return sTranslators; }

private:
    /// Gives back the framework share that the first Initialize got, if it got one.
    static void StopCore();

    static int32_t sUseCount;
    static GCSPTranslators* sTranslators;
    static bool sCoreStarted;
};

#endif // CSPLUGINUILAYER_SOURCES_GCSPLUGINLAYER_H

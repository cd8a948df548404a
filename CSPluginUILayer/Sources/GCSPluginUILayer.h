// CSPluginUILayer/Sources/GCSPluginUILayer.h - the plug-in's UI layer: the Qt UI layer, the
// plug-in layer and the plug-in's user-message service, in one counted start.
#ifndef CSPLUGINUILAYER_SOURCES_GCSPLUGINUILAYER_H
#define CSPLUGINUILAYER_SOURCES_GCSPLUGINUILAYER_H
#include <cstdint>

/// Counted start and stop, for the host's UI thread. The first Initialize starts the Qt UI layer
/// (the Qt application, made or shared), then the plug-in layer (framework, channel, language,
/// texts), then installs a GCSPUUserMessage as the user-message service, deleting the one
/// installed before (the Qt UI layer's own, say). Later calls only count. The Finalize that
/// brings the count back to 0 removes the service and stops the two layers in reverse order; a
/// Finalize without an Initialize changes nothing.
class GCSPluginUILayer
{
public:
    GCSPluginUILayer() = delete;

    /// When a step throws, the steps done are undone and the count stays as it was.
    static void Initialize();
    static void Finalize();
    static int32_t GetUseCount() { return sUseCount; }

private:
    static int32_t sUseCount;
};

#endif // CSPLUGINUILAYER_SOURCES_GCSPLUGINUILAYER_H

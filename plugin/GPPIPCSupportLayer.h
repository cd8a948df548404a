// plugin/GPPIPCSupportLayer.h - start-up and shut-down of the printer-processor channel.
#ifndef PLUGIN_GPPIPCSUPPORTLAYER_H
#define PLUGIN_GPPIPCSUPPORTLAYER_H

#include <cstdint>

/// Counted start of the printer-processor channel: the first Initialize starts the framework
/// (GBasicFrameworkCoreLayer), makes the channel's manager and registers the channel's texts;
/// the last Finalize undoes it. It sits above the framework's start-up, so it lives with its
/// users rather than in the platform library.
class GPPIPCSupportLayer
{
public:
    GPPIPCSupportLayer() = delete;

    /// Returns true. When a step throws, what the call did is undone (the count included)
    /// before the exception passes on, so the next call tries again.
    static bool Initialize();
    /// A call without a matching Initialize leaves the count at 0.
    static void Finalize();

    /// Keeps the channel started for its lifetime: Initialize as it is made, Finalize as it goes,
    /// on every way out.
    class Scope
    {
    public:
        Scope() { Initialize(); }
        ~Scope() { Finalize(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    static int32_t sUseCount;
    /// Whether the first Initialize got a share of the framework, which the last Finalize
    /// gives back.
    static bool sCoreStarted;
};

#endif // PLUGIN_GPPIPCSUPPORTLAYER_H

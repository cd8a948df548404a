// framework/startup/GBasicFrameworkLayer.h - the framework core with every support layer.
#ifndef FRAMEWORK_STARTUP_GBASICFRAMEWORKLAYER_H
#define FRAMEWORK_STARTUP_GBASICFRAMEWORKLAYER_H

/// Starts the framework core and then the support layers of digests, compression, ciphers,
/// image codecs and desktop services in one fixed order, and stops them in reverse. A support
/// layer that fails to start undoes the start: the layers started before it stop in reverse
/// order and the core gives its share back. The image codecs' layers live above this library,
/// so they take their places in the order through `SetSupportLayer`; an empty place is passed
/// over. An object of the class holds one start for its lifetime.
class GBasicFrameworkLayer
{
public:
    /// Initialize, ignoring the result.
    GBasicFrameworkLayer();
    /// Finalize; a failure of the shut-down is dropped, as a destructor cannot report it.
    ~GBasicFrameworkLayer();
    GBasicFrameworkLayer(const GBasicFrameworkLayer&) = delete;
    GBasicFrameworkLayer& operator=(const GBasicFrameworkLayer&) = delete;

    /// True when the core and every support layer started. Exceptions pass on.
    static bool Initialize();
    static void Finalize();

    /// The places of the support layers, in start-up order.
    enum Place { MD5, Flate, AES, TIFF, JBIG2, RC4, JPX, JPEG, DesktopServices, PlaceCount };
    using StartHook = bool (*)();
    using StopHook = void (*)();
    /// Puts a layer's start and stop into its place (both null empties it). Called while the
    /// framework is stopped, by the library that holds the layer.
    static void SetSupportLayer(Place place, StartHook start, StopHook stop);
};

#endif // FRAMEWORK_STARTUP_GBASICFRAMEWORKLAYER_H

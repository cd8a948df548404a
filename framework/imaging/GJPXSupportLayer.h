// framework/imaging/GJPXSupportLayer.h - the layer object of the JPEG 2000 codec.
#ifndef FRAMEWORK_IMAGING_GJPXSUPPORTLAYER_H
#define FRAMEWORK_IMAGING_GJPXSUPPORTLAYER_H

#include <cstdint>

/// The use-counted start and stop of the JPEG 2000 codec. The first Initialize starts the
/// framework core and then the codec library's process-wide state; the Finalize that brings the
/// count back to 0 ends the library and then gives the core's share back. The count is not
/// locked: the layers start and stop from one thread.
class GJPXSupportLayer
{
public:
    GJPXSupportLayer();
    ~GJPXSupportLayer();
    GJPXSupportLayer(const GJPXSupportLayer&) = delete;
    GJPXSupportLayer& operator=(const GJPXSupportLayer&) = delete;

    /// The first call gives what the framework core's Initialize gives; later ones true.
    static bool Initialize();
    static void Finalize();

    /// Hooks the codec installs for the library's start and end (none in a build without it).
    using LibraryHook = void (*)();
    static void SetLibraryHooks(LibraryHook start, LibraryHook end);

    /// The use count.
    static int32_t sInitialized;

private:
    static LibraryHook sStart;
    static LibraryHook sEnd;
};

#endif // FRAMEWORK_IMAGING_GJPXSUPPORTLAYER_H

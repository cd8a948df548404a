// DovraneUISupportLayer/Sources/GDUSSupportLayer.h - the counted start and stop of the product's UI
// support layer.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSSUPPORTLAYER_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSSUPPORTLAYER_H
#include <cstdint>

/// The product's modules pair Initialize and Finalize; the first start starts the Qt UI layer and
/// the last stop stops it. A Finalize without its Initialize does nothing. UI thread only.
class GDUSSupportLayer
{
public:
    GDUSSupportLayer() = delete;
    /// Returns true.
    static bool Initialize();
    static void Finalize();
    static int32_t GetUseCount();
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSSUPPORTLAYER_H

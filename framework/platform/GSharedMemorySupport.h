// framework/platform/GSharedMemorySupport.h - word access to shared-memory blocks.
#ifndef FRAMEWORK_PLATFORM_GSHAREDMEMORYSUPPORT_H
#define FRAMEWORK_PLATFORM_GSHAREDMEMORYSUPPORT_H

#include "GSharedMemory.h"

#include <cstdint>

/// The 32-bit fields of the message blocks, read and written at a payload offset. The caller
/// holds the block's lock; an offset past the end throws the block's range error.
class GSharedMemorySupport
{
public:
    static int32_t ReadWordAt(GSharedMemory& block, int32_t offset)
    {
        block.SetPosition(offset);
        int32_t value = 0;
        block.Read(value);
        return value;
    }

    static void WriteWordAt(GSharedMemory& block, int32_t offset, int32_t value)
    {
        block.SetPosition(offset);
        block.Write(value);
    }
};

#endif // FRAMEWORK_PLATFORM_GSHAREDMEMORYSUPPORT_H

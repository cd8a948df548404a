// framework/streams/GAddZeroes.h - an input filter that appends "0" characters after its source.
#ifndef FRAMEWORK_STREAMS_GADDZEROES_H
#define FRAMEWORK_STREAMS_GADDZEROES_H

#include "GInStream.h"

#include <cstdint>

/// Its source's bytes followed by a set number of "0" characters (0x30).
class GAddZeroes : public GInStream
{
public:
    /// Borrows the source; zerosAdded of the zerosWanted count as appended already.
    GAddZeroes(GInStream& source, int32_t zerosWanted, int32_t zerosAdded);
    /// Adopts the source.
    GAddZeroes(GInStream* source, int32_t zerosWanted, int32_t zerosAdded);
    ~GAddZeroes() override;
    GAddZeroes(const GAddZeroes&) = delete;
    GAddZeroes& operator=(const GAddZeroes&) = delete;

    /// Over a clone of the source with the same counts; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes, or -1 when there is nothing more.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Starts over: all wanted zeros are appended again.
    void Reset() override;

private:
    GInStream* mSource;
    bool mOwner;
    int32_t mZerosAdded;
    int32_t mZerosWanted;
};

#endif // FRAMEWORK_STREAMS_GADDZEROES_H

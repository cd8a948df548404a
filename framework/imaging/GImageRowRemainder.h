// framework/imaging/GImageRowRemainder.h - the rest of a row that a decoder's Read cut.
#ifndef FRAMEWORK_IMAGING_GIMAGEROWREMAINDER_H
#define FRAMEWORK_IMAGING_GIMAGEROWREMAINDER_H

#include "GBuffer.h"

#include <cstdint>

/// Decoders hand whole rows straight into the caller's buffer; only a row that the count cuts is
/// decoded into this one, and what the Read did not take waits here for the next.
class GImageRowRemainder
{
public:
    /// Makes room for rows of that many bytes; nothing is kept.
    void SetRowBytes(int32_t bytes);
    /// The bytes kept for the next Read.
    int32_t GetLeft() const { return mLeft; }
    /// Moves up to `room` kept bytes to `to`; the number moved.
    int32_t Take(unsigned char* to, int32_t room);
    /// Where to decode the row that will be cut.
    unsigned char* GetRow() { return mRow.GetWritePtr(); }
    /// After decoding into GetRow: its first `part` bytes go to `to`, the rest is kept.
    void Cut(unsigned char* to, int32_t part);
    void Clear() { mLeft = 0; }

private:
    GBuffer mRow;
    int32_t mLeft = 0;
};

#endif // FRAMEWORK_IMAGING_GIMAGEROWREMAINDER_H

// framework/streams/GPartialInStream.h - a window of another input stream.
#ifndef FRAMEWORK_STREAMS_GPARTIALINSTREAM_H
#define FRAMEWORK_STREAMS_GPARTIALINSTREAM_H

#include "GInStream.h"

#include <cstdint>

/// The bytes of a source from an offset on, at most a length of them (-1: to the source's end).
/// The source is always owned: the reference form works on a clone, so the caller's stream is
/// never moved. Short reads of the source pass through.
class GPartialInStream : public GInStream
{
public:
    /// Works on a clone of source, which must be clonable.
    GPartialInStream(GInStream& source, __int64 offset, __int64 length);
    /// Adopts source.
    GPartialInStream(GInStream* source, __int64 offset, __int64 length);
    ~GPartialInStream() override;
    GPartialInStream(const GPartialInStream&) = delete;
    GPartialInStream& operator=(const GPartialInStream&) = delete;

    /// Over a clone of the source, at the same position; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// In place where the source reads in place.
    int32_t ReadInPlace(const unsigned char*& bytes, int32_t count, GBuffer& spare) override;
    __int64 Skip(__int64 count) override;
    /// Resets the source and skips to the offset again.
    void Reset() override;
    /// Replaces the length (-1: no end); the position stays.
    virtual void SetPartialLength(__int64 length);

private:
    /// The count cut to the window's end.
    __int64 Limit(__int64 count) const;

    GInStream* mSource;
    __int64 mOffset;
    __int64 mPosition;
    __int64 mLength;
};

#endif // FRAMEWORK_STREAMS_GPARTIALINSTREAM_H

// framework/imaging/GJPXBoxReader.h - the boxes of a JPEG 2000 file and the values in them.
#ifndef FRAMEWORK_IMAGING_GJPXBOXREADER_H
#define FRAMEWORK_IMAGING_GJPXBOXREADER_H

#include "GBuffer.h"
#include "GInStream.h"
#include "GSmartPtr.h"

#include <cstdint>

/// Cuts a stream into boxes (LBox, TBox, the optional 64-bit XLBox, content) and the content of
/// the current box into sub-boxes, and reads big-endian values from the current box or sub-box.
///
/// Every box is bounded by what holds it: a length below its own header (LBox 2 to 7, XLBox below
/// 16), a sub-box running past its box, a box the stream cuts short and a value read past the end
/// of its box or sub-box throw GSimpleException 2453. A box's content is held in memory, read in
/// pieces as the stream delivers it, so a forged length asks for no more memory than the stream
/// holds; a content that a GBuffer cannot hold throws GMemoryException.
class GJPXBoxReader
{
public:
    /// Borrows the stream; nothing is read.
    explicit GJPXBoxReader(GInStream& source);
    virtual ~GJPXBoxReader();
    GJPXBoxReader(const GJPXBoxReader&) = default;
    GJPXBoxReader& operator=(const GJPXBoxReader&) = default;

    /// Reads the next top-level box whole; its type, or 0 when the stream holds no further box
    /// header (or the last box ran to the end of the file).
    uint32_t ReadBox();
    /// Steps to the next sub-box in the current box's content; its type, or 0 when there is none.
    /// A sub-box with LBox 0 runs to the end of the box and is taken as the file's last box.
    uint32_t NextSubBox();
    /// The content length of the current box or sub-box (header excluded).
    uint32_t GetBoxLength() const;

    /// Big-endian unsigned values at the position, which moves past them.
    uint8_t GetByteValue();
    uint16_t GetWordValue();
    uint32_t GetLongValue();
    uint64_t GetLongLongValue();
    /// Moves past at most count bytes of the current box or sub-box; the number passed.
    int32_t Skip(int32_t count);
    /// A new buffer of the next count bytes of the current box or sub-box (fewer at its end);
    /// the position does not move.
    GSmartPtr<GBuffer> GetBoxData(int32_t count) const;

protected:
    /// Reads LBox and TBox of the next top-level box; false when fewer than 8 bytes are left.
    bool ReadBoxHeader();
    /// Reads the rest of the box that ReadBoxHeader began; returns its type.
    uint32_t ReadBoxContent();
    uint32_t GetBoxType() const { return mBoxType; }
    /// Hands the current top-level box's content over, leaving the box empty.
    void TakeBoxData(GBuffer& out);

private:
    /// Throws 2453 unless count bytes are left in the current box or sub-box.
    void Require(int32_t count) const;
    uint64_t GetValue(int32_t bytes);
    /// Reads exactly count bytes from the stream onto the box data.
    void ReadContent(uint64_t count);
    void ReadToEnd();

    GInStream* mSource;
    GBuffer mBoxData;
    int32_t mPosition = 0;
    /// The end of the current box or sub-box in the box data.
    int32_t mLimit = 0;
    int32_t mNextSubBox = 0;
    uint32_t mBoxType = 0;
    /// LBox as read, until ReadBoxContent has taken it.
    uint32_t mHeaderLength = 0;
    uint64_t mBoxLength = 0;
    bool mLastBox = false;
};

#endif // FRAMEWORK_IMAGING_GJPXBOXREADER_H

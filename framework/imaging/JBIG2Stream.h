// framework/imaging/JBIG2Stream.h - the JBIG2 decoder: segment reader, region decoders, page.
#ifndef FRAMEWORK_IMAGING_JBIG2STREAM_H
#define FRAMEWORK_IMAGING_JBIG2STREAM_H

#include "JBIG2ArithmeticDecoder.h"
#include "JBIG2MMRDecoder.h"
#include "JBIG2Segment.h"
#include "JBIG2StreamInput.h"

#include <cstdint>
#include <memory>
#include <vector>

/// Decodes one page of embedded JBIG2 data (T.88 without the file header), with an optional
/// stream of global segments read once at construction. Damaged data never makes it fail:
/// the decoding stops, and what was drawn into the page by then is the page. Every size,
/// count and offset is checked before use (bitmaps against JBIG2Bitmap's limits).
class JBIG2Stream
{
public:
    /// Takes both inputs; globals may be null.
    JBIG2Stream(JBIG2StreamInput* data, JBIG2StreamInput* globals);
    virtual ~JBIG2Stream();
    JBIG2Stream(const JBIG2Stream&) = delete;
    JBIG2Stream& operator=(const JBIG2Stream&) = delete;

    /// Decodes the page anew from its first segment; the global segments stay.
    virtual void Restart();
    /// The next byte of the page, inverted (a JBIG2 black pixel is bit 0) with the padding bits
    /// of each row 0; -1 at the end or without a page.
    virtual int32_t GetPageByte();
    virtual int32_t PeekPageByte();

    /// True when the last decoding met damaged data (a segment cut short, a size past the
    /// limits, a malformed MMR row); the page is then what could be decoded.
    bool IsDamaged() const { return mDamaged; }
    /// The page bitmap (JBIG2 sense: 1 is black); null before a page-information segment.
    const JBIG2Bitmap* GetPage() const { return mPage.get(); }

private:
    using SegmentList = std::vector<std::unique_ptr<JBIG2Segment>>;
    struct Header {
        uint32_t number = 0;
        uint32_t type = 0;
        std::vector<uint32_t> refs;
        uint32_t length = 0;
    };
    struct RegionInfo {
        uint32_t width = 0, height = 0, x = 0, y = 0;
        uint32_t op = 0;
    };

    // Reading: false when a byte is missing.
    bool ReadByte(uint32_t& value);
    bool ReadUInt(uint32_t& value, int bytes);
    bool ReadInt8(int8_t& value);
    bool ReadRegionInfo(RegionInfo& info);

    void ParseSegments(SegmentList& into);
    bool ReadHeader(Header& header);
    /// Each returns false when the page cannot go on (a limit passed); a segment merely
    /// damaged or missing bytes is dropped and returns true.
    bool ReadPageInfo();
    bool ReadEndOfStripe();
    bool ReadGenericRegion(const Header& header, SegmentList& into);
    bool ReadRefinementRegion(const Header& header, SegmentList& into);
    /// Puts an immediate region into the page, growing a striped page as needed.
    bool DrawRegion(const JBIG2Bitmap& region, const RegionInfo& info);
    bool GrowStripedPage(uint64_t height);
    JBIG2Segment* FindSegment(uint32_t number, SegmentList** list = nullptr, size_t* index = nullptr);

    /// The generic region procedure, arithmetic or MMR; null when the size is not allowed.
    std::unique_ptr<JBIG2Bitmap> DecodeGenericBitmap(bool mmr, uint32_t width, uint32_t height, int templ,
                                                     bool tpgdon, const JBIG2Bitmap* skip, const int8_t* atx,
                                                     const int8_t* aty, int64_t mmrLength);
    /// The generic refinement procedure: reference pixel (x, y) is reference (x - dx, y - dy).
    std::unique_ptr<JBIG2Bitmap> DecodeRefinementBitmap(uint32_t width, uint32_t height, int templ, bool tpgron,
                                                        const JBIG2Bitmap& reference, int32_t dx, int32_t dy,
                                                        const int8_t* atx, const int8_t* aty);

    uint32_t mPageWidth = 0;
    uint32_t mPageHeight = 0;
    int mPageDefaultPixel = 0;
    std::unique_ptr<JBIG2Bitmap> mPage;
    SegmentList mSegments;
    SegmentList mGlobalSegments;
    uint32_t mSegmentsSeen = 0;
    bool mDamaged = false;

    std::unique_ptr<JBIG2StreamInput> mData;
    std::unique_ptr<JBIG2StreamInput> mGlobals;
    JBIG2SegmentReader mReader;
    size_t mOutput = 0;
    size_t mOutputEnd = 0;

    JBIG2ArithmeticDecoder mArith{&mReader};
    JBIG2MMRDecoder mMMR{&mReader};
    JBIG2ArithmeticStats mGenericStats{1};
    JBIG2ArithmeticStats mRefinementStats{1};
    JBIG2ArithmeticStats mIntStats[13];
    JBIG2ArithmeticStats mIAIDStats{1};
};

#endif // FRAMEWORK_IMAGING_JBIG2STREAM_H

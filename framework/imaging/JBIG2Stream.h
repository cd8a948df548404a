// framework/imaging/JBIG2Stream.h - the JBIG2 decoder: segment reader, region decoders, page.
#ifndef FRAMEWORK_IMAGING_JBIG2STREAM_H
#define FRAMEWORK_IMAGING_JBIG2STREAM_H

#include "JBIG2ArithmeticDecoder.h"
#include "JBIG2HuffmanDecoder.h"
#include "JBIG2MMRDecoder.h"
#include "JBIG2Segment.h"
#include "JBIG2StreamInput.h"

#include <cstdint>
#include <memory>
#include <vector>

/// Decodes one page of embedded JBIG2 data (T.88 without the file header), with an optional
/// stream of global segments read once at construction. Damaged data never makes it fail:
/// the decoding stops, and what was drawn into the page by then is the page. Every size,
/// count and offset is checked before use (bitmaps against JBIG2Bitmap's limits, and all the
/// bitmaps held at once, with the halftone cells, against the image sample limit).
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

    /// True when the last decoding met damaged data (a segment cut short or left out, a size
    /// past the limits, a malformed MMR row); the page is then what could be decoded.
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
    /// Reads the rest of a generic region of unknown data length up to its end marker (kept)
    /// and takes the row count after it; false when the input ends first.
    bool ReadToRowCount(bool mmr, JBIG2BufferInput& data, uint32_t& rows);
    bool ReadRefinementRegion(const Header& header, SegmentList& into);
    bool ReadCodeTable(const Header& header, SegmentList& into);
    bool ReadSymbolDict(const Header& header, SegmentList& into);
    bool ReadTextRegion(const Header& header, SegmentList& into);
    bool ReadPatternDict(const Header& header, SegmentList& into);
    bool ReadHalftoneRegion(const Header& header, SegmentList& into);
    /// A segment left out for damage: the page goes on without it.
    bool Drop()
    {
        mDamaged = true;
        return true;
    }
    /// Puts an immediate region into the page, growing a striped page as needed.
    bool DrawRegion(const JBIG2Bitmap& region, const RegionInfo& info);
    bool GrowStripedPage(uint64_t height);
    JBIG2Segment* FindSegment(uint32_t number, SegmentList** list = nullptr, size_t* index = nullptr);

    /// What a text region (or an aggregate symbol) is decoded with.
    struct TextParams {
        bool huffman = false, refine = false;
        uint32_t width = 0, height = 0;
        uint32_t instances = 0;
        uint32_t logStrips = 0;
        const std::vector<const JBIG2Bitmap*>* symbols = nullptr;
        uint32_t codeLength = 0;
        const JBIG2HuffmanTable* symbolIDs = nullptr;  ///< null: the code length in plain bits
        int defaultPixel = 0;
        uint32_t op = 0;
        bool transposed = false;
        uint32_t refCorner = 1;
        int32_t dsOffset = 0;
        const JBIG2HuffmanTable *fs = nullptr, *ds = nullptr, *dt = nullptr;
        const JBIG2HuffmanTable *rdw = nullptr, *rdh = nullptr, *rdx = nullptr, *rdy = nullptr, *rsize = nullptr;
        int rTemplate = 0;
        int8_t ratx[2] = {}, raty[2] = {};
    };
    /// The text region procedure; null when a value in the data is out of range or a size is
    /// not allowed.
    std::unique_ptr<JBIG2Bitmap> DecodeTextRegion(const TextParams& p);
    /// Refinement of a symbol inside Huffman-coded data: BMSIZE bytes of arithmetic data.
    std::unique_ptr<JBIG2Bitmap> DecodeHuffmanRefinement(uint32_t width, uint32_t height, int templ,
                                                         const JBIG2Bitmap& reference, int32_t dx, int32_t dy,
                                                         const int8_t* atx, const int8_t* aty,
                                                         const JBIG2HuffmanTable& sizeTable);
    /// An integer from the Huffman table or else from arithmetic statistics; false for OOB.
    bool DecodeValue(bool huffman, const JBIG2HuffmanTable* table, int stats, int32_t& value);
    void ResetIntegerStats(uint32_t codeLength);

    /// The generic region procedure, arithmetic or MMR; null when the size is not allowed.
    std::unique_ptr<JBIG2Bitmap> DecodeGenericBitmap(bool mmr, uint32_t width, uint32_t height, int templ,
                                                     bool tpgdon, const JBIG2Bitmap* skip, const int8_t* atx,
                                                     const int8_t* aty, int64_t mmrLength);
    /// The generic refinement procedure: reference pixel (x, y) is reference (x - dx, y - dy).
    std::unique_ptr<JBIG2Bitmap> DecodeRefinementBitmap(uint32_t width, uint32_t height, int templ, bool tpgron,
                                                        const JBIG2Bitmap& reference, int32_t dx, int32_t dy,
                                                        const int8_t* atx, const int8_t* aty);

    /// Every bitmap of this decoder, global segments included, draws on it (GImageLimits).
    std::shared_ptr<JBIG2Budget> mBudget;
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
    JBIG2HuffmanDecoder mHuffman{&mReader};
    JBIG2ArithmeticStats mGenericStats{1};
    JBIG2ArithmeticStats mRefinementStats{1};
    JBIG2ArithmeticStats mIntStats[13];
    JBIG2ArithmeticStats mIAIDStats{1};
};

#endif // FRAMEWORK_IMAGING_JBIG2STREAM_H

// framework/imaging/JBIG2MMRDecoder.h - the MMR (T.6 two-dimensional) bitmap decoder of JBIG2.
#ifndef FRAMEWORK_IMAGING_JBIG2MMRDECODER_H
#define FRAMEWORK_IMAGING_JBIG2MMRDECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

class JBIG2Bitmap;
class JBIG2SegmentReader;

/// A code of T.4 and T.6 as its bits ("0011") and what it stands for: a mode of the 2-D codes
/// or the length of a run.
struct JBIG2MMRCode {
    const char* bits;
    int16_t value;
};

/// Decodes T.6 coded rows into a bitmap. Malformed data never reads or writes outside the
/// bitmap: an undecodable code, a changing element outside the row or a row with more changing
/// elements than width + 2 ends the bitmap, the rows not yet decoded staying white.
class JBIG2MMRDecoder
{
public:
    /// The bitmap's data has no known length: nothing is skipped after it.
    static constexpr int64_t kUnknownLength = -1;
    /// The bitmap ends with an EOFB code (taken when present) and the next one follows at the
    /// next byte boundary.
    static constexpr int64_t kEndsWithEOFB = -2;

    /// The 2-D modes: pass, horizontal, then vertical with a1 - b1 = 0, 1, 2, 3, -1, -2, -3.
    enum Mode : int16_t { kPass, kHorizontal, kV0, kVR1, kVR2, kVR3, kVL1, kVL2, kVL3 };
    /// The code tables the decoder is built from: the 2-D mode codes, the white and the black
    /// run codes (terminating and make-up) and the make-up codes from 1792 on that both share.
    enum Table { kModeCodes, kWhiteCodes, kBlackCodes, kSharedMakeUpCodes };
    static const JBIG2MMRCode* GetCodes(Table table, size_t& count);

    explicit JBIG2MMRDecoder(JBIG2SegmentReader* input = nullptr) : mInput(input) {}
    void SetInput(JBIG2SegmentReader* input) { mInput = input; }
    /// Drops every buffered bit: the next bitmap starts at the input's next byte.
    void Reset();

    /// Decodes the bitmap's rows (it must be all zero). With a length of 0 or more the data
    /// is exactly that many bytes: no more is taken, and what is left of them is skipped.
    /// False when the data was malformed: also when a row ran past its end or a code moved a0
    /// back, which is decoded (as the run up to the row's end, as a0 moved back) all the same.
    bool Decode(JBIG2Bitmap& bitmap, int64_t length);

private:
    uint32_t Peek(int n);
    void Consume(int n) { mBits -= n; }
    int Decode2D();
    int32_t DecodeRun(bool black);
    bool DecodeRow(const std::vector<int32_t>& ref, int32_t refCount, uint8_t* row, int32_t width);

    JBIG2SegmentReader* mInput;
    uint32_t mBuffer = 0;
    int mBits = 0;
    int64_t mTaken = 0;
    int64_t mLimit = -1;
    bool mIrregular = false;
};

#endif // FRAMEWORK_IMAGING_JBIG2MMRDECODER_H

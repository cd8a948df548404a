// framework/imaging/JBIG2MMRDecoder.h - the MMR (T.6 two-dimensional) bitmap decoder of JBIG2.
#ifndef FRAMEWORK_IMAGING_JBIG2MMRDECODER_H
#define FRAMEWORK_IMAGING_JBIG2MMRDECODER_H

#include <algorithm>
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

/// How a row decoded by the shared walk went astray without losing its codes.
struct JBIG2MMRRowFaults {
    /// A run or a changing element went past the row's end (cut at the end).
    bool overrun = false;
    /// A vertical code moved a0 back.
    bool backward = false;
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

    /// A code looked up by the next kModeBits (mode) or kRunBits (run) bits; length 0 is no code.
    struct CodeEntry {
        uint8_t length = 0;
        int16_t value = 0;
    };
    static constexpr int kModeBits = 7;
    static constexpr int kRunBits = 13;
    static const CodeEntry& ModeEntry(uint32_t next);
    static const CodeEntry& RunEntry(bool black, uint32_t next);

    // The rows' walk, shared with the fax filter: Bits has uint32_t Peek(int n) (zeros past the
    // data's end) and void Consume(int n).
    /// One run (make-up codes and the terminating code); -1 for a bad code or a run over maxRun.
    template <class Bits>
    static int32_t DecodeRun(Bits& bits, bool black, int32_t maxRun);
    /// The changing elements of a row as its codes paint it, while a0 only moves on: a run of 0
    /// takes back the element before it; the row's end is none.
    struct Changes {
        int32_t* at = nullptr;  ///< room for width + 4
        int32_t count = 0;
        void Add(int32_t x, int32_t width)
        {
            if (!at || x >= width) return;
            if (count > 0 && at[count - 1] == x) --count;
            else at[count++] = x;
        }
    };
    /// A 2-D coded row against the reference line ref (refCount changing elements, then width
    /// at least twice) into row (all zero), its changing elements into changes. False for a bad
    /// code or too many changing elements.
    template <class Bits>
    static bool DecodeRow(Bits& bits, const std::vector<int32_t>& ref, int32_t refCount, uint8_t* row,
                          int32_t width, JBIG2MMRRowFaults& faults, Changes* changes = nullptr);
    /// A 1-D (modified Huffman) coded row into row (all zero); false for a bad code.
    template <class Bits>
    static bool DecodeOneDRow(Bits& bits, uint8_t* row, int32_t width, JBIG2MMRRowFaults& faults,
                              Changes* changes = nullptr);
    /// The row's changing elements into ref, then width to its end; returns their count. ref
    /// holds width + 4 entries.
    static int32_t ChangingElements(const uint8_t* row, int32_t width, std::vector<int32_t>& ref);
    /// Sets the bits from..to (exclusive) of a row, most significant bit first.
    static void SetBits(uint8_t* row, int32_t from, int32_t to);

    explicit JBIG2MMRDecoder(JBIG2SegmentReader* input = nullptr) : mInput(input) {}
    void SetInput(JBIG2SegmentReader* input) { mInput = input; }
    /// Drops every buffered bit: the next bitmap starts at the input's next byte.
    void Reset();

    /// Decodes the bitmap's rows (it must be all zero). With a length of 0 or more the data
    /// is exactly that many bytes: no more is taken, and what is left of them is skipped.
    /// False when the data was malformed: also when a row ran past its end or a code moved a0
    /// back, which is decoded (as the run up to the row's end, as a0 moved back) all the same.
    bool Decode(JBIG2Bitmap& bitmap, int64_t length);

    uint32_t Peek(int n);
    void Consume(int n) { mBits -= n; }

private:
    /// Longer runs than this are broken in any row (the largest side a bitmap may have).
    static const int32_t kMaxRun;


    JBIG2SegmentReader* mInput;
    uint32_t mBuffer = 0;
    int mBits = 0;
    int64_t mTaken = 0;
    int64_t mLimit = -1;
    bool mIrregular = false;
};

template <class Bits>
int32_t JBIG2MMRDecoder::DecodeRun(Bits& bits, bool black, int32_t maxRun)
{
    int32_t run = 0;
    for (;;) {
        const CodeEntry& e = RunEntry(black, bits.Peek(kRunBits));
        if (e.length == 0) return -1;
        bits.Consume(e.length);
        run += e.value;
        if (e.value < 64) return run;
        // Make-up codes may repeat; a run longer than any row is already broken.
        if (run > maxRun) return -1;
    }
}

template <class Bits>
bool JBIG2MMRDecoder::DecodeRow(Bits& bits, const std::vector<int32_t>& ref, int32_t refCount, uint8_t* row,
                                int32_t width, JBIG2MMRRowFaults& faults, Changes* changes)
{
    // Runs are painted as they are decoded; a vertical code may move a0 back, which only costs
    // a new search for b1. Every code but pass adds a changing element, and a row may have no
    // more than width + 2 of them: that bound ends even a row that never moves on.
    const int32_t capacity = width + 2;
    int32_t elements = 0;
    int32_t a0 = -1, last = -1;
    int color = 0;
    int32_t bi = 0;
    while (a0 < width) {
        // b1: the first changing element right of a0 whose colour is the opposite of a0's.
        if (a0 < last) bi = 0;
        else if (bi > 0) --bi;
        last = a0;
        while (bi < refCount && ref[size_t(bi)] <= a0) ++bi;
        if ((bi & 1) != color) ++bi;
        const int32_t b1 = ref[size_t(bi)];
        const int32_t b2 = ref[size_t(bi) + 1];
        const CodeEntry& code = ModeEntry(bits.Peek(kModeBits));
        if (code.length == 0) return false;
        bits.Consume(code.length);
        const int mode = code.value;
        if (mode == kPass) {
            if (color) SetBits(row, a0, b2);
            a0 = b2;
            continue;
        }
        if (++elements > capacity) return false;
        if (mode == kHorizontal) {
            if (++elements > capacity) return false;
            const int32_t start = a0 < 0 ? 0 : a0;
            const int32_t run1 = DecodeRun(bits, color != 0, kMaxRun);
            const int32_t run2 = run1 < 0 ? -1 : DecodeRun(bits, color == 0, kMaxRun);
            if (run2 < 0) return false;
            if (int64_t(start) + run1 + run2 > width) faults.overrun = true;
            const int32_t a1 = std::min(start + run1, width);
            const int32_t a2 = std::min(a1 + run2, width);
            SetBits(row, color ? start : a1, color ? a1 : a2);
            if (changes) {
                changes->Add(a1, width);
                changes->Add(a2, width);
            }
            a0 = a2;
        } else {
            static const int32_t kOffsets[] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
            // Past the row's end is its end; before its start is damage.
            const int32_t a1 = std::min(b1 + kOffsets[mode], width);
            if (a1 < 0) return false;
            if (b1 + kOffsets[mode] > width) faults.overrun = true;
            if (a1 <= a0) faults.backward = true;
            if (color) SetBits(row, a0, a1);
            if (changes) changes->Add(a1, width);
            a0 = a1;
            color ^= 1;
        }
    }
    return true;
}

template <class Bits>
bool JBIG2MMRDecoder::DecodeOneDRow(Bits& bits, uint8_t* row, int32_t width, JBIG2MMRRowFaults& faults,
                                    Changes* changes)
{
    int32_t a0 = 0;
    bool black = false;
    while (a0 < width) {
        const int32_t run = DecodeRun(bits, black, kMaxRun);
        if (run < 0) return false;
        if (int64_t(a0) + run > width) faults.overrun = true;
        const int32_t a1 = std::min(a0 + run, width);
        if (black) SetBits(row, a0, a1);
        if (changes) changes->Add(a1, width);
        a0 = a1;
        black = !black;
    }
    return true;
}

#endif // FRAMEWORK_IMAGING_JBIG2MMRDECODER_H

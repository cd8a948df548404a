// framework/imaging/JBIG2Segment.h - what the JBIG2 decoder keeps of a segment: bitmaps and the rest.
#ifndef FRAMEWORK_IMAGING_JBIG2SEGMENT_H
#define FRAMEWORK_IMAGING_JBIG2SEGMENT_H

#include "JBIG2ArithmeticDecoder.h"
#include "JBIG2HuffmanDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/// Base of every kept segment: its number and its kind.
class JBIG2Segment
{
public:
    enum Type : int32_t { kBitmap = 0, kSymbolDict = 1, kPatternDict = 2, kCodeTable = 3 };

    explicit JBIG2Segment(uint32_t number) : mNumber(number) {}
    virtual ~JBIG2Segment() = default;
    JBIG2Segment(const JBIG2Segment&) = delete;
    JBIG2Segment& operator=(const JBIG2Segment&) = delete;

    virtual Type GetType() const = 0;
    uint32_t GetNumber() const { return mNumber; }
    void SetNumber(uint32_t number) { mNumber = number; }

private:
    uint32_t mNumber;
};

/// What the bitmaps of one decoder hold at once, in samples (a pixel is one, and each bitmap
/// costs kBitmapSamples more for its record), against a limit: dictionaries, patterns, regions
/// and the page all draw on it, so that many small segments cannot add up to more than one
/// image may take. One decoder, so one thread, uses it.
class JBIG2Budget
{
public:
    explicit JBIG2Budget(uint64_t limit) : mLimit(limit) {}
    JBIG2Budget(const JBIG2Budget&) = delete;
    JBIG2Budget& operator=(const JBIG2Budget&) = delete;

    /// True when the samples fit in what is left.
    bool Fits(uint64_t samples) const { return samples <= mLimit - mUsed; }
    /// False, taking nothing, when the samples do not fit in what is left.
    bool Take(uint64_t samples)
    {
        if (!Fits(samples)) return false;
        mUsed += samples;
        return true;
    }
    void Give(uint64_t samples) { mUsed -= samples; }
    uint64_t GetUsed() const { return mUsed; }

private:
    uint64_t mLimit;
    uint64_t mUsed = 0;
};

/// A 1-bit bitmap, most significant bit first, rows top to bottom, each row padded to a byte.
/// Every size comes from outside data, so a bitmap is only made through Create, which refuses
/// sizes above the limits instead of allocating them.
class JBIG2Bitmap : public JBIG2Segment
{
public:
    /// No bitmap has more pixels than this (2^28, 32 MB), nor a side longer than kMaxSide.
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
    static constexpr uint32_t kMaxSide = uint32_t(1) << 24;

    /// Lowers (or restores) the pixel limit for a process that must bound its work, such as a
    /// fuzz target; returns the previous limit.
    static uint64_t SetMaxPixels(uint64_t pixels);
    /// True when a bitmap of that size may be made (an empty one always may).
    static bool SizeAllowed(uint64_t width, uint64_t height);
    /// What a bitmap's record costs its budget beyond its pixels.
    static constexpr uint64_t kBitmapSamples = 1024;

    /// A new all-zero bitmap, or null when the size is not allowed, the budget (when there is
    /// one) cannot pay for it, or memory is short. The bitmap gives its share back when it goes.
    static JBIG2Bitmap* Create(uint32_t number, uint32_t width, uint32_t height,
                               std::shared_ptr<JBIG2Budget> budget = nullptr);
    ~JBIG2Bitmap() override;

    Type GetType() const override { return kBitmap; }
    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    uint32_t GetLineLength() const { return mLine; }
    uint8_t* GetData() { return mData.data(); }
    const uint8_t* GetData() const { return mData.data(); }
    uint8_t* GetRow(uint32_t y) { return mData.data() + size_t(y) * mLine; }
    const uint8_t* GetRow(uint32_t y) const { return mData.data() + size_t(y) * mLine; }

    /// 0 outside the bitmap.
    int GetPixel(int64_t x, int64_t y) const
    {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
        return (mData[size_t(y) * mLine + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
    }
    /// Sets the pixel to 1; the caller keeps (x, y) inside.
    void SetPixel(uint32_t x, uint32_t y) { mData[size_t(y) * mLine + (x >> 3)] |= uint8_t(0x80 >> (x & 7)); }
    /// All bytes, padding included, to 0xFF for pixel 1 or 0x00.
    void Fill(int pixel);
    /// Combines the source into this bitmap with its top left at (x, y): 0 OR, 1 AND, 2 XOR,
    /// 3 XNOR, 4 REPLACE; 5 to 7 change nothing. Source pixels outside this bitmap are dropped.
    void Combine(const JBIG2Bitmap& source, int64_t x, int64_t y, uint32_t op);
    /// A new bitmap of the rectangle, pixels outside this one being 0, on this one's budget;
    /// null when not allowed.
    JBIG2Bitmap* GetSlice(int64_t x, int64_t y, uint32_t width, uint32_t height) const;
    /// Grows to the new height, the added rows all pixel; false (and unchanged) when the size
    /// is not allowed or the budget cannot pay for the rows. A smaller height changes nothing.
    bool Expand(uint32_t newHeight, int pixel);
    /// Keeps only the first height rows.
    void Truncate(uint32_t height);

private:
    JBIG2Bitmap(uint32_t number, uint32_t width, uint32_t height);
    /// The budget's price of the rows, padding included.
    uint64_t Cost(uint32_t height) const { return uint64_t(mLine) * height * 8; }

    std::shared_ptr<JBIG2Budget> mBudget;
    uint64_t mCharged = 0;
    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mLine;
    std::vector<uint8_t> mData;
};

/// The exported symbols of a symbol dictionary, with the context statistics it kept for the
/// dictionaries that build on it.
class JBIG2SymbolDict : public JBIG2Segment
{
public:
    JBIG2SymbolDict(uint32_t number, std::vector<std::unique_ptr<JBIG2Bitmap>> symbols)
        : JBIG2Segment(number), mSymbols(std::move(symbols))
    {
    }
    Type GetType() const override { return kSymbolDict; }
    uint32_t GetSize() const { return uint32_t(mSymbols.size()); }
    /// Null for a symbol that a damaged dictionary left empty.
    const JBIG2Bitmap* GetSymbol(uint32_t i) const { return mSymbols[i].get(); }

    std::unique_ptr<JBIG2ArithmeticStats> mGenericStats;
    std::unique_ptr<JBIG2ArithmeticStats> mRefinementStats;

private:
    std::vector<std::unique_ptr<JBIG2Bitmap>> mSymbols;
};

/// The patterns of a pattern dictionary, all of one size.
class JBIG2PatternDict : public JBIG2Segment
{
public:
    JBIG2PatternDict(uint32_t number, std::vector<std::unique_ptr<JBIG2Bitmap>> patterns)
        : JBIG2Segment(number), mPatterns(std::move(patterns))
    {
    }
    Type GetType() const override { return kPatternDict; }
    uint32_t GetSize() const { return uint32_t(mPatterns.size()); }
    const JBIG2Bitmap* GetPattern(uint32_t i) const { return mPatterns[i].get(); }

private:
    std::vector<std::unique_ptr<JBIG2Bitmap>> mPatterns;
};

/// A custom Huffman table.
class JBIG2CodeTable : public JBIG2Segment
{
public:
    JBIG2CodeTable(uint32_t number, JBIG2HuffmanTable table) : JBIG2Segment(number), mTable(std::move(table)) {}
    Type GetType() const override { return kCodeTable; }
    const JBIG2HuffmanTable& GetTable() const { return mTable; }

private:
    JBIG2HuffmanTable mTable;
};

#endif // FRAMEWORK_IMAGING_JBIG2SEGMENT_H

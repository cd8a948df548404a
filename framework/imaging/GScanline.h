// framework/imaging/GScanline.h - one image row as integer samples, and the window of rows.
#ifndef FRAMEWORK_IMAGING_GSCANLINE_H
#define FRAMEWORK_IMAGING_GSCANLINE_H

#include "GBuffer.h"
#include "GSizeBase.h"
#include "GTable.h"

#include <cstdint>

class GInStream;

/// One row of samples: its bytes (1 byte, or 2 or 4 bytes big-endian, per sample) with their
/// decoded values for reading, or written back into an output row buffer it borrows.
class GScanline
{
public:
    /// An output row over the buffer's bytes; the buffer has its final length and outlives this.
    GScanline(GBuffer& row, int32_t bytesPerSample, int32_t samplesPerPixel);
    GScanline(int32_t bytesPerSample, int32_t samplesPerPixel);
    /// The same output bytes, its own copy of the decoded samples.
    GScanline(const GScanline& other);
    GScanline& operator=(const GScanline&) = delete;
    ~GScanline();

    /// Keeps a copy of the row bytes and decodes every whole sample.
    void SetData(const GBuffer& row);
    /// Takes the row bytes over, giving the row's earlier bytes back for reuse, and decodes them
    /// when asked; without decoding only the bytes are there to read.
    void TakeData(GBuffer& row, bool decode);
    /// Reads its bytes where they are, which must stay there and unchanged while the row holds
    /// them; otherwise as TakeData. Copies of the row hold copies of the bytes.
    void LendData(const unsigned char* bytes, int32_t count, bool decode);
    uint32_t Get(int32_t x, int32_t component) const { return mSamples[x * mSamplesPerPixel + component]; }
    /// Writes the low bytes of value, big-endian, at the sample's place in the output row.
    void Set(int32_t x, int32_t component, uint32_t value)
    {
        unsigned char* p = mRowBytes + (x * mSamplesPerPixel + component) * mBytesPerSample;
        switch (mBytesPerSample) {
        case 1: p[0] = static_cast<unsigned char>(value); break;
        case 2:
            p[0] = static_cast<unsigned char>(value >> 8);
            p[1] = static_cast<unsigned char>(value);
            break;
        case 4:
            p[0] = static_cast<unsigned char>(value >> 24);
            p[1] = static_cast<unsigned char>(value >> 16);
            p[2] = static_cast<unsigned char>(value >> 8);
            p[3] = static_cast<unsigned char>(value);
            break;
        default: break;
        }
    }
    int32_t GetSampleCount() const { return mSampleCount; }
    const uint32_t* GetSamples() const { return mSamples; }
    const unsigned char* GetBytes() const { return mView; }
    int32_t GetByteCount() const { return mViewCount; }

private:
    void Release();
    void Decode();

    unsigned char* mRowBytes = nullptr;
    int32_t mBytesPerSample;
    int32_t mSamplesPerPixel;
    int32_t mSampleCount = 0;
    uint32_t* mSamples = nullptr;
    GBuffer mBytes;
    /// The row's bytes: mBytes's own, or bytes lent in place.
    const unsigned char* mView = nullptr;
    int32_t mViewCount = 0;
};

template <> struct GIsRelocatable<GScanline*> : std::true_type {};

/// A window of consecutive decoded rows over a sequential image source, the image's edges
/// extended by repeating the outermost pixels and rows. The window only moves forward, so each
/// source row is read and decoded once. Rows without edge pixels from a source that lends its
/// bytes (a memory stream) are read in place: that data must stay while the rows are held.
class GScanlineCache
{
public:
    GScanlineCache();
    /// A deep copy reading from the same source.
    GScanlineCache(const GScanlineCache& other);
    GScanlineCache& operator=(const GScanlineCache& other);
    ~GScanlineCache();

    /// The source is borrowed; nothing is held afterwards. Edge sizes stay.
    void Initialize(GInStream* source, const GSizeBase<int32_t>& size, int32_t samplesPerPixel,
                    int32_t bytesPerSample);
    /// Copies of the first and last pixel put before and after each row read from now on.
    void SetEdgeSizes(int32_t left, int32_t right);
    /// Holds image rows first to last; rows above 0 and below the last repeat the outer row.
    /// First never decreases between calls.
    void BuildCache(int32_t first, int32_t last);
    /// Row first + i of the window.
    const GScanline& Get(int32_t i) const { return *mRows[i]; }
    int32_t NrLines() const { return mRows.GetCount(); }
    /// The next source row with its edge pixels; a short source gives zero samples.
    void ReadNextLine(GBuffer& out);
    /// One read of the pixels' bytes, completed with zero bytes.
    void EnsuredReadLine(GBuffer& out, int32_t pixels);
    /// Points the cache at another source (a clone's), keeping what it holds.
    void SetSource(GInStream* source) { mSource = source; }
    /// Whether rows read from now on are decoded to samples (the default) or only keep their
    /// bytes, for readers that work on the bytes of 8-bit rows.
    void SetDecoding(bool decode) { mDecode = decode; }

private:
    void CopyRows(const GScanlineCache& other);
    /// The next pixels' bytes, completed with zero bytes: the source's own where it lends them
    /// whole, otherwise in `spare`.
    const unsigned char* ReadPixels(int32_t pixels, GBuffer& spare);
    /// The next source row with its edge pixels, as ReadPixels gives them.
    const unsigned char* ReadRow(GBuffer& spare);
    /// Appends a row of the bytes: taken over from `spare` where they are its own (leaving bytes
    /// to reuse), otherwise lent.
    void AppendRow(const unsigned char* bytes, GBuffer& spare);
    int32_t RowBytes() const;

    GInStream* mSource = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mSamplesPerPixel = 0;
    int32_t mBytesPerSample = 0;
    GTable<GScanline*> mRows;
    // Rows that left the window, kept for the next ones so that moving on allocates nothing.
    GTable<GScanline*> mSpare;
    int32_t mRowSize = 0;
    int32_t mFirstRow = -1;
    int32_t mLastRow = -1;
    GBuffer mWork;
    GBuffer mLine;
    int32_t mLeftEdge = 0;
    int32_t mRightEdge = 0;
    bool mDecode = true;
};

#endif // FRAMEWORK_IMAGING_GSCANLINE_H

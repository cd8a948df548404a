// framework/streams/GPNGPredictor.h - the PNG row filters as input filters, both directions.
#ifndef FRAMEWORK_STREAMS_GPNGPREDICTOR_H
#define FRAMEWORK_STREAMS_GPNGPREDICTOR_H

#include "GBuffer.h"
#include "GInStream.h"
#include "GSourceChunk.h"

#include <cstdint>

/// What the PNG row filters share: the image geometry (columns, colours, bits per component) and
/// the row before. Every coded row is a tag byte (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth) and the
/// filtered row. Rows are kept only as long as the source delivered them, so a geometry larger
/// than the data allocates no more than the data. None of the family can be cloned.
class GPNGPredictor : public GInStream
{
public:
    ~GPNGPredictor() override;
    GPNGPredictor(const GPNGPredictor&) = delete;
    GPNGPredictor& operator=(const GPNGPredictor&) = delete;

    /// Always null: the filters keep no way back to an earlier row.
    GInStream* CreateClone() const override { return nullptr; }
    /// Up to count bytes; 0 for a count below 1, -1 once ended.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Starts over from the source's start with a row before of zeros.
    void Reset() override;

    /// Undoes the filter of a tag on a row in place; prior is the decoded row before (shorter
    /// rows count as zeros beyond their end).
    static void DecodeRow(int32_t tag, unsigned char* row, int32_t n, const GBuffer& prior, int32_t bytesPerPixel);
    /// Applies the filter of a tag to a row into out; prior is the unfiltered row before.
    static void EncodeRow(int32_t tag, const unsigned char* row, int32_t n, const GBuffer& prior,
                          int32_t bytesPerPixel, unsigned char* out);

protected:
    /// tag: the row filter; for decoders -1 takes each row's own tag.
    GPNGPredictor(GInStream* source, bool owner, int32_t columns, int32_t colours, int32_t bitsPerComponent,
                  int32_t tag, bool encode);

private:
    bool NextRow();

    GInStream* mSource;
    bool mOwner;
    int32_t mBytesPerPixel;
    int32_t mRowLength;
    int32_t mTag;
    bool mEncode;
    // Rows are taken from chunks of many rows: a read of the source per row costs more than the row.
    GSourceChunk mInput{65536};
    GBuffer mRow;
    GBuffer mPrior;
    GBuffer mCoded;
    const GBuffer* mPending = nullptr;
    int32_t mDelivered = 0;
    bool mEnded = false;
};

/// Declares one member of the family: a pair of constructors, borrowing and adopting the source.
#define G_PNG_PREDICTOR(Name, Tag, Encode)                                                                   \
    class Name : public GPNGPredictor                                                                      \
    {                                                                                                      \
    public:                                                                                                \
        Name(GInStream& source, int32_t columns, int32_t colours, int32_t bitsPerComponent)                \
            : GPNGPredictor(&source, false, columns, colours, bitsPerComponent, Tag, Encode)               \
        {                                                                                                  \
        }                                                                                                  \
        Name(GInStream* source, int32_t columns, int32_t colours, int32_t bitsPerComponent)                \
            : GPNGPredictor(source, true, columns, colours, bitsPerComponent, Tag, Encode)                 \
        {                                                                                                  \
        }                                                                                                  \
    }

/// Decoders of one row filter: a row tagged otherwise throws GSimpleException 2457.
G_PNG_PREDICTOR(GPNGNoneDecode, 0, false);
G_PNG_PREDICTOR(GPNGSubDecode, 1, false);
G_PNG_PREDICTOR(GPNGUpDecode, 2, false);
G_PNG_PREDICTOR(GPNGAvgDecode, 3, false);
G_PNG_PREDICTOR(GPNGPaethDecode, 4, false);
/// Decodes each row by its own tag, 0 to 4; any other throws 2457.
G_PNG_PREDICTOR(GPNGOptiDecode, -1, false);
/// Encoders: every row gets the one filter and its tag.
G_PNG_PREDICTOR(GPNGNoneEncode, 0, true);
G_PNG_PREDICTOR(GPNGSubEncode, 1, true);
G_PNG_PREDICTOR(GPNGUpEncode, 2, true);
G_PNG_PREDICTOR(GPNGAvgEncode, 3, true);
G_PNG_PREDICTOR(GPNGPaethEncode, 4, true);

#undef G_PNG_PREDICTOR

#endif // FRAMEWORK_STREAMS_GPNGPREDICTOR_H

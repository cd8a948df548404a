// framework/streams/tests/GStreamTestSupport.h - streams drained and text written to and read from memory.
#ifndef FRAMEWORK_STREAMS_TESTS_GSTREAMTESTSUPPORT_H
#define FRAMEWORK_STREAMS_TESTS_GSTREAMTESTSUPPORT_H

#include "GBin2TextStream.h"
#include "GBuffer.h"
#include "GEncodingTestSupport.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"
#include "GString.h"
#include "GText2BinStream.h"

#include <algorithm>
#include <string>
#include <vector>

using ByteList = std::vector<unsigned char>;

/// Everything a stream gives in reads of `step` bytes; the stream must end with -1.
inline ByteList Drain(GInStream& in, int32_t step)
{
    GBuffer all, out;
    while (in.Read(out, step) > 0) all += out;
    EXPECT_EQ(in.Read(out, step), -1);
    return ToBytes(all);
}

inline GBuffer BytesOf(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

/// Gives its data in pieces of at most `piece` bytes, shorter than asked for.
class GShortReads : public GInStream
{
public:
    explicit GShortReads(const GBuffer& data, int32_t piece = 1000) : mData(data), mPiece(piece) {}
    GInStream* CreateClone() const override { return nullptr; }
    int32_t Read(GBuffer& buffer, int32_t count) override
    {
        buffer.Clear();
        const int32_t n = std::min<int32_t>({count, mPiece, mData.GetLength() - mAt});
        if (n <= 0) return -1;
        buffer.Set(mData.GetPtr() + mAt, n);
        mAt += n;
        return n;
    }
    void Reset() override { mAt = 0; }

private:
    GBuffer mData;
    int32_t mPiece;
    int32_t mAt = 0;
};

/// A text reader over a copy of some bytes.
class GTextReader
{
public:
    explicit GTextReader(const GBuffer& bytes, const GEncoding* encoding = nullptr)
        : mBytes(bytes), mSource(mBytes), mText(mSource, encoding)
    {
    }
    explicit GTextReader(const std::string& bytes, const GEncoding* encoding = nullptr)
        : GTextReader(BytesOf(bytes), encoding)
    {
    }
    GBin2TextStream& operator*() { return mText; }
    GBin2TextStream* operator->() { return &mText; }

private:
    GBuffer mBytes;
    GMemoryInStream mSource;
    GBin2TextStream mText;
};

/// The units of a string's Unicode form as UTF-8, for readable expectations.
inline std::string UTF8Of(const GString& s)
{
    return Text(s.GetBuffer(GUTF8Encoding::GetInstance()));
}

#endif // FRAMEWORK_STREAMS_TESTS_GSTREAMTESTSUPPORT_H

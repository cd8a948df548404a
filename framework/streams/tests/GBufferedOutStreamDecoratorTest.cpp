/*
 * Checks when a buffered writer passes bytes on. Small writes are collected, and once the pending
 * and new bytes together reach the buffer size they go to the target as one write. Flush and
 * destruction send what is left. Recorder stands in for the target, keeps each write apart and can
 * be made to fail, which shows what stays pending after an error.
 */
#include "GBufferedOutStreamDecorator.h"

#include "GEncodingTestSupport.h"
#include "GException.h"
#include "GExceptionTestSupport.h"
#include "GMemoryOutStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Records each write and flush; throws 2450 from Write while mFail is set.
class Recorder : public GOutStream
{
public:
    int32_t Write(const GBuffer& data) override
    {
        // Throws before recording, so a failed write leaves no entry in mWrites.
        if (mFail) throw GException();
        mWrites.push_back(Text(data));
        return data.GetLength();
    }
    void Flush() override { ++mFlushes; }
    std::vector<std::string> mWrites;
    int mFlushes = 0;
    bool mFail = false;
};

GBuffer Of(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

using Strings = std::vector<std::string>;

} // namespace

TEST(GBufferedOutStreamDecoratorTest, CollectsBelowTheSizeAndWritesThroughAtIt)
{
    struct Case { std::vector<std::string> writes; Strings beforeFlush; Strings afterFlush; };
    // With a size of 10, "abc" and "defg" make 7 bytes and wait. Adding "hijkl" makes 12, and the
    // target sees a single joined write.
    const Case cases[] = {
        {{"abc", "defg"}, {}, {"abcdefg"}},
        {{"abc", "defg", "hijkl"}, {"abcdefghijkl"}, {"abcdefghijkl"}},
        {{"0123456789abcdefghij"}, {"0123456789abcdefghij"}, {"0123456789abcdefghij"}},
        // Exactly the size is written through at once: the size itself is never held.
        {{"01234", "56789"}, {"0123456789"}, {"0123456789"}},
        {{"0123456789"}, {"0123456789"}, {"0123456789"}},
        {{"", "a"}, {}, {"a"}},
    };
    for (const Case& c : cases) {
        Recorder target;
        GBufferedOutStreamDecorator out(target, 10);
        for (const std::string& w : c.writes) EXPECT_EQ(out.Write(Of(w)), static_cast<int32_t>(w.size()));
        EXPECT_EQ(target.mWrites, c.beforeFlush);
        out.Flush();
        EXPECT_EQ(target.mWrites, c.afterFlush);
        // Flush reaches the target once even when nothing was pending.
        EXPECT_EQ(target.mFlushes, 1);
    }
}

TEST(GBufferedOutStreamDecoratorTest, DestructionWritesWhatIsLeftAndNeverThrows)
{
    Recorder target;
    {
        GBufferedOutStreamDecorator out(target, 10);
        out.Write(Of("abc"));
    }
    EXPECT_EQ(target.mWrites, Strings{"abc"});
    EXPECT_EQ(target.mFlushes, 1);

    // A failing target: Write and Flush report it, the pending bytes stay for a later try, and
    // the destructor drops what it cannot write.
    Recorder failing;
    {
        GBufferedOutStreamDecorator out(failing, 10);
        out.Write(Of("abc"));
        failing.mFail = true;
        // Three pending and ten new bytes exceed the size, so this Write goes to the target and
        // fails. Its own bytes are not kept: the later successful Flush writes just "abc".
        EXPECT_EQ(ExceptionIDOf([&] { out.Write(Of("0123456789")); }), 2450);
        EXPECT_EQ(ExceptionIDOf([&] { out.Flush(); }), 2450);
        failing.mFail = false;
        out.Flush();
        EXPECT_EQ(failing.mWrites, Strings{"abc"});
        out.Write(Of("def"));
        // The target still fails when the block ends, so "def" is lost, and no exception may leave
        // the destructor.
        failing.mFail = true;
    }
    EXPECT_EQ(failing.mWrites, Strings{"abc"});
}

TEST(GBufferedOutStreamDecoratorTest, AdoptedTargetIsFlushedAndDeleted)
{
    GBuffer bytes;
    {
        // The target is handed over by pointer and not deleted here. The bytes it writes to are
        // declared outside the block, so they outlive it and can be checked afterwards.
        GBufferedOutStreamDecorator out(new GMemoryOutStream(bytes), GBufferedOutStreamDecorator::cDefaultBufferSize);
        out.Write(Of("kept"));
        EXPECT_TRUE(bytes.IsEmpty());
    }
    EXPECT_EQ(Text(bytes), "kept");
}

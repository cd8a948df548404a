// Forks of a file: listing, reading, writing, parameters and comparison.
#include "GBuffer.h"
#include "GFileStreamTestSupport.h"
#include "GFileSupport.h"
#include "../../platform/tests/GWineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using GFork = GForkBase<PWinForkImp>;

class PWinForkImpTest : public GFileStreamTestBase
{
protected:
    /// The forks of a file, owned for the test.
    struct Forks
    {
        // The listing leaves raw pointers in the table. Deleting them here also covers a test that
        // returns early from a failed ASSERT.
        ~Forks()
        {
            for (int32_t i = 0; i < table.GetCount(); ++i) delete table[i];
        }
        GTable<GFork*> table;
    };

    static std::string Read(GInStream& stream, int32_t count)
    {
        GBuffer buffer;
        const int32_t got = stream.Read(buffer, count);
        // A negative count becomes a text of its own, so the end of a stream can't be mistaken for
        // an empty read.
        return got < 0 ? "<end>" : std::string(reinterpret_cast<const char*>(buffer.GetPtr()), size_t(got));
    }
    static int32_t Write(GOutStream& stream, const std::string& bytes)
    {
        return stream.Write(GBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size())));
    }
    static std::string Name(const GFork& fork)
    {
        std::string name;
        // Each unit is narrowed to a char, which is enough for the ASCII fork names used here.
        for (int32_t i = 0; i < fork.GetForkName().GetLength(); ++i) name += char(fork.GetForkName()[i]);
        return name;
    }
    /// Whether a stream made beside the file stays out of the folder listing. Wine on the host's
    /// file system makes a file of that name instead.
    bool NamedStreamsAvailable(const GPathName& file)
    {
        HANDLE probe = CreateFileW(W(Native(file) + u":probe"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return false;
        CloseHandle(probe);
        WIN32_FIND_DATAW data;
        // The pattern is the file's name followed by a star, so it matches the file itself and
        // also a neighbour whose name goes on with ":probe".
        HANDLE find = FindFirstFileW(W(Native(file) + u"*"), &data);
        bool listed = false;
        if (find != INVALID_HANDLE_VALUE) {
            do {
                // A colon in a listed name means that the probe became an ordinary file and not a
                // stream.
                for (const WCHAR* c = data.cFileName; *c; ++c) listed = listed || *c == ':';
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        // The probe is removed whatever the outcome; if it stayed behind as a stream, it would be
        // counted among the forks listed later.
        DeleteFileW(W(Native(file) + u":probe"));
        return !listed;
    }
};

TEST_F(PWinForkImpTest, MainForkReadsSkipsClonesAndResets)
{
    const GPathName file = Path("ten.bin");
    SetContents(file, "0123456789");
    GFork fork(file);
    std::unique_ptr<GInStream> in(fork.CreateInStream(file));
    // GetLength is called on the concrete class, so the cast relies on CreateInStream making a
    // PWinForkInStream.
    auto& stream = static_cast<PWinForkInStream&>(*in);
    EXPECT_EQ(stream.GetLength(), 10u);
    EXPECT_EQ(Read(stream, 4), "0123");
    // A skip never passes the end.
    EXPECT_EQ(stream.Skip(1000), 6);
    EXPECT_EQ(Read(stream, 1), "<end>");
    stream.Reset();
    EXPECT_EQ(stream.Skip(7), 7);
    // The clone starts at the original's position, 7, and the two then move apart: reading the
    // clone to its end leaves the original still at "78".
    std::unique_ptr<GInStream> clone(stream.CreateClone());
    EXPECT_EQ(Read(*clone, 10), "789");
    EXPECT_EQ(Read(stream, 2), "78");
    stream.Reset();
    EXPECT_EQ(Read(stream, 3), "012");
}

TEST_F(PWinForkImpTest, MissingForkAnswersWithoutThrowing)
{
    // Constructing the stream for a file that doesn't exist succeeds; the absence shows only in
    // the answers, -1 for reading and skipping and 0 for the length.
    PWinForkInStream missing(Path("missing.bin"), GString());
    EXPECT_EQ(Read(missing, 4), "<end>");
    EXPECT_EQ(missing.Skip(4), -1);
    EXPECT_EQ(missing.GetLength(), 0u);
    missing.Reset();
    // The next operation tries again: the file has come meanwhile.
    SetContents(Path("missing.bin"), "late");
    EXPECT_EQ(Read(missing, 4), "late");

    // The folder is missing, so the file can't be created, and the failure comes back from Write
    // as -1.
    PWinForkOutStream nowhere(Path("no/such/folder/a.bin"), GString());
    EXPECT_EQ(Write(nowhere, "x"), -1);
}

TEST_F(PWinForkImpTest, WritesAppendAndANewStreamEmptiesTheFork)
{
    const GPathName file = Path("out.bin");
    SetContents(file, "old content");
    GFork fork(file);
    {
        // The block ends the stream's life before the file is read back. The first write drops the
        // old content and the second one appends, so "abc" and "de" give "abcde".
        std::unique_ptr<GOutStream> out(fork.CreateOutStream(file));
        EXPECT_EQ(Write(*out, "abc"), 3);
        EXPECT_EQ(Write(*out, "de"), 2);
        EXPECT_EQ(Write(*out, ""), -1);  // nothing written
    }
    EXPECT_EQ(Contents(file), "abcde");
    {
        std::unique_ptr<GOutStream> out(fork.CreateOutStream(file));
        EXPECT_EQ(Contents(file), "abcde");  // nothing opened before the first write
        EXPECT_EQ(Write(*out, "z"), 1);
    }
    EXPECT_EQ(Contents(file), "z");
}

TEST_F(PWinForkImpTest, AForkOf4GBOrMoreIsRefusedRatherThanWrapped)
{
    const GPathName file = Path("huge.bin");
    HANDLE handle = CreateFileW(W(Native(file)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 0x100000005LL;  // 32-bit size and positions would read it as 5 bytes
    // Moving the file pointer and setting the end there makes the file large without the test
    // writing any data.
    const bool grown = SetFilePointerEx(handle, size, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
    // The handle was opened without sharing, so it has to be closed before the stream can open the
    // file. Closing it ahead of the ASSERT also keeps a failure from leaking it.
    CloseHandle(handle);
    ASSERT_TRUE(grown);
    PWinForkInStream stream(file, GString());
    // The refusal looks just like a missing fork: length 0, no bytes to read and -1 for a skip.
    EXPECT_EQ(stream.GetLength(), 0u);
    EXPECT_EQ(Read(stream, 5), "<end>");
    EXPECT_EQ(stream.Skip(5), -1);
}

TEST_F(PWinForkImpTest, ParamsCarryTheNameAndEqualityIsExact)
{
    PWinForkImp a, b;
    a.SetForkName(GString(":AFP_AfpInfo:$DATA"));
    GDict<GString, GString> params;
    // The value already stored under the key shows that GetParams replaces it.
    params.Put(GString("ForkName"), GString("earlier"));
    a.GetParams(params);
    EXPECT_EQ(params.Get(GString("ForkName")), GString(":AFP_AfpInfo:$DATA"));
    b.SetParams(params);
    EXPECT_TRUE(a == b);

    GDict<GString, GString> other;
    other.Put(GString("Something"), GString("else"));
    // Parameters without a ForkName entry leave the name as it was and don't clear it.
    b.SetParams(other);
    EXPECT_EQ(b.GetForkName(), GString(":AFP_AfpInfo:$DATA"));
    // Only the case of the letters differs, and that is enough to make the two unequal.
    b.SetForkName(GString(":afp_afpinfo:$DATA"));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(PWinForkImp() == PWinForkImp());
}

TEST_F(PWinForkImpTest, FilesWithoutStreamsHaveTheirMainForkOnly)
{
    SetContents(Path("plain.txt"), "text");
    // A file that doesn't exist is listed like one without extra streams: one fork with an empty
    // name, which stands for the main data.
    for (const char* leaf : {"plain.txt", "missing.txt"}) {
        SCOPED_TRACE(leaf);
        Forks forks;
        PWinFileSupportImp::CreateForks(Path(leaf), forks.table);
        ASSERT_EQ(forks.table.GetCount(), 1);
        EXPECT_EQ(Name(*forks.table[0]), "");
        EXPECT_EQ(forks.table[0]->GetFilePath(), Path(leaf));
    }
}

TEST_F(PWinForkImpTest, NamedForksAreListedReadWrittenAndCompared)
{
    const GPathName file = Path("doc.pdf");
    SetContents(file, "main data");
    // The probe runs only under Wine, because the first condition stops the evaluation elsewhere.
    // Without real streams the counts and names below could not hold.
    if (RunsUnderWine() && !NamedStreamsAvailable(file))
        GTEST_SKIP() << "Wine makes a file named \"doc.pdf:probe\" beside the file instead of a stream";
    GFork info(file);
    info.SetForkName(GString(":AFP_AfpInfo:$DATA"));
    {
        std::unique_ptr<GOutStream> out(info.CreateOutStream(file));
        EXPECT_EQ(Write(*out, "AFP"), 3);
    }
    // The spelling without ":$DATA" names the same stream.
    HANDLE second = CreateFileW(W(Native(file) + u":x"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(second, INVALID_HANDLE_VALUE) << GetLastError();
    // This handle allows no sharing, so it must be closed before the same stream is opened under
    // its longer name.
    CloseHandle(second);
    PWinForkInStream x(file, GString(":x:$DATA"));
    EXPECT_EQ(x.GetLength(), 0u);

    Forks forks;
    PWinFileSupportImp::CreateForks(file, forks.table);
    // The three are the main fork and the two streams made above; the main one comes first, which
    // the code below relies on.
    ASSERT_EQ(forks.table.GetCount(), 3);
    EXPECT_EQ(Name(*forks.table[0]), "");
    // The system lists the streams in an order of its own.
    const bool infoFirst = Name(*forks.table[1]) == ":AFP_AfpInfo:$DATA";
    const GFork& listedInfo = *forks.table[infoFirst ? 1 : 2];
    EXPECT_EQ(Name(listedInfo), ":AFP_AfpInfo:$DATA");
    EXPECT_EQ(Name(*forks.table[infoFirst ? 2 : 1]), ":x:$DATA");
    // A fork from the listing equals one set up by hand with the same name, and the main fork,
    // whose name is empty, does not.
    EXPECT_TRUE(listedInfo == info);
    EXPECT_FALSE(*forks.table[0] == info);

    std::unique_ptr<GInStream> in(listedInfo.CreateInStream(file));
    EXPECT_EQ(Read(*in, 100), "AFP");
    // Writing the named fork must leave the main data untouched.
    EXPECT_EQ(Contents(file), "main data");
}

} // namespace

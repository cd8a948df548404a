// Whole-file comparison and typing by content.
#include "GExceptionTestSupport.h"
#include "GFileStreamTestSupport.h"
#include "GFileSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GFileSupportTest : public GFileStreamTestBase
{
};

TEST_F(GFileSupportTest, FilesAreEqualByLengthAndEveryByte)
{
    const std::string big(5000, 'b');
    // Differs from big in its last byte alone, so a comparison that stops after the lengths or the
    // first chunk would call the two equal.
    std::string bigChanged = big;
    bigChanged[4999] = 'c';  // in the second chunk
    const struct Row { const char* name; std::string a, b; bool equal; } rows[] = {
        {"both empty", "", "", true},
        {"same bytes", "abc", "abc", true},
        {"last byte differs", "abc", "abd", false},
        {"other length", "abc", "abcd", false},
        {"beyond one chunk, equal", big, big, true},
        {"beyond one chunk, last byte differs", big, bigChanged, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // SetContents replaces the whole file, so a long row leaves nothing behind for the next
        // one.
        SetContents(Path("a"), r.a);
        SetContents(Path("b"), r.b);
        EXPECT_EQ(GFileSupport::AreEqual(Path("a"), Path("b")), r.equal);
        // The other order matters where one file is the beginning of the other, as "abc" is of
        // "abcd".
        EXPECT_EQ(GFileSupport::AreEqual(Path("b"), Path("a")), r.equal);
    }
    // A missing file on either side counts as unequal and raises nothing.
    EXPECT_FALSE(GFileSupport::AreEqual(Path("a"), Path("missing")));
    EXPECT_FALSE(GFileSupport::AreEqual(Path("missing"), Path("a")));
    EXPECT_TRUE(GFileSupport::AreEqual(Path("a"), Path("a")));
}

TEST_F(GFileSupportTest, TypesComeFromTheContent)
{
    // The name says text and the first bytes say PDF; the content must win.
    SetContents(Path("doc.txt"), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n");
    SetContents(Path("empty.pdf"), "");
    EXPECT_EQ(GFileSupport::GetFileType(Path("doc.txt")), GTypeEnums::cPDF);
    EXPECT_TRUE(GFileSupport::FileIsOfType(Path("doc.txt"), GTypeEnums::cPDF));
    EXPECT_FALSE(GFileSupport::FileIsOfType(Path("doc.txt"), GTypeEnums::cJPG));
    EXPECT_EQ(GFileSupport::GetFileType(Path("empty.pdf")), GTypeEnums::cEmpty);
    // A missing file has a result of its own, apart from cEmpty for a file of no bytes. A relative
    // path throws instead, as the last check shows.
    EXPECT_EQ(GFileSupport::GetFileType(Path("missing.pdf")), GTypeEnums::cNotImplemented);
    EXPECT_FALSE(GFileSupport::FileIsOfType(Path("missing.pdf"), GTypeEnums::cPDF));
    EXPECT_EQ(ExceptionIDOf([] { GFileSupport::GetFileType(GPathName("relative.pdf")); }), 40068);
}

} // namespace

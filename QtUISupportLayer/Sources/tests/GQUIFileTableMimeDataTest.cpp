// QtUISupportLayer/Sources/tests/GQUIFileTableMimeDataTest.cpp - paths as drag data: the layer's
// own table text, URI lists, and damaged data from other applications.
#include "GQUIFileTableMimeData.h"

#include "GQUISupport.h"
#include "GQtTestSupport.h"
#include "GUTF8Encoding.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks that file paths survive the trip through QMimeData: PackFileTable writes a table under
// the format named here, and UnpackFileTable reads it back. One test pins the exact text and the
// handling of repeats, one covers URI lists where the own format is missing, and one feeds in
// broken bytes. Paths builds the tables and Utf16 builds payloads by hand. Output tables often
// start with a left-over path, so that a call which only appended, or failed without emptying the
// table, would be noticed.
const QString cOwnType = QStringLiteral("harbrix/filetable");

// Literals are read as UTF-8, so a test can spell non-ASCII names as bytes. Order, repeats and
// empty texts are passed on to Append as given.
GTable<GPathName> Paths(const std::vector<const char*>& texts)
{
    GTable<GPathName> paths;
    for (const char* text : texts) paths.Append(GPathName(GString(text, GUTF8Encoding::GetInstance(), true)));
    return paths;
}

// A QString counts UTF-16 code units, hence two bytes for each. No byte-order mark is added, so
// callers put one in front where they want it. The bytes are copied and may outlive the text.
QByteArray Utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST(GQUIFileTableMimeDataTest, PackedPathsComeBackInOrderEachOnce)
{
    // Seven paths go in and six come out: the second "C:/a/b.txt" is dropped, while the upper-case
    // spelling and the empty path stay.
    const GTable<GPathName> packed =
        Paths({"C:/a/b.txt", "//server/share/x", "C:/A/B.TXT", "rel/p", "C:/\xC3\xA4 \xE2\x82\xAC/\"q\"\\.txt", "C:/a/b.txt", ""});
    std::unique_ptr<QMimeData> data(GQUISupport::PackFileTable(packed));
    ASSERT_EQ(QStringList{cOwnType}, data->formats());

    // The bytes are the table's text in UTF-16 after a byte-order mark, as a reader outside the
    // framework decodes them; only equal strings are one ("C:/A/B.TXT" stays).
    const QByteArray bytes = data->data(cOwnType);
    // An odd count would leave half a code unit, and the division by two below would silently drop
    // it.
    ASSERT_EQ(0, bytes.size() % 2);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_EQ(QString::fromUtf8("\xEF\xBB\xBF#BEGINTABLE\r\n\"C:/a/b.txt\"\r\n\"//server/share/x\"\r\n\"C:/A/B.TXT\"\r\n\"rel/p\"\r\n"
                                "\"C:/\xC3\xA4 \xE2\x82\xAC/\\\"q\\\"\\\\.txt\"\r\n\"\"\r\n#ENDTABLE\r\n"),
              text);

    GTable<GPathName> unpacked = Paths({"C:/left over"});
    ASSERT_TRUE(GQUISupport::UnpackFileTable(data.get(), unpacked));
    const GTable<GPathName> expected = Paths({"C:/a/b.txt", "//server/share/x", "C:/A/B.TXT", "rel/p", "C:/\xC3\xA4 \xE2\x82\xAC/\"q\"\\.txt", ""});
    ASSERT_EQ(expected.GetCount(), unpacked.GetCount());
    for (int32_t i = 0; i < expected.GetCount(); ++i)
        EXPECT_EQ(expected[i].GetCrossPlatformString(), unpacked[i].GetCrossPlatformString()) << i;

    // An empty table is still valid data: unpacking returns true with no paths. The target holds
    // six paths from above, so the zero also shows that it was emptied.
    std::unique_ptr<QMimeData> empty(GQUISupport::PackFileTable(GTable<GPathName>()));
    ASSERT_TRUE(GQUISupport::UnpackFileTable(empty.get(), unpacked));
    EXPECT_EQ(0, unpacked.GetCount());
}

TEST(GQUIFileTableMimeDataTest, UriListsAreTheFallback)
{
    const GPathName file("C:/Dropped/one file.pdf");
    QMimeData uris;
    // Only the first URL names a local file. The web address is passed over without making the
    // call fail, so two URLs give one path.
    uris.setUrls({QUrl::fromLocalFile(GQUISupport::ToQtFilePath(file)), QUrl(QStringLiteral("https://example.org/x.pdf"))});
    GTable<GPathName> paths = Paths({"C:/left over"});
    ASSERT_TRUE(GQUISupport::UnpackFileTable(&uris, paths));
    ASSERT_EQ(1, paths.GetCount());
    EXPECT_TRUE(paths[0] == file) << GQUISupport::PathToQString(paths[0]).toStdString();

    // With both, the layer's own data is read.
    std::unique_ptr<QMimeData> both(GQUISupport::PackFileTable(Paths({"C:/own.txt"})));
    // The URI list now sits beside the own format in one object. A single path afterwards shows
    // that the two sources are not merged.
    both->setUrls(uris.urls());
    ASSERT_TRUE(GQUISupport::UnpackFileTable(both.get(), paths));
    ASSERT_EQ(1, paths.GetCount());
    EXPECT_EQ(GString("C:/own.txt"), paths[0].GetCrossPlatformString());

    QMimeData plain;
    // Text that merely looks like a path does not count as dropped files.
    plain.setText(QStringLiteral("C:/a.txt"));
    paths = Paths({"C:/left over"});
    EXPECT_FALSE(GQUISupport::UnpackFileTable(&plain, paths));
    EXPECT_EQ(0, paths.GetCount());
    EXPECT_FALSE(GQUISupport::UnpackFileTable(nullptr, paths));
}

TEST(GQUIFileTableMimeDataTest, DamagedOwnDataFailsWithoutPaths)
{
    std::unique_ptr<QMimeData> good(GQUISupport::PackFileTable(Paths({"C:/a.txt", "C:/b.txt"})));
    const QByteArray whole = good->data(cOwnType);
    // Taken from good data, so the mark has the byte order the packer really used.
    const QByteArray mark = whole.left(2);
    const QByteArray cases[] = {
        QByteArray(),
        whole.left(whole.size() - 1),
        whole.left(whole.size() / 2),
        whole + QByteArray(1, 'x'),
        whole.mid(2),
        QByteArray("\xFE\xFF", 2) + whole.mid(2),
        Utf16(QStringLiteral("#BEGINTABLE\r\n\"C:/a\"\r\n#ENDTABLE\r\n")),
        mark + Utf16(QStringLiteral("#BEGINTABLE\r\n\"C:/unterminated\r\n")),
        // A lone surrogate, which no encoder makes.
        mark + Utf16(QStringLiteral("#BEGINTABLE\r\n\"C:/")) + QByteArray("\x00\xD8", 2) + Utf16(QStringLiteral("\"\r\n#ENDTABLE\r\n")),
        QByteArray(4096, '\xFF'),
    };
    for (const QByteArray& bytes : cases) {
        QMimeData data;
        data.setData(cOwnType, bytes);
        // A readable URI list stands beside the damaged bytes. Where unpacking fails, the table
        // must still be empty, so this list may not step in for broken own data.
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/never.txt"))});
        GTable<GPathName> paths = Paths({"C:/left over"});
        bool result = true;
        EXPECT_NO_THROW(result = GQUISupport::UnpackFileTable(&data, paths)) << bytes.toHex().toStdString();
        if (result) {
            // Only a text the reader takes whole may give paths, and never more than it holds.
            EXPECT_LE(paths.GetCount(), 2) << bytes.toHex().toStdString();
        } else {
            EXPECT_EQ(0, paths.GetCount()) << bytes.toHex().toStdString();
        }
    }
    // The truncated and unmarked forms are refused outright.
    for (const QByteArray& bytes : {whole.left(whole.size() - 1), whole.left(whole.size() / 2), whole.mid(2), QByteArray()}) {
        // No URI list this time, and the result must be false, whereas the loop above accepts
        // either result as long as the paths agree with it.
        QMimeData data;
        data.setData(cOwnType, bytes);
        GTable<GPathName> paths;
        EXPECT_FALSE(GQUISupport::UnpackFileTable(&data, paths)) << bytes.toHex().toStdString();
    }
}

} // namespace

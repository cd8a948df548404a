// The extension manager over real companions and AFP streams and an installed type table.
#include "AppleDouble.h"
#include "FileExtensionManager.h"
#include "MacTypeTestSupport.h"
#include "PcExchange.h"

#include "../../QtSupportLayer/Sources/tests/GQtTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Harbrix::FileExtensionManager;
using Harbrix::PcExchange;

namespace {

// Builds a companion whose sizes must agree: 8 + 16 + 14 = 38 bytes come first, which is the 0x26
// in the last header piece, and 8 code bytes plus 24 zeros give the 0x20 = 32 bytes that follow.
// Callers therefore have to pass exactly eight characters, four for the type and four for the
// creator.
QByteArray Companion(const QByteArray& typeAndCreator)
{
    // The length is given because the literal begins with a zero byte, where a plain C string
    // would end.
    QByteArray bytes("\x00\x05\x16\x07\x00\x02\x00\x00", 8);
    bytes += QByteArray(16, ' ');
    bytes += QByteArray("\x00\x01\x00\x00\x00\x09\x00\x00\x00\x26\x00\x00\x00\x20", 14);
    return bytes + typeAndCreator + QByteArray(24, '\0');
}

// Installs a two-record type table for the length of a test. The table is process-wide, so the
// destructor releases it before the next test builds its own.
class FileExtensionManagerTest : public ::testing::Test
{
protected:
    FileExtensionManagerTest()
    {
        // The first record's creator matches other creators too, as PDF files of CARO and MSWD are
        // found through it; the second holds for ogle alone. The extension is written .PDF here
        // but comes back as .pdf.
        WriteBytes(Path("types.xml"),
                   "<Types><Record Type=\"PDF \" Creator=\"????\" PCExtension=\".PDF\" Program=\"Reader\"/>"
                   "<Record Type=\"JPEG\" Creator=\"ogle\" PCExtension=\".jpg\" Program=\"Viewer\"/></Types>");
        PcExchange::createPcExchange(Path("types.xml"));
    }
    ~FileExtensionManagerTest() override { PcExchange::release(); }
    QString Path(const char* name) const { return mFolder.filePath(QString::fromUtf8(name)); }
    /// A file with its AppleDouble companion beside it.
    QString MacFile(const char* name, const QByteArray& typeAndCreator)
    {
        WriteBytes(Path(name), "data");
        WriteBytes(Path((std::string("._") + name).c_str()), Companion(typeAndCreator));
        return Path(name);
    }
    QTemporaryDir mFolder;
    MessageRecorder mLog;
};

TEST_F(FileExtensionManagerTest, CodesComeFromTheStreamFirstThenTheCompanion)
{
    const QString file = MacFile("scan", "JPEGogle");
    QString type, creator;
    EXPECT_TRUE(FileExtensionManager::getFileInfo(file, type, creator));
    EXPECT_EQ(type, QStringLiteral("JPEG"));
    EXPECT_EQ(creator, QStringLiteral("ogle"));
    // The codes sit behind 16 bytes, and 16 + 8 + 36 makes a record of 60. The companion still
    // says JPEG, so the PDF answer below can come from the stream alone.
    WriteAfpInfo(file, QByteArray(16, '\0') + "PDF CARO" + QByteArray(36, '\0'));
    EXPECT_TRUE(FileExtensionManager::getFileInfo(file, type, creator));
    EXPECT_EQ(type, QStringLiteral("PDF "));

    // A damaged companion fails and gives what the fresh record holds.
    WriteBytes(Path("damaged"), "data");
    // Three bytes are too few for a header. The strings still hold the codes of the previous call,
    // so the null checks show that they were overwritten.
    WriteBytes(Path("._damaged"), "bad");
    EXPECT_FALSE(FileExtensionManager::getFileInfo(Path("damaged"), type, creator));
    EXPECT_TRUE(type.isNull());
    EXPECT_TRUE(creator.isNull());

    WriteBytes(Path("plain.txt"), "data");
    // A file without any codes is the other kind of failure: the caller's string stays as it was.
    type = QStringLiteral("t");
    EXPECT_FALSE(FileExtensionManager::getFileInfo(Path("plain.txt"), type, creator));
    EXPECT_EQ(type, QStringLiteral("t"));
    mLog.messages.clear();
    EXPECT_FALSE(FileExtensionManager::getFileInfo(QString(), type, creator));
    EXPECT_EQ(mLog.messages, QStringList(QStringLiteral(
        "Cannot get file info for the empty file path|Harbrix::FileExtensionManager::getFileInfo")));
}

TEST_F(FileExtensionManagerTest, ExtensionsThroughTheTable)
{
    const QString scan = MacFile("scan", "JPEGogle");
    QString extension = QStringLiteral("unchanged");
    mLog.messages.clear();
    EXPECT_TRUE(FileExtensionManager::getExtension(scan, extension));
    EXPECT_EQ(extension, QStringLiteral(".jpg"));
    EXPECT_EQ(mLog.messages, QStringList(QStringLiteral("Found extension '.jpg' for Mac type 'JPEG' and creator 'ogle' of the file '")
                                         + scan + QStringLiteral("'|Harbrix::FileExtensionManager::getExtension")));

    const QString unknown = MacFile("unknown", "JPEGCARO");
    mLog.messages.clear();
    // The lookup fails because the JPEG record names another creator, and extension keeps the .jpg
    // of the call before.
    EXPECT_FALSE(FileExtensionManager::getExtension(unknown, extension));
    EXPECT_EQ(extension, QStringLiteral(".jpg"));
    EXPECT_EQ(mLog.messages, QStringList(QStringLiteral("Cannot find extension for Mac type 'JPEG' and creator 'CARO' of the file '")
                                         + unknown + QStringLiteral("'|Harbrix::FileExtensionManager::getExtension")));

    // Zero codes never reach the table: nothing is logged even without one.
    WriteBytes(Path("zeros"), "data");
    WriteAfpInfo(Path("zeros"), QByteArray(60, '\0'));
    // The table goes before the call, so a lookup would have to log its absence. The fixture's
    // destructor releases once more, which release() has to accept.
    PcExchange::release();
    mLog.messages.clear();
    mLog.severities.clear();
    EXPECT_FALSE(FileExtensionManager::getExtension(Path("zeros"), extension));
    EXPECT_TRUE(mLog.messages.isEmpty());

    // This file has real codes, so the call gets as far as the missing table and logs one line of
    // severity -2.
    EXPECT_FALSE(FileExtensionManager::getExtension(scan, extension));
    EXPECT_EQ(mLog.messages, QStringList(QStringLiteral("Mac file type correspondence table in not initialized; "
                                                        "cannot find extension for the file: ")
                                         + scan + QStringLiteral("|Harbrix::FileExtensionManager::getExtension")));
    EXPECT_EQ(mLog.severities, QList<int>({-2}));
}

TEST_F(FileExtensionManagerTest, NamesGetTheMacExtensionWhenTheirOwnDiffers)
{
    // The extension comes from the Mac type of file, while name is the text that is adjusted. Case
    // is ignored when the two extensions are compared, so report.Pdf keeps its own spelling, and
    // Report gains .pdf although its file is called report.txt.
    struct Row { const char* file; const char* name; const char* expected; };
    const Row rows[] = {
        {"report", "report", "report.pdf"},
        {"report.Pdf", "report.Pdf", "report.Pdf"},
        {"report.txt", "Report", "Report.pdf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(FileExtensionManager::adjustNameWithExtension(MacFile(row.file, "PDF MSWD"), QLatin1String(row.name)),
                  QLatin1String(row.expected));
    }
    // Without Mac codes there is nothing to add, and the name comes back unchanged; the same goes
    // for a folder.
    WriteBytes(Path("plain"), "data");
    EXPECT_EQ(FileExtensionManager::adjustNameWithExtension(Path("plain"), QStringLiteral("n")), QStringLiteral("n"));
    EXPECT_EQ(FileExtensionManager::adjustNameWithExtension(mFolder.path(), QStringLiteral("n")), QStringLiteral("n"));
}

TEST_F(FileExtensionManagerTest, TypesOfFilesAndOfFolders)
{
    WriteBytes(Path("photo.JPG"), "data");
    // One leading dot in the wanted extension is optional and case does not matter. Only one dot
    // is dropped, so ..jpg matches nothing.
    EXPECT_TRUE(FileExtensionManager::isType(Path("photo.JPG"), QStringLiteral("jpg")));
    EXPECT_TRUE(FileExtensionManager::isType(Path("photo.JPG"), QStringLiteral(".jpg")));
    EXPECT_FALSE(FileExtensionManager::isType(Path("photo.JPG"), QStringLiteral("..jpg")));
    // The name scan has no extension, so its companion has to decide.
    EXPECT_TRUE(FileExtensionManager::isType(MacFile("scan", "PDF CARO"), QStringLiteral("PDF")));
    EXPECT_FALSE(FileExtensionManager::isType(Path("scan"), QStringLiteral("jpg")));

    ASSERT_TRUE(QDir(mFolder.path()).mkpath(QStringLiteral("folder/sub")));
    WriteBytes(Path("folder/notes.txt"), "data");
    WriteBytes(Path("folder/sub/doc.pdf"), "data");
    // A folder has a type when a file directly inside it has: notes.txt counts, while doc.pdf lies
    // one level deeper and does not.
    EXPECT_TRUE(FileExtensionManager::isType(Path("folder"), QStringLiteral("txt")));
    EXPECT_FALSE(FileExtensionManager::isType(Path("folder"), QStringLiteral("pdf")));
    EXPECT_FALSE(FileExtensionManager::isType(Path("missing"), QStringLiteral("txt")));

    mLog.messages.clear();
    EXPECT_FALSE(FileExtensionManager::isType(QString(), QStringLiteral("txt")));
    EXPECT_EQ(mLog.messages, QStringList(QStringLiteral(
        "Cannot check file type for the empty file path|Harbrix::FileExtensionManager::isType")));
}

} // namespace

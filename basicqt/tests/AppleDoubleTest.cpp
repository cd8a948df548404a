// AppleDouble companions: header checks, the Finder information, companions and counterparts,
// and the AFP_AfpInfo stream read through the stand-in's named streams.
#include "AppleDouble.h"
#include "MacTypeTestSupport.h"

#include "../../QtSupportLayer/Sources/tests/GQtTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace AD = Harbrix::AppleDouble;

namespace {

// Builds AppleDouble files byte by byte, runs the AD functions on them in a temporary folder and
// checks results, filled records and logged messages. Header and AppleDoubleFile lay out the
// bytes; the tests then cut, flip or misstate parts of them. Read writes such bytes to "._doc" and
// parses that file, so each call replaces the previous input. Further tests cover pairs of a file
// and its companion, moves into and out of "__MACOSX", big-endian access and the AFP info stream.
QByteArray BigEndian32(quint32 value)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    AD::writeUInt32(&buffer, value);
    return buffer.data();
}

QByteArray Header(quint16 count)
{
    // Four bytes of magic, four of version, sixteen of filler and two of count: 26 bytes, after
    // which the descriptors start.
    QByteArray bytes = BigEndian32(0x00051607) + BigEndian32(0x00020000) + QByteArray(16, 'f');
    bytes.append(char(count >> 8)).append(char(count));
    return bytes;
}

// claimedLength is what the descriptor says and may differ from the size of data, so that a test
// can misstate it.
struct Entry { quint32 id; QByteArray data; quint32 claimedLength; };

/// A header, the descriptors, then the entries' data in order.
QByteArray AppleDoubleFile(const QList<Entry>& entries)
{
    QByteArray bytes = Header(quint16(entries.size()));
    // Data starts after the 26-byte header and 12 bytes per descriptor. With two entries the first
    // lies at 50, and if it holds 8 bytes the second lies at 58.
    quint32 offset = quint32(bytes.size() + 12 * entries.size());
    QByteArray data;
    for (const Entry& entry : entries) {
        bytes += BigEndian32(entry.id) + BigEndian32(offset) + BigEndian32(entry.claimedLength);
        data += entry.data;
        offset += quint32(entry.data.size());
    }
    return bytes + data;
}

Entry FinderInfo(const QByteArray& data) { return {9, data, quint32(data.size())}; }

const char* const kContext = "|Harbrix::AppleDouble::getMacFileType";

class AppleDoubleTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return mFolder.filePath(name); }
    /// The file's result, the record it filled from a marked one and what was logged.
    bool Read(const QByteArray& bytes, AD::MacFileInfo& info)
    {
        WriteBytes(Path(QStringLiteral("._doc")), bytes);
        return AD::getMacFileType(Path(QStringLiteral("._doc")), &info);
    }
    // The creator comes first in MacFileInfo, then the type: the checks on a marked record expect
    // "mark" as creator and "MARK" as type.
    static AD::MacFileInfo Marked() { return {QStringLiteral("mark"), QStringLiteral("MARK"), QByteArray("kept")}; }

    QTemporaryDir mFolder;
    MessageRecorder mLog;
};

TEST_F(AppleDoubleTest, FinderInformationGivesTypeAndCreator)
{
    AD::MacFileInfo info;
    // Eight bytes of codes and 24 non-zero bytes make 32; the entry stands second, so the reader
    // has to pass over the resource fork.
    const QByteArray finder = QByteArray("PDF CARO") + QByteArray(24, '\x01');
    ASSERT_TRUE(Read(AppleDoubleFile({{2, "resource", 8}, FinderInfo(finder)}), info));
    EXPECT_EQ(info.type, QStringLiteral("PDF "));
    // Non-zero Finder flags follow the creator: it still ends after four characters.
    EXPECT_EQ(info.creator, QStringLiteral("CARO"));
    EXPECT_EQ(info.finderInfo, finder);
    EXPECT_TRUE(mLog.messages.isEmpty());

    // A code ends at its first zero byte; null info is allowed.
    ASSERT_TRUE(Read(AppleDoubleFile({FinderInfo(QByteArray("TX\0\0ab\0c", 8))}), info));
    // Bytes "TX\0\0" give TX, and "ab\0c" gives ab: what follows the zero is dropped, here the c.
    EXPECT_EQ(info.type, QStringLiteral("TX"));
    EXPECT_EQ(info.creator, QStringLiteral("ab"));
    EXPECT_TRUE(AD::getMacFileType(Path(QStringLiteral("._doc")), nullptr));
}

TEST_F(AppleDoubleTest, EntriesThatCarryNoFinderInformationLeaveTheRecord)
{
    struct Row { const char* name; QByteArray bytes; };
    // Each row is a file that reads with success. Seven bytes are one short of the two four-byte
    // codes, so they count as no information rather than as damage.
    const Row rows[] = {
        {"only a resource fork", AppleDoubleFile({{2, "resource", 8}})},
        {"finder information of length 7", AppleDoubleFile({FinderInfo("PDFCARO")})},
        {"no entries", Header(0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AD::MacFileInfo info = Marked();
        EXPECT_TRUE(Read(row.bytes, info));
        EXPECT_EQ(info.type, QStringLiteral("MARK"));
        EXPECT_EQ(info.creator, QStringLiteral("mark"));
        EXPECT_EQ(info.finderInfo, QByteArray("kept"));
    }
    EXPECT_TRUE(mLog.messages.isEmpty());
}

TEST_F(AppleDoubleTest, DamagedFilesFailWithTheirMessage)
{
    const QByteArray good = AppleDoubleFile({FinderInfo("PDF CARO")});
    struct Row { const char* name; QByteArray bytes; const char* message; };
    // The good file has 26 + 12 + 8 = 46 bytes, and each cut ends inside a field. At 23 the filler
    // lacks a byte, at 25 the count has one of two, and at 28, 32 and 36 two bytes remain of the
    // id, offset and length. The last row holds one whole descriptor but announces two, so the
    // second id is missing.
    QList<Row> rows = {
        {"23 bytes", good.left(23), "Invalid filler in the appledouble file"},
        {"short magic", good.left(3), "Can't read magic number from appledouble file"},
        {"version", BigEndian32(0x00051607) + BigEndian32(0x00010000) + good.mid(8), "Invalid version of appledouble file"},
        {"no count", good.left(25), "Can't read entries number in the appledouble file"},
        {"no id", good.left(28), "Can't read version number of the entry"},
        {"no offset", good.left(32), "Can't read offset of the entry"},
        {"no length", good.left(36), "Can't read version number of the entry"},
        {"more entries than descriptors", Header(2) + good.mid(26, 12), "Can't read version number of the entry"},
    };
    // Changing one bit in each of the four magic bytes in turn shows that each of them is
    // compared; the first becomes 0x40 instead of 0x00.
    for (int i = 0; i < 4; ++i) {
        QByteArray bad = good;
        bad[i] = char(bad[i] ^ 0x40);
        rows.append({"magic byte", bad, "Can't read magic number from appledouble file"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mLog.messages.clear();
        mLog.severities.clear();
        AD::MacFileInfo info;
        EXPECT_FALSE(Read(row.bytes, info));
        EXPECT_EQ(mLog.messages, QStringList(QLatin1String(row.message) + QLatin1String(kContext)));
        EXPECT_EQ(mLog.severities, QList<int>({-2}));
    }
    mLog.messages.clear();
    AD::MacFileInfo info;
    EXPECT_FALSE(AD::getMacFileType(Path(QStringLiteral("missing")), &info));
    EXPECT_EQ(mLog.messages, QStringList(QStringLiteral("Can't open file for reading") + QLatin1String(kContext)));
}

TEST_F(AppleDoubleTest, AHugeEntryLengthReadsOnlyWhatTheFileHolds)
{
    AD::MacFileInfo info;
    // The descriptor claims 0xFFFFFFF0 bytes while 8 are there; the result must be those 8, with
    // success.
    ASSERT_TRUE(Read(AppleDoubleFile({{9, "PDF CARO", 0xFFFFFFF0u}}), info));
    EXPECT_EQ(info.finderInfo, QByteArray("PDF CARO"));
    EXPECT_EQ(info.creator, QStringLiteral("CARO"));
    // An offset past the end gives an empty entry, not a failure.
    QByteArray bytes = Header(1) + BigEndian32(9) + BigEndian32(0x7FFFFFFF) + BigEndian32(0xFFFFFFFFu);
    ASSERT_TRUE(Read(bytes, info));
    // info still holds the codes from the previous read, so empty values show that this entry
    // overwrote them, unlike the seven-byte entry, which leaves the record alone.
    EXPECT_TRUE(info.finderInfo.isEmpty());
    EXPECT_TRUE(info.type.isEmpty());
}

TEST_F(AppleDoubleTest, CompanionsAndCounterparts)
{
    const QString file = Path(QStringLiteral("doc.pdf")), companion = Path(QStringLiteral("._doc.pdf"));
    WriteBytes(file, "data");
    EXPECT_TRUE(AD::getAppleDoubleFile(file).isNull());
    EXPECT_TRUE(AD::getCounterpart(file).isNull());
    WriteBytes(companion, "ad");
    EXPECT_EQ(AD::getAppleDoubleFile(file), companion);
    EXPECT_EQ(AD::getCounterpart(companion), file);
    EXPECT_EQ(AD::getCounterpart(file), companion);
    // Relative paths give absolute results.
    const QString before = QDir::currentPath();
    QDir::setCurrent(mFolder.path());
    EXPECT_EQ(AD::getCounterpart(QStringLiteral("._doc.pdf")), file);
    // The current folder belongs to the whole process, so it is put back for later tests.
    QDir::setCurrent(before);

    EXPECT_TRUE(AD::isAppleDoubleFile(companion));
    // The bare prefix counts, and in the next check only the last path component matters, not a
    // folder named "._b".
    EXPECT_TRUE(AD::isAppleDoubleFile(QStringLiteral("/a/b/._")));
    EXPECT_FALSE(AD::isAppleDoubleFile(QStringLiteral("/a/._b/c")));
    EXPECT_TRUE(AD::getCounterpart(Path(QStringLiteral("missing"))).isNull());
    QFile::remove(file);
    EXPECT_TRUE(AD::getCounterpart(companion).isNull());
}

TEST_F(AppleDoubleTest, BigEndianAccess)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(AD::writeUInt16(&buffer, 0x0102));
    EXPECT_TRUE(AD::writeUInt32(&buffer, 0x03040506));
    buffer.write("A\0B", 3);
    // The literal is split before A, which would otherwise be taken as a further hex digit of
    // \x06.
    EXPECT_EQ(buffer.data(), QByteArray("\x01\x02\x03\x04\x05\x06" "A\0B", 9));
    buffer.seek(0);
    quint16 small = 0;
    quint32 large = 0;
    QString text = QStringLiteral("unchanged");
    EXPECT_TRUE(AD::readUInt16(&buffer, small));
    EXPECT_TRUE(AD::readUInt32(&buffer, large));
    // Three bytes are left and four are asked for: the read fails and text keeps its value. The
    // seek then returns to 6 wherever the failed read stopped.
    EXPECT_FALSE(AD::readString(&buffer, 4, text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    buffer.seek(6);
    EXPECT_TRUE(AD::readString(&buffer, 3, text));
    EXPECT_EQ(small, 0x0102);
    EXPECT_EQ(large, 0x03040506u);
    EXPECT_EQ(text, QString::fromLatin1("A\0B", 3));
    EXPECT_FALSE(AD::readUInt32(&buffer, large));
    EXPECT_EQ(large, 0x03040506u);
}

TEST_F(AppleDoubleTest, CompanionsMoveIntoAndOutOfMacOSXFolders)
{
    WriteBytes(Path(QStringLiteral("a.pdf")), "a");
    WriteBytes(Path(QStringLiteral("._a.pdf")), "companion a");
    WriteBytes(Path(QStringLiteral("b.pdf")), "b");
    WriteBytes(Path(QStringLiteral("._b.pdf")), "companion b");
    WriteBytes(Path(QStringLiteral("alone.pdf")), "alone");
    const QString out = Path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Without a companion nothing is copied, not even the file itself; the listing further down
    // has no alone.pdf.
    EXPECT_FALSE(AD::copyToFolderWithMacOSX(Path(QStringLiteral("alone.pdf")), out));
    EXPECT_TRUE(AD::copyToFolderWithMacOSX(Path(QStringLiteral("a.pdf")), out));
    // "__MACOSX" exists now.
    EXPECT_FALSE(AD::copyToFolderWithMacOSX(Path(QStringLiteral("b.pdf")), out));
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    EXPECT_EQ(QDir(out).entryList(all, QDir::Name), QStringList({"__MACOSX", "a.pdf"}));
    EXPECT_EQ(QDir(out + QStringLiteral("/__MACOSX")).entryList(all), QStringList(QStringLiteral("._a.pdf")));

    // A nested folder below "__MACOSX" comes back to its place; the folder itself goes.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/__MACOSX/sub")));
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/sub")));
    WriteBytes(out + QStringLiteral("/__MACOSX/sub/._c.pdf"), "companion c");
    AD::restoreFromMacOSXFolder(out);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/__MACOSX")));
    QFile restored(out + QStringLiteral("/._a.pdf"));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), QByteArray("companion a"));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/sub/._c.pdf")));
    AD::restoreFromMacOSXFolder(out);   // nothing to do
    // The restored companion is found again beside the copied file.
    EXPECT_EQ(AD::getCounterpart(out + QStringLiteral("/a.pdf")), out + QStringLiteral("/._a.pdf"));
}

TEST_F(AppleDoubleTest, AfpInfoStreamGivesTypeAndCreator)
{
    const QString file = Path(QStringLiteral("served.pdf"));
    WriteBytes(file, "data");
    QString type = QStringLiteral("t"), creator = QStringLiteral("c");
    EXPECT_FALSE(AD::ReadAfpInfoTypeCreator(file, type, creator));
    EXPECT_FALSE(AD::ReadAfpInfoTypeCreator(Path(QStringLiteral("missing")), type, creator));
    // Sixteen bytes before the codes and only the type after them: with the creator missing the
    // read fails and neither output changes.
    WriteAfpInfo(file, QByteArray(16, 'h') + "PDF ");
    EXPECT_FALSE(AD::ReadAfpInfoTypeCreator(file, type, creator));
    EXPECT_EQ(type, QStringLiteral("t"));
    EXPECT_EQ(creator, QStringLiteral("c"));

    // 16 + 8 + 36 = 60 bytes, with the type at offset 16 and the creator at 20.
    WriteAfpInfo(file, QByteArray(16, 'h') + "PDF CARO" + QByteArray(36, '\0'));
    EXPECT_TRUE(AD::ReadAfpInfoTypeCreator(file, type, creator));
    EXPECT_EQ(type, QStringLiteral("PDF "));
    EXPECT_EQ(creator, QStringLiteral("CARO"));
    // The stream is beside the file, not a file of its own.
    EXPECT_EQ(QDir(mFolder.path()).entryList(QDir::Files), QStringList(QStringLiteral("served.pdf")));

    // These 24 bytes are just enough. Zero bytes are kept here as four null characters, where
    // getMacFileType would end the code at the first.
    WriteAfpInfo(file, QByteArray(16, 'h') + QByteArray("TEXT\0\0\0\0", 8));
    EXPECT_TRUE(AD::ReadAfpInfoTypeCreator(file, type, creator));
    EXPECT_EQ(type, QStringLiteral("TEXT"));
    EXPECT_EQ(creator, QString(4, QChar(0)));
}

} // namespace

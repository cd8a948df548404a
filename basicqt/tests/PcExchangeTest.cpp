// The Mac type table: reading the XML rows, the wildcard creator, case of extensions and the
// process-wide instance.
#include "PcExchange.h"
#include "MacTypeTestSupport.h"

#include "../../QtSupportLayer/Sources/tests/GQtTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using Harbrix::PcExchange;

namespace {

// Writes small XML tables to a temporary folder, loads them through createPcExchange and checks
// what the lookups return and what gets logged. The fixture does the writing and loading and
// releases the process-wide instance when a test ends, so that no table carries over into the next
// one. Of the elements in kTable six count as rows; the Other, nested and lower-case ones are
// there to be ignored.
const char* const kTable =
    "<?xml version=\"1.0\"?>\n"
    "<Table>\n"
    "  <Record Type=\"PDF \" Creator=\"????\" PCExtension=\".pdf\" Program=\"Any PDF\"/>\n"
    "  <Record Type=\"PDF \" Creator=\"CARO\" PCExtension=\".PDF\" Program=\"Reader\"/>\n"
    "  <Other Type=\"JPEG\" Creator=\"????\" PCExtension=\".other\" Program=\"Other\"/>\n"
    "  <Record Type=\"JPEG\" Creator=\"????\" PCExtension=\".jpeg\" Program=\"Viewer\">\n"
    "    <Record Type=\"GIFf\" Creator=\"????\" PCExtension=\".nested\" Program=\"Nested\"/>\n"
    "  </Record>\n"
    "  <Record Type=\"JPEG\" Creator=\"????\" PCExtension=\".jpg\" Program=\"\"/>\n"
    "  <Record Type=\"TEXT\" Creator=\"????\" PCExtension=\"\" Program=\"Editor\"/>\n"
    "  <Record Type=\"TEXT\" Creator=\"ttxt\" Program=\"Viewer\"/>\n"
    "  <record Type=\"GIFf\" Creator=\"????\" PCExtension=\".gif\" Program=\"Lower\"/>\n"
    "</Table>\n";

class PcExchangeTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so the table goes while the recorder and the folder
    // still exist.
    ~PcExchangeTest() override { PcExchange::release(); }
    // A second call in the same test truncates and rewrites the same types.xml, then installs a
    // table read from it.
    PcExchange* Create(const QByteArray& xml)
    {
        const QString path = mFolder.filePath(QStringLiteral("types.xml"));
        WriteBytes(path, xml);
        return PcExchange::createPcExchange(path);
    }
    QTemporaryDir mFolder;
    MessageRecorder mLog;
};

// Asking for the wildcard creator itself is an exact match and gives the first such row, .jpeg; an
// unknown creator falls back to the last wildcard row, .jpg.
TEST_F(PcExchangeTest, ExactCreatorWinsOverTheWildcardAndTheLastWildcardIsTheFallback)
{
    const PcExchange* table = Create(kTable);
    ASSERT_EQ(PcExchange::instance(), table);
    EXPECT_TRUE(mLog.messages.isEmpty());
    struct Row { const char* type; const char* creator; bool found; const char* extension; };
    const Row rows[] = {
        {"PDF ", "CARO", true, ".PDF"},     // the wildcard row comes first
        {"PDF ", "MSWD", true, ".pdf"},
        {"pdf ", "CARO", false, nullptr},   // codes are case-sensitive
        {"JPEG", "any ", true, ".jpg"},     // the later of two wildcards
        {"TEXT", "R*ch", false, nullptr},   // the wildcard's extension is empty
        {"TEXT", "ttxt", true, nullptr},    // an exact row without an extension gives a null one
        {"GIFf", "any ", false, nullptr},   // nested and lower-case rows are no rows
        {"JPEG", "????", true, ".jpeg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + "/" + row.creator);
        // A sentinel value: a failed lookup must leave the caller's string as it was.
        QString extension = QStringLiteral("unchanged");
        EXPECT_EQ(table->findExtension(QLatin1String(row.type), QLatin1String(row.creator), extension), row.found);
        if (!row.found)
            EXPECT_EQ(extension, QStringLiteral("unchanged"));
        else if (row.extension)
            EXPECT_EQ(extension, QLatin1String(row.extension));
        else
            EXPECT_TRUE(extension.isNull());
    }
}

TEST_F(PcExchangeTest, ProgramsAndReverseLookups)
{
    const PcExchange* table = Create(kTable);
    // Programs come in document order, with the empty name and the second Viewer kept.
    EXPECT_EQ(table->getAllEntries(),
              QStringList({"Any PDF", "Reader", "Viewer", "", "Editor", "Viewer"}));
    QString extension, type = QStringLiteral("t"), creator = QStringLiteral("c");
    // Two rows name Viewer; the first one, with .jpeg, wins over the TEXT row, which has no
    // extension.
    EXPECT_TRUE(table->findExtension(QStringLiteral("Viewer"), extension));
    EXPECT_EQ(extension, QStringLiteral(".jpeg"));
    // Program names are case-sensitive, unlike the extensions looked up below.
    EXPECT_FALSE(table->findExtension(QStringLiteral("viewer"), extension));
    EXPECT_EQ(extension, QStringLiteral(".jpeg"));

    EXPECT_TRUE(table->findFileTypeAndCreator(QStringLiteral(".JPG"), type, creator));
    EXPECT_EQ(type, QStringLiteral("JPEG"));
    EXPECT_EQ(creator, QStringLiteral("????"));
    // Matches both .pdf and .PDF when case is ignored, so the creator shows that the first row
    // wins and not CARO.
    EXPECT_TRUE(table->findFileTypeAndCreator(QStringLiteral(".Pdf"), type, creator));
    EXPECT_EQ(creator, QStringLiteral("????"));
    // Only the ignored lower-case record has .gif; the type still holds the result of the lookup
    // before.
    EXPECT_FALSE(table->findFileTypeAndCreator(QStringLiteral(".gif"), type, creator));
    EXPECT_EQ(type, QStringLiteral("PDF "));

    // A copy has the rows of its own.
    PcExchange copy(*table);
    EXPECT_EQ(copy.getAllEntries(), table->getAllEntries());
}

TEST_F(PcExchangeTest, UnreadableTablesAreEmptyButInstalled)
{
    struct Row { const char* name; QByteArray xml; };
    // The malformed table opens a Record before the error, and that row must not survive. The last
    // entry needs its explicit length, since its first byte is a NUL that would otherwise end the
    // string.
    const Row rows[] = {
        {"no rows", "<Table><record Type=\"x\"/><Other><Record Type=\"x\"/></Other></Table>"},
        {"malformed", "<Table><Record Type=\"x\"></Table>"},
        {"not xml", QByteArray("\0\1\2", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The recorder lives across the loop, so it is emptied to compare against exactly one
        // message per table.
        mLog.messages.clear();
        const PcExchange* table = Create(row.xml);
        EXPECT_EQ(PcExchange::instance(), table);
        EXPECT_EQ(mLog.messages, QStringList(QStringLiteral(
            "Can't read mac file types / extension correspondance table|Harbrix::PcExchange::PcExchange")));
        QString extension;
        EXPECT_FALSE(table->findExtension(QStringLiteral("x"), QStringLiteral("????"), extension));
        EXPECT_TRUE(table->getAllEntries().isEmpty());
    }
    mLog.messages.clear();
    EXPECT_NE(PcExchange::createPcExchange(mFolder.filePath(QStringLiteral("missing.xml"))), nullptr);
    EXPECT_EQ(mLog.messages.size(), 1);
}

// The second table must hold its own row alone, so rows do not add up across tables. Releasing
// twice in a row is allowed, and a table can be created again afterwards.
TEST_F(PcExchangeTest, ReleaseLeavesNoInstanceAndANewTableReplacesTheOld)
{
    Create(kTable);
    const PcExchange* second = Create("<T><Record Type=\"A\" Creator=\"B\" PCExtension=\".ab\" Program=\"P\"/></T>");
    EXPECT_EQ(PcExchange::instance(), second);
    EXPECT_EQ(second->getAllEntries(), QStringList(QStringLiteral("P")));
    PcExchange::release();
    EXPECT_EQ(PcExchange::instance(), nullptr);
    PcExchange::release();
    EXPECT_NE(Create(kTable), nullptr);
}

} // namespace

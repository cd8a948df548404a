// The file-type registry: the built-in table, lookups that make missing types, and descriptions
// of unknown extensions from HKEY_CLASSES_ROOT (Wine's registry in the Windows build, the
// stand-in's natively).
#include "PRegistryTestSupport.h"

#include "GFileType.h"
#include "GMessageTestSupport.h"
#include "win32/PWinFileTypeImp.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the file-type table through its static lookups, which return pointers to types kept in
// the table. SetUp installs the registry back end and fills the table, and TearDown empties it, so
// types made or added in one test do not reach the next. User IDs tell the outcomes apart:
// built-in rows have IDs from 1 to 45, a type made by a lookup has 0, and null means that nothing
// was found or made. Tests that need registry answers write their own keys under
// HKEY_CLASSES_ROOT, which TearDown deletes.
GString Ascii(const char* text)
{
    return GString(text, GASCIIEncoding::GetInstance(), false);
}

class GFileTypeTest : public GPlatformTestBase
{
protected:
    void SetUp() override
    {
        GTestStringPool::Initialize();
        // The back end is installed before the table starts and taken away only after Finalize, so
        // it is there for as long as lookups can run.
        GFileType::SetFileTypeImp(new PWinFileTypeImp);
        GFileType::Initialize();
        // In process 1234 the third test gets gty1234n3, so neither parallel runs nor earlier
        // tests share its registry keys.
        mPrefix = "gty" + std::to_string(GetCurrentProcessId()) + "n" + std::to_string(++sCount);
    }

    void TearDown() override
    {
        for (const std::u16string& key : mClassKeys) DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
        GFileType::Finalize();
        GFileType::SetFileTypeImp(nullptr);
        GTestStringPool::Finalize();
        GPlatformTestBase::TearDown();
    }

    // Turns each char into one UTF-16 unit, which is right for ASCII text only.
    static std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    /// Writes the default value of HKEY_CLASSES_ROOT\key, removed again after the test.
    void SetClassValue(const std::string& key, DWORD type, const std::string& bytes)
    {
        const std::u16string path = Widen(key);
        // Noted before the key is made, so that TearDown still deletes it when a later step here
        // fails and returns early.
        mClassKeys.push_back(path);
        HKEY handle = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, RegW(path), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &handle, nullptr));
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExW(handle, nullptr, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 DWORD(bytes.size())));
        RegCloseKey(handle);
    }

    /// A zero-terminated REG_SZ value's UTF-16 bytes.
    static std::string WideText(const std::string& text)
    {
        std::string bytes;
        // Each character becomes its low byte and a zero byte: "ab" gives 61 00 62 00, and the
        // terminator adds 00 00, six bytes in all. The value is stored with that full size.
        for (char c : text) bytes += {c, '\0'};
        return bytes + std::string(2, '\0');
    }

    /// An extension no row and no other test uses.
    std::string mPrefix;
    std::vector<std::u16string> mClassKeys;
    static int sCount;
};

int GFileTypeTest::sCount = 0;

// Gives -999 for null, so a lookup that finds nothing shows up as a wrong number in the failure
// text instead of a crash.
int32_t UserIDOf(const GFileType* type)
{
    return type ? type->GetUserID() : -999;
}

TEST_F(GFileTypeTest, BuiltInLookupsFindTheirRows)
{
    struct Row
    {
        const char* name;
        const GFileType* found;
        int32_t userID;
    };
    // All the lookups run while this array is built, before the loop compares anything. As a
    // missed lookup by extension or by both codes makes a type with ID 0, a non-null result proves
    // little; the expected user ID proves that the row itself was found.
    const Row rows[] = {
        {"extension PDF", GFileType::GetFromExtension(Ascii("PDF")), 1},
        {"extension pdf", GFileType::GetFromExtension(Ascii("pdf")), 1},
        {"xml goes to its first row", GFileType::GetFromExtension(Ascii("xml")), 26},
        {"extension tmp", GFileType::GetFromExtension(Ascii("tmp")), 9},
        {"exact CARO/PDF", GFileType::GetFromCreatorAndType(GBuffer("CARO"), GBuffer("PDF "), GString()), 1},
        {"numeric CARO/PDF", GFileType::GetFromCreatorAndType(0x4341524Fu, 0x50444620u, GString()), 1},
        {"wildcard creator 8BCO", GFileType::GetFromCreatorAndType(GBuffer("????"), GBuffer("8BCO"), GString()), 38},
        {"exact unknown pair", GFileType::GetFromCreatorAndType(GBuffer("????"), GBuffer("????"), GString()), 23},
        {"wildcard type with extension",
         GFileType::GetFromCreatorAndType(GBuffer("8BIM"), GBuffer("????"), Ascii("aco")), 38},
        {"exact with extension", GFileType::GetFromCreatorAndType(GBuffer("XPR3"), GBuffer("XML "), Ascii("xml")), 27},
        {"type prof", GFileType::GetFromType(GBuffer("prof")), 6},
        {"creator sync", GFileType::GetFromCreator(GBuffer("sync")), 6},
        {"descriptor text", GFileType::GetFromDescriptor(Ascii("Adobe Photoshop Swatch")), 38},
        {"default", GFileType::GetDefault(), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.userID, UserIDOf(row.found));
    }
    // A lookup by creator alone, by type alone, by user ID or by descriptor makes no type when it
    // misses; it returns null.
    EXPECT_EQ(nullptr, GFileType::GetFromCreator(GBuffer("ZZZZ")));
    EXPECT_EQ(nullptr, GFileType::GetFromType(GBuffer("ZZZZ")));
    EXPECT_EQ(nullptr, GFileType::GetFromUserID(11));
    // Descriptors are compared with their case: the row's text is "PDF Files".
    EXPECT_EQ(nullptr, GFileType::GetFromDescriptor(Ascii("pdf files")));

    const GFileType* pdf = GFileType::GetFromUserID(1);
    ASSERT_NE(nullptr, pdf);
    // The first character is the highest byte: C, A, R, O are 43, 41, 52, 4F. The type's last
    // byte, 20, is the space that pads "PDF " to four characters.
    EXPECT_EQ(0x4341524Fu, pdf->GetMacCreator());
    EXPECT_EQ(0x50444620u, pdf->GetMacType());
    EXPECT_EQ("PDF Files", Text(pdf->GetDescriptor()));
    EXPECT_EQ("XML File", Text(GFileType::GetFromUserID(26)->GetDescriptor()));
    EXPECT_EQ("pdf", Text(pdf->GetExtension()));
    EXPECT_EQ(GBuffer("CARO"), pdf->GetCreator());
}

TEST_F(GFileTypeTest, EveryBuiltInRowIsFoundByItsOwnExtensionAndCodes)
{
    std::set<std::string> extensions;
    int32_t rows = 0;
    for (int32_t userID = 1; userID <= 45; ++userID) {
        const GFileType* type = GFileType::GetFromUserID(userID);
        // No row has ID 11, so the 45 IDs give the 44 rows counted below.
        if (userID == 11) continue;
        SCOPED_TRACE(userID);
        ASSERT_NE(nullptr, type);
        ++rows;
        EXPECT_FALSE(type->GetDescriptor().IsEmpty());
        EXPECT_EQ(4, type->GetCreator().GetLength());
        EXPECT_EQ(4, type->GetType().GetLength());
        const std::string extension = Text(type->GetExtension());
        // Only the three XML rows share an extension; the first of them is found by it.
        if (extension != "xml") {
            // The insertion reports false for an extension already seen, which would mean that two
            // rows compete for one lookup.
            EXPECT_TRUE(extensions.insert(extension).second) << extension;
            EXPECT_EQ(type, GFileType::GetFromExtension(type->GetExtension()));
        }
        // The first row with the same codes wins; a row must never be shadowed by a different pair.
        const GFileType* byCodes = GFileType::GetFromCreatorAndType(type->GetCreator(), type->GetType(),
                                                                    type->GetExtension());
        // The codes are compared, not the pointers, because an earlier row with the same codes may
        // be the one returned.
        EXPECT_EQ(type->GetCreator(), byCodes->GetCreator());
        EXPECT_EQ(type->GetType(), byCodes->GetType());
        // ID 0 would mean that the lookup missed the table and made a new type with these codes.
        EXPECT_NE(0, byCodes->GetUserID());
    }
    EXPECT_EQ(44, rows);
    EXPECT_EQ(nullptr, GFileType::GetFromUserID(46));
}

TEST_F(GFileTypeTest, UnregisteredExtensionIsDescribedByTheRegistryAndMadeOnce)
{
    // The description takes two steps: the default value of .gty1234n3 names gty1234n3.Document,
    // and the default value of that key is the text.
    const std::string progID = mPrefix + ".Document";
    SetClassValue("." + mPrefix, REG_SZ, WideText(progID));
    SetClassValue(progID, REG_SZ, WideText("Test Document"));

    // No type has ID 0 yet, so finding one under 0 further down shows that the made type was added
    // to the table.
    ASSERT_EQ(nullptr, GFileType::GetFromUserID(0));
    const GFileType* made = GFileType::GetFromExtension(Ascii(mPrefix.c_str()));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(0, made->GetUserID());
    EXPECT_EQ(GBuffer("????"), made->GetCreator());
    EXPECT_EQ(GBuffer("????"), made->GetType());
    EXPECT_EQ("Test Document", Text(made->GetDescriptor()));
    EXPECT_EQ(made, GFileType::GetFromExtension(Ascii(mPrefix.c_str())));
    std::string upper = mPrefix;
    // Only the case changes. The same pointer must come back, as a lookup by extension ignores
    // case and must not make a second type.
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    EXPECT_EQ(made, GFileType::GetFromExtension(Ascii(upper.c_str())));
    EXPECT_EQ(made, GFileType::GetFromUserID(0));
    EXPECT_EQ(made, GFileType::GetFromDescriptor(Ascii("Test Document")));
}

TEST_F(GFileTypeTest, RegistryAnswersThatDescribeNothing)
{
    // Each row says what is written to the registry: the value type of the extension key, whether
    // the identifier's key exists, and that key's value type and text.
    struct Row
    {
        const char* name;
        DWORD extensionType;
        bool writeProgID;
        DWORD descriptionType;
        std::string description;
    };
    const Row rows[] = {
        {"no key at all", REG_SZ, false, REG_SZ, ""},
        {"identifier without key", REG_SZ, false, REG_SZ, ""},
        {"identifier not a text", REG_BINARY, true, REG_SZ, "Text"},
        {"description not a text", REG_SZ, true, REG_EXPAND_SZ, "Text"},
        {"description longer than the room", REG_SZ, true, REG_SZ, std::string(120, 'd')},
    };
    // The back end is asked directly, so these failed lookups add no types to the table.
    PWinFileTypeImp imp;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string extension = mPrefix + "r" + std::to_string(++n);
        const std::string progID = extension + ".Document";
        // n is already 1 for the first row, which therefore writes nothing. The second row writes
        // only the extension key, so its identifier leads nowhere.
        if (n > 1) SetClassValue("." + extension, row.extensionType, WideText(progID));
        // The last row's 120 characters take 242 bytes with the terminator, and such a text is
        // refused as a whole, not cut short.
        if (row.writeProgID) SetClassValue(progID, row.descriptionType, WideText(row.description));
        // A known text goes in, to show that a failed lookup leaves the caller's string as it was.
        GString descriptor = Ascii("untouched");
        EXPECT_FALSE(imp.GetDescriptorFromExtension(Ascii(extension.c_str()), descriptor));
        EXPECT_EQ("untouched", Text(descriptor));
    }
    // A made type keeps an empty description then.
    EXPECT_TRUE(GFileType::GetFromExtension(Ascii((mPrefix + "r1").c_str()))->GetDescriptor().IsEmpty());
    GString descriptor;
    EXPECT_FALSE(imp.GetDescriptorFromCreatorAndType(0x41424344u, 0x45464748u, descriptor));
}

TEST_F(GFileTypeTest, UnknownCodesMakeOneNewType)
{
    const GFileType* made = GFileType::GetFromCreatorAndType(GBuffer("ABCD"), GBuffer("EFGH"), GString());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(0, made->GetUserID());
    EXPECT_TRUE(made->GetDescriptor().IsEmpty());
    EXPECT_EQ(0x41424344u, made->GetMacCreator());
    // The number spells the same four characters, 41 to 44 for ABCD, so it must find the type just
    // made and not add another.
    EXPECT_EQ(made, GFileType::GetFromCreatorAndType(0x41424344u, 0x45464748u, GString()));

    // The extension of the lookup counts, with its case.
    const GFileType* upper = GFileType::GetFromCreatorAndType(GBuffer("CARO"), GBuffer("PDF "), Ascii("PDF"));
    // The built-in row has the same codes but the extension pdf. ID 0 instead of 1 shows that a
    // separate type was made for PDF.
    EXPECT_EQ(0, upper->GetUserID());
    EXPECT_EQ("PDF", Text(upper->GetExtension()));
    // A type made by extension does not take over that extension's first registration.
    EXPECT_EQ(1, GFileType::GetFromExtension(Ascii("PDF"))->GetUserID());
}

TEST_F(GFileTypeTest, AddedTypesAndEquality)
{
    // The first two types differ only in the case of their extension. The lookup by extension
    // ignores case and returns the first added; the lookup by codes respects it and can reach the
    // second.
    GFileType::AddFileType(Ascii("Own Kind"), Ascii("Own"), GBuffer("OwnC"), GBuffer("OwnT"), 100);
    GFileType::AddFileType(Ascii("Own Kind"), Ascii("oWN"), GBuffer("OwnC"), GBuffer("OwnT"), 100);
    GFileType::AddFileType(7007, Ascii("own2"), GBuffer("OwnC"), GBuffer("OwnT"), 101);
    const GFileType* first = GFileType::GetFromExtension(Ascii("own"));
    const GFileType* second = GFileType::GetFromCreatorAndType(GBuffer("OwnC"), GBuffer("OwnT"), Ascii("oWN"));
    ASSERT_NE(first, second);
    EXPECT_EQ("Own", Text(first->GetExtension()));
    // Equality compares contents, not addresses, and the spellings Own and oWN count as equal.
    EXPECT_TRUE(*first == *second);
    // This type was added with the number 7007 in place of a text, and its descriptor reads as the
    // text for that number.
    EXPECT_EQ("Text Document", Text(GFileType::GetFromUserID(101)->GetDescriptor()));

    GFileType copy(*GFileType::GetFromUserID(101));
    EXPECT_TRUE(copy == *GFileType::GetFromUserID(101));
    EXPECT_TRUE(copy != *first);
    copy = *first;
    EXPECT_TRUE(copy == *second);
    EXPECT_FALSE(*GFileType::GetFromUserID(6) == *GFileType::GetFromUserID(7));
}

TEST_F(GFileTypeTest, RestartKeepsOneTableAndShutDownForgetsTheDefault)
{
    const GFileType* pdf = GFileType::GetFromUserID(1);
    GFileType::Initialize();
    // The same pointer shows that a second Initialize neither rebuilds nor doubles the rows, so
    // pointers already handed out stay good.
    EXPECT_EQ(pdf, GFileType::GetFromUserID(1));
    EXPECT_EQ(pdf, GFileType::GetDefault());

    GFileType::SetDefault(GFileType::GetFromUserID(5));
    EXPECT_EQ(5, UserIDOf(GFileType::GetDefault()));
    // One Finalize empties the table although Initialize has run twice: the calls are not counted.
    GFileType::Finalize();
    EXPECT_EQ(nullptr, GFileType::GetDefault());
    EXPECT_EQ(nullptr, GFileType::GetFromUserID(1));

    // The default is row 1 again, not the 5 set before. This also leaves the table started for
    // TearDown to finalize.
    GFileType::Initialize();
    EXPECT_EQ(1, UserIDOf(GFileType::GetDefault()));
    EXPECT_EQ(1, UserIDOf(GFileType::GetFromExtension(Ascii("pdf"))));
}

} // namespace

// Registry keys, their values and enumerations, against the registry of the build: Wine's in the
// Windows build, the stand-in's natively.
#include "PRegistryTestSupport.h"

#include "win32/PRegistryData.h"
#include "win32/PRegistryKey.h"

#include "GBuffer.h"
#include "GString.h"
#include "GTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Most values are put in place with SetValue and CreateKey of the test support and read through
// PRegistryKey, so reading does not depend on the class's own writing.
class PRegistryKeyTest : public PRegistryTestBase
{
protected:
    GString KeyPath(const std::u16string& below = u"") const { return FromUnits(Path(below)); }

    // Null, another type and a list without strings all give an empty vector. A test that expects
    // an empty list therefore checks for null first.
    std::vector<std::u16string> Strings(const PRegistryData* data) const
    {
        std::vector<std::u16string> out;
        if (!data || data->GetType() != PRegistryData::cTypeStringTable) return out;
        const GTable<GString>& table = static_cast<const PRegistryDataStringTable*>(data)->GetValue();
        for (int32_t i = 0; i < table.GetCount(); ++i) out.push_back(UnitsOf(table[i]));
        return out;
    }
};

// The marker text keeps a missing value or a wrong type apart from an empty string, which is a
// valid result.
std::u16string StringOf(const PRegistryData* data)
{
    if (!data || data->GetType() != PRegistryData::cTypeString) return u"<not a string>";
    return UnitsOf(static_cast<const PRegistryDataString*>(data)->GetValue());
}

// The type is checked before each cast, because static_cast would not notice a wrong class. The
// length is passed on, so zero bytes inside the data are kept.
std::string BytesOf(const PRegistryData* data)
{
    if (!data) return "<null>";
    const GBuffer* bytes = nullptr;
    if (data->GetType() == PRegistryData::cTypeNone) bytes = &static_cast<const PRegistryDataNone*>(data)->GetValue();
    if (data->GetType() == PRegistryData::cTypeBinary)
        bytes = &static_cast<const PRegistryDataBinary*>(data)->GetValue();
    if (!bytes) return "<not bytes>";
    return std::string(reinterpret_cast<const char*>(bytes->GetRawData()), size_t(bytes->GetLength()));
}

// Takes the length from the string, so a caller with zero bytes in the data must build that string
// with an explicit length.
GBuffer Buffer(const std::string& bytes)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()));
}

TEST_F(PRegistryKeyTest, KeyThatDoesNotExistIsOpenAfterCreate)
{
    // The constructor opens and does not create. The path has two levels, neither made by this
    // test, so Create has to supply both.
    PRegistryKey key(HKEY_CURRENT_USER, KeyPath(u"Fresh\\Deeper"), KEY_ALL_ACCESS);
    EXPECT_FALSE(key.Exists());
    int32_t value = 0;
    EXPECT_FALSE(key.QueryInt32("Number", value));
    EXPECT_FALSE(key.SetInt32("Number", 1));
    EXPECT_FALSE(key.BeginEnumerateValue());
    EXPECT_FALSE(key.BeginEnumerateRegistryKey(KEY_READ));

    // No path is given: Create works with the root and path that the key kept from its
    // constructor, as the second key opened below confirms.
    EXPECT_TRUE(key.Create(GString(), 0, nullptr));
    EXPECT_TRUE(key.Exists());
    EXPECT_TRUE(key.SetInt32("Number", 7));
    EXPECT_TRUE(key.Create(GString(), 0, nullptr));  // already open: nothing happens

    // Names are found ignoring case.
    PRegistryKey again(HKEY_CURRENT_USER, KeyPath(u"fresh\\DEEPER"), KEY_READ);
    ASSERT_TRUE(again.Exists());
    EXPECT_TRUE(again.QueryInt32("NUMBER", value));
    EXPECT_EQ(7, value);
}

TEST_F(PRegistryKeyTest, KeyThatIsNotOpenFailsEverything)
{
    PRegistryKey key;
    EXPECT_FALSE(key.Exists());
    int32_t value = 0;
    // The outputs start with content, so the checks below show that a failed read empties them and
    // leaves nothing old behind.
    GBuffer data("kept");
    uint32_t length = 16, type = 0;
    GString text("kept");
    GString name("kept");
    EXPECT_FALSE(key.QueryInt32("x", value));
    EXPECT_FALSE(key.QueryBuffer("x", data, length, type));
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_FALSE(key.QueryString("x", text, 16, type));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(nullptr, key.Query("x"));
    EXPECT_FALSE(key.SetInt32("x", 1));
    EXPECT_FALSE(key.SetBuffer("x", GBuffer("a"), REG_BINARY));
    EXPECT_FALSE(key.SetString("x", "a", REG_SZ));
    EXPECT_FALSE(key.BeginEnumerateValue());
    EXPECT_EQ(nullptr, key.NextValue(name));
    EXPECT_TRUE(name.IsEmpty());
    PRegistryKey subKey;
    EXPECT_FALSE(key.NextRegistryKey(subKey));
    // Neither has a root to open below.
    PRegistryKey copy(key);
    EXPECT_FALSE(copy.Exists());
    EXPECT_FALSE(copy.Create(GString(), 0, nullptr));
}

TEST_F(PRegistryKeyTest, ValuesWrittenReadBackWithTheirTypes)
{
    PRegistryKey key(HKEY_CURRENT_USER, KeyPath(), KEY_ALL_ACCESS);
    ASSERT_TRUE(key.Exists());
    const GString latin = FromUnits(u"Gr\u00FC\u00DFe");
    ASSERT_TRUE(key.SetInt32("Int", -5));
    ASSERT_TRUE(key.SetString("Text", "Hello", REG_SZ));
    ASSERT_TRUE(key.SetString("Latin", latin, REG_SZ));
    ASSERT_TRUE(key.SetString("Empty", GString(), REG_SZ));
    // The explicit length 5 keeps the zeros; a string made from the literal alone would end before
    // its first byte.
    ASSERT_TRUE(key.SetBuffer("Bytes", Buffer(std::string("\0\1\2\0\xFF", 5)), REG_BINARY));
    ASSERT_TRUE(key.SetBuffer("None", Buffer(std::string("\x09\0\x09", 3)), REG_NONE));
    ASSERT_TRUE(key.SetBuffer("NoBytes", GBuffer(), REG_BINARY));

    // Query gives an object that the caller has to delete, or null, so each result goes into the
    // unique_ptr.
    std::unique_ptr<PRegistryData> data(key.Query("Int"));
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(PRegistryData::cTypeInt32, data->GetType());
    EXPECT_EQ(-5, static_cast<PRegistryDataInt32*>(data.get())->GetValue());
    int32_t value = 0;
    EXPECT_TRUE(key.QueryInt32("Int", value));
    EXPECT_EQ(-5, value);

    data.reset(key.Query("Text"));
    EXPECT_EQ(u"Hello", StringOf(data.get()));
    data.reset(key.Query("Latin"));
    EXPECT_EQ(u"Gr\u00FC\u00DFe", StringOf(data.get()));
    data.reset(key.Query("Empty"));
    EXPECT_EQ(u"", StringOf(data.get()));
    data.reset(key.Query("Bytes"));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(PRegistryData::cTypeBinary, data->GetType());
    EXPECT_EQ(std::string("\0\1\2\0\xFF", 5), BytesOf(data.get()));
    data.reset(key.Query("None"));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(PRegistryData::cTypeNone, data->GetType());
    EXPECT_EQ(std::string("\x09\0\x09", 3), BytesOf(data.get()));
    data.reset(key.Query("NoBytes"));
    // An empty text here means a bytes value of length zero; a missing value would give "<null>".
    EXPECT_EQ("", BytesOf(data.get()));
    EXPECT_EQ(nullptr, key.Query("Missing"));

    // Strings written through the ANSI functions are UTF-16 in the registry, and the function
    // takes the zero after the text along.
    std::vector<WCHAR> units(16);
    // The size counts bytes in both directions: 32 go in for 16 units, and 12 come back for five
    // characters and the zero, which makes the 6 units compared below.
    DWORD size = DWORD(2 * units.size()), type = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(mKey, RegW(u"Latin"), nullptr, &type,
                                              reinterpret_cast<BYTE*>(units.data()), &size));
    EXPECT_EQ(DWORD(REG_SZ), type);
    EXPECT_EQ(std::u16string(u"Gr\u00FC\u00DFe\0", 6),
              std::u16string(reinterpret_cast<const char16_t*>(units.data()), size / 2));

    uint32_t stringType = 0;
    GString text;
    EXPECT_TRUE(key.QueryString("Latin", text, 100, stringType));
    EXPECT_EQ(uint32_t(REG_SZ), stringType);
    EXPECT_EQ(u"Gr\u00FC\u00DFe", UnitsOf(text));
    GBuffer bytes;
    // The length goes in as the limit of 100 and comes back as the 5 bytes read.
    uint32_t length = 100, bufferType = 0;
    EXPECT_TRUE(key.QueryBuffer("Bytes", bytes, length, bufferType));
    EXPECT_EQ(5u, length);
    EXPECT_EQ(uint32_t(REG_BINARY), bufferType);
    EXPECT_EQ(5, bytes.GetLength());
}

TEST_F(PRegistryKeyTest, ReadsOfTheWrongTypeOrSizeFail)
{
    PRegistryKey key(HKEY_CURRENT_USER, KeyPath(), KEY_ALL_ACCESS);
    ASSERT_TRUE(key.SetString("Text", "12345678", REG_SZ));
    int32_t value = 99;
    // The stored bytes are text, and a number is not read out of them.
    EXPECT_FALSE(key.QueryInt32("Text", value));

    // Eight characters and the zero stored with them.
    uint32_t type = 0;
    GString text("kept");
    EXPECT_FALSE(key.QueryString("Text", text, 8, type));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(key.QueryString("Text", text, 9, type));
    EXPECT_EQ(u"12345678", UnitsOf(text));

    GBuffer data("kept");
    // The limit of 3 is overwritten with the 9 bytes needed, so a variable used for another read
    // has to be set again.
    uint32_t length = 3;
    EXPECT_FALSE(key.QueryBuffer("Text", data, length, type));
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(9u, length);  // the size needed
}

TEST_F(PRegistryKeyTest, StringListsSplitIntoTheirStrings)
{
    // Each string in a list ends with a zero. The lengths 4 and 5 are given because the literal
    // alone would be cut at its first zero.
    SetValue(u"List", REG_MULTI_SZ, WideBytes(std::u16string(u"a\0b\0", 4)));
    SetValue(u"Single", REG_MULTI_SZ, WideBytes(std::u16string(u"only\0", 5)));
    SetValue(u"Unterminated", REG_MULTI_SZ, WideBytes(u"x", false));
    SetValue(u"Void", REG_MULTI_SZ, WideBytes(u""));
    PRegistryKey key(HKEY_CURRENT_USER, KeyPath(), KEY_READ);

    // Through the ANSI function the list arrives as single-byte text.
    std::unique_ptr<PRegistryData> data(key.Query("List"));
    EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}), Strings(data.get()));
    data.reset(key.Query("Single"));
    EXPECT_EQ((std::vector<std::u16string>{u"only"}), Strings(data.get()));
    data.reset(key.Query("Unterminated"));
    EXPECT_EQ((std::vector<std::u16string>{u"x"}), Strings(data.get()));
    data.reset(key.Query("Void"));
    // Strings gives an empty vector for null as well, so this check proves that the value was
    // read.
    ASSERT_NE(nullptr, data);
    EXPECT_TRUE(Strings(data.get()).empty());

    // Through the enumeration, as UTF-16.
    ASSERT_TRUE(key.BeginEnumerateValue());
    // The values were written in alphabetical order, so this sequence fits registries that sort as
    // well as those that keep the order of writing.
    const std::vector<std::vector<std::u16string>> expected = {{u"a", u"b"}, {u"only"}, {u"x"}, {}};
    for (const auto& strings : expected) {
        GString name;
        data.reset(key.NextValue(name));
        SCOPED_TRACE(Text(name));
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(strings, Strings(data.get()));
    }
}

TEST_F(PRegistryKeyTest, ValueEnumerationPassesOverOtherTypes)
{
    // Names in alphabetical order: some registries enumerate values sorted, others as set.
    SetValue(u"A", REG_EXPAND_SZ, WideBytes(u"%TEMP%"));
    SetValue(u"B", REG_SZ, WideBytes(u"after"));
    SetValue(u"C", REG_QWORD, std::string("\1\0\0\0\0\0\0\0", 8));
    // The number is stored with its lowest byte first, so 2A 00 00 00 is 42.
    SetValue(u"D", REG_DWORD, std::string("\x2A\0\0\0", 4));
    SetValue(u"E", REG_BINARY, std::string("\0\1", 2));
    PRegistryKey key(HKEY_CURRENT_USER, KeyPath(), KEY_READ);
    EXPECT_EQ(nullptr, key.Query("A"));
    EXPECT_EQ(nullptr, key.Query("C"));

    ASSERT_TRUE(key.BeginEnumerateValue());
    GString name;
    std::unique_ptr<PRegistryData> data(key.NextValue(name));
    // A value of an unsupported type gives null but still sets its name, while the end gives null
    // with an empty name. A loop over values must therefore test the name and not the pointer.
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(u"A", UnitsOf(name));
    data.reset(key.NextValue(name));
    EXPECT_EQ(u"B", UnitsOf(name));
    EXPECT_EQ(u"after", StringOf(data.get()));
    data.reset(key.NextValue(name));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(u"C", UnitsOf(name));
    data.reset(key.NextValue(name));
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(PRegistryData::cTypeInt32, data->GetType());
    EXPECT_EQ(42, static_cast<PRegistryDataInt32*>(data.get())->GetValue());
    data.reset(key.NextValue(name));
    EXPECT_EQ(std::string("\0\1", 2), BytesOf(data.get()));
    // Asking again after the end must neither start over nor leave an old name in place.
    for (int i = 0; i < 2; ++i) {  // the end, and it stays there
        data.reset(key.NextValue(name));
        EXPECT_EQ(nullptr, data);
        EXPECT_TRUE(name.IsEmpty());
    }
    key.EndEnumerateValue();
    // Once ended, the enumeration gives nothing until it is begun again, and then it starts with
    // the first value.
    EXPECT_EQ(nullptr, key.NextValue(name));
    ASSERT_TRUE(key.BeginEnumerateValue());
    data.reset(key.NextValue(name));
    EXPECT_EQ(u"A", UnitsOf(name));
}

TEST_F(PRegistryKeyTest, SubKeyEnumerationOpensEachKeyWithTheRightsGiven)
{
    // With 204 characters the name stays below the registry's limit of 255 for key names but is
    // far longer than the others.
    const std::u16string longName = u"Long" + std::u16string(200, u'x');
    const std::vector<std::u16string> names = {u"Alpha", u"Gr\u00FC\u00DFe", longName};
    for (const std::u16string& name : names) {
        CreateKey(name);
        HKEY sub = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(mKey, RegW(name), 0, KEY_ALL_ACCESS, &sub));
        // Each key stores its own name as a value, so reading that value shows which key the
        // enumeration really opened.
        SetValue(u"Name", REG_SZ, WideBytes(name), sub);
        RegCloseKey(sub);
    }
    PRegistryKey key(HKEY_CURRENT_USER, KeyPath(), KEY_READ);
    ASSERT_TRUE(key.BeginEnumerateRegistryKey(KEY_READ));
    std::vector<std::u16string> found;
    PRegistryKey subKey;
    // The same object receives one key after the other, so what it held before is replaced on each
    // turn.
    while (key.NextRegistryKey(subKey)) {
        // Opened by its whole name, or it would not exist.
        ASSERT_TRUE(subKey.Exists());
        std::unique_ptr<PRegistryData> data(subKey.Query("Name"));
        found.push_back(StringOf(data.get()));
        // The rights given to BeginEnumerateRegistryKey apply to the keys it opens, not those of
        // the parent; the second enumeration below can write although the parent was opened for
        // reading.
        EXPECT_FALSE(subKey.SetInt32("Written", 1));  // read rights only
    }
    // The names were chosen in alphabetical order, so they can be compared without sorting.
    EXPECT_EQ(names, found);
    EXPECT_FALSE(key.NextRegistryKey(subKey));  // stays at the end

    ASSERT_TRUE(key.BeginEnumerateRegistryKey(KEY_ALL_ACCESS));
    ASSERT_TRUE(key.NextRegistryKey(subKey));
    EXPECT_TRUE(subKey.SetInt32("Written", 1));
    std::unique_ptr<PRegistryData> data(subKey.Query("Name"));
    EXPECT_EQ(u"Alpha", StringOf(data.get()));
    key.EndEnumerateRegistryKey();
    EXPECT_FALSE(key.NextRegistryKey(subKey));
}

TEST_F(PRegistryKeyTest, KeysKeepWorkingWithoutTheKeyTheyCameFrom)
{
    CreateKey(u"Child");
    SetValue(u"Where", REG_SZ, WideBytes(u"parent"));
    auto parent = std::make_unique<PRegistryKey>(HKEY_CURRENT_USER, KeyPath(), KEY_READ);
    PRegistryKey copy(*parent);
    // The path is the full one and not relative to the parent, which supplies the root.
    PRegistryKey other(*parent, KeyPath(u"Child"), KEY_ALL_ACCESS);
    PRegistryKey enumerated;
    ASSERT_TRUE(parent->BeginEnumerateRegistryKey(KEY_ALL_ACCESS));
    ASSERT_TRUE(parent->NextRegistryKey(enumerated));
    // From here on the parent is gone. A key that merely borrowed its handle would fail in the
    // checks that follow.
    parent.reset();

    std::unique_ptr<PRegistryData> data(copy.Query("Where"));
    EXPECT_EQ(u"parent", StringOf(data.get()));
    ASSERT_TRUE(other.Exists());
    EXPECT_TRUE(other.SetInt32("Mark", 3));
    ASSERT_TRUE(enumerated.Exists());
    // Child is the one key below the parent, so the enumerated key and its copy must see the mark
    // written through the other object.
    PRegistryKey again(enumerated);
    ASSERT_TRUE(again.Exists());
    int32_t value = 0;
    EXPECT_TRUE(again.QueryInt32("Mark", value));
    EXPECT_EQ(3, value);
}

TEST_F(PRegistryKeyTest, SetTakesTheOtherKeysPlace)
{
    CreateKey(u"One");
    CreateKey(u"Two");
    CreateKey(u"One\\Inner");
    PRegistryKey one(HKEY_CURRENT_USER, KeyPath(u"One"), KEY_ALL_ACCESS);
    PRegistryKey two(HKEY_CURRENT_USER, KeyPath(u"Two"), KEY_READ);
    ASSERT_TRUE(one.SetInt32("Which", 1));
    // Both enumerations are begun so that Set has something to end.
    ASSERT_TRUE(one.BeginEnumerateRegistryKey(KEY_READ));
    ASSERT_TRUE(one.BeginEnumerateValue());

    EXPECT_TRUE(one.Set(two));
    PRegistryKey subKey;
    GString name;
    EXPECT_FALSE(one.NextRegistryKey(subKey));  // both enumerations ended
    EXPECT_EQ(nullptr, one.NextValue(name));
    int32_t value = 0;
    // The value was written below One, so failing to find it shows that the object now stands on
    // Two.
    EXPECT_FALSE(one.QueryInt32("Which", value));
    EXPECT_FALSE(one.SetInt32("Which", 2));  // the other key's rights

    // Setting a key to itself must leave it open; closing the old key before taking over the new
    // one would lose it.
    EXPECT_TRUE(one.Set(one));
    EXPECT_TRUE(one.Exists());
    PRegistryKey missing(HKEY_CURRENT_USER, KeyPath(u"Missing"), KEY_READ);
    // When the other key is not open, Set reports failure and leaves this one closed too, rather
    // than on its former key.
    EXPECT_FALSE(one.Set(missing));
    EXPECT_FALSE(one.Exists());
}

TEST_F(PRegistryKeyTest, ItemsLargerThanTheFirstBuffersComeWhole)
{
    // The class text is returned together with the key name during enumeration, so a long one must
    // not make the key get lost.
    const std::u16string longClass(1500, u'c');
    CreateKey(u"Classy", longClass);
    std::string data;
    // The bytes step by 7 and wrap at 256, so i = 37 gives 259 - 256 = 3. The changing pattern
    // shows up data that is cut or shifted, which equal bytes would hide.
    for (int i = 0; i < 5000; ++i) data += char(i * 7);
    const std::u16string longName(1500, u'n');
    SetValue(u"Big", REG_BINARY, data);
    SetValue(longName, REG_DWORD, std::string("\7\0\0\0", 4));

    PRegistryKey key(HKEY_CURRENT_USER, KeyPath(), KEY_READ);
    ASSERT_TRUE(key.BeginEnumerateRegistryKey(KEY_READ));
    PRegistryKey subKey;
    ASSERT_TRUE(key.NextRegistryKey(subKey));
    EXPECT_TRUE(subKey.Exists());
    EXPECT_FALSE(key.NextRegistryKey(subKey));

    ASSERT_TRUE(key.BeginEnumerateValue());
    std::vector<std::u16string> names;
    GString name;
    // Exactly two values were set, and null for either of them ends the test.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<PRegistryData> value(key.NextValue(name));
        ASSERT_NE(nullptr, value);
        names.push_back(UnitsOf(name));
        if (UnitsOf(name) == u"Big") {
            EXPECT_EQ(data, BytesOf(value.get()));
        }
    }
    // Registries differ in the order of enumeration, so the names are sorted before they are
    // compared; 'B' comes before 'n'.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::u16string>{u"Big", longName}), names);
}

TEST_F(PRegistryKeyTest, EnumeratedTextKeepsCharactersOutsideTheAnsiCodePage)
{
    const std::u16string text = u"\u041F\u0440\u0438\u0432\u0435\u0442 \u65E5\u672C";
    // The second string is the first two characters of the text, so the list must be split at the
    // right zero and not just at its end.
    SetValue(u"List", REG_MULTI_SZ, WideBytes(text + u'\0' + text.substr(0, 2) + u'\0'));
    SetValue(u"Text", REG_SZ, WideBytes(text));
    PRegistryKey key(HKEY_CURRENT_USER, KeyPath(), KEY_READ);
    ASSERT_TRUE(key.BeginEnumerateValue());
    GString name;
    // NextValue delivers the text as UTF-16, whereas Query goes through the ANSI functions, whose
    // code page need not hold these characters.
    std::unique_ptr<PRegistryData> data(key.NextValue(name));
    EXPECT_EQ((std::vector<std::u16string>{text, text.substr(0, 2)}), Strings(data.get()));
    data.reset(key.NextValue(name));
    EXPECT_EQ(text, StringOf(data.get()));
}

TEST_F(PRegistryKeyTest, NamesTheAnsiFunctionsCannotCarryAreRefused)
{
    // Only UTF-16 holds the snowman; its bytes would end the name after "a".
    const GString name = FromUnits(u"a\u2603");
    PRegistryKey key(HKEY_CURRENT_USER, KeyPath(), KEY_ALL_ACCESS);
    // The value "a" is what a cut name would hit: SetInt32 would turn its 1 into 2, and the last
    // query would find it instead of failing.
    ASSERT_TRUE(key.SetInt32("a", 1));
    EXPECT_FALSE(key.SetInt32(name, 2));
    EXPECT_FALSE(key.SetString(name, "x", REG_SZ));
    int32_t value = 0;
    EXPECT_TRUE(key.QueryInt32("a", value));
    EXPECT_EQ(1, value);
    EXPECT_FALSE(key.QueryInt32(name, value));

    // With a key of the short name in place, a path cut after "a" would open it, and Exists would
    // be true.
    CreateKey(u"a");
    PRegistryKey sub(HKEY_CURRENT_USER, KeyPath(u"a\u2603"), KEY_READ);
    EXPECT_FALSE(sub.Exists());
}

} // namespace

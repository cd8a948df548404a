/*
 * Feeds preference text to GPrefMemoryModule from strings, so no file is involved. The first test
 * also runs GDictBufferReader directly on the same text, because the reader reports a result and a
 * damage count that the test cannot see through the module. The later tests cover the encodings
 * accepted, what Refresh returns to after a flush, and a round trip in which the text from one
 * module builds a second one.
 */
#include "GPrefMemoryModule.h"

#include "GDictListReader.h"
#include "GMemoryInStream.h"
#include "GPrefTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GPrefMemoryModuleTest : public GEncodingTestBase
{
};

// Each row goes through the bare reader and through the module's constructor. The result is false
// only for the row whose text lacks the begin marker; damage inside leaves it true and is counted
// instead.
TEST_F(GPrefMemoryModuleTest, ReadsThePreferenceTextAroundDamagedGroups)
{
    const std::string good1 = "\"a\"\r\n#BEGINDICT\r\n\"k\" \"1\"\r\n#ENDDICT\r\n";
    const std::string good2 = "\"b\"\r\n#BEGINDICT\r\n\"x\" \"2\"\r\n\"y\" \"\"\r\n#ENDDICT\r\n";
    struct Row {
        const char* name;
        std::string text;
        bool result;
        const char* groups;
        int32_t damage;
    };
    // Damage is counted per fault. A missing end marker costs one, so the row with the stray word
    // counts two: one for the word, one for the data ending early, while group "b" behind the word
    // is still read. A dictionary closed by the end marker counts nothing. In the last row the
    // line is used up by its first entry, so no group is found at all.
    const Row rows[] = {
        {"empty text", "", true, "", 0},
        {"white space only", " \r\n\t\r\n", true, "", 0},
        {"no begin marker", "#BEGINDICT\r\n" + good1 + "#ENDPREFS\r\n", false, "", 0},
        {"begin marker, then the end of the data", "#BEGINPREFS", true, "", 1},
        {"no groups", "#BEGINPREFS\r\n\r\n#ENDPREFS\r\n", true, "", 0},
        {"two groups, blank lines between", "#BEGINPREFS\r\n\r\n" + good1 + "\r\n\r\n" + good2 + "\r\n#ENDPREFS\r\n",
         true, "a{k=1} b{x=2,y=}", 0},
        {"a group met twice keeps the later one",
         "#BEGINPREFS\r\n" + good1 + "\"a\"\r\n#BEGINDICT\r\n\"z\" \"9\"\r\n#ENDDICT\r\n#ENDPREFS\r\n", true, "a{z=9}", 0},
        {"a damaged group costs itself only",
         "#BEGINPREFS\r\n" + good1 + "\"c\"\r\n#BEGINDICT\r\n\"k\"\r\n#ENDDICT\r\n" + good2 + "#ENDPREFS\r\n",
         true, "a{k=1} b{x=2,y=}", 1},
        {"a group without a dictionary", "#BEGINPREFS\r\n" + good1 + "\"c\"\r\n#ENDPREFS\r\n", true, "a{k=1}", 1},
        {"the end marker closes a dictionary", "#BEGINPREFS\r\n\"a\"\r\n#BEGINDICT\r\n\"k\" \"1\"\r\n#ENDPREFS\r\n",
         true, "a{k=1}", 0},
        {"a word in place of a group name, then the end of the data", "#BEGINPREFS\r\n" + good1 + "stray\r\n" + good2,
         true, "a{k=1} b{x=2,y=}", 2},
        {"nothing read after the end marker", "#BEGINPREFS\r\n" + good1 + "#ENDPREFS\r\n" + good2, true, "a{k=1}", 0},
        {"an entry takes the rest of its line", "#BEGINPREFS \"a\" #BEGINDICT \"k\" \"1\" #ENDDICT #ENDPREFS", true, "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GPrefGroups groups;
        // A group put in beforehand shows that the reader empties its target first, even for the
        // row where it returns false.
        groups.Put(B("stale"), GDict<GBuffer, GString>());
        GBuffer bytes = B(row.text);
        GMemoryInStream source(bytes);
        GDictBufferReader<GBuffer, GString> reader(&groups);
        EXPECT_EQ(reader.ReadFromStream(source, GUTF8Encoding::GetInstance()), row.result);
        EXPECT_EQ(reader.GetDamageCount(), row.damage);

        const GPrefMemoryModule module(U8(row.text));
        EXPECT_EQ(Describe(module), row.groups);
        EXPECT_FALSE(module.IsDirty());
        GTable<GBuffer> names;
        module.GetGroupNames(names);
        // Both ways of reading must agree on the number of groups, including zero for the text
        // that was refused.
        EXPECT_EQ(groups.GetCount(), names.GetCount());
        EXPECT_FALSE(groups.Find(B("stale")));
    }
}

TEST_F(GPrefMemoryModuleTest, ReadsUTF16WithItsMarkLikeASCII)
{
    const std::string text = "#BEGINPREFS\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"v\"\r\n#ENDDICT\r\n#ENDPREFS\r\n";
    // The bytes start with the mark FF FE, which must not be taken for part of the begin marker.
    const GString wide(B(Utf16LE(text)), GUnicodeEncoding::GetInstance(), true);
    EXPECT_EQ(Describe(GPrefMemoryModule(wide)), "g{k=v}");
    EXPECT_EQ(Describe(GPrefMemoryModule(GString(text.c_str()))), "g{k=v}");
    EXPECT_EQ(Describe(GPrefMemoryModule(GString())), "") << "a string without encoding";
}

TEST_F(GPrefMemoryModuleTest, FlushCommitsAndRefreshGoesBack)
{
    // A memory module has no file to read again, so Refresh needs a kept state: at first the text
    // given to the constructor, after FlushPrefs the data as flushed.
    GPrefMemoryModule module(U8("#BEGINPREFS\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"old\"\r\n#ENDDICT\r\n#ENDPREFS\r\n"));
    module.Set(B("g"), B("k"), U8("new"));
    module.Refresh();
    EXPECT_EQ(Describe(module), "g{k=old}");
    EXPECT_FALSE(module.IsDirty());

    module.Set(B("g"), B("k"), U8("new"));
    module.FlushPrefs();
    EXPECT_FALSE(module.IsDirty());
    // Set after the flush, so the next Refresh drops "k2" but keeps the flushed value "new".
    module.Set(B("g"), B("k2"), U8("later"));
    module.Refresh();
    EXPECT_EQ(Describe(module), "g{k=new}");
}

TEST_F(GPrefMemoryModuleTest, PrefsDataRoundTripsValuesAndNormalisesLineBreaks)
{
    GString text;
    GPrefMemoryModule().GetPrefsData(text);
    // The text comes out as UTF-16 with its mark, even from a module that was built from nothing.
    EXPECT_EQ(Text(text.GetEncodedBuffer()), Utf16LE("#BEGINPREFS\r\n\r\n#ENDPREFS\r\n"));

    struct Row {
        const char* name;
        const char* value;
        const char* readBack;
    };
    // Line breaks are the only characters here that do not survive as given: CR, LF, CR LF and LF
    // CR each come back as one CR LF. The pair LF CR must count as a single break, or "a\n\rb"
    // would return with two.
    const Row rows[] = {
        {"quote, backslash, tab", "a\"b\\c\td", "a\"b\\c\td"},
        {"non-ASCII", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
        {"CR", "a\rb", "a\r\nb"},
        {"LF", "a\nb", "a\r\nb"},
        {"CR LF", "a\r\nb", "a\r\nb"},
        {"LF CR", "a\n\rb", "a\r\nb"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GPrefMemoryModule module;
        module.Set(B("g"), B("k"), U8(row.value));
        // The string still holds the text of the row before, so GetPrefsData must replace it. Were
        // it added to, the reader would stop at the first end marker and see old data.
        module.GetPrefsData(text);
        const GPrefMemoryModule back(text);
        // Get returns an empty string for a missing key too, so without this check the "empty" row
        // would pass even if the entry had been lost.
        ASSERT_TRUE(back.Has(B("g"), B("k")));
        EXPECT_EQ(Utf8Of(back.Get(B("g"), B("k"))), row.readBack);
    }
}

} // namespace

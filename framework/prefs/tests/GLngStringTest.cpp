/*
 * Checks messages that carry either a string ID or a literal text, plus typed parameters, in their
 * two outputs: readable text in a language and a compact text form that can be read back.
 * Rendering looks IDs up in the string pool, which the fixture fills with English and a
 * deliberately smaller French table, so that falling back to English can be seen. The text form is
 * checked by writing, reading and writing again, and by feeding it damaged input. Copying,
 * joining, equality and hashes are covered because messages own nested messages.
 */
#include "GLngString.h"

#include "GPathName.h"
#include "GStringPoolTestSupport.h"
#include "GStringPool.h"
#include "GUnicodeEncoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class GLngStringTest : public GStringPoolTestBase
{
protected:
    // French gets 10 and 11 but not 2450, and the fallback tests depend on that gap. Adding 2450
    // to the French table would make them fail.
    void SetUp() override
    {
        GStringPoolTestBase::SetUp();
        GEncoding* win = GWinAnsiEncoding::GetInstance();
        GStringPoolTable& english = GStringPool::GetTable(GString("enUS"));
        english.SetString(2450, WinAnsi("General Exception"), win);
        english.SetString(10, WinAnsi("Copying %1 to %2"), win);
        english.SetString(11, WinAnsi("file"), win);
        GStringPoolTable& french = GStringPool::GetTable(GString("frFR"));
        french.SetString(10, WinAnsi("Copie de %1 vers %2"), win);
        french.SetString(11, WinAnsi("fichier"), win);
    }

    /// Forms in 16-bit units: the UTF-8 encoding decodes no four-byte sequences.
    static std::u16string Form(const GLngString& message)
    {
        GString text;
        GLngString::ToString(message, text);
        return ToUnits(text.GetBuffer(GUnicodeEncoding::GetInstance()));
    }
    static GString Text16(const std::u16string& units)
    {
        return GString(Units(units), GUnicodeEncoding::GetInstance(), true);
    }
    // FromString hands a new object to the caller, so it goes straight into an owning pointer.
    static std::unique_ptr<GLngString> Read(const std::u16string& form)
    {
        return std::unique_ptr<GLngString>(GLngString::FromString(Text16(form)));
    }
};

TEST_F(GLngStringTest, LiteralWithParametersRendersInAnyLanguage)
{
    GLngString message(GString("Plug-in Error: %1 (%2, %3)"));
    message.AddInt32(5);
    message.AddString(WinAnsi("disk"));
    message.AddInt32(-7);
    EXPECT_EQ(Utf8(message.GetReadableString()), "Plug-in Error: 5 (disk, -7)");
    GString text;
    // No table is filled for xxXX, yet this succeeds: a literal with plain parameters needs
    // nothing from the pool.
    EXPECT_TRUE(message.GetReadableString(GString("xxXX"), text));
    EXPECT_EQ(Utf8(text), "Plug-in Error: 5 (disk, -7)");
}

TEST_F(GLngStringTest, MissingIDInTheCurrentLanguageRendersInEnglish)
{
    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    GLngString message(2450);
    // The old content shows that a failed rendering empties the text instead of leaving it alone.
    GString text("stale");
    EXPECT_FALSE(message.GetReadableString(GString("frFR"), text));
    EXPECT_TRUE(text.IsEmpty());
    // Without a language argument the current language is tried first and English after it,
    // whereas naming the language gives no fallback.
    EXPECT_EQ(Utf8(message.GetReadableString()), "General Exception");

    GLngString copying(10);
    // An ID parameter is looked up in the language of the message around it, so 11 gives "fichier"
    // here and "file" below.
    copying.AddStringID(11);
    copying.AddString(GString("b"));
    EXPECT_EQ(Utf8(copying.GetReadableString()), "Copie de fichier vers b");
    EXPECT_TRUE(copying.GetReadableString(GString("enUS"), text));
    EXPECT_EQ(Utf8(text), "Copying file to b");
}

TEST_F(GLngStringTest, StringIDParameterMissingInTheLanguageRendersEmpty)
{
    GLngString message(10);
    // An unknown ID as a parameter only leaves a gap, here two spaces in a row, and rendering
    // still succeeds. A nested message with an unknown ID makes it fail instead.
    message.AddStringID(12345);
    message.AddString(GString("b"));
    GString text;
    EXPECT_TRUE(message.GetReadableString(GString("enUS"), text));
    EXPECT_EQ(Utf8(text), "Copying  to b");
}

TEST_F(GLngStringTest, NestedMessageMissingInTheLanguageFailsTheWhole)
{
    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    GLngString message(GString("[%1]"));
    message.AddLngString(GLngString(2450));  // French lacks it
    GString text;
    EXPECT_FALSE(message.GetReadableString(GString("frFR"), text));
    EXPECT_TRUE(text.IsEmpty());
    // The literal itself needs no translation, but the nested message does, so the whole is
    // rendered again in English.
    EXPECT_EQ(Utf8(message.GetReadableString()), "[General Exception]");
}

TEST_F(GLngStringTest, AppendingJoinsNonEmptyMessages)
{
    const GLngString empty;
    const GLngString id(2450);
    GLngString literal(GString("%1!"));
    literal.AddString(GString("x"));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(GLngString(GString("")).IsEmpty());
    EXPECT_FALSE(id.IsEmpty());

    GLngString sum;
    sum += id;  // an empty message becomes a copy
    EXPECT_EQ(sum.GetStringID(), 2450);
    sum += empty;  // appending nothing changes nothing
    EXPECT_EQ(sum.GetStringID(), 2450);
    // Two non-empty messages are joined by a new literal "%1%2" with both as nested messages,
    // which is why the ID becomes 0.
    sum += literal;
    EXPECT_EQ(sum.GetStringID(), 0);
    EXPECT_EQ(Utf8(sum.GetReadableString()), "General Exceptionx!");

    EXPECT_EQ(Utf8((empty + literal).GetReadableString()), "x!");
    EXPECT_EQ((id + empty).GetStringID(), 2450);
    EXPECT_EQ(Utf8((literal + id + literal).GetReadableString()), "x!General Exceptionx!");

    GLngString self(GString("ab"));
    // Source and target are the same object, so its old content has to be kept until both halves
    // are built.
    self += self;
    EXPECT_EQ(Utf8(self.GetReadableString()), "abab");
}

TEST_F(GLngStringTest, CopiesAreDeep)
{
    GLngString original(GString("%1 %2"));
    original.AddString(GString("one"));
    original.AddLngString(GLngString(2450));
    GLngString copy(original);
    GLngString assigned(GString("other %1"));
    assigned.AddInt32(1);
    assigned = original;
    // If a copy shared its nested message or strings with the original, the two checks below would
    // read freed parameters.
    original = GLngString(GString("gone"));  // frees the first parameters
    EXPECT_EQ(Utf8(copy.GetReadableString()), "one General Exception");
    EXPECT_EQ(Utf8(assigned.GetReadableString()), "one General Exception");
    // Self-assignment must not free the parameters before copying them.
    assigned = assigned;
    EXPECT_EQ(Utf8(assigned.GetReadableString()), "one General Exception");
}

// A form starts with s and an ID, or S, a length and the text. The number of parameters follows,
// then each parameter as a kind letter and its value. Texts, paths and nested forms carry their
// length first, so they may hold spaces and digits without ending early.
TEST_F(GLngStringTest, TheTextFormReadsBackEveryParameterKind)
{
    GLngString copying(10);
    copying.AddStringID(11);
    copying.AddString(GString("b"));
    // Lengths count 16-bit units: the last character takes two, which makes this text 28 units
    // long.
    GLngString everything(Text16(u"Kopie \u65E5 %1 %2 %3 %4 %5 %6 \U0001D11E"));
    everything.AddStringID(11);
    // Written as a difference because 2147483648 does not fit an int.
    everything.AddInt32(-2147483647 - 1);
    everything.AddString(Text16(u"two words, 3 digits \u00E9"));
    everything.AddPathName(GPathName("C:/Program Files/a b.txt"));
    everything.AddLngString(copying);
    everything.AddMeasurement(-72.125);
    GLngString literal(GString("%1%2"));
    // The text looks like part of the form. Only its length, 3, tells the reader that the next
    // number is the parameter count.
    GLngString blank(GString(" 1 "));
    blank.AddInt32(0);
    GLngString emptyText(GString(""));
    emptyText.AddString(GString(""));
    GLngString measured(7);
    // A very small and a large value, to show that numbers are written without an exponent and
    // without losing digits.
    measured.AddMeasurement(0.000000001);
    measured.AddMeasurement(123456789.5);

    const struct {
        const GLngString message;
        const char16_t* form;
    } rows[] = {
        {GLngString(7), u"s 7 0"},
        {GLngString(-3), u"s -3 0"},
        {literal, u"S 4 %1%2 0"},
        {GLngString(), u"S 0  0"},
        {blank, u"S 3  1  1 i 0"},
        {emptyText, u"S 0  1 S 0 "},
        {copying, u"s 10 2 s 11 S 1 b"},
        {measured, u"s 7 2 m 0.000000001 m 123456789.5"},
        {everything,
         u"S 28 Kopie \u65E5 %1 %2 %3 %4 %5 %6 \U0001D11E 6 s 11 i -2147483648 S 21 two words, 3 digits \u00E9 "
         u"p 24 C:/Program Files/a b.txt l 17 s 10 2 s 11 S 1 b m -72.125"},
        {GLngString(2450) + everything + literal,
         u"S 4 %1%2 2 l 174 S 4 %1%2 2 l 8 s 2450 0 l 144 S 28 Kopie \u65E5 %1 %2 %3 %4 %5 %6 \U0001D11E 6 s 11 "
         u"i -2147483648 S 21 two words, 3 digits \u00E9 p 24 C:/Program Files/a b.txt l 17 s 10 2 s 11 S 1 b "
         u"m -72.125 l 10 S 4 %1%2 0"},
    };
    // Equal forms alone would not show that the parameter kinds survive, so the message read back
    // is also compared by value, hash and rendering.
    for (const auto& row : rows) {
        SCOPED_TRACE(Utf8(Text16(row.form)));
        EXPECT_EQ(Form(row.message), row.form);
        const std::unique_ptr<GLngString> again = Read(row.form);
        EXPECT_TRUE(*again == row.message);
        EXPECT_EQ(again->GetHash(), row.message.GetHash());
        EXPECT_EQ(Form(*again), row.form);
        EXPECT_EQ(Utf8(again->GetReadableString()), Utf8(row.message.GetReadableString()));
    }
}

TEST_F(GLngStringTest, PathsAndMeasurementsRender)
{
    GLngString message(GString("%1: %2"));
    message.AddPathName(GPathName("C:/dir/../a b.txt"));
    message.AddMeasurement(72.12345);
    // The path is shown with its ".." resolved, and the measurement is rounded and given its unit.
    // The text form keeps more digits than this.
    EXPECT_EQ(Utf8(message.GetReadableString()), "C:/a b.txt: 72.1235 pt");
}

TEST_F(GLngStringTest, EqualityAndHashFollowTheValues)
{
    const auto with = [](auto add) {
        GLngString message(GString("%1"));
        add(message);
        return message;
    };
    // The two zeros differ in their bits but compare equal, so a hash taken from the raw bits
    // would break the rule that equal messages have equal hashes.
    const GLngString zero = with([](GLngString& m) { m.AddMeasurement(0.0); });
    const GLngString negativeZero = with([](GLngString& m) { m.AddMeasurement(-0.0); });
    EXPECT_TRUE(zero == negativeZero);
    EXPECT_EQ(zero.GetHash(), negativeZero.GetHash());
    // The comparison has no tolerance: even 1e-300 differs from zero.
    EXPECT_TRUE(zero != with([](GLngString& m) { m.AddMeasurement(1e-300); }));

    const GLngString upper = with([](GLngString& m) { m.AddPathName(GPathName("C:/Dir/A.TXT")); });
    const GLngString lower = with([](GLngString& m) { m.AddPathName(GPathName("c:/dir/a.txt")); });
    EXPECT_TRUE(upper == lower) << "paths compare as paths";
    // Paths that differ only in case are equal here, so the hash must ignore case as well.
    EXPECT_EQ(upper.GetHash(), lower.GetHash());
    EXPECT_TRUE(upper != with([](GLngString& m) { m.AddString(GString("C:/Dir/A.TXT")); })) << "types count";
    EXPECT_TRUE(with([](GLngString& m) { m.AddInt32(5); }) != with([](GLngString& m) { m.AddStringID(5); }));
    EXPECT_TRUE(GLngString(5) != GLngString(GString("5")));
    // The text is the same, but one message has a parameter and the other has none.
    EXPECT_TRUE(with([](GLngString& m) { m.AddInt32(5); }) != GLngString(GString("%1")));
}

TEST_F(GLngStringTest, TheBaseIDIsTheFirstIDFoundInOrder)
{
    GLngString inner(GString("%1"));
    inner.AddInt32(9);
    inner.AddStringID(42);
    GLngString outer(GString("%1 %2 %3"));
    outer.AddStringID(0);
    outer.AddLngString(inner);
    outer.AddStringID(43);
    // The literal has no ID and the parameter 0 does not count as one. The search then enters the
    // nested message, passes over the integer 9 and finds 42 before it gets to 43.
    EXPECT_EQ(outer.GetBaseStringID(), 42);
    EXPECT_EQ(GLngString(7).GetBaseStringID(), 7);
    EXPECT_EQ(GLngString(GString("x")).GetBaseStringID(), 0);
}

TEST_F(GLngStringTest, AMessageFallsBackToEnglishAsAWhole)
{
    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    GLngString copying(10);  // French has it, and the file name
    copying.AddStringID(11);
    copying.AddLngString(GLngString(2450));  // French lacks it
    // French could supply both "Copie de" and "fichier", but the missing 2450 sends every part to
    // English.
    EXPECT_EQ(Utf8(copying.GetReadableString()), "Copying file to General Exception") << "never half translated";
    GString text;
    EXPECT_FALSE(copying.GetReadableString(GString("frFR"), text));
}

TEST_F(GLngStringTest, DamagedTextFormsGiveWhatCanBeRead)
{
    // A length beyond the end takes what is left: 99 before "ab 0" gives a text of 4 units. A
    // negative length or count is taken as zero. The parameter count is written anew from what was
    // read, so 2147483647 becomes 1. An unknown kind at the start gives the empty message, while
    // among the parameters it is passed over. A nested form cut to "s 6" is completed to "s 6 0",
    // so its length grows from 3 to 5.
    const struct {
        const char16_t* form;
        const char16_t* read;  // its text form, as far as it could be read
    } rows[] = {
        {u"", u"S 0  0"},
        {u"x 7 0", u"S 0  0"},
        {u"s", u"S 0  0"},
        {u"s 12", u"s 12 0"},
        {u"S 99 ab 0", u"S 4 ab 0 0"},
        {u"S -3 abc 0", u"S 0  0"},
        {u"s 5 2147483647 i 1", u"s 5 1 i 1"},
        {u"s 5 3 x i 4", u"s 5 1 i 4"},
        {u"s 5 1 S 2000000000 ab", u"s 5 1 S 2 ab"},
        {u"s 5 1 l 3 s 6 0", u"s 5 1 l 5 s 6 0"},
        {u"s 5 1 l 9 x", u"s 5 1 l 6 S 0  0"},
        {u"s 5 -4 i 1", u"s 5 0"},
        {u"s 5 1 m abc", u"s 5 1 m 0"},
        {u"s 5 1 m", u"s 5 1 m 0"},
        {u"s 5 2 m NaN i 3", u"s 5 2 m nan i 3"},
        {u"S 1 \u65E5 1 p 0 ", u"S 1 \u65E5 1 p 0 "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Utf8(Text16(row.form)));
        EXPECT_EQ(Form(*Read(row.form)), row.read);
    }
}

TEST_F(GLngStringTest, NestingIsReadUpToItsCap)
{
    // Wraps message 7 in the given number of literals. Each round nests a copy of the message so
    // far, so the depth grows by one.
    const auto nested = [](int32_t depth) {
        GLngString message(7);
        for (int32_t i = 0; i < depth; ++i) {
            GLngString outer(GString("<%1>"));
            outer.AddLngString(message);
            message = outer;
        }
        return message;
    };
    const GLngString deepest = nested(GLngString::cMaxNesting);
    GString text;
    GLngString::ToString(deepest, text);
    std::unique_ptr<GLngString> again(GLngString::FromString(text));
    EXPECT_TRUE(*again == deepest);

    // The text still holds the previous form. ToString has to replace it, or the reader would find
    // the valid old message first.
    GLngString::ToString(nested(GLngString::cMaxNesting + 1), text);
    again.reset(GLngString::FromString(text));
    EXPECT_TRUE(again->IsEmpty()) << "too deep: nothing, not a part";
    EXPECT_EQ(again->GetReadableString().GetLength(), 0);
}

} // namespace

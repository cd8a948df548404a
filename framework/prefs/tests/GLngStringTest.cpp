#include "GLngString.h"

#include "GStringPoolTestSupport.h"
#include "GStringPool.h"

#include <gtest/gtest.h>

namespace {

class GLngStringTest : public GStringPoolTestBase
{
protected:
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
};

TEST_F(GLngStringTest, LiteralWithParametersRendersInAnyLanguage)
{
    GLngString message(GString("Plug-in Error: %1 (%2, %3)"));
    message.AddInt32(5);
    message.AddString(WinAnsi("disk"));
    message.AddInt32(-7);
    EXPECT_EQ(Utf8(message.GetReadableString()), "Plug-in Error: 5 (disk, -7)");
    GString text;
    EXPECT_TRUE(message.GetReadableString(GString("xxXX"), text));
    EXPECT_EQ(Utf8(text), "Plug-in Error: 5 (disk, -7)");
}

TEST_F(GLngStringTest, MissingIDInTheCurrentLanguageRendersInEnglish)
{
    ASSERT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    GLngString message(2450);
    GString text("stale");
    EXPECT_FALSE(message.GetReadableString(GString("frFR"), text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(Utf8(message.GetReadableString()), "General Exception");

    GLngString copying(10);
    copying.AddStringID(11);
    copying.AddString(GString("b"));
    EXPECT_EQ(Utf8(copying.GetReadableString()), "Copie de fichier vers b");
    EXPECT_TRUE(copying.GetReadableString(GString("enUS"), text));
    EXPECT_EQ(Utf8(text), "Copying file to b");
}

TEST_F(GLngStringTest, StringIDParameterMissingInTheLanguageRendersEmpty)
{
    GLngString message(10);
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
    sum += literal;
    EXPECT_EQ(sum.GetStringID(), 0);
    EXPECT_EQ(Utf8(sum.GetReadableString()), "General Exceptionx!");

    EXPECT_EQ(Utf8((empty + literal).GetReadableString()), "x!");
    EXPECT_EQ((id + empty).GetStringID(), 2450);
    EXPECT_EQ(Utf8((literal + id + literal).GetReadableString()), "x!General Exceptionx!");

    GLngString self(GString("ab"));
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
    original = GLngString(GString("gone"));  // frees the first parameters
    EXPECT_EQ(Utf8(copy.GetReadableString()), "one General Exception");
    EXPECT_EQ(Utf8(assigned.GetReadableString()), "one General Exception");
    assigned = assigned;
    EXPECT_EQ(Utf8(assigned.GetReadableString()), "one General Exception");
}

} // namespace

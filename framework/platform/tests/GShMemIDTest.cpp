/*
 * Checks which texts can be shared memory identifiers and how identifiers are joined and looked
 * up. Valid text consists of ASCII letters, digits and underscores, and may be empty; other text
 * raises exception 40162, whichever constructor receives it. The fixed identifiers are available
 * by number only between Initialize and Finalize.
 */
#include "GException.h"
#include "GPlatformTestSupport.h"
#include "GShMemID.h"
#include "PSystem.h"
#include "win32/PWin32IPMutexImp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GShMemIDTest : public GPlatformTestBase
{
};

std::string IDText(const GShMemID& id)
{
    // The identifier converts to its bytes; the length is passed on, so the text is not cut at a
    // zero byte.
    const GBuffer& text = id;
    return std::string(reinterpret_cast<const char*>(text.GetPtr()), static_cast<size_t>(text.GetLength()));
}

TEST_F(GShMemIDTest, AcceptsOnlyLettersDigitsAndUnderscores)
{
    struct Row { const char* text; bool valid; };
    const Row rows[] = {
        {"PS_1", true}, {"", true}, {"azAZ09_", true}, {"P1234MQ5678", true},
        {"P-1", false}, {"P 1", false}, {"a.b", false}, {"x\\y", false}, {"\xC3\xA9", false}, {"@", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const int32_t expected = r.valid ? 0 : 40162;
        // The same row goes through the C string, buffer and string constructors, which must all
        // agree.
        EXPECT_EQ(expected, ExceptionIDOf([&] { GShMemID id(r.text); }));
        EXPECT_EQ(expected, ExceptionIDOf([&] { GShMemID id{GBuffer(r.text)}; }));
        EXPECT_EQ(expected, ExceptionIDOf([&] { GShMemID id{GString(r.text)}; }));
        if (r.valid) {
            EXPECT_EQ(r.text, IDText(GShMemID(r.text)));
        }
    }
    EXPECT_TRUE(GShMemID("").IsEmpty());
    EXPECT_TRUE(GShMemID().IsEmpty());
    // A zero byte inside a buffer is no identifier character, though it would end a C string.
    EXPECT_EQ(40162, ExceptionIDOf([] { GShMemID id(Bytes({'P', 0, 'Q'})); }));
}

TEST_F(GShMemIDTest, TextWithNonASCIICharactersRaises)
{
    // U+0141 has 'A' as its low byte: only a character check on the whole unit catches it.
    for (const char16_t* text : {u"P\u00E9", u"P\u0141", u"\u2160"}) {
        EXPECT_EQ(40162, ExceptionIDOf([&] { GShMemID id(FromUnits(text)); }));
    }
    EXPECT_EQ("GIPC_PP", IDText(GShMemID(FromUnits(u"GIPC_PP"))));
}

TEST_F(GShMemIDTest, JoiningAppendsWithNothingBetween)
{
    GShMemID id("P");
    id += GShMemID("1234");
    // An empty identifier is neutral when joined: "P", "1234" and nothing give "P1234".
    id += GShMemID();
    EXPECT_EQ("P1234", IDText(id));
    EXPECT_EQ("P1234MQ5678", IDText(id + GShMemID("MQ") + GShMemID("5678")));
    // The + above built new objects and left its left operand as it was.
    EXPECT_EQ("P1234", IDText(id));
}

TEST_F(GShMemIDTest, SpecialIdentifiersLiveBetweenInitializeAndFinalize)
{
    struct Row { int32_t number; const char* text; };
    // Numbers without an identifier, such as 4 or -1, give an empty one and do not raise.
    const Row rows[] = {{1, "P"}, {2, "G"}, {3, "M"}, {101, "MQ"}, {102, "PS"}, {201, "GIPC"}, {202, "GIPCTest"},
                        {0, ""}, {4, ""}, {7, ""}, {200, ""}, {-1, ""}};
    GShMemID::Initialize();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        EXPECT_EQ(r.text, IDText(GShMemID::GetSpecialID(r.number)));
    }
    GShMemID::Finalize();
    // After Finalize even the known numbers give an empty identifier.
    for (const Row& r : rows) EXPECT_TRUE(GShMemID::GetSpecialID(r.number).IsEmpty()) << r.number;
}

TEST_F(GShMemIDTest, MaxLengthLeavesRoomForTheMutexName)
{
    // Where mutex names carry a namespace prefix, the longest identifier is shorter by 7: 247 in
    // place of 254.
    const bool global = !PWin32IPMutexImp::GetNamespacePrefixFor(PSystem::GetOSCode()).IsEmpty();
    EXPECT_EQ(global ? 247 : 254, GShMemID::cMaxLength);
}

} // namespace

/*
 * Compares pairs of Unicode strings with and without regard to case, and expects an ordering in
 * the manner of a dictionary instead of one by code value.
 */
#include "GStringSupport.h"

#include "GString.h"

#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GStringSupportCompareTest : public GEncodingTestBase
{
};

TEST_F(GStringSupportCompareTest, OrdersAsTheUserLocale)
{
    struct Row { const char16_t* a; const char16_t* b; bool caseSensitive; int32_t result; };
    // The result is matched exactly, so Compare must return -1, 0 or 1 and not just a value of the
    // right sign.
    const Row rows[] = {
        {u"a", u"B", false, -1},
        {u"A", u"a", false, 0},
        {u"a", u"A", true, -1},  // an otherwise equal pair: lower case first
        {u"b", u"a", true, 1},
        {u"abc", u"ab", false, 1},
        {u"", u"", true, 0},
        {u"\u00e9t\u00e9", u"\u00c9T\u00c9", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.caseSensitive << " " << r.result);
        const GString a(Units(r.a), GUnicodeEncoding::GetInstance(), true);
        const GString b(Units(r.b), GUnicodeEncoding::GetInstance(), true);
        EXPECT_EQ(GStringSupport::Compare(a, b, r.caseSensitive), r.result);
    }
}

} // namespace

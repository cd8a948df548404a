// Tests of the tool-tip formatting.
#include "GBQCStringSupport.h"

#include "GQtTestSupport.h"

#include <gtest/gtest.h>

namespace {

QString Letters(int n)
{
    return QString(n, QLatin1Char('x'));
}

TEST(GBQCStringSupportTest, FormatToolTip)
{
    // Takes the text by value and returns the changed copy, so calls can be nested to set several
    // characters.
    auto at = [](QString text, int position, QChar c) {   // 1-based, as a reader counts
        text[position - 1] = c;
        return text;
    };
    struct Row { const char* name; QString in, out; };
    // A line breaks at its first breakable character after position 80. A blank there becomes the
    // LF, while a comma or slash stays and the LF follows it. Each LF restarts the count: in
    // "comma first" the blank at 90 is only the fifth character after the break and stays; in
    // "count restarts at LF" the blank is the 91st character of the text but the 40th of its line;
    // in "two breaks" the blank at 180 is the 90th of its line and breaks again.
    const Row rows[] = {
        {"trimmed", "  tip \t\n", "tip"},
        {"line ends", "a\r\nb\rc\nd", "a\nb\nc\nd"},
        {"no breakable character", Letters(100), Letters(100)},
        {"blank after 80", at(Letters(100), 90, QLatin1Char(' ')), at(Letters(100), 90, QLatin1Char('\n'))},
        {"blank at 80 stays", at(Letters(100), 80, QLatin1Char(' ')), at(Letters(100), 80, QLatin1Char(' '))},
        {"comma first", at(at(Letters(100), 85, QLatin1Char(',')), 90, QLatin1Char(' ')),
         at(Letters(100), 85, QLatin1Char(',')).insert(85, QLatin1Char('\n')).replace(90, 1, QLatin1Char(' '))},
        {"slash", at(Letters(90), 82, QLatin1Char('/')), at(Letters(90), 82, QLatin1Char('/')).insert(82, QLatin1Char('\n'))},
        {"count restarts at LF", Letters(50) + "\n" + at(Letters(50), 40, QLatin1Char(' ')),
         Letters(50) + "\n" + at(Letters(50), 40, QLatin1Char(' '))},
        {"two breaks", at(at(Letters(200), 90, QLatin1Char(' ')), 180, QLatin1Char(' ')),
         at(at(Letters(200), 90, QLatin1Char('\n')), 180, QLatin1Char('\n'))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GBQCStringSupport::FormatToolTip(row.in), row.out);
    }
}

} // namespace

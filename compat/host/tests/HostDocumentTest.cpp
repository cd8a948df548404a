// compat/host/tests/HostDocumentTest.cpp - document files, page ranges, and the host string's
// conversions.
#include "HostDocument.h"

#include "HostTestSupport.h"
#include "PageRange.h"
#include "StreamUtil.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

// Checks document descriptions read from text, page-range parsing, the interfaces of a document
// object, and string conversion over streams. The two tests of faulty texts and page ranges run
// tables of rows, each traced by its name, and compare the exact error text or page list. The
// interface test builds its description in memory, so it needs no file; the string test drives
// PMString and the pointer stream together.
TEST(HostDocumentTest, ReadsAWholeDocumentFile)
{
    const auto folder = MakeTestFolder("doc");
    // Carriage returns, a blank line between entries and a fractional size are accepted here, and
    // the repeated font key adds one font each time.
    WriteText(folder / "b.txt", "%StandInDocument 1\r\nname=Brochure.indd\r\npages=4\r\nsize=595x842.5\r\n\r\n"
                                "bleed=9 3 0 1.5\r\nfont=Minion Pro\r\nfont=Myriad Pro Bold;missing\r\n");
    DocumentDescription d;
    std::string error;
    ASSERT_TRUE(ReadDocumentFile((folder / "b.txt").string(), d, error)) << error;
    EXPECT_EQ("Brochure.indd", d.name);
    EXPECT_EQ(4, d.pageCount);
    EXPECT_EQ(595.0, d.width);
    EXPECT_EQ(842.5, d.height);
    // The four lengths come in the order top, bottom, inside, outside, so 9 3 0 1.5 puts 3 at the
    // bottom; distinct values expose a swap.
    EXPECT_EQ(9.0, d.bleedTop);
    EXPECT_EQ(3.0, d.bleedBottom);
    EXPECT_EQ(0.0, d.bleedInside);
    EXPECT_EQ(1.5, d.bleedOutside);
    ASSERT_EQ(2u, d.fonts.size());
    EXPECT_FALSE(d.fonts[0].missing);
    EXPECT_EQ("Myriad Pro Bold", d.fonts[1].name);
    EXPECT_TRUE(d.fonts[1].missing);

    EXPECT_FALSE(ReadDocumentFile((folder / "none.txt").string(), d, error));
    EXPECT_EQ("cannot read", error);
}

TEST(HostDocumentTest, BadDocumentTextsNameTheirFault)
{
    const std::string head = "%StandInDocument 1\nname=A.indd\n";
    const struct
    {
        const char* name;
        std::string text;
        const char* error;
    } rows[] = {
        {"header", "%StandInDocument 2\n", "line 1: not \"%StandInDocument 1\""},
        {"empty", "", "line 1: not \"%StandInDocument 1\""},
        {"no equals", head + "pages 4\n", "line 3: not key=value"},
        {"unknown key", head + "colour=red\n", "line 3: unknown key \"colour\""},
        {"negative pages", head + "pages=-1\n", "line 3: pages must be 0 to 10000"},
        {"too many pages", head + "pages=10001\n", "line 3: pages must be 0 to 10000"},
        {"size", head + "pages=1\nsize=595\n", "line 4: size must be <width>x<height> in points"},
        {"zero size", head + "pages=1\nsize=0x842\n", "line 4: size must be <width>x<height> in points"},
        {"comma decimal", head + "pages=1\nsize=595,5x842\n", "line 4: size must be <width>x<height> in points"},
        {"bleed", head + "bleed=1 2 3\n", "line 3: bleed must be four lengths: top bottom inside outside"},
        {"font", head + "font=;missing\n", "line 3: font without a name"},
        {"missing size", head + "pages=1\n", "name, pages and size are required"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DocumentDescription d;
        std::string error;
        EXPECT_FALSE(ParseDocumentText(row.text, d, error));
        EXPECT_EQ(row.error, error);
    }
}

struct RangeRow
{
    const char* name;
    const char16_t* text;
    bool keepRepeats;
    PageRangeResult result;
    std::vector<int32_t> pages;
};

TEST(PageRangeTest, ReadsRangesInTheirOrder)
{
    // These rows run against 14 pages, so 12- gives 12, 13, 14 and 15- is past the end. A
    // backwards range is a syntax error, while page 0 and a number too large for 32 bits count as
    // past the end.
    const RangeRow rows[] = {
        {"placeholder", u"1-5,8,11-13", false, kPageRangeRead, {1, 2, 3, 4, 5, 8, 11, 12, 13}},
        {"blanks", u" 2 - 3 , 1 ", false, kPageRangeRead, {2, 3, 1}},
        {"open end", u"12-", false, kPageRangeRead, {12, 13, 14}},
        {"single page", u"14", false, kPageRangeRead, {14}},
        {"repeats dropped", u"1-3,2", false, kPageRangeRead, {1, 2, 3}},
        {"repeats kept", u"1-3,2", true, kPageRangeRead, {1, 2, 3, 2}},
        {"empty", u"", false, kPageRangeSyntax, {}},
        {"blank", u"  ", false, kPageRangeSyntax, {}},
        {"empty item", u"1,,2", false, kPageRangeSyntax, {}},
        {"trailing comma", u"1,", false, kPageRangeSyntax, {}},
        {"backwards", u"5-3", false, kPageRangeSyntax, {}},
        {"letter", u"1-a", false, kPageRangeSyntax, {}},
        {"sign", u"-3", false, kPageRangeSyntax, {}},
        {"two dashes", u"1--3", false, kPageRangeSyntax, {}},
        {"past the end", u"13-15", false, kPageRangePastEnd, {}},
        {"open past the end", u"15-", false, kPageRangePastEnd, {}},
        {"page zero", u"0-2", false, kPageRangePastEnd, {}},
        {"huge", u"99999999999999999999", false, kPageRangePastEnd, {}},
    };
    for (const RangeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The 99 stands for earlier content: success must append after it and failure must leave
        // it alone, so 13-15 may not add 13 and 14 before it fails.
        std::vector<int32_t> pages{99};
        EXPECT_EQ(row.result, ParsePageRange(row.text, 14, row.keepRepeats, pages));
        std::vector<int32_t> expected{99};
        expected.insert(expected.end(), row.pages.begin(), row.pages.end());
        EXPECT_EQ(expected, pages);
    }
}

TEST(HostDocumentTest, DocumentInterfacesGivePagesFontsAndName)
{
    DocumentDescription d;
    d.name = "Brochure.indd";
    d.pageCount = 4;
    d.width = 595;
    d.height = 842;
    d.fonts = {{"A", true}, {"B", false}, {"C", true}};
    HostDocument document(d);
    // The three holders are declared after the document, so they release their references before
    // it is destroyed. Its count starts at 0, which makes it 3 here.
    InterfacePtr<IPageList> pages(&document, IPageList::kDefaultIID);
    InterfacePtr<IFontList> fonts(&document, IFontList::kDefaultIID);
    InterfacePtr<IDocument> doc(&document, IDocument::kDefaultIID);
    ASSERT_TRUE(pages && fonts && doc);
    EXPECT_EQ(3, document.GetReferenceCount());

    PMString name;
    doc->GetName(name);
    EXPECT_EQ("Brochure.indd", name.GetUTF8String());
    EXPECT_EQ(4, pages->GetPageCount());
    // Indexes count from 0 and page numbers from 1, so index 2 is page 3 and index 4 of 4 pages is
    // out of range.
    EXPECT_EQ(kInvalidUID, pages->GetNthPageUID(4));
    EXPECT_EQ(3, document.PageNumberOf(pages->GetNthPageUID(2)));
    UIDList list(document.GetDataBase());
    EXPECT_EQ(0, pages->PageRangeToUIDList(PMString("2-3"), list, 0));
    EXPECT_EQ(2, list.Length());
    // Page 5 of 4 gives code 2, and the two pages already in the list stay.
    EXPECT_EQ(2, pages->PageRangeToUIDList(PMString("5"), list, 0));
    EXPECT_EQ(2, list.Length());

    EXPECT_EQ(0, fonts->GetMissingFontCount());  // nothing collected yet
    fonts->CollectMissingFonts();
    ASSERT_EQ(2, fonts->GetMissingFontCount());
    // B is installed and skipped, so the collected list is A, C and index 2 is out of range.
    EXPECT_EQ("C", fonts->GetNthMissingFontName(1).GetUTF8String());
    EXPECT_TRUE(fonts->GetNthMissingFontName(2).IsEmpty());
}

TEST(PMStringTest, ReadsCStringsInTheCodePageAndStreamsInUtf8)
{
    // The C-string constructor reads the ANSI code page (1252): UTF-8 bytes come out as two
    // characters each, until the string re-reads them as UTF-8.
    char bytes[] = "J\xC3\xBCrgen \xE2\x82\xAC";
    PMString text(bytes, PMString::kDontTranslateDuringCall);
    // Each of the 11 bytes becomes one unit: 1 for J, 2 for the u with umlaut, 4 for rgen, 1 for
    // the space and 3 for the euro sign.
    EXPECT_EQ(11, text.UTF16Length());
    EXPECT_EQ(u'\u00C3', text.UTF16Buffer()[1]);
    // The size less 1 keeps the terminating NUL out of the text.
    IPMStream* stream = StreamUtil::CreatePointerStreamWrite(bytes, static_cast<int32>(sizeof bytes - 1));
    text.ReadPlatformWriteUnicode(stream, PMString::kEncodingUTF8);
    stream->Release();
    EXPECT_EQ(std::u16string(u"J\u00FCrgen \u20AC"), std::u16string(text.UTF16Buffer()));
    EXPECT_EQ("J\xC3\xBCrgen \xE2\x82\xAC", text.GetUTF8String());
    text.SetTranslatable(0);
    EXPECT_FALSE(text.IsTranslatable());

    char damaged[] = "a\xFFz";
    IPMStream* second = StreamUtil::CreatePointerStreamWrite(damaged, 3);
    text.ReadPlatformWriteUnicode(second, 7);  // an unknown code changes nothing
    EXPECT_EQ(u'J', text.UTF16Buffer()[0]);
    // The refused call above consumed nothing, so all 3 bytes are still there; 0xFF cannot occur
    // in UTF-8 and becomes one U+FFFD.
    text.ReadPlatformWriteUnicode(second, PMString::kEncodingUTF8);
    EXPECT_EQ(std::u16string(u"a\uFFFDz"), std::u16string(text.UTF16Buffer()));
    second->Release();

    IPMStream* empty = StreamUtil::CreatePointerStreamWrite(nullptr, 0);  // an empty text's buffer
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->Remaining());
    empty->Release();
    EXPECT_EQ(nullptr, StreamUtil::CreatePointerStreamWrite(nullptr, 3));
}

} // namespace
} // namespace standin

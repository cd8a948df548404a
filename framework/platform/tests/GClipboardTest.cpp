/*
 * Checks what PWin32Clipboard places on the Windows clipboard and what it reads back. Text goes in
 * through GClipboard, and Raw examines the result with the system's calls, so an error common to
 * its writing and reading cannot hide. The fixture needs the platform layer before the clipboard
 * object and removes them in reverse order. The clipboard belongs to the whole session, so another
 * program that uses it meanwhile can disturb a test.
 */
#include "GClipboard.h"
#include "win32/PWin32Clipboard.h"

#include "GFileTestSupport.h"
#include "GUnicodeEncoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

/// The bytes of a clipboard format up to the end of its block, read with the system's calls.
std::string Raw(UINT format)
{
    std::string bytes;
    // The markers for failure contain no zero, so UpToZero turns them into "<no zero>" and the
    // comparison fails.
    if (!OpenClipboard(nullptr)) return "<not open>";
    if (HANDLE block = GetClipboardData(format)) {
        if (const char* data = static_cast<const char*>(GlobalLock(block))) {
            // A global block can be larger than was asked for, so bytes may follow the text;
            // UpToZero cuts them off.
            bytes.assign(data, GlobalSize(block));
            GlobalUnlock(block);
        }
    } else {
        bytes = "<none>";
    }
    CloseClipboard();
    return bytes;
}

/// Text up to its terminating zero: one byte for CF_TEXT, two for CF_UNICODETEXT.
std::string UpToZero(const std::string& bytes, size_t unit)
{
    // Steps by whole units: in UTF-16 the letter o is 6F 00, and its zero byte must not end the
    // text.
    for (size_t i = 0; i + unit <= bytes.size(); i += unit)
        if (bytes.compare(i, unit, std::string(unit, '\0')) == 0) return bytes.substr(0, i);
    return "<no zero>";
}

std::string Units(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

class GClipboardTest : public GPlatformTestBase
{
protected:
    void SetUp() override
    {
        GPlatformLayer::Initialize();
        GClipboard::SetInstance(new PWin32Clipboard);
    }
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        GClipboard::SetInstance(nullptr);
        GPlatformLayer::Finalize();
        GPlatformTestBase::TearDown();
    }
};

TEST_F(GClipboardTest, SetTextPutsPlatformLineEndsInBothFormats)
{
    GClipboard* clipboard = GClipboard::GetInstance();
    const std::u16string lines = u"one\ntwo\r\nthr\u00e9e";
    clipboard->SetText(GString(reinterpret_cast<const unsigned char*>(lines.c_str()), int32_t(2 * lines.size()),
                               GUnicodeEncoding::GetInstance(), false));
    EXPECT_EQ(Units(u"one\r\ntwo\r\nthr\u00e9e"), UpToZero(Raw(CF_UNICODETEXT), 2));
    EXPECT_EQ("one\r\ntwo\r\nthr\xe9" "e", UpToZero(Raw(CF_TEXT), 1));
    // Counts characters without the final zero: 3 + 2 + 3 + 2 + 5.
    EXPECT_EQ(15, clipboard->GetTextLength());

    GString text("stale");
    clipboard->GetText(text);
    EXPECT_EQ(Units(u"one\r\ntwo\r\nthr\u00e9e"), Text(text.GetBuffer(GUnicodeEncoding::GetInstance())));
}

TEST_F(GClipboardTest, SetTextDataPlacesTheBytesAsSingleByteTextOnly)
{
    GClipboard* clipboard = GClipboard::GetInstance();
    clipboard->SetText(GString("earlier"));
    clipboard->SetTextData(GBuffer("a\nb"));
    EXPECT_EQ("a\nb", UpToZero(Raw(CF_TEXT), 1));
    // A length of 3 also shows that "earlier", with its 7 letters, is gone.
    EXPECT_EQ(3, clipboard->GetTextLength());
    GString text;
    clipboard->GetText(text);
    EXPECT_EQ("a\nb", Text(text));
}

TEST_F(GClipboardTest, AnEmptyClipboardGivesAnEmptyTextAndLengthZero)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    GString text("stale");
    GClipboard::GetInstance()->GetText(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(0, GClipboard::GetInstance()->GetTextLength());
}

} // namespace

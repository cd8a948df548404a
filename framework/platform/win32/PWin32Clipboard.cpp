/*
 * Moves text between the framework's strings and the Windows clipboard. Each public operation
 * holds a GClipboardScope for its whole length and gives up quietly when the clipboard cannot be
 * opened. Reading goes through Read, which cuts a format's block at its first zero unit; writing
 * goes through Place, which allocates the block and hands it over.
 */
#include "PWin32Clipboard.h"

#include "GBufferSupport.h"
#include "GPlatformEncoding.h"
#include "GUnicodeEncoding.h"
#include "PWin32WideString.h"

#include <windows.h>

#include <cstring>

namespace {

/// The clipboard open, without an owner window, for the scope; IsOpen tells whether that worked.
class GClipboardScope
{
public:
    GClipboardScope() : mOpen(::OpenClipboard(nullptr) != FALSE) {}
    ~GClipboardScope()
    {
        if (mOpen) ::CloseClipboard();
    }
    // A copy would close the clipboard a second time.
    GClipboardScope(const GClipboardScope&) = delete;
    GClipboardScope& operator=(const GClipboardScope&) = delete;
    bool IsOpen() const { return mOpen; }

private:
    bool mOpen;
};

/// Places the bytes and `zeros` terminating zero bytes as the format; the system owns the block
/// once it is placed.
void Place(UINT format, const unsigned char* bytes, size_t size, size_t zeros)
{
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + zeros);
    if (!block) return;
    void* target = ::GlobalLock(block);
    // Until SetClipboardData succeeds the block is still ours, so both failure paths free it;
    // after success it must not be freed.
    if (!target) {
        ::GlobalFree(block);
        return;
    }
    if (size) std::memcpy(target, bytes, size);
    std::memset(static_cast<unsigned char*>(target) + size, 0, zeros);
    ::GlobalUnlock(block);
    if (!::SetClipboardData(format, block)) ::GlobalFree(block);
}

/// The bytes of the format's block up to its first zero unit of `unitSize` bytes.
GBuffer Read(UINT format, size_t unitSize)
{
    GBuffer bytes;
    HANDLE block = ::GetClipboardData(format);
    if (!block) return bytes;
    const auto* data = static_cast<const unsigned char*>(::GlobalLock(block));
    if (!data) return bytes;
    // Rounded down to whole units, so the scan never reads past the block: 7 bytes of 2-byte units
    // give 6. Text without a terminator ends there.
    const size_t size = ::GlobalSize(block) / unitSize * unitSize;
    size_t length = 0;
    while (length < size) {
        bool zero = true;
        // All bytes of a unit must be zero: in UTF-16 the bytes 41 00 00 00 give length 2, since
        // 41 00 is a character.
        for (size_t i = 0; i < unitSize; ++i) zero = zero && data[length + i] == 0;
        if (zero) break;
        length += unitSize;
    }
    bytes.Set(data, static_cast<int32_t>(length));
    ::GlobalUnlock(block);
    return bytes;
}

} // namespace

int32_t PWin32Clipboard::GetTextLength()
{
    const GClipboardScope scope;
    if (!scope.IsOpen()) return 0;
    return Read(CF_TEXT, 1).GetLength();
}

void PWin32Clipboard::GetText(GString& text)
{
    // Cleared first, so the text is empty when the clipboard cannot be opened or has neither
    // format.
    text = GString();
    const GClipboardScope scope;
    if (!scope.IsOpen()) return;
    UINT formats[] = {CF_UNICODETEXT, CF_TEXT};
    const int format = ::GetPriorityClipboardFormat(formats, 2);
    if (format == CF_UNICODETEXT)
        text = GString(Read(CF_UNICODETEXT, 2), GUnicodeEncoding::GetInstance(), false);
    else if (format == CF_TEXT)
        text = GString(Read(CF_TEXT, 1), GPlatformEncoding::GetInstance(), false);
}

void PWin32Clipboard::SetText(const GString& text)
{
    const GClipboardScope scope;
    if (!scope.IsOpen()) return;
    ::EmptyClipboard();
    GBuffer units = text.GetBuffer(GUnicodeEncoding::GetInstance());
    GBufferSupport::UniPlatformLineEndings(units);
    Place(CF_UNICODETEXT, units.GetPtr(), static_cast<size_t>(units.GetLength()), 2);
    // Made from the units after the line-ending step, so both formats start from the same text.
    const GBuffer bytes =
        GString(units, GUnicodeEncoding::GetInstance(), false).GetBuffer(GPlatformEncoding::GetInstance());
    Place(CF_TEXT, bytes.GetPtr(), static_cast<size_t>(bytes.GetLength()), 1);
}

void PWin32Clipboard::SetTextData(const GBuffer& data)
{
    const GClipboardScope scope;
    if (!scope.IsOpen()) return;
    ::EmptyClipboard();
    // The bytes go out as they are, with no conversion of encoding or line endings.
    Place(CF_TEXT, data.GetPtr(), static_cast<size_t>(data.GetLength()), 1);
}

// framework/platform/win32/PWin32Clipboard.h - the Windows clipboard.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32CLIPBOARD_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32CLIPBOARD_H

#include "GClipboard.h"

/// Opens the clipboard without an owner window around each operation. Text goes on it as
/// CF_UNICODETEXT (UTF-16) and CF_TEXT (the platform code page), each zero-terminated in a
/// movable global block.
class PWin32Clipboard : public GClipboard
{
public:
    PWin32Clipboard() = default;
    ~PWin32Clipboard() override = default;

    /// The CF_TEXT text's bytes up to its first zero.
    int32_t GetTextLength() override;
    /// CF_UNICODETEXT when the clipboard has it, otherwise CF_TEXT in the platform code page.
    void GetText(GString& text) override;
    void SetText(const GString& text) override;
    void SetTextData(const GBuffer& data) override;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32CLIPBOARD_H

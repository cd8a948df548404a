// framework/platform/GClipboard.h - text on the system clipboard.
#ifndef FRAMEWORK_PLATFORM_GCLIPBOARD_H
#define FRAMEWORK_PLATFORM_GCLIPBOARD_H

#include "GBuffer.h"
#include "GString.h"

#include <cstdint>

/// A replaceable singleton, installed by the desktop services layer. Operations that cannot
/// reach the clipboard do nothing; reads then give an empty text or 0.
class GClipboard
{
public:
    GClipboard(const GClipboard&) = delete;
    GClipboard& operator=(const GClipboard&) = delete;
    /// The length in bytes of the single-byte text.
    virtual int32_t GetTextLength() = 0;
    /// Replaces `text` with the clipboard's text, Unicode preferred.
    virtual void GetText(GString& text) = 0;
    /// Replaces the clipboard's content by the text, line ends made the platform's, as Unicode
    /// and as single-byte text.
    virtual void SetText(const GString& text) = 0;
    /// Replaces the clipboard's content by the bytes as single-byte text.
    virtual void SetTextData(const GBuffer& data) = 0;

    /// The installed clipboard, or null.
    static GClipboard* GetInstance() { return sInstance; }
    /// Deletes the installed clipboard and installs this one (may be null).
    static void SetInstance(GClipboard* clipboard);

protected:
    GClipboard() = default;
    virtual ~GClipboard() = default;

private:
    static GClipboard* sInstance;
};

#endif // FRAMEWORK_PLATFORM_GCLIPBOARD_H

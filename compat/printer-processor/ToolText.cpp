/*
 * Converts text to UTF-8 for printing; an exception's description takes the same way, with its
 * number standing in when the description is empty.
 */
#include "ToolText.h"

#include "GBuffer.h"
#include "GUTF8Encoding.h"

std::string ToolText::Utf8(const GString& text)
{
    const GBuffer bytes = text.GetBuffer(GUTF8Encoding::GetInstance());
    // The length is passed along, so the bytes need no terminating zero.
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

std::string ToolText::Cause(const GException& e)
{
    const std::string text = Utf8(e.GetDescription());
    return text.empty() ? "message " + std::to_string(e.GetExceptionID()) : text;
}

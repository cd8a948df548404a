// compat/printer-processor/ToolText.h - the texts of the printer-processor tools' one-line causes.
#ifndef COMPAT_PRINTER_PROCESSOR_TOOLTEXT_H
#define COMPAT_PRINTER_PROCESSOR_TOOLTEXT_H

#include "GException.h"
#include "GString.h"

#include <string>

/// What a tool prints: UTF-8, which a terminal and a test read alike.
class ToolText
{
public:
    ToolText() = delete;

    static std::string Utf8(const GString& text);
    /// The exception's text, or its number where no text is known.
    static std::string Cause(const GException& e);
};

#endif // COMPAT_PRINTER_PROCESSOR_TOOLTEXT_H

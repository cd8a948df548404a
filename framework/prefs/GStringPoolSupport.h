// framework/prefs/GStringPoolSupport.h - feeding the string pool from built-in tables.
#ifndef FRAMEWORK_PREFS_GSTRINGPOOLSUPPORT_H
#define FRAMEWORK_PREFS_GSTRINGPOOLSUPPORT_H

#include "GBuffer.h"
#include "GEncoding.h"
#include "GStringLookup.h"

#include <cstdint>

/// Static functions that fill the string pool.
class GStringPoolSupport
{
public:
    /// Registers `count` rows as default texts of the language's table (made when missing):
    /// each text is decoded with the named encoding after its line breaks became the platform's
    /// (or, with `hex`, after its hex digits became bytes, backslash-n the platform line ending
    /// and backslash-t a tab), and stored with SetDefaultString, so a text the table already has
    /// (from a string file) stays. Texts of an encoding name that GetEncoding does not know are
    /// stored empty, with a null encoding.
    static void AddStringPoolData(const GBuffer& language, const char* encodingName, const GStringPoolDataStruct* rows,
                                  int32_t count, bool hex);
    /// The encoding singleton of an exact name ("WinAnsiEncoding", "MacRomanEncoding",
    /// "UnicodeEncoding", "ShiftJISEncoding", "UTF8Encoding"), or null.
    static GEncoding* GetEncoding(const GBuffer& name);

    /// Nothing to set up: the string pool's own Initialize makes its tables.
    static void Initialize() {}
    /// The default string-file parameters count as not set again.
    static void Finalize() { sDefaultStringFileParamsSet = false; }

    /// Whether default parameters for reading string files were given.
    static bool sDefaultStringFileParamsSet;
};

#endif // FRAMEWORK_PREFS_GSTRINGPOOLSUPPORT_H

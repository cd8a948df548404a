// framework/core/GUnicodeEncoding.h - machine-order UTF-16, glyph names and compatibility data.
#ifndef FRAMEWORK_CORE_GUNICODEENCODING_H
#define FRAMEWORK_CORE_GUNICODEENCODING_H

#include "GBuffer.h"
#include "GDict.h"
#include "GEncoding.h"
#include "GSharedObject.h"
#include "GTable.h"

#include <atomic>
#include <mutex>

/// The hub of every conversion: text as 16-bit units in the machine's byte order. Also knows
/// which glyph names belong to which character (from the glyph list), each character's plain
/// counterpart, and direct paths to the ASCII, MacRoman, WinAnsi and PDFDoc encodings.
/// Initialize must run before the first glyph lookup, Finalize after the last.
class GUnicodeEncoding : public GEncoding
{
public:
    GUnicodeEncoding() = default;

    /// The installed singleton, without a reference of the caller's; null before start-up.
    static GUnicodeEncoding* GetInstance() { return sTheUnicodeEncoding.Get(); }
    /// Takes a reference to p (when not null) and releases the previous instance.
    static void SetInstance(GUnicodeEncoding* p) { sTheUnicodeEncoding = p; }
    /// Builds the glyph dictionaries, the compatibility dictionary and the reverse tables.
    static void Initialize();
    static void Finalize();
    /// Glyph name to character, one entry per glyph-list row.
    static const GDict<GBuffer, unsigned short>& GetCharCodes() { return *GlyphTables(); }
    /// Gives each key of `names` the character GetCharCode gives it (a name outside the glyph
    /// list keeps its value), in one pass over the glyph list: the tables that start with the
    /// framework look their few names up without building the glyph dictionaries.
    static void FindCharCodes(GDict<GBuffer, GCharCode>& names);

    using GEncoding::ConvertTo;
    int32_t ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const override;
    int32_t ConvertTo(const GBuffer& in, const GPDFDocEncoding* to, GBuffer& out) const override;
    int32_t ConvertTo(const GBuffer& in, const GCustomEncoding* to, GBuffer& out) const override;
    int32_t ConvertTo(const GBuffer& in, const GWinAnsiEncoding* to, GBuffer& out) const override;
    int32_t ConvertTo(const GBuffer& in, const GASCIIEncoding* to, GBuffer& out) const override;
    int32_t ConvertTo(const GBuffer& in, const GMacRomanEncoding* to, GBuffer& out) const override;
    /// Copies the units unchanged.
    int32_t ConvertTo(const GBuffer& in, const GUnicodeEncoding* to, GBuffer& out) const override;
    /// The character's preferred glyph name. Codes of length 1 or 2 are looked up by value.
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    /// The character of a glyph name as a 2-byte code, or an empty code.
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    const GBuffer& GetASCIIDescription() const override { return sUnicodeDescription; }
    /// Composes the text (EnsureComposedUnicode).
    void Normalize(GBuffer& text) const override;
    /// Twice the number of 16-bit units before the first zero unit.
    int32_t GetLength(const unsigned char* text) const override;

    /// All glyph names of a character, the preferred one first: the shortest name that is not a
    /// dingbat name ("a" and a number), the earliest in glyph-list order among equals.
    virtual void GetGlyphNameTable(const GCharCode& code, GTable<GBuffer>& names) const;
    /// The plain counterpart of a compatibility character; false, `compat` untouched, if none.
    virtual bool GetCompatChar(const GCharCode& code, GCharCode& compat) const;
    /// Replaces decomposed sequences by precomposed characters in place.
    virtual GBuffer& EnsureComposedUnicode(GBuffer& text) const;

private:
    ~GUnicodeEncoding() override = default;

    /// The glyph-name dictionaries are built at the first lookup after Initialize, not by it: a
    /// process that never looks a glyph up (a short-lived tool) does not pay for them. Returns
    /// the name-to-character dictionary, null outside Initialize and Finalize.
    static const GDict<GBuffer, unsigned short>* GlyphTables();
    static void BuildGlyphTables();

    static GSharedObject<GUnicodeEncoding> sTheUnicodeEncoding;
    static const GBuffer sUnicodeDescription;
    /// Set by Initialize, cleared by Finalize.
    static std::atomic<bool> sInitialized;
    /// Set once the dictionaries below are built (release), read before they are used (acquire).
    static std::atomic<bool> sGlyphTablesBuilt;
    static std::mutex sGlyphTablesLock;
    static GDict<GBuffer, unsigned short>* sCharCodes;
    static GDict<unsigned short, GBuffer>* sGlyphNames;
    /// Owns its tables: a GTable is not relocatable, so the dictionary holds pointers.
    static GDict<unsigned short, GTable<GBuffer>*>* sGlyphNameTables;
    static GDict<unsigned short, unsigned short>* sUnicodeCompatCharsDict;
    static unsigned char sMacRomanCodes[256];
    static unsigned char sWinAnsiCodes[256];
    static unsigned char sPDFDocCodes[256];
};

#endif // FRAMEWORK_CORE_GUNICODEENCODING_H

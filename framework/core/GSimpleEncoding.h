// framework/core/GSimpleEncoding.h - a table-driven single-byte encoding.
#ifndef FRAMEWORK_CORE_GSIMPLEENCODING_H
#define FRAMEWORK_CORE_GSIMPLEENCODING_H

#include "GBuffer.h"
#include "GCharCode.h"
#include "GDict.h"
#include "GEncoding.h"
#include "GTable.h"

/// A single-byte encoding (codes 0 to 255) read from tables of glyph names and Unicode values.
/// Filled by its constructor or by its owner right after construction, read-only afterwards.
class GSimpleEncoding : public GCustomEncoding
{
public:
    /// "SimpleEncoding", for callers that build their own table.
    static const GBuffer sSimpleDescription;

    explicit GSimpleEncoding(const GBuffer& description);
    ~GSimpleEncoding() override = default;

    using GEncoding::ConvertTo;
    int32_t ConvertTo(const GBuffer& in, const GUnicodeEncoding* to, GBuffer& out) const override;
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    const GBuffer& GetASCIIDescription() const override { return mDescription; }
    int32_t ConvertFromUnicode(const GBuffer& unicode, GBuffer& out) const override;

    /// Whether the code has a glyph name or a Unicode value.
    bool HasMapping(unsigned char code) const { return mNamed[code] || mUnitByCode[code] != cNoUnit; }

    /// Gives `code` the glyph name (when `force` or when the name is not empty) and the 2-byte
    /// Unicode character (when not empty). The reverse lookups keep the first code entered for a
    /// name and for a character; a later mapping of the same code does not remove them.
    void AddMapping(unsigned char code, const GBuffer& name, const GCharCode& unicode, bool force);
    void AddMapping(unsigned char code, const GBuffer& name, unsigned short unicode);
    void AddMapping(unsigned char code, const GBuffer& name);
    void AddMapping(unsigned char code, const GCharCode& unicode);
    void AddMapping(unsigned char code, unsigned short unicode);

private:
    /// Gives `unit` the code unless it has one already.
    void AddCodeOfUnit(uint16_t unit, unsigned char code);

    /// Values of mUnitByCode above the 16-bit units.
    static constexpr uint32_t cNoUnit = 0x10000, cSeveralUnits = 0x10001;

    GBuffer mDescription;
    GTable<GBuffer> mGlyphNames;
    GTable<bool> mNamed;
    GDict<GBuffer, unsigned char> mCodeByName;
    /// The code's Unicode unit, cNoUnit or cSeveralUnits: a flat table, as decoding looks up
    /// every byte.
    uint32_t mUnitByCode[256];
    /// The three longest runs of codes that decode to themselves, longest first, each first and
    /// last; the longest stands for missing ones (all empty, 1 and 0, while no code decodes so).
    static constexpr int32_t cSelfRuns = 3;
    int32_t mSelfFirst[cSelfRuns] = {1, 1, 1}, mSelfLast[cSelfRuns] = {};
    /// Bit c is set while code c decodes to itself.
    uint64_t mSelfCodes[4] = {};
    /// The code of each 16-bit unit, -1 where it has none: pages of 256 entries, one for each
    /// high byte that has codes, found through mPageOf; page 0 is all -1 and serves the others.
    GTable<int16_t> mCodePages;
    uint16_t mPageOf[256] = {};
    /// The longest run of units below 0x80 whose codes are themselves, first and last (empty
    /// while none are).
    int32_t mUnitSelfFirst = 1, mUnitSelfLast = 0;
    /// Bit u is set when unit u (below 0x80) has code u.
    uint64_t mSelfUnits[2] = {};
};

#endif // FRAMEWORK_CORE_GSIMPLEENCODING_H

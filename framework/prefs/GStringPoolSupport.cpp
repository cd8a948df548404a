#include "GStringPoolSupport.h"

#include "GASCIIEncoding.h"
#include "GBufferSupport.h"
#include "GMacRomanEncoding.h"
#include "GPlatformEncoding.h"
#include "GString.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <cstring>

namespace {

uint32_t HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0xFFFFFFFFu;  // not validated: all bits set
}

// The hex form of a built-in text: two digits per byte, high digit first (an odd last digit is
// dropped); a backslash followed by "n" or "t" becomes the platform line ending or a tab.
void DecodeHexText(const char* digits, GBuffer& out)
{
    GBuffer lineEnding("\n");
    GBufferSupport::ASCIIPlatformLineEndings(lineEnding);
    out.Clear();
    const size_t n = std::strlen(digits);
    unsigned char previous = 0;
    for (size_t i = 0; i + 1 < n; i += 2) {
        const unsigned char byte = static_cast<unsigned char>(
            (HexValue(static_cast<unsigned char>(digits[i])) << 4) | HexValue(static_cast<unsigned char>(digits[i + 1])));
        const bool escaped = GBufferSupport::IsBackSlashCharacter(previous) && (byte == 'n' || byte == 't');
        if (!escaped) {
            out += byte;
        } else {
            out.SetLength(out.GetLength() - 1);  // the backslash already written
            if (byte == 'n') out += lineEnding;
            else out += static_cast<unsigned char>('\t');
        }
        previous = byte;
    }
}

} // namespace

bool GStringPoolSupport::sDefaultStringFileParamsSet = false;

void GStringPoolSupport::AddStringPoolData(const GBuffer& language, const char* encodingName,
                                           const GStringPoolDataStruct* rows, int32_t count, bool hex)
{
    GEncoding* encoding = GetEncoding(GBuffer(encodingName));
    // Language codes are ASCII, so a table of an unknown encoding still lands under its code.
    const GString code(language, encoding ? encoding : GASCIIEncoding::GetInstance(), true);
    GStringPoolTable& table = GStringPool::GetTable(code);
    int32_t id = -1;
    for (int32_t i = 0; i < count; ++i) {
        id = rows[i].mID == -1 ? id + 1 : rows[i].mID;
        GString text;
        if (encoding) {
            GBuffer bytes;
            if (hex) {
                DecodeHexText(rows[i].mText, bytes);
            } else {
                bytes = GBuffer(rows[i].mText);
                GBufferSupport::ASCIIPlatformLineEndings(bytes);
            }
            text.Set(bytes, encoding, true);
        }
        table.SetDefaultString(id, text, encoding);
    }
}

GEncoding* GStringPoolSupport::GetEncoding(const GBuffer& name)
{
    if (name == GBuffer("WinAnsiEncoding")) return GWinAnsiEncoding::GetInstance();
    if (name == GBuffer("MacRomanEncoding")) return GMacRomanEncoding::GetInstance();
    if (name == GBuffer("UnicodeEncoding")) return GUnicodeEncoding::GetInstance();
    if (name == GBuffer("ShiftJISEncoding")) return GShiftJISEncoding::GetInstance();
    if (name == GBuffer("UTF8Encoding")) return GUTF8Encoding::GetInstance();
    return nullptr;
}

/*
 * Converts whole buffers to and from hex text. Two of the conversions wrap the input in a memory
 * stream, put a hex filter over it and collect the filter's output; the third pairs the digits
 * itself, without a filter, and also resolves backslash escapes.
 */
#include "GHexSupport.h"

#include "GBuffer.h"
#include "GBufferSupport.h"
#include "GHexDecode.h"
#include "GHexEncode.h"
#include "GMemoryInStream.h"
#include "GStreamSupport.h"
#include "GStringSupport.h"

namespace {

int DigitOrAllBits(unsigned char c)
{
    const int value = GStringSupport::HexDigitValue(c);
    return value < 0 ? 0xFF : value;
}

} // namespace

void GHexSupport::SetToHexBuffer(const GBuffer& data, GBuffer& out)
{
    GMemoryInStream source(data);
    GHexEncode encoder(source, false);
    out.Allocate(out.GetLength() + 2 * data.GetLength());
    GStreamSupport::GetContent(encoder, out);
}

void GHexSupport::SetFromHexBuffer(const GBuffer& hex, GBuffer& out)
{
    GMemoryInStream source(hex);
    GHexDecode decoder(source);
    out.Allocate(out.GetLength() + hex.GetLength() / 2);
    GStreamSupport::GetContent(decoder, out);
}

void GHexSupport::SetFromHexArray(const unsigned char* digits, int32_t n, GBuffer& out)
{
    // The digits must not lie in out's own storage, which is emptied before they are read.
    out.Clear();
    if (n <= 0) return;
    out.Allocate(n / 2 + 2);
    // The platform line ending, as GBufferSupport::SetLineEnding set it.
    GBuffer eol;
    eol += static_cast<unsigned char>('\n');
    GBufferSupport::ASCIIPlatformLineEndings(eol);
    int previous = -1;
    for (int32_t i = 0; i + 1 < n; i += 2) {
        // The mask drops the excess bits of a bad high digit: "G1" gives 0xF1, whereas "1G" gives
        // 0xFF.
        const int byte = ((DigitOrAllBits(digits[i]) << 4) | DigitOrAllBits(digits[i + 1])) & 0xFF;
        const bool escaped = previous >= 0 && GBufferSupport::IsBackSlashCharacter(static_cast<unsigned char>(previous));
        if (escaped && byte == 'n') {
            // The backslash was already written as an ordinary byte, so it is taken off again.
            out.SetLength(out.GetLength() - 1);
            out += eol;
        } else if (escaped && byte == 't') {
            out.SetLength(out.GetLength() - 1);
            out += static_cast<unsigned char>('\t');
        } else {
            out += static_cast<unsigned char>(byte);
        }
        previous = byte;
    }
}

#include "GHexSupport.h"

#include "GBuffer.h"
#include "GHexEncode.h"
#include "GMemoryInStream.h"

void GHexSupport::SetToHexBuffer(const GBuffer& data, GBuffer& out)
{
    GMemoryInStream source(data);
    GHexEncode encoder(source, false);
    GBuffer chunk;
    while (encoder.Read(chunk, 102400) > 0) out += chunk;
}

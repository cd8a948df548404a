// Feeds arbitrary bytes to the resource-fork reader as a fork. Besides not crashing and not
// asking for memory a forged length names, every resource handed out must lie inside the fork,
// its data stream must deliver exactly its length, and its parameters must come back the same.
#include "../../../core/tests/GBuiltInEncodings.h"
#include "GASCIIEncoding.h"
#include "GException.h"
#include "GForkBase.h"
#include "GMacResource.h"
#include "GMacResourceIterator.h"
#include "GMacResourcePostInStream.h"
#include "GMacRomanEncoding.h"
#include "GMemoryInStream.h"
#include "GPDFDocEncoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"
#include "PWinForkImp.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

/// Enough to reach every entry a small input can hold, few enough to keep each run short.
constexpr uint32_t cMaxTypes = 512, cMaxResources = 512;

void Check(bool condition)
{
    if (!condition) std::abort();
}

void CheckResource(const GMacResourceDataIterator& resources, size_t forkSize)
{
    const GMacResourceData& data = resources.GetResourceData();
    Check(uint64_t(data.GetOffset()) + data.GetLength() <= forkSize);
    GDict<GString, GString> params;
    data.GetParams(params);
    GMacResourceData copy;
    copy.SetParams(params);
    Check(copy.GetResourceID() == data.GetResourceID() && copy.GetOffset() == data.GetOffset() &&
          copy.GetLength() == data.GetLength());
    const std::unique_ptr<GInStream> stream(resources.CreateData());
    Check(!stream == (data.GetLength() == 0));
    if (!stream) return;
    GBuffer piece;
    uint64_t delivered = 0;
    for (int32_t got; (got = stream->Read(piece, 4096)) > 0;) delivered += uint32_t(got);
    Check(delivered == data.GetLength());
}

void WalkTypes(const GBuffer& fork)
{
    GMemoryInStream source(fork);
    GMacResourceTypeIterator types(source);
    for (uint32_t t = 0; t < cMaxTypes && types.Next(); ++t) {
        GMacResourceDataIterator resources(source, types.GetResourceType());
        try {
            for (uint32_t r = 0; r < cMaxResources && resources.Next(); ++r)
                CheckResource(resources, size_t(fork.GetLength()));
        } catch (const GSimpleException&) {
            // A damaged entry ends this type; the next may be whole.
        }
    }
}

void JoinPost(const GBuffer& fork)
{
    GMemoryInStream source(fork);
    const GMacResource resources(source);
    // No data fork: a kind-4 record ends the font there.
    GMacResourcePostInStream font(GForkBase<PWinForkImp>(GPathName("C:/no such folder/font data")), resources);
    GBuffer piece;
    while (font.Read(piece, 1000) > 0) Check(piece.GetLength() <= 1000);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartBuiltInEncodings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GBuffer fork(data, static_cast<int32_t>(size));
    try {
        WalkTypes(fork);
    } catch (const GSimpleException&) {
        // A damaged header or map: the reader refuses the fork.
    }
    try {
        JoinPost(fork);
    } catch (const GSimpleException&) {
    }
    return 0;
}

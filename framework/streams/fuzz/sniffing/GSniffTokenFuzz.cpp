// Feeds arbitrary bytes to the tokenizer and to every stream-type test. Besides not crashing:
// the tokens cover the input exactly, the type found passes its own test, and sniffing never
// moves the stream.
#include "GBuffer.h"
#include "GDict.h"
#include "GInStreamTokenizer.h"
#include "GMemoryInStream.h"
#include "GStreamSupport.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GInStreamTokenizer::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GBuffer input(data, static_cast<int32_t>(size));

    GDict<GBuffer, uint32_t> keywords;
    keywords.Put(GBuffer("if"), 1);
    keywords.Put(GBuffer("end"), 2);
    GInStreamTokenizer tokens(input, keywords, GInStreamTokenizer::cDefaultSeparators);
    GBuffer joined;
    for (;;) {
        const int32_t kind = tokens.GetNextToken();
        if (kind == GInStreamTokenizer::cEnd) break;
        Check(!tokens.GetTokenBuffer().IsEmpty());
        Check(kind != GInStreamTokenizer::cSeparator || tokens.GetTokenBuffer().GetLength() == 1);
        joined += tokens.GetTokenBuffer();
        tokens.GetReal();
        tokens.GetInt();
    }
    Check(joined == input);
    Check(tokens.GetStreamPos() == input.GetLength());

    // The type found passes its own test on its own.
    GMemoryInStream whole(input);
    const GTypeEnums::Types type = GStreamSupport::GetStreamType(whole);
    Check(type <= GTypeEnums::cEmpty || GStreamSupport::StreamIsOfType(whole, type));
    for (int32_t t = 0; t <= 23; ++t) GStreamSupport::StreamIsOfType(whole, static_cast<GTypeEnums::Types>(t));

    // From a position: the stream stays there.
    GMemoryInStream stream(input);
    GBuffer first;
    stream.Read(first, 1);
    GStreamSupport::GetStreamType(stream);
    int32_t length = 0;
    GStreamSupport::StreamIsOpenTypeEmbeddable(stream, length);
    Check(length == input.GetLength() - (size > 0 ? 1 : 0));
    GBuffer next;
    Check(stream.Read(next, 1) == (size > 1 ? 1 : -1));
    if (size > 1) Check(next[0] == data[1]);
    return 0;
}

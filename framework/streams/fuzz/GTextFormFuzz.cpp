// Feeds arbitrary bytes to the dictionary and table text readers. Besides not crashing, every
// dictionary written back must read back with the same keys, and a second round must not change
// the values any more.
#include "../../core/tests/GBuiltInEncodings.h"
#include "GASCIIEncoding.h"
#include "GDict.h"
#include "GException.h"
#include "GMacExpertEncoding.h"
#include "GMacRomanEncoding.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"
#include "GPDFDocEncoding.h"
#include "GStandardEncoding.h"
#include "GStringTableText.h"
#include "GBin2TextStream.h"
#include "GBufferedInStreamDecorator.h"
#include "GText2BinStream.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <class Dict>
GBuffer Write(const Dict& dict, const GEncoding* encoding)
{
    GBuffer bytes;
    GMemoryOutStream target(bytes);
    GText2BinStream out(target, encoding);
    dict.WriteText(out);
    return bytes;
}

/// With a null encoding the reader takes it from a byte-order mark, else the platform's. Bytes
/// that are not text in it end the reading with 2452; what was read before stays.
template <class Dict>
void Read(Dict& dict, const GBuffer& bytes, const GEncoding* encoding)
{
    GMemoryInStream source(bytes);
    GBin2TextStream in(source, encoding);
    try {
        dict.ReadText(in);
    } catch (const GSimpleException& e) {
        if (e.GetExceptionID() != 2452) throw;
    }
}

void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartBuiltInEncodings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GBuffer input(data, static_cast<int32_t>(size));

    // Byte keys: each key read must come back from what the writer makes of it.
    GDict<GBuffer, GString> first, second, third;
    Read(first, input, nullptr);
    const GBuffer text = Write(first, GUTF8Encoding::GetInstance());
    Read(second, text, GUTF8Encoding::GetInstance());
    Check(second.GetCount() == first.GetCount());
    {
        GDictIterator<GBuffer, GString> it(first);
        const GBuffer* key;
        const GString* value;
        while (it.Next(key, value)) Check(second.Find(*key));
    }
    Read(third, Write(second, GUnicodeEncoding::GetInstance()), nullptr);
    Check(third.GetCount() == second.GetCount());
    {
        GDictIterator<GBuffer, GString> it(second);
        const GBuffer* key;
        const GString* value;
        while (it.Next(key, value)) {
            const GString* again = third.GetValuePtr(*key);
            Check(again && *again == *value);
        }
    }

    GDict<GString, GString> named;
    Read(named, input, nullptr);
    Write(named, GUTF8Encoding::GetInstance());

    // The same input through a small read cache, as files are read.
    GMemoryInStream source(input);
    GBufferedInStreamDecorator buffered(source, 1024);
    GBin2TextStream in(buffered, nullptr);
    GTable<GString> table;
    try {
        GStringTableText::Read(table, in);
    } catch (const GSimpleException& e) {
        if (e.GetExceptionID() != 2452) throw;
    }
    return 0;
}

// Feeds arbitrary bytes to the preference text reader, as a preference file is read. Besides not
// crashing, whatever it read must write and read back to equal content, in UTF-16 and in UTF-8,
// and text read as UTF-8 keeps its bytes that are not UTF-8.
#include "../../core/tests/GBuiltInEncodings.h"
#include "GASCIIEncoding.h"
#include "GDictListReader.h"
#include "GException.h"
#include "GMacRomanEncoding.h"
#include "GMessageIDs.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"
#include "GPDFDocEncoding.h"
#include "GPrefMemoryModule.h"
#include "GUTF8Encoding.h"
#include "GUTF8Sequence.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <cstdint>
#include <cstdlib>

namespace {

/// A module whose groups the target fills and compares directly.
class GFuzzModule : public GPrefMemoryModule
{
public:
    using GPrefModule::GetGroups;
};

void Check(bool condition)
{
    if (!condition) std::abort();
}

/// Bytes that are not text in the encoding end the reading with 2452; what was read before stays.
void Read(GPrefGroups& groups, const GBuffer& bytes, const GEncoding* encoding)
{
    GMemoryInStream source(bytes);
    GDictBufferReader<GBuffer, GString> reader(&groups);
    try {
        reader.ReadFromStream(source, encoding);
    } catch (const GSimpleException& e) {
        if (e.GetExceptionID() != GMessageID::cInvalidDataToDecode) throw;
    }
}

GBuffer Write(const GFuzzModule& module, const GEncoding* encoding)
{
    GBuffer bytes;
    GMemoryOutStream out(bytes);
    module.GetPrefsDataToStream(out, encoding);
    return bytes;
}

/// Same groups with the same keys; with `values` also the same values.
void CheckSame(const GPrefGroups& a, const GPrefGroups& b, bool values)
{
    Check(a.GetCount() == b.GetCount());
    GDictIterator<GBuffer, GDict<GBuffer, GString>> groups(a);
    const GBuffer* name;
    const GDict<GBuffer, GString>* entries;
    while (groups.Next(name, entries)) {
        const GDict<GBuffer, GString>* other = b.GetValuePtr(*name);
        // Empty groups are not written.
        if (entries->GetCount() == 0) continue;
        Check(other && other->GetCount() == entries->GetCount());
        GDictIterator<GBuffer, GString> it(*entries);
        const GBuffer* key;
        const GString* value;
        while (it.Next(key, value)) {
            const GString* again = other->GetValuePtr(*key);
            Check(again && (!values || *again == *value));
        }
    }
}

/// The groups without the empty ones, which a written text leaves out.
void DropEmptyGroups(GPrefGroups& groups)
{
    GTable<GBuffer> empty;
    GDictIterator<GBuffer, GDict<GBuffer, GString>> it(groups);
    const GBuffer* name;
    const GDict<GBuffer, GString>* entries;
    while (it.Next(name, entries))
        if (entries->GetCount() == 0) empty.Append(*name);
    for (int32_t i = 0; i < empty.GetCount(); ++i) groups.Remove(empty[i]);
}

/// Whether the text starts with a mark of 16-bit Unicode, which decides over the encoding given.
bool IsMarked16(const GBuffer& bytes)
{
    return bytes.GetLength() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
}

/// The escapes U+DC80..U+DCFF of a value, in their order.
GBuffer Escapes(const GString& value)
{
    GBuffer escapes;
    const GBuffer units = value.GetBuffer(GUnicodeEncoding::GetInstance());
    for (int32_t i = 0; i < units.GetLength() / 2; ++i)
        if (GUTF8Sequence::IsEscape(units.GetWordAt(i))) escapes += units.GetWordAt(i);
    return escapes;
}

/// Every value of a holds the escapes of its namesake in b (CheckSame found them all).
void CheckSameEscapes(const GPrefGroups& a, const GPrefGroups& b)
{
    GDictIterator<GBuffer, GDict<GBuffer, GString>> groups(a);
    const GBuffer* name;
    const GDict<GBuffer, GString>* entries;
    while (groups.Next(name, entries)) {
        GDictIterator<GBuffer, GString> it(*entries);
        const GBuffer* key;
        const GString* value;
        while (it.Next(key, value)) Check(Escapes(*value) == Escapes(*b.GetValuePtr(*name)->GetValuePtr(*key)));
    }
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

    // The first reading decides the encoding by the mark, as a shared file is read.
    GFuzzModule first;
    Read(first.GetGroups(), input, nullptr);
    DropEmptyGroups(first.GetGroups());

    // Line breaks in values become CR LF on the first round; keys and names stay as they were.
    GFuzzModule second;
    Read(second.GetGroups(), Write(first, GUnicodeEncoding::GetInstance()), nullptr);
    CheckSame(first.GetGroups(), second.GetGroups(), false);
    CheckSame(second.GetGroups(), first.GetGroups(), false);

    // UTF-8 carries no lone surrogate but the escapes of bytes that are not UTF-8: the first round
    // through it reads any other (and an escape that would join the next into a character) back
    // as U+FFFD. From then on every round gives the very same content, in either encoding.
    GFuzzModule third;
    Read(third.GetGroups(), Write(second, GUTF8Encoding::GetInstance()), GUTF8Encoding::GetInstance());
    CheckSame(second.GetGroups(), third.GetGroups(), false);
    CheckSame(third.GetGroups(), second.GetGroups(), false);
    GFuzzModule fourth;
    Read(fourth.GetGroups(), Write(third, GUnicodeEncoding::GetInstance()), nullptr);
    CheckSame(third.GetGroups(), fourth.GetGroups(), true);
    CheckSame(fourth.GetGroups(), third.GetGroups(), true);
    GFuzzModule fifth;
    Read(fifth.GetGroups(), Write(fourth, GUTF8Encoding::GetInstance()), GUTF8Encoding::GetInstance());
    CheckSame(fourth.GetGroups(), fifth.GetGroups(), true);

    // Read as UTF-8, each byte that is not UTF-8 stays as an escape: written in UTF-8 and read
    // again, the escapes come back as they were, and every later round gives the very same
    // content.
    GFuzzModule utf8;
    Read(utf8.GetGroups(), input, GUTF8Encoding::GetInstance());
    DropEmptyGroups(utf8.GetGroups());
    const GBuffer written = Write(utf8, GUTF8Encoding::GetInstance());
    GFuzzModule utf8Again;
    Read(utf8Again.GetGroups(), written, GUTF8Encoding::GetInstance());
    CheckSame(utf8.GetGroups(), utf8Again.GetGroups(), false);
    CheckSame(utf8Again.GetGroups(), utf8.GetGroups(), false);
    // (A 16-bit mark decides over the encoding, and a 16-bit text may hold any lone surrogate.)
    if (!IsMarked16(input)) CheckSameEscapes(utf8.GetGroups(), utf8Again.GetGroups());
    GFuzzModule utf8Third;
    Read(utf8Third.GetGroups(), Write(utf8Again, GUTF8Encoding::GetInstance()), GUTF8Encoding::GetInstance());
    CheckSame(utf8Again.GetGroups(), utf8Third.GetGroups(), true);
    CheckSame(utf8Third.GetGroups(), utf8Again.GetGroups(), true);

    // The memory module's own reading of a text in its own encoding; it passes the streams'
    // errors on.
    try {
        GPrefMemoryModule fromText(GString(input, GUTF8Encoding::GetInstance(), true));
        GString text;
        fromText.GetPrefsData(text);
    } catch (const GSimpleException& e) {
        if (e.GetExceptionID() != GMessageID::cInvalidDataToDecode) throw;
    }
    return 0;
}

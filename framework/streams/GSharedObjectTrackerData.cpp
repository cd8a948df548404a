// The records' dumps write through the stream family (GText2BinStream and its targets).
#include "GSharedObjectTrackerData.h"

#include "GDebugSupport.h"
#include "GDict.h"
#include "GFileOutStream.h"
#include "GMemoryOutStream.h"
#include "GPathName.h"
#include "GRefCount.h"
#include "GText2BinStream.h"
#include "GUTF8Encoding.h"

#include <cstdint>

namespace {

using GRecords = GDict<unsigned __int64, GString>;

// Spacing between the keys tried for one address; the search in MarkAcquire moves up by this much
// until a key is free.
constexpr unsigned __int64 cKeyStep = 100;

GRecords& Records()
{
    // Built on the first call, so a mark made while other statics are still being initialised
    // finds a ready dictionary.
    static GRecords sRecords;
    return sRecords;
}

GString Rule()
{
    GString rule("\n");
    for (int i = 0; i < 62; ++i) rule += GString("*");
    rule += GString("\n");
    return rule;
}

} // namespace

unsigned __int64 GSharedObjectTrackerData::MarkAcquire(const GRefCount& object, const GString& description)
{
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&object));
    // The shift leaves the low word free for the search: an object at 0x00401000 gets
    // 0x0040100000000000, and a second mark while the first is open gets that plus 100.
    unsigned __int64 key = static_cast<unsigned __int64>(address) << 32;
    while (Records().Find(key)) key += cKeyStep;
    GString record = Rule();
    record += description;
    record += Rule();
    record += GDebugSupport::GetStackDump();
    record += GString("\n\n");
    Records().Put(key, record);
    return key;
}

void GSharedObjectTrackerData::MarkRelease(unsigned __int64& key)
{
    // The record goes before the key is cleared, since the key is what finds it. A released number
    // can be handed out again, so the caller must not keep a copy.
    Records().Remove(key);
    key = 0;
}

void GSharedObjectTrackerData::DumpOpenParsedStreams(GText2BinStream& stream)
{
    GDictIterator<unsigned __int64, GString> records(Records());
    const unsigned __int64* key;
    const GString* record;
    while (records.Next(key, record)) stream.Write(*record);
}

void GSharedObjectTrackerData::DumpOpenParsedStreams(GBuffer& out)
{
    out.Clear();
    GMemoryOutStream target(out);
    // Declared after the target it writes to, so it is destroyed first, while the target still
    // exists.
    GText2BinStream text(target, GUTF8Encoding::GetInstance());
    DumpOpenParsedStreams(text);
}

void GSharedObjectTrackerData::DumpOpenParsedStreams(const char* path)
{
    GFileOutStream target(GPathName(path), true);
    GText2BinStream text(target, GUTF8Encoding::GetInstance());
    DumpOpenParsedStreams(text);
}

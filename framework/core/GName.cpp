#include "GName.h"

#include "GDict.h"
#include "GMutex.h"

#include <cstring>

namespace {

struct NamesDictWithMutex
{
    GMutex mutex;
    GDict<GBuffer, GName::NameData*> names;

    ~NamesDictWithMutex() { names.DeleteAll(); }
};

// A function-local static: made once, safely against two threads using names first at once,
// and destroyed at process exit.
NamesDictWithMutex& GetNamesDictAndMutex()
{
    static NamesDictWithMutex table;
    return table;
}

} // namespace

GName::GName(const char* s)
{
    GBuffer borrowed;
    const int32_t n = static_cast<int32_t>(std::strlen(s));
    borrowed.SetFromStatic(s, n, -1);
    SetBuffer(borrowed);
}

void GName::SetBuffer(const GBuffer& name)
{
    if (mData && mData->bytes == name) return;
    NamesDictWithMutex& table = GetNamesDictAndMutex();
    GMutexLocker lock(table.mutex);
    if (NameData* const* found = table.names.GetValuePtr(name)) {
        mData = *found;
        return;
    }
    NameData* entry = new NameData{name, name.GetHash()};
    entry->bytes.GetPtr();  // terminated before any other thread can see the entry
    table.names.Put(name, entry);
    mData = entry;
}

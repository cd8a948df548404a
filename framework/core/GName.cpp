#include "GName.h"

#include "GDict.h"
#include "GMutex.h"

#include <cstring>
#include <memory>

namespace {

struct NamesDictWithMutex
{
    GMutex mutex;
    GDict<GBuffer, GName::NameData*> names;
    /// The copies of names that came without a lasting terminated text.
    GTable<unsigned char*> texts;

    ~NamesDictWithMutex()
    {
        names.DeleteAll();
        for (int32_t i = 0; i < texts.GetCount(); ++i) delete[] texts[i];
    }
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
    Intern(borrowed, true);
}

void GName::SetBuffer(const GBuffer& name) { Intern(name, false); }

void GName::Intern(const GBuffer& name, bool lasting)
{
    if (mData && mData->bytes == name) return;
    NamesDictWithMutex& table = GetNamesDictAndMutex();
    GMutexLocker lock(table.mutex);
    if (NameData* const* found = table.names.GetValuePtr(name)) {
        mData = *found;
        return;
    }
    // The stored bytes borrow a terminated text that lives as long as the entry: reading a
    // borrowed, terminated buffer (GetPtr and the conversions) never writes, so threads share
    // it without a lock. Owned bytes would get their terminator written on every read.
    GBuffer stored;
    const int32_t n = name.GetLength();
    if (lasting) {
        stored = name;
    } else if (n > 0) {
        table.texts.Grow();  // room first, so that the text is never lost
        unsigned char* text = new unsigned char[n + 2];
        std::memcpy(text, name.GetRawData(), static_cast<size_t>(n));
        text[n] = text[n + 1] = 0;
        table.texts.Append(text);
        stored.SetFromStatic(reinterpret_cast<const char*>(text), n, n + 2);
    }
    std::unique_ptr<NameData> entry(new NameData{stored, name.GetHash()});
    table.names.Put(stored, entry.get());
    mData = entry.release();
}

// framework/core/GName.h - interned names: equal bytes share one stored copy process-wide.
#ifndef FRAMEWORK_CORE_GNAME_H
#define FRAMEWORK_CORE_GNAME_H

#include "GBuffer.h"

#include <cstdint>

/// Copying, hashing and comparing cost a pointer operation; only interning a new or different
/// name takes the process-wide lock. Stored names are never changed or removed while the
/// process runs, so reading them needs no lock: the stored bytes borrow a terminated text, and
/// reading a borrowed, terminated GBuffer (GetPtr, the conversions) never writes to it.
class GName
{
public:
    struct NameData
    {
        GBuffer bytes;
        uint32_t hash;
    };

    GName() = default;
    explicit GName(const GBuffer& name) { SetBuffer(name); }
    /// Borrows s when the name is new: s must live until the process ends (a literal).
    explicit GName(const char* s);

    void SetBuffer(const GBuffer& name);
    /// The bytes' hash, cached; 0 for a GName without name.
    uint32_t GetHash() const { return mData ? mData->hash : 0; }
    /// The stored bytes; only for a GName that holds a name.
    const GBuffer& GetBuffer() const { return mData->bytes; }
    /// The stored text, terminated; reading it writes nothing, as the stored bytes are borrowed.
    operator const char*() const { return static_cast<const char*>(mData->bytes); }
    bool IsEmpty() const { return mData == nullptr; }

    bool operator==(const GName& other) const { return mData == other.mData; }
    bool operator!=(const GName& other) const { return mData != other.mData; }

private:
    /// `lasting`: the name borrows a terminated text that lives until the process ends.
    void Intern(const GBuffer& name, bool lasting);

    const NameData* mData = nullptr;
};

G_DECLARE_RELOCATABLE(GName);

#endif // FRAMEWORK_CORE_GNAME_H

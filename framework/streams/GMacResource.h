// framework/streams/GMacResource.h - reading a classic Mac OS resource fork: its header, its
// resource map, and the type and resource entries.
#ifndef FRAMEWORK_STREAMS_GMACRESOURCE_H
#define FRAMEWORK_STREAMS_GMACRESOURCE_H

#include "GBuffer.h"
#include "GDict.h"
#include "GString.h"
#include "GTriState.h"

#include <cstdint>

class GInStream;

/// The fork's header. The load state is 1 before reading, 0 after a failed read, 2 once read.
class GMacResourceHeader
{
public:
    GMacResourceHeader() = default;
    GMacResourceHeader(const GMacResourceHeader& other) = default;
    GMacResourceHeader& operator=(const GMacResourceHeader& other) = default;
    void Set(const GMacResourceHeader& other) { *this = other; }

    GTriState IsLoaded() const { return mLoaded; }
    void SetLoaded(GTriState loaded) { mLoaded = loaded; }
    uint32_t GetDataOffset() const { return mDataOffset; }
    void SetDataOffset(uint32_t offset) { mDataOffset = offset; }
    uint32_t GetMapOffset() const { return mMapOffset; }
    void SetMapOffset(uint32_t offset) { mMapOffset = offset; }
    uint32_t GetDataLength() const { return mDataLength; }
    void SetDataLength(uint32_t length) { mDataLength = length; }
    uint32_t GetMapLength() const { return mMapLength; }
    void SetMapLength(uint32_t length) { mMapLength = length; }

private:
    GTriState mLoaded = 1;
    uint32_t mDataOffset = 0;
    uint32_t mMapOffset = 0;
    uint32_t mDataLength = 0;
    uint32_t mMapLength = 0;
};

bool operator==(const GMacResourceHeader& a, const GMacResourceHeader& b);
inline bool operator!=(const GMacResourceHeader& a, const GMacResourceHeader& b) { return !(a == b); }

/// The figures of the resource map: offsets made absolute in the fork, and the number of types
/// (the stored count plus 1 in 16 bits, so a stored 0xFFFF gives 0 types).
class GMacResourceMap
{
public:
    GMacResourceMap() = default;
    GMacResourceMap(const GMacResourceMap& other) = default;
    GMacResourceMap& operator=(const GMacResourceMap& other) = default;
    void Set(const GMacResourceMap& other) { *this = other; }

    GTriState IsLoaded() const { return mLoaded; }
    void SetLoaded(GTriState loaded) { mLoaded = loaded; }
    uint32_t GetTypeListOffset() const { return mTypeListOffset; }
    void SetTypeListOffset(uint32_t offset) { mTypeListOffset = offset; }
    uint32_t GetNameListOffset() const { return mNameListOffset; }
    void SetNameListOffset(uint32_t offset) { mNameListOffset = offset; }
    uint16_t GetNumTypes() const { return mNumTypes; }
    void SetNumTypes(uint16_t count) { mNumTypes = count; }

private:
    GTriState mLoaded = 1;
    uint32_t mTypeListOffset = 0;
    uint32_t mNameListOffset = 0;
    uint16_t mNumTypes = 0;
};

bool operator==(const GMacResourceMap& a, const GMacResourceMap& b);
inline bool operator!=(const GMacResourceMap& a, const GMacResourceMap& b) { return !(a == b); }

/// One entry of the type list. The resource type holds the four type bytes in file order in
/// memory (the first character at the lowest address); the number of resources is the stored
/// count plus 1 (up to 65536); the reference-list offset is absolute in the fork.
class GMacResourceType
{
public:
    GMacResourceType() = default;
    GMacResourceType(const GMacResourceType& other) = default;
    GMacResourceType& operator=(const GMacResourceType& other) = default;
    void Set(const GMacResourceType& other) { *this = other; }

    uint32_t GetResourceType() const { return mResourceType; }
    void SetResourceType(uint32_t type) { mResourceType = type; }
    int32_t GetNumResources() const { return mNumResources; }
    void SetNumResources(int32_t count) { mNumResources = count; }
    uint32_t GetReferenceListOffset() const { return mReferenceListOffset; }
    void SetReferenceListOffset(uint32_t offset) { mReferenceListOffset = offset; }

private:
    uint32_t mResourceType = 0;
    int32_t mNumResources = 0;
    uint32_t mReferenceListOffset = 0;
};

bool operator==(const GMacResourceType& a, const GMacResourceType& b);
inline bool operator!=(const GMacResourceType& a, const GMacResourceType& b) { return !(a == b); }

/// One resource: its ID, its raw name bytes (empty without a name), and where its data lies in
/// the fork (the first byte after the length field) and how long it is.
class GMacResourceData
{
public:
    GMacResourceData() = default;
    GMacResourceData(const GMacResourceData& other) = default;
    GMacResourceData& operator=(const GMacResourceData& other) = default;
    void Set(const GMacResourceData& other) { *this = other; }

    int16_t GetResourceID() const { return mResourceID; }
    void SetResourceID(int16_t id) { mResourceID = id; }
    GBuffer GetName() const { return mName; }
    void SetName(const GBuffer& name) { mName = name; }
    uint32_t GetOffset() const { return mOffset; }
    void SetOffset(uint32_t offset) { mOffset = offset; }
    uint32_t GetLength() const { return mLength; }
    void SetLength(uint32_t length) { mLength = length; }

    /// "MacResourceID", "MacResourceOffset" and "MacResourceLength" in decimal, and
    /// "MacResourceName" as text decoded from the first of MacRoman, Shift-JIS, Unicode, ASCII,
    /// WinAnsi, the platform encoding and PDFDoc that holds the bytes; entries of those keys are
    /// replaced.
    void GetParams(GDict<GString, GString>& params) const;
    /// Sets each field whose key is present (the ID cut to 16 bits, the name encoded with the
    /// same candidates) and leaves the others.
    void SetParams(const GDict<GString, GString>& params);

private:
    int16_t mResourceID = 0;
    GBuffer mName;
    uint32_t mOffset = 0;
    uint32_t mLength = 0;
};

bool operator==(const GMacResourceData& a, const GMacResourceData& b);
inline bool operator!=(const GMacResourceData& a, const GMacResourceData& b) { return !(a == b); }

/// A reader of a resource fork over an input stream it owns. The header and the resource map are
/// read on first use, once: a reader whose header or map failed throws on every later access
/// without reading again. Every other access rereads its entry from the start of the stream.
///
/// Damaged forks throw GSimpleException 2453 ("Unexpected end of data"): a short read or skip,
/// a type index beyond the types, an offset that does not fit in 32 bits (forks are addressed in
/// 32 bits), and a resource whose length runs past the end of the fork. Lookups that find nothing
/// return empty entries. Resource types are passed as numbers whose most significant byte is the
/// first character ('POST').
class GMacResource
{
public:
    /// Adopts the stream.
    explicit GMacResource(GInStream* stream);
    /// Reads a clone of the stream.
    explicit GMacResource(GInStream& stream);
    /// A clone of the other's stream, with its header and map, load states included.
    GMacResource(const GMacResource& other);
    GMacResource& operator=(const GMacResource& other);
    ~GMacResource();

    const GMacResourceHeader& GetHeader() const;
    const GMacResourceMap& GetMap() const;
    uint16_t GetNumTypeItems() const;
    GMacResourceType GetTypeAtIndex(uint16_t index) const;
    /// The type's entry; zeros (no resources) when the fork has no such type.
    GMacResourceType GetType(uint32_t type) const;
    /// The entry at the index of the type's reference list; the index is not checked against
    /// the type's count. A type the fork lacks gives empty data.
    GMacResourceData GetDataAtIndex(const GMacResourceType& type, int32_t index) const;
    GMacResourceData GetDataAtIndex(uint32_t type, int32_t index) const;
    /// The type's resource with the ID; empty data (ID 0) when there is none.
    GMacResourceData GetData(const GMacResourceType& type, int16_t id) const;
    GMacResourceData GetData(uint32_t type, int16_t id) const;

    /// Resets the stream and skips to the offset; the bytes skipped.
    uint32_t SetPosition(uint32_t offset) const;
    /// A clone of the fork's stream; the caller owns it.
    GInStream* CreateInStream() const;

private:
    /// Reads count bytes at the offset of the fork, or throws 2453.
    void ReadAt(uint64_t offset, int32_t count, GBuffer& bytes) const;
    /// The number of bytes in the fork, found once.
    uint64_t GetForkSize() const;
    void LoadHeader() const;
    void LoadMap() const;
    uint32_t TypeEntryOffset(uint16_t index) const;

    GInStream* mStream;
    mutable GMacResourceHeader mHeader;
    mutable GMacResourceMap mMap;
    mutable int64_t mForkSize = -1;
};

bool operator==(const GMacResource& a, const GMacResource& b);
inline bool operator!=(const GMacResource& a, const GMacResource& b) { return !(a == b); }

#endif // FRAMEWORK_STREAMS_GMACRESOURCE_H

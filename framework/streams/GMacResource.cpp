/*
 * Finds resources in a Macintosh resource fork by type and by index or ID. Lookups go from the
 * header to the map, the type list, a reference entry and at last the data's length field; header,
 * map and fork size are kept after the first use, while list entries are read again each time. All
 * reads share mStream and start by rewinding it, so even const calls move it. Positions are
 * absolute in the fork, and those that leave 32 bits or the stream throw.
 */
#include "GMacResource.h"

#include "GASCIIEncoding.h"
#include "GException.h"
#include "GInStream.h"
#include "GMacRomanEncoding.h"
#include "GMessageIDs.h"
#include "GPDFDocEncoding.h"
#include "GPlatformEncoding.h"
#include "GStringSupport.h"
#include "GTable.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <charconv>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t cMaxPosition = 0xFFFFFFFFu;
/// Far enough to tell a fork that exceeds 32-bit positions.
constexpr __int64 cSizeProbe = static_cast<__int64>(1) << 33;
constexpr int32_t cHeaderBytes = 16, cMapFigureBytes = 6, cTypeEntryBytes = 8, cReferenceBytes = 12;
constexpr uint32_t cMapFiguresAt = 24;
constexpr int16_t cNoName = -1;

const char* const cIDKey = "MacResourceID";
const char* const cOffsetKey = "MacResourceOffset";
const char* const cLengthKey = "MacResourceLength";
const char* const cNameKey = "MacResourceName";

[[noreturn]] void ThrowUnexpectedEnd() { throw GSimpleException(GMessageID::cUnexpectedEndOfData); }

uint16_t Get16(const GBuffer& b, int32_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
uint32_t Get24(const GBuffer& b, int32_t at) { return uint32_t(b[at]) << 16 | uint32_t(b[at + 1]) << 8 | b[at + 2]; }
// The cast comes before the shift because a byte of 0x80 or more moved up by 24 bits does not fit
// a signed int.
uint32_t Get32(const GBuffer& b, int32_t at) { return uint32_t(b[at]) << 24 | Get24(b, at + 1); }

/// A position in the fork, which must fit in 32 bits.
uint32_t Position(int64_t value)
{
    // Sums are formed in 64 bits by the callers, so an overflow or a negative result shows here
    // instead of wrapping.
    if (value < 0 || uint64_t(value) > cMaxPosition) ThrowUnexpectedEnd();
    return static_cast<uint32_t>(value);
}

/// The number form of a type ('POST') as the type list stores it: the four bytes in file order.
uint32_t StoredType(uint32_t type)
{
    // 'POST' is 0x504F5354 and becomes the bytes 50 4F 53 54, whatever the machine's byte order.
    // GetTypeAtIndex copies the entry's bytes the same way, so the two numbers can be compared
    // directly.
    const unsigned char bytes[4] = {static_cast<unsigned char>(type >> 24), static_cast<unsigned char>(type >> 16),
                                    static_cast<unsigned char>(type >> 8), static_cast<unsigned char>(type)};
    uint32_t stored;
    std::memcpy(&stored, bytes, sizeof stored);
    return stored;
}

GTable<GEncoding*> NameEncodings()
{
    // GetParams and SetParams both use this list in this order, so a name is turned into text and
    // back with the same candidates.
    GTable<GEncoding*> candidates;
    GEncoding* const all[] = {GMacRomanEncoding::GetInstance(), GShiftJISEncoding::GetInstance(),
                              GUnicodeEncoding::GetInstance(), GASCIIEncoding::GetInstance(),
                              GWinAnsiEncoding::GetInstance(),  GPlatformEncoding::GetInstance(),
                              GPDFDocEncoding::GetInstance()};
    for (GEncoding* encoding : all)
        if (encoding) candidates.Append(encoding);  // the platform ones exist after the set-up only
    return candidates;
}

GString Decimal(int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, which leaves room for the
    // closing zero.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = 0;
    return GString(text);
}

/// A decimal text of 0 to 4294967295; other texts are read as GString::GetInt32 reads them.
uint32_t UnsignedOf(const GString& text)
{
    std::string digits;
    // Characters outside ASCII become '?', which is no digit, so such a text fails the full-length
    // test below and goes to GetInt32. So does "-1", as from_chars takes no sign for an unsigned
    // value, while "4294967295" is accepted here.
    for (int32_t i = 0; i < text.GetLength(); ++i) digits += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    uint32_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc() && result.ptr == digits.data() + digits.size()) return value;
    return static_cast<uint32_t>(text.GetInt32());
}

} // namespace

bool operator==(const GMacResourceHeader& a, const GMacResourceHeader& b)
{
    // The load state counts too: a header not yet read differs from a loaded one even if the
    // figures agree.
    return a.IsLoaded() == b.IsLoaded() && a.GetDataOffset() == b.GetDataOffset() &&
           a.GetMapOffset() == b.GetMapOffset() && a.GetDataLength() == b.GetDataLength() &&
           a.GetMapLength() == b.GetMapLength();
}

bool operator==(const GMacResourceMap& a, const GMacResourceMap& b)
{
    return a.IsLoaded() == b.IsLoaded() && a.GetTypeListOffset() == b.GetTypeListOffset() &&
           a.GetNameListOffset() == b.GetNameListOffset() && a.GetNumTypes() == b.GetNumTypes();
}

bool operator==(const GMacResourceType& a, const GMacResourceType& b)
{
    return a.GetResourceType() == b.GetResourceType() && a.GetNumResources() == b.GetNumResources() &&
           a.GetReferenceListOffset() == b.GetReferenceListOffset();
}

bool operator==(const GMacResourceData& a, const GMacResourceData& b)
{
    return a.GetResourceID() == b.GetResourceID() && a.GetName() == b.GetName() && a.GetOffset() == b.GetOffset() &&
           a.GetLength() == b.GetLength();
}

// ---- GMacResourceData

void GMacResourceData::GetParams(GDict<GString, GString>& params) const
{
    params.Put(GString(cIDKey), Decimal(mResourceID));
    params.Put(GString(cOffsetKey), Decimal(mOffset));
    params.Put(GString(cLengthKey), Decimal(mLength));
    GString name;
    // A resource without a name still gets its key, with an empty text.
    if (!mName.IsEmpty()) GStringSupport::AssignEncoding(mName, name, NameEncodings());
    params.Put(GString(cNameKey), name);
}

void GMacResourceData::SetParams(const GDict<GString, GString>& params)
{
    // A key that is absent leaves its field as it was, so a partial dictionary changes only what
    // it names.
    if (const GString* id = params.GetValuePtr(GString(cIDKey))) mResourceID = static_cast<int16_t>(id->GetInt32());
    if (const GString* offset = params.GetValuePtr(GString(cOffsetKey))) mOffset = UnsignedOf(*offset);
    if (const GString* length = params.GetValuePtr(GString(cLengthKey))) mLength = UnsignedOf(*length);
    if (const GString* name = params.GetValuePtr(GString(cNameKey))) {
        GBuffer bytes;
        GStringSupport::GetBuffer(*name, bytes, NameEncodings());
        mName = bytes;
    }
}

// ---- GMacResource

GMacResource::GMacResource(GInStream* stream) : mStream(stream) {}

// The caller keeps its stream. If it cannot be cloned mStream is null, and reading the header or
// map then throws.
GMacResource::GMacResource(GInStream& stream) : mStream(stream.CreateClone()) {}

GMacResource::GMacResource(const GMacResource& other)
    : mStream(other.mStream ? other.mStream->CreateClone() : nullptr), mHeader(other.mHeader), mMap(other.mMap),
      mForkSize(other.mForkSize)
{
}

GMacResource& GMacResource::operator=(const GMacResource& other)
{
    if (this == &other) return *this;
    // Cloning comes before the delete, so if it throws this object still has its old stream.
    GInStream* clone = other.mStream ? other.mStream->CreateClone() : nullptr;
    delete mStream;
    mStream = clone;
    mHeader = other.mHeader;
    mMap = other.mMap;
    mForkSize = other.mForkSize;
    return *this;
}

GMacResource::~GMacResource() { delete mStream; }

void GMacResource::ReadAt(uint64_t offset, int32_t count, GBuffer& bytes) const
{
    // The end may be exactly 4294967296, one past the last 32-bit position, but not beyond.
    if (!mStream || offset + uint64_t(count) > cMaxPosition + 1) ThrowUnexpectedEnd();
    // Skip only moves forward, so each read counts its offset from the start of the stream.
    mStream->Reset();
    if (offset > 0 && mStream->Skip(static_cast<__int64>(offset)) != static_cast<__int64>(offset)) ThrowUnexpectedEnd();
    bytes.Clear();
    GBuffer piece;
    // A Read may give less than asked for; the loop gathers pieces until count is complete, and a
    // source that ends early throws.
    while (bytes.GetLength() < count) {
        const int32_t got = mStream->Read(piece, count - bytes.GetLength());
        if (got <= 0) ThrowUnexpectedEnd();
        bytes += piece;
    }
}

uint64_t GMacResource::GetForkSize() const
{
    // A negative size means not measured yet. Skipping much further than a valid fork reaches
    // returns the number of bytes there were, and that is kept for later calls.
    if (mForkSize < 0) {
        if (!mStream) ThrowUnexpectedEnd();
        mStream->Reset();
        const __int64 size = mStream->Skip(cSizeProbe);
        mForkSize = size > 0 ? size : 0;
    }
    return static_cast<uint64_t>(mForkSize);
}

void GMacResource::LoadHeader() const
{
    if (mHeader.IsLoaded() == 1) {
        // State 1 asks for loading, 2 means loaded and 0 failed. Setting 0 before the read means
        // that a throw leaves the failure recorded, and later calls throw at once without reading
        // again.
        mHeader.SetLoaded(0);
        GBuffer bytes;
        ReadAt(0, cHeaderBytes, bytes);
        mHeader.SetDataOffset(Get32(bytes, 0));
        mHeader.SetMapOffset(Get32(bytes, 4));
        mHeader.SetDataLength(Get32(bytes, 8));
        mHeader.SetMapLength(Get32(bytes, 12));
        mHeader.SetLoaded(2);
    }
    if (mHeader.IsLoaded() == 0) ThrowUnexpectedEnd();
}

void GMacResource::LoadMap() const
{
    // The map's place is known only from the header, so that is loaded first. The load states work
    // as in LoadHeader.
    LoadHeader();
    if (mMap.IsLoaded() == 1) {
        mMap.SetLoaded(0);
        GBuffer bytes;
        const uint64_t map = mHeader.GetMapOffset();
        ReadAt(map + cMapFiguresAt, cMapFigureBytes, bytes);
        // Both list offsets are stored relative to the map: a map at 1000 with a stored 28 puts
        // the type list at 1028.
        mMap.SetTypeListOffset(Position(int64_t(map) + Get16(bytes, 0)));
        mMap.SetNameListOffset(Position(int64_t(map) + Get16(bytes, 2)));
        // The fork stores the number of types less one. The cast lets 0xFFFF wrap to 0, which is
        // how a map without types is written.
        mMap.SetNumTypes(static_cast<uint16_t>(Get16(bytes, 4) + 1));
        mMap.SetLoaded(2);
    }
    if (mMap.IsLoaded() == 0) ThrowUnexpectedEnd();
}

const GMacResourceHeader& GMacResource::GetHeader() const
{
    LoadHeader();
    return mHeader;
}

const GMacResourceMap& GMacResource::GetMap() const
{
    LoadMap();
    return mMap;
}

uint16_t GMacResource::GetNumTypeItems() const { return GetMap().GetNumTypes(); }

uint32_t GMacResource::TypeEntryOffset(uint16_t index) const
{
    // The type list opens with its own count, which must be there but is not used.
    GBuffer count;
    ReadAt(GetMap().GetTypeListOffset(), 2, count);
    // GetMap in the read above has loaded mMap, so its count can be used directly from here on.
    if (index >= mMap.GetNumTypes()) ThrowUnexpectedEnd();
    // The 2 steps over the list's count: for a list at 1028, entry 3 starts at 1028 + 2 + 24 =
    // 1054.
    return Position(int64_t(mMap.GetTypeListOffset()) + 2 + int64_t(index) * cTypeEntryBytes);
}

GMacResourceType GMacResource::GetTypeAtIndex(uint16_t index) const
{
    GBuffer entry;
    ReadAt(TypeEntryOffset(index), cTypeEntryBytes, entry);
    GMacResourceType type;
    uint32_t stored;
    std::memcpy(&stored, entry.GetPtr(), sizeof stored);
    type.SetResourceType(stored);
    // This count is stored less one as well; 0xFFFF means 65536, which needs more than 16 bits.
    type.SetNumResources(int32_t(Get16(entry, 4)) + 1);
    // The reference list is placed relative to the start of the type list, not to the map.
    type.SetReferenceListOffset(Position(int64_t(mMap.GetTypeListOffset()) + Get16(entry, 6)));
    return type;
}

GMacResourceType GMacResource::GetType(uint32_t type) const
{
    const uint32_t stored = StoredType(type);
    GBuffer count;
    // Even a map with no types must have the list's count in the fork, or the lookup throws
    // instead of finding nothing.
    ReadAt(GetMap().GetTypeListOffset(), 2, count);
    for (uint32_t index = 0; index < mMap.GetNumTypes(); ++index) {
        const GMacResourceType entry = GetTypeAtIndex(static_cast<uint16_t>(index));
        if (entry.GetResourceType() == stored) return entry;
    }
    // An unknown type is no error: the empty type returned here makes the data lookups return
    // empty data.
    return GMacResourceType();
}

GMacResourceData GMacResource::GetDataAtIndex(const GMacResourceType& type, int32_t index) const
{
    // A type from the fork has at least one resource; the empty type of a failed lookup has none.
    if (type.GetNumResources() == 0) return GMacResourceData();
    // The type may have been obtained elsewhere, so the header and map used below are loaded here.
    LoadMap();
    GBuffer entry;
    ReadAt(Position(int64_t(type.GetReferenceListOffset()) + int64_t(index) * cReferenceBytes), cReferenceBytes,
           entry);
    GMacResourceData data;
    data.SetResourceID(static_cast<int16_t>(Get16(entry, 0)));
    // The entry's 24-bit offset counts from the data area and leads to a four-byte length with the
    // data behind it. With the area at 256 and an offset of 16, the length is at 272 and the data
    // at 276.
    const uint32_t lengthField = Position(int64_t(mHeader.GetDataOffset()) + Get24(entry, 5));
    const uint32_t offset = Position(int64_t(lengthField) + 4);
    // The name offset is signed, and -1 marks a resource without a name.
    const int16_t nameOffset = static_cast<int16_t>(Get16(entry, 2));
    if (nameOffset != cNoName) {
        const uint32_t at = Position(int64_t(mMap.GetNameListOffset()) + nameOffset);
        GBuffer length, name;
        // A name is stored as one length byte followed by that many characters.
        ReadAt(at, 1, length);
        ReadAt(uint64_t(at) + 1, length[0], name);
        data.SetName(name);
    }
    GBuffer length;
    ReadAt(lengthField, 4, length);
    // A forged length must not reach the readers that allocate it.
    if (uint64_t(offset) + Get32(length, 0) > GetForkSize()) ThrowUnexpectedEnd();
    data.SetOffset(offset);
    data.SetLength(Get32(length, 0));
    return data;
}

GMacResourceData GMacResource::GetDataAtIndex(uint32_t type, int32_t index) const
{
    return GetDataAtIndex(GetType(type), index);
}

GMacResourceData GMacResource::GetData(const GMacResourceType& type, int16_t id) const
{
    // The search is linear and reads each entry in full, name and length included, so a damaged
    // entry ahead of the wanted one throws. Of several resources with the same ID the first is
    // returned.
    for (int32_t index = 0; index < type.GetNumResources(); ++index) {
        const GMacResourceData data = GetDataAtIndex(type, index);
        if (data.GetResourceID() == id) return data;
    }
    return GMacResourceData();
}

GMacResourceData GMacResource::GetData(uint32_t type, int16_t id) const { return GetData(GetType(type), id); }

uint32_t GMacResource::SetPosition(uint32_t offset) const
{
    if (!mStream) return 0;
    mStream->Reset();
    // The result is how far the stream really moved, so a value below offset tells that the fork
    // ended first.
    return static_cast<uint32_t>(mStream->Skip(offset));
}

GInStream* GMacResource::CreateInStream() const { return mStream ? mStream->CreateClone() : nullptr; }

bool operator==(const GMacResource& a, const GMacResource& b)
{
    // Comparing loads the map and header of both sides, so it throws when either cannot be read.
    // Resource data is not compared.
    return a.GetMap() == b.GetMap() && a.GetHeader() == b.GetHeader();
}

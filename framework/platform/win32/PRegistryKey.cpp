/*
 * Opens, reads, writes and enumerates one registry key, remembered as root, path and access rights
 * beside its handle. Copying and Set duplicate those three and open a separate handle, so each
 * object closes its own. Single values are read and written through the ANSI functions, with names
 * and texts converted by sAllowedEncodings, while Create and the enumerations use the wide
 * functions. An enumeration runs as Begin, repeated Next and End, and Close ends both kinds.
 * MakeData turns the bytes of either route into a typed object.
 */
#include "PRegistryKey.h"

#include "PEnumerate.h"
#include "PRegistryData.h"
#include "PWin32Support.h"

#include "GEncoding.h"
#include "GStringSupport.h"
#include "GUnicodeEncoding.h"

#include <windows.h>

#include <algorithm>
#include <climits>

// Shared by all key objects: the encodings used to turn names and texts into bytes and bytes back
// into text.
GTable<GEncoding*> PRegistryKey::sAllowedEncodings;

namespace {

/// Room of the first enumeration call: UTF-16 units of names and class names, bytes of data.
constexpr DWORD cFirstRoom = 1024;
/// Calls of one enumeration step: the first, and retries with the room the key reports, in
/// case the key grows in between.
constexpr int cEnumerationCalls = 3;

/// UTF-16 units as a text, a trailing odd byte ignored.
GString FromUnits(const unsigned char* bytes, int32_t length)
{
    return GString(bytes, length & ~1, GUnicodeEncoding::GetInstance(), false);
}

/// The length without trailing zero units of `unit` bytes.
int32_t WithoutTrailingZeros(const GBuffer& bytes, int32_t unit)
{
    // Whole units are tested, so the zero high byte of a UTF-16 letter survives. With unit 2, the
    // five bytes 41 00 00 00 00 are first rounded down to 4, then lose one zero unit and end at 2;
    // testing single bytes would have cut the letter in half.
    int32_t length = bytes.GetLength() / unit * unit;
    while (length >= unit) {
        bool zero = true;
        for (int32_t i = length - unit; i < length; ++i) zero = zero && bytes[i] == 0;
        if (!zero) break;
        length -= unit;
    }
    return length;
}

/// The path of a sub-key below the same root as its parent.
GString SubKeyPath(const GString& parent, const GString& name)
{
    // An empty parent path stands for the root itself, and a path below it must not start with a
    // backslash.
    if (parent.IsEmpty()) return name;
    GString path(parent);
    if (path[path.GetLength() - 1] != u'\\') path += u'\\';
    path += name;
    return path;
}

} // namespace

PRegistryKey::PRegistryKey() = default;

PRegistryKey::PRegistryKey(HKEY root, const GString& path, uint32_t access)
    : mRoot(root), mPath(path), mAccess(access)
{
    Open();
}

// The copy opens the key anew by its path, so it can fail although the other is open, for instance
// when the key has been deleted since. Running enumerations are not copied.
PRegistryKey::PRegistryKey(const PRegistryKey& other)
    : mRoot(other.mRoot), mPath(other.mPath), mAccess(other.mAccess)
{
    Open();
}

// The path is taken whole, from the root of the other key; it is not appended to the other key's
// path.
PRegistryKey::PRegistryKey(const PRegistryKey& other, const GString& path, uint32_t access)
    : mRoot(other.mRoot), mPath(path), mAccess(access)
{
    Open();
}

PRegistryKey::~PRegistryKey()
{
    Close();
}

bool PRegistryKey::Set(const PRegistryKey& other)
{
    // Copied first: `other` may be this key.
    const HKEY root = other.mRoot;
    const GString path = other.mPath;
    const uint32_t access = other.mAccess;
    // This also drops enumerations running on this key, so a Set in the middle of one ends it.
    Close();
    mRoot = root;
    mPath = path;
    mAccess = access;
    Open();
    return mKey != nullptr;
}

// A key that is already open counts as success, and the class name, options and security are then
// ignored. RegCreateKeyExW opens an existing key as well, and since the disposition is not passed
// on, the caller cannot tell the two cases apart.
bool PRegistryKey::Create(const GString& className, int32_t options, _SECURITY_ATTRIBUTES* security)
{
    if (mKey) return true;
    const PWin32WideString path(mPath);
    const PWin32WideString wideClass(className);
    HKEY key = nullptr;
    DWORD disposition = 0;
    mResult = ::RegCreateKeyExW(mRoot, W(path), 0,
                                className.IsEmpty() ? nullptr : const_cast<LPWSTR>(W(wideClass)),
                                static_cast<DWORD>(options), mAccess, security, &key, &disposition);
    mKey = mResult == ERROR_SUCCESS ? key : nullptr;
    return mKey != nullptr;
}

// Expects mKey to be null: a handle still held would be overwritten without being closed, and the
// early return relies on the null to mean "not open". Failures are not thrown but kept in mResult.
void PRegistryKey::Open()
{
    GBuffer path;
    if (!GetName(mPath, path)) {
        mResult = ERROR_INVALID_NAME;
        return;
    }
    HKEY key = nullptr;
    mResult = ::RegOpenKeyExA(mRoot, path, 0, mAccess, &key);
    mKey = mResult == ERROR_SUCCESS ? key : nullptr;
}

void PRegistryKey::Close()
{
    EndEnumerateRegistryKey();
    EndEnumerateValue();
    if (mKey) {
        ::RegCloseKey(mKey);
        mKey = nullptr;
    }
    // Overwrites the last result, so Close has to come before Open, as it does in Set.
    mResult = cNotOpen;
}

// ---------------------------------------------------------------------------------------------
// Reading

int32_t PRegistryKey::QueryValue(const GString& name, uint32_t& type, unsigned char* data, uint32_t& length)
{
    GBuffer bytes;
    if (!GetName(name, bytes)) return ERROR_INVALID_NAME;
    DWORD valueType = REG_NONE;
    // The length goes in as the room in bytes and comes back as the value's size; with a null data
    // pointer, or after ERROR_MORE_DATA, that is the room needed. An invalid name leaves type and
    // length untouched.
    DWORD size = length;
    const LONG result = ::RegQueryValueExA(mKey, bytes, nullptr, &valueType, data, &size);
    type = valueType;
    length = size;
    return result;
}

bool PRegistryKey::QueryInt32(const GString& name, int32_t& value)
{
    if (!mKey) return false;
    unsigned char bytes[4] = {};
    uint32_t type = REG_NONE;
    uint32_t length = sizeof bytes;
    if (QueryValue(name, type, bytes, length) != ERROR_SUCCESS || type != REG_DWORD) return false;
    // The lowest byte is stored first: 01 02 00 00 gives 513. The casts to unsigned come before
    // the shifts because a high byte of 0x80 or more would not fit a signed int. Bytes that a
    // shorter value does not supply stay zero.
    value = static_cast<int32_t>(bytes[0] | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                 uint32_t(bytes[3]) << 24);
    return true;
}

// The length is the room on entry and the value's size on return. A value larger than the room
// fails with empty data instead of being cut, but the length then tells the size needed.
bool PRegistryKey::QueryBuffer(const GString& name, GBuffer& data, uint32_t& length, uint32_t& type)
{
    // GBuffer lengths are 32-bit signed and keep two spare bytes.
    if (!mKey || length > uint32_t(INT32_MAX - 2)) {
        data.Clear();
        return false;
    }
    data.Clear();
    data.Allocate(static_cast<int32_t>(length));
    if (QueryValue(name, type, data.GetWritePtr(), length) != ERROR_SUCCESS) {
        data.Clear();
        return false;
    }
    data.SetLength(static_cast<int32_t>(length));
    return true;
}

// The limit is in bytes of the stored value, not in characters, and a longer value fails. The type
// is reported but not checked, so that is left to the caller.
bool PRegistryKey::QueryString(const GString& name, GString& text, uint32_t maxLength, uint32_t& type)
{
    GBuffer bytes;
    uint32_t length = maxLength;
    if (!QueryBuffer(name, bytes, length, type)) {
        text.Clear();
        return false;
    }
    // Stored strings may or may not carry their terminating zero, so it is removed before
    // decoding.
    bytes.SetLength(WithoutTrailingZeros(bytes, 1));
    return SetString(bytes, text);
}

PRegistryData* PRegistryKey::Query(const GString& name)
{
    if (!mKey) return nullptr;
    uint32_t type = REG_NONE;
    uint32_t size = 0;
    // The first call has no buffer and only asks for type and size; the size then becomes the room
    // of the second. Null covers a missing value as well as one of a type not listed below.
    if (QueryValue(name, type, nullptr, size) != ERROR_SUCCESS) return nullptr;
    switch (type) {
    case REG_NONE:
    case REG_SZ:
    case REG_BINARY:
    case REG_DWORD:
    case REG_MULTI_SZ: {
        GBuffer bytes;
        uint32_t readType = REG_NONE;
        // The value may have changed since the size was asked; then it is not the one sized.
        if (!QueryBuffer(name, bytes, size, readType) || readType != type) return nullptr;
        return MakeData(type, bytes, false);
    }
    default:
        return nullptr;
    }
}

// Returns a new object that the caller must delete, or null for other types and for bytes that do
// not fit the type. The wide flag tells whether REG_SZ bytes are UTF-16, from the enumeration, or
// ANSI, from Query; REG_MULTI_SZ ignores it, as SetStringTable judges the bytes itself.
PRegistryData* PRegistryKey::MakeData(uint32_t type, const GBuffer& bytes, bool wide)
{
    switch (type) {
    case REG_NONE:
        return new PRegistryDataNone(bytes);
    case REG_BINARY:
        return new PRegistryDataBinary(bytes);
    case REG_DWORD: {
        if (bytes.GetLength() > 4) return nullptr;
        uint32_t value = 0;
        // Fewer than four bytes are accepted with the upper ones taken as zero: F4 01 gives 500,
        // and no bytes give 0.
        for (int32_t i = 0; i < bytes.GetLength(); ++i) value |= uint32_t(bytes[i]) << (8 * i);
        return new PRegistryDataInt32(static_cast<int32_t>(value));
    }
    case REG_SZ: {
        GString text;
        if (wide) {
            text = FromUnits(bytes, WithoutTrailingZeros(bytes, 2));
        } else {
            GBuffer trimmed(bytes);
            trimmed.SetLength(WithoutTrailingZeros(bytes, 1));
            if (!SetString(trimmed, text)) return nullptr;
        }
        return new PRegistryDataString(text);
    }
    case REG_MULTI_SZ: {
        GTable<GString> strings;
        SetStringTable(bytes, strings);
        return new PRegistryDataStringTable(strings);
    }
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

bool PRegistryKey::SetValue(const GString& name, uint32_t type, const unsigned char* data, uint32_t length)
{
    GBuffer bytes;
    if (!mKey || !GetName(name, bytes)) return false;
    return ::RegSetValueExA(mKey, bytes, 0, type, data, length) == ERROR_SUCCESS;
}

bool PRegistryKey::SetInt32(const GString& name, int32_t value)
{
    // Working on the unsigned bits makes the shifts well defined for negative numbers: -2 is
    // stored as FE FF FF FF.
    const uint32_t bits = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return SetValue(name, REG_DWORD, bytes, sizeof bytes);
}

bool PRegistryKey::SetBuffer(const GString& name, const GBuffer& data, uint32_t type)
{
    return SetValue(name, type, data, static_cast<uint32_t>(data.GetLength()));
}

bool PRegistryKey::SetString(const GString& name, const GString& text, uint32_t type)
{
    GBuffer bytes;
    if (!mKey || !GetBuffer(text, bytes)) return false;
    return SetValue(name, type, bytes, static_cast<uint32_t>(bytes.GetLength()));
}

// ---------------------------------------------------------------------------------------------
// Enumeration

bool PRegistryKey::BeginEnumerateRegistryKey(uint32_t access)
{
    if (!mKey) return false;
    // Beginning again discards a running enumeration and restarts at index 0. The access given is
    // for opening the sub-keys, not for this key.
    delete mKeyEnumeration;
    mKeyEnumeration = new PEnumerateRegistryKey(access);
    return true;
}

bool PRegistryKey::NextRegistryKey(PRegistryKey& subKey)
{
    // The error sticks: once Windows has reported the end or a failure, further calls return false
    // until a new Begin.
    if (!mKey || !mKeyEnumeration || mKeyEnumeration->GetError() != 0) return false;
    PEnumerateRegistryKey& enumeration = *mKeyEnumeration;

    // ERROR_MORE_DATA leaves the buffers undefined, the name among them (a class name that does
    // not fit is enough), so the call is repeated with the room the key reports it needs.
    DWORD nameRoom = cFirstRoom, classRoom = cFirstRoom;
    DWORD nameUnits = 0, classUnits = 0;
    FILETIME written = {};
    LONG result = ERROR_MORE_DATA;
    for (int call = 0; call < cEnumerationCalls && result == ERROR_MORE_DATA; ++call) {
        if (call > 0) {
            DWORD maxName = 0, maxClass = 0;
            if (::RegQueryInfoKeyW(mKey, nullptr, nullptr, nullptr, nullptr, &maxName, &maxClass, nullptr, nullptr,
                                   nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            // The reported maxima leave out the terminating zero, for which the call needs room,
            // hence the added one.
            nameRoom = std::max(nameRoom, maxName + 1);
            classRoom = std::max(classRoom, maxClass + 1);
        }
        // The call overwrites these counts with the lengths it found, so they are set to the full
        // room before each attempt.
        nameUnits = nameRoom;
        classUnits = classRoom;
        auto* name = reinterpret_cast<LPWSTR>(enumeration.GetNamePtr(static_cast<int32_t>(2 * nameRoom)));
        auto* className = reinterpret_cast<LPWSTR>(enumeration.GetClassPtr(static_cast<int32_t>(2 * classRoom)));
        result = ::RegEnumKeyExW(mKey, enumeration.GetIndex(), name, &nameUnits, nullptr, className, &classUnits,
                                 &written);
    }
    // Still too small: the key keeps changing; this sub-key is tried again on the next call.
    if (result == ERROR_MORE_DATA) return false;
    enumeration.SetError(result);
    if (enumeration.GetError() != 0) return false;

    // The counts are in UTF-16 units without the terminator, the buffers in bytes: a name of 8
    // units takes 16 bytes.
    enumeration.SetNameLength(static_cast<int32_t>(2 * nameUnits));
    enumeration.SetDataLength(static_cast<int32_t>(2 * classUnits));
    enumeration.SetLastWriteTime(uint64_t(written.dwHighDateTime) << 32 | written.dwLowDateTime);
    const GString name = FromUnits(enumeration.GetName(), enumeration.GetName().GetLength());
    // Below this key's root rather than its handle: the sub-key outlives this key's handle, and a
    // closed handle's value may come back for another key.
    const PRegistryKey found(mRoot, SubKeyPath(mPath, name), enumeration.GetAccess());
    // The result of Set is not checked, so true means that a sub-key was found, not that it could
    // be opened, and one that denies access does not stop the enumeration. The argument must be
    // another object than this key, because Set closes its target and with it the enumeration
    // still in use here.
    subKey.Set(found);
    enumeration.IncrementIndex();
    return true;
}

void PRegistryKey::EndEnumerateRegistryKey()
{
    delete mKeyEnumeration;
    mKeyEnumeration = nullptr;
}

bool PRegistryKey::BeginEnumerateValue()
{
    if (!mKey) return false;
    delete mValueEnumeration;
    mValueEnumeration = new PEnumerateValue;
    return true;
}

// The caller must delete the result. Null alone does not mean the end: a value of a type MakeData
// does not support also gives null, with its name already stored and the index moved on.
PRegistryData* PRegistryKey::NextValue(GString& name)
{
    name.Clear();
    if (!mKey || !mValueEnumeration || mValueEnumeration->GetError() != 0) return nullptr;
    PEnumerateValue& enumeration = *mValueEnumeration;

    // On ERROR_MORE_DATA the data (or even the name) were not delivered: read the value whole
    // with the room the key reports.
    DWORD nameRoom = cFirstRoom, dataRoom = cFirstRoom;
    DWORD nameUnits = 0, dataBytes = 0, type = REG_NONE;
    LONG result = ERROR_MORE_DATA;
    for (int call = 0; call < cEnumerationCalls && result == ERROR_MORE_DATA; ++call) {
        if (call > 0) {
            DWORD maxName = 0, maxData = 0;
            if (::RegQueryInfoKeyW(mKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName,
                                   &maxData, nullptr, nullptr) != ERROR_SUCCESS ||
                maxData > DWORD(INT32_MAX - 2))
                break;
            nameRoom = std::max(nameRoom, maxName + 1);
            // Unlike the name, the data maximum is already a full size in bytes, so nothing is
            // added.
            dataRoom = std::max(dataRoom, maxData);
        }
        nameUnits = nameRoom;
        dataBytes = dataRoom;
        auto* valueName = reinterpret_cast<LPWSTR>(enumeration.GetNamePtr(static_cast<int32_t>(2 * nameRoom)));
        unsigned char* data = enumeration.GetDataPtr(static_cast<int32_t>(dataRoom));
        result = ::RegEnumValueW(mKey, enumeration.GetIndex(), valueName, &nameUnits, nullptr, &type, data,
                                 &dataBytes);
    }
    // A key query that failed, or a maximum too large for a GBuffer, also arrives here, because
    // leaving the loop early keeps ERROR_MORE_DATA as the result.
    if (result == ERROR_MORE_DATA) {
        // The value kept growing: no data to trust, so it is passed over like an unknown type.
        enumeration.IncrementIndex();
        return nullptr;
    }
    enumeration.SetError(result);
    if (enumeration.GetError() != 0) return nullptr;

    enumeration.SetNameLength(static_cast<int32_t>(2 * nameUnits));
    enumeration.SetDataLength(static_cast<int32_t>(dataBytes));
    enumeration.SetType(type);
    name = FromUnits(enumeration.GetName(), enumeration.GetName().GetLength());
    enumeration.IncrementIndex();
    // The wide function delivered the data, so strings in it are UTF-16.
    return MakeData(type, enumeration.GetData(), true);
}

void PRegistryKey::EndEnumerateValue()
{
    delete mValueEnumeration;
    mValueEnumeration = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Text

bool PRegistryKey::SetString(const GBuffer& bytes, GString& text)
{
    return GStringSupport::AssignEncoding(bytes, text, sAllowedEncodings);
}

void PRegistryKey::SetStringTable(const GBuffer& bytes, GTable<GString>& strings)
{
    strings.RemoveAll();
    const int32_t length = bytes.GetLength();
    // A UTF-16 list ends with the zero unit of its last string and that of the empty string, four
    // zero bytes in all. "a" and "b" as 61 00 00 00 62 00 00 00 00 00 are read in units of two;
    // the ANSI form 61 00 62 00 00 has an odd length and is read byte by byte.
    const bool wide = length >= 4 && length % 2 == 0 && bytes[length - 1] == 0 && bytes[length - 2] == 0 &&
                      bytes[length - 3] == 0 && bytes[length - 4] == 0;
    const int32_t unit = wide ? 2 : 1;
    auto isZero = [&](int32_t at) { return bytes[at] == 0 && (!wide || bytes[at + 1] == 0); };
    // Each round takes one string and steps over its terminator. In the ANSI example the strings
    // start at 0 and 2, and the zero at 4 ends the list. A last string without a terminator is
    // still added, since the search stops at the end of the bytes.
    for (int32_t at = 0; at < length;) {
        int32_t end = at;
        while (end + unit <= length && !isZero(end)) end += unit;
        // The empty text ends the list.
        if (end == at) break;
        GString text;
        if (wide) {
            text = FromUnits(bytes.GetRawData() + at, end - at);
        } else {
            SetString(bytes.GetSubBuffer(at, end - at), text);
        }
        strings.Append(text);
        at = end + unit;
    }
}

bool PRegistryKey::GetBuffer(const GString& text, GBuffer& bytes)
{
    return GStringSupport::GetBuffer(text, bytes, sAllowedEncodings);
}

bool PRegistryKey::GetName(const GString& text, GBuffer& bytes)
{
    // Windows reads names up to the first zero byte, so a name with a zero inside would address
    // another, shorter one; it is refused instead.
    return GetBuffer(text, bytes) && bytes.FindFirstOccurrence(static_cast<unsigned char>(0)) < 0;
}

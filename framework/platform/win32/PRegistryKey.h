// framework/platform/win32/PRegistryKey.h - one key of the Windows registry.
#ifndef FRAMEWORK_PLATFORM_WIN32_PREGISTRYKEY_H
#define FRAMEWORK_PLATFORM_WIN32_PREGISTRYKEY_H

#include "GBuffer.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

class GEncoding;
class PEnumerateRegistryKey;
class PEnumerateValue;
class PRegistryData;

// The Windows headers' own forms of these types, so that this header needs none of them.
struct HKEY__;
typedef HKEY__* HKEY;
struct _SECURITY_ATTRIBUTES;

/// A registry key below a root key (a predefined one such as HKEY_CLASSES_ROOT, or any open
/// key), opened on construction. Key paths, value names and string data written go through the
/// ANSI ("A") functions, converted with GStringSupport::GetBuffer into the first default encoding
/// that holds the whole text; strings read back are decoded with GStringSupport::AssignEncoding.
/// Creation and enumeration use the UTF-16 ("W") functions.
///
/// Nothing throws: every operation reports failure by its result, and a key that is not open
/// fails every read, write and enumeration. One thread at a time.
class PRegistryKey
{
public:
    /// KEY_READ.
    static constexpr uint32_t cDefaultAccess = 0x20019;

    /// Not open, no root, empty path, KEY_READ.
    PRegistryKey();
    /// Stores the three and opens the key.
    PRegistryKey(HKEY root, const GString& path, uint32_t access);
    /// The other key's root, path and access, opened with a handle of its own.
    PRegistryKey(const PRegistryKey& other);
    /// The other key's root with the given path and access, opened.
    PRegistryKey(const PRegistryKey& other, const GString& path, uint32_t access);
    PRegistryKey& operator=(const PRegistryKey&) = delete;
    /// Ends both enumerations and closes the key.
    ~PRegistryKey();

    /// Ends both enumerations, closes this key and opens the other key's root, path and access;
    /// returns whether the key is open.
    bool Set(const PRegistryKey& other);
    /// Whether the last open or create succeeded.
    bool Exists() const { return mResult == 0; }
    /// Creates the key, or opens it if it exists, when it is not open (RegCreateKeyExW with the
    /// class name, or none when it is empty); an open key stays as it is. Returns whether the
    /// key is open.
    bool Create(const GString& className, int32_t options, _SECURITY_ATTRIBUTES* security);

    // Reading

    /// True when the value exists and is a REG_DWORD of at most 4 bytes.
    bool QueryInt32(const GString& name, int32_t& value);
    /// `length` is the room on entry and the data size on return; on failure `data` is empty.
    bool QueryBuffer(const GString& name, GBuffer& data, uint32_t& length, uint32_t& type);
    /// Reads at most `maxLength` bytes, drops trailing zero bytes and decodes the text; on
    /// failure (a larger value among them) `text` is empty.
    bool QueryString(const GString& name, GString& text, uint32_t maxLength, uint32_t& type);
    /// A new value object owned by the caller for REG_NONE, REG_SZ, REG_BINARY, REG_DWORD and
    /// REG_MULTI_SZ; null for a missing value and for every other type.
    PRegistryData* Query(const GString& name);

    // Writing

    /// A REG_DWORD of 4 bytes.
    bool SetInt32(const GString& name, int32_t value);
    bool SetBuffer(const GString& name, const GBuffer& data, uint32_t type);
    /// The encoded text without a terminating zero, with the given type (REG_SZ or REG_EXPAND_SZ).
    bool SetString(const GString& name, const GString& text, uint32_t type);

    // Enumeration

    /// Starts a sub-key enumeration at the first sub-key, replacing one in progress; the sub-keys
    /// are opened with `access`. False when the key is not open.
    bool BeginEnumerateRegistryKey(uint32_t access);
    /// The next sub-key in `subKey`, opened by its full path below this key's root (so that it
    /// does not depend on this key's handle). True when there was one, even if it could not be
    /// opened (see its Exists). After the last one, and after any error, false until the next
    /// BeginEnumerateRegistryKey.
    bool NextRegistryKey(PRegistryKey& subKey);
    void EndEnumerateRegistryKey();

    /// Starts a value enumeration at the first value, replacing one in progress.
    bool BeginEnumerateValue();
    /// The next value as a new object owned by the caller, its name in `name`. Null at the end,
    /// after an error, and for a value of another type than those of Query; the enumeration
    /// moves on past such a value. A value larger than the first buffers is read whole.
    PRegistryData* NextValue(GString& name);
    void EndEnumerateValue();

private:
    void Open();
    void Close();
    int32_t QueryValue(const GString& name, uint32_t& type, unsigned char* data, uint32_t& length);
    bool SetValue(const GString& name, uint32_t type, const unsigned char* data, uint32_t length);
    /// The value object for a type and its bytes: ANSI or UTF-16 text, as `wide` says.
    static PRegistryData* MakeData(uint32_t type, const GBuffer& bytes, bool wide);

    /// Bytes to text by AssignEncoding with the allowed encodings.
    static bool SetString(const GBuffer& bytes, GString& text);
    /// A REG_MULTI_SZ's bytes, UTF-16 or single-byte text, to its strings.
    static void SetStringTable(const GBuffer& bytes, GTable<GString>& strings);
    /// Text to bytes by GetBuffer with the allowed encodings, zero-terminated by GBuffer.
    static bool GetBuffer(const GString& text, GBuffer& bytes);
    /// A key path or value name for the "A" functions. False when its bytes hold a zero byte
    /// (text only UTF-16 can hold), which the call would take for the end of another name.
    static bool GetName(const GString& text, GBuffer& bytes);

    HKEY mKey = nullptr;
    HKEY mRoot = nullptr;
    GString mPath;
    uint32_t mAccess = cDefaultAccess;
    int32_t mResult = cNotOpen;
    PEnumerateRegistryKey* mKeyEnumeration = nullptr;
    PEnumerateValue* mValueEnumeration = nullptr;

    /// ERROR_NOT_READY: the result before any open and after closing.
    static constexpr int32_t cNotOpen = 21;
    /// The encodings of texts crossing the "A" functions: empty, for the default choice.
    static GTable<GEncoding*> sAllowedEncodings;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PREGISTRYKEY_H

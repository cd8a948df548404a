// framework/platform/win32/PRegistryData.h - registry values read generically, one class per
// value type.
#ifndef FRAMEWORK_PLATFORM_WIN32_PREGISTRYDATA_H
#define FRAMEWORK_PLATFORM_WIN32_PREGISTRYDATA_H

#include "GBuffer.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

/// A registry value with its Windows value type; each derived class owns the value it holds.
class PRegistryData
{
public:
    /// The Windows value types of the derived classes (REG_NONE, REG_SZ, REG_BINARY, REG_DWORD,
    /// REG_MULTI_SZ), for callers that do not include the Windows headers.
    static constexpr uint32_t cTypeNone = 0;
    static constexpr uint32_t cTypeString = 1;
    static constexpr uint32_t cTypeBinary = 3;
    static constexpr uint32_t cTypeInt32 = 4;
    static constexpr uint32_t cTypeStringTable = 7;

    explicit PRegistryData(uint32_t type) : mType(type) {}
    PRegistryData(const PRegistryData&) = delete;
    PRegistryData& operator=(const PRegistryData&) = delete;
    virtual ~PRegistryData();

    virtual uint32_t GetType() const;

private:
    uint32_t mType;
};

/// REG_NONE: bytes without a meaning.
class PRegistryDataNone : public PRegistryData
{
public:
    explicit PRegistryDataNone(const GBuffer& value) : PRegistryData(cTypeNone), mValue(value) {}
    const GBuffer& GetValue() const { return mValue; }

private:
    GBuffer mValue;
};

/// REG_SZ.
class PRegistryDataString : public PRegistryData
{
public:
    explicit PRegistryDataString(const GString& value) : PRegistryData(cTypeString), mValue(value) {}
    const GString& GetValue() const { return mValue; }

private:
    GString mValue;
};

/// REG_BINARY.
class PRegistryDataBinary : public PRegistryData
{
public:
    explicit PRegistryDataBinary(const GBuffer& value) : PRegistryData(cTypeBinary), mValue(value) {}
    const GBuffer& GetValue() const { return mValue; }

private:
    GBuffer mValue;
};

/// REG_DWORD.
class PRegistryDataInt32 : public PRegistryData
{
public:
    explicit PRegistryDataInt32(int32_t value) : PRegistryData(cTypeInt32), mValue(value) {}
    int32_t GetValue() const { return mValue; }

private:
    int32_t mValue;
};

/// REG_MULTI_SZ: the list's strings in order.
class PRegistryDataStringTable : public PRegistryData
{
public:
    explicit PRegistryDataStringTable(const GTable<GString>& value) : PRegistryData(cTypeStringTable), mValue(value) {}
    const GTable<GString>& GetValue() const { return mValue; }

private:
    GTable<GString> mValue;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PREGISTRYDATA_H

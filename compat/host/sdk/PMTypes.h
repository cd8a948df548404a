// compat/host/sdk/PMTypes.h - the host SDK's scalar types and the numbers that name things.
// The host addresses interfaces, classes, implementations and actions by number.
#ifndef COMPAT_HOST_SDK_PMTYPES_H
#define COMPAT_HOST_SDK_PMTYPES_H

#include <cstdint>

typedef int16_t int16;
typedef int32_t int32;
typedef uint32_t uint32;
/// The SDK's boolean of a 16-bit width: 0 false, anything else true.
typedef int16_t bool16;
typedef double PMReal;

typedef uint32_t PMIID;
typedef uint32_t ClassID;
typedef uint32_t ImplementationID;
typedef uint32_t ActionID;

typedef int32_t ErrorCode;
constexpr ErrorCode kSuccess = 0;
constexpr ErrorCode kFailure = 1;

/// The interface ID that names no interface.
constexpr PMIID kInvalidInterfaceID = 0;
constexpr ClassID kInvalidClass = 0;

#endif // COMPAT_HOST_SDK_PMTYPES_H

// framework/core/GBasicTypes.h - the type rules every layer shares.
//
// The system is 32-bit Windows code. Whatever is stored in files or shared memory, hashed or
// counted in a control word uses the fixed-width types; UTF-16 text uses GUniChar and u"" literals
// in both builds (never wchar_t or L""), and converts to the platform's WCHAR only at API calls.
#ifndef FRAMEWORK_CORE_GBASICTYPES_H
#define FRAMEWORK_CORE_GBASICTYPES_H

#include <cstddef>
#include <cstdint>

/// One UTF-16 code unit.
typedef char16_t GUniChar;

// mingw-w64 defines __int64 itself; elsewhere it is long long (not int64_t, which is long on
// LP64 and would collide with the long overloads).
#if !defined(__MINGW32__) && !defined(_MSC_VER) && !defined(__int64)
#define __int64 long long
#endif

static_assert(sizeof(GUniChar) == 2, "UTF-16 units are 16 bits");
static_assert(sizeof(int32_t) == 4 && sizeof(long long) == 8, "fixed widths");

#endif // FRAMEWORK_CORE_GBASICTYPES_H

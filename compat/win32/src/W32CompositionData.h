// compat/win32/src/W32CompositionData.h - the Unicode tables behind FoldStringW(MAP_PRECOMPOSED),
// generated into W32CompositionData.cpp by tools/gen-composition-data.py.
#ifndef COMPAT_WIN32_SRC_W32COMPOSITIONDATA_H
#define COMPAT_WIN32_SRC_W32COMPOSITIONDATA_H

#include <cstddef>
#include <cstdint>

namespace w32 {

/// Code points first to last share a non-zero canonical combining class.
struct CombiningClassRange
{
    uint32_t first;
    uint32_t last;
    uint8_t combiningClass;
};

/// One level of a canonical decomposition: `code` is `first` followed by `second` (0 for a singleton).
struct CanonicalDecomposition
{
    uint32_t code;
    uint32_t first;
    uint32_t second;
};

/// `first` followed by `second` composes to `composite`; excluded composites are left out.
struct CompositionPair
{
    uint32_t first;
    uint32_t second;
    uint32_t composite;
};

/// Sorted by code point; ranges do not overlap.
extern const CombiningClassRange kCombiningClasses[];
extern const size_t kCombiningClassCount;
/// Sorted by `code`.
extern const CanonicalDecomposition kDecompositions[];
extern const size_t kDecompositionCount;
/// Sorted by `first`, then `second`.
extern const CompositionPair kCompositionPairs[];
extern const size_t kCompositionPairCount;

} // namespace w32

#endif // COMPAT_WIN32_SRC_W32COMPOSITIONDATA_H

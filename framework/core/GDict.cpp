/*
 * Sizes the dictionary's slot array; growth asks for twice the old size, so 7 slots become 23.
 */
#include "GDict.h"

namespace {

// Must stay ascending, as the first match wins, and without 16, which FreeHash relies on.
const int32_t cPrimes[] = {
    7, 13, 23, 41, 67, 89, 127, 173, 263, 307, 389, 467, 587, 751, 937, 1091, 1367, 1709, 2131, 2663,
    3329, 4177, 5471, 8219, 10949, 13691, 16433, 19181, 21911, 27407, 32887, 38371, 43853, 87701,
    175433, 350843, 701653, 1403309, 2806597, 5613217,
};

} // namespace

int32_t GDictUtil::GetAllocation(int32_t n)
{
    for (int32_t prime : cPrimes)
        if (prime >= n) return prime;
    // For example, 6000000 gives 11226434.
    int64_t size = cPrimes[sizeof cPrimes / sizeof cPrimes[0] - 1];
    while (size < n) size *= 2;
    return static_cast<int32_t>(size);
}

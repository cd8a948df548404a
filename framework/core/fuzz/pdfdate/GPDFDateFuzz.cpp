// Feeds arbitrary bytes to the PDF date reader. Besides not crashing: every text it accepts
// writes a text that reads back, unrepaired, to the same instant and offset, and writes again
// unchanged; the check of a text agrees with its read.
#include "GDateTime.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

bool SameOffset(const GDateTime& a, const GDateTime& b)
{
    if (a.GetOffsetHours() != b.GetOffsetHours() || a.GetOffsetMinutes() != b.GetOffsetMinutes()) return false;
    // A zero offset is written "Z", which reads back with relation 1.
    return a.GetRelationToUTC() == b.GetRelationToUTC() || (a.GetOffsetHours() == 0 && a.GetOffsetMinutes() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GBuffer text;
    text.Set(data, static_cast<int32_t>(size));
    GDateTime read(false);
    const int32_t result = read.SetFromPDFDateTime(text);
    Check(result >= 0 && result <= 2);
    Check(GDateTime::CheckPDFDateTime(text) == result);
    if (result == 0) {
        Check(read == GDateTime(false) && SameOffset(read, GDateTime(false)));
        return 0;
    }

    GBuffer written;
    read.GetAsPDFDateTime(written);
    // Read into an object with another offset, so that a text without its zone would show.
    GDateTime again(1, 1, 2001, 0, 0, 0, -1, 7, 45);
    Check(again.SetFromPDFDateTime(written) == 1);
    Check(again == read && SameOffset(again, read));
    GBuffer rewritten;
    again.GetAsPDFDateTime(rewritten);
    Check(rewritten.GetLength() == written.GetLength() &&
          std::memcmp(rewritten.GetPtr(), written.GetPtr(), static_cast<size_t>(written.GetLength())) == 0);
    return 0;
}

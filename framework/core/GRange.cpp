/*
 * Keeps a set of integers in two parallel tables, the first and last values of its sequences,
 * sorted and with a gap of at least one value between neighbours. Additions end in AddRange, which
 * looks up both ends with FindSequence, merges what lies between and joins neighbours that now
 * touch. The text reader feeds it too, and the queries and writers rely on the order and gaps it
 * maintains. Select all is a separate flag that leaves the tables empty. Sums near the 32-bit
 * limits are done in 64 bits.
 */
#include "GRange.h"

#include "GASCIIEncoding.h"
#include "GString.h"

#include <algorithm>
#include <cassert>
#include <climits>

const GRange GRange::cEmptyRange;

// The result of Set is dropped: a malformed text leaves the sequences read before the error,
// possibly none.
GRange::GRange(const char* text) { Set(GBuffer(text)); }
GRange::GRange(const GString& text) { Set(text); }

void GRange::Clear()
{
    mSelectAll = false;
    mFirst.RemoveAll();
    mLast.RemoveAll();
}

void GRange::SetSelectAll()
{
    Clear();
    // Set after Clear, which resets the flag.
    mSelectAll = true;
}

bool GRange::FindSequence(int32_t v, int32_t& index) const
{
    // Binary search over the sorted first values; the same answer as a scan in order.
    int32_t low = 0, high = mFirst.GetCount();
    // Sequences below low start at or before v, those from high on start after it. With 1-3,8-10
    // and v = 5, low ends at 1; 5 is past the last value 3, so the answer is false with index 1,
    // which is also where a new sequence for 5 belongs.
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (mFirst[mid] <= v) low = mid + 1;
        else high = mid;
    }
    // low is the first sequence that starts after v.
    if (low > 0 && v <= mLast[low - 1]) {
        index = low - 1;
        return true;
    }
    index = low;
    return false;
}

void GRange::RemoveSequences(int32_t from, int32_t to)
{
    // Runs from the top down so that the indices still to be removed do not shift. Nothing happens
    // when to is below from, which AddRange relies on when no sequence lies between.
    for (int32_t i = to; i >= from; --i) {
        mFirst.Remove(i);
        mLast.Remove(i);
    }
}

bool GRange::JoinWithNext(int32_t i)
{
    if (i < 0 || i + 1 >= mFirst.GetCount()) return false;
    if (static_cast<int64_t>(mLast[i]) + 1 != mFirst[i + 1]) return false;
    mLast[i] = mLast[i + 1];
    RemoveSequences(i + 1, i + 1);
    return true;
}

int32_t GRange::AddRange(int32_t a, int32_t b)
{
    if (mSelectAll) return cUnchanged;
    if (b < a) std::swap(a, b);
    int32_t f = 0, g = 0;
    // When an end is inside a sequence its index names that sequence, otherwise the first one
    // starting after it. The four cases below follow from this.
    const bool inA = FindSequence(a, f);
    const bool inB = FindSequence(b, g);
    int32_t result = cExtended;
    if (inA && inB) {
        if (f == g) return cUnchanged;
        // Both ends lie in existing sequences, so f takes over g's end and no new neighbour can
        // touch. Adding 2 to 9 to 1-3,5-6,8-10 gives 1-10.
        mLast[f] = mLast[g];
        RemoveSequences(f + 1, g);
    } else if (inA) {
        // Here g is the first sequence starting after b, so it survives, unless b now reaches up
        // to it: adding 2 to 9 to 1-3,5,10 gives 1-10 through the join.
        RemoveSequences(f + 1, g - 1);
        mLast[f] = b;
        JoinWithNext(f);
    } else if (inB) {
        RemoveSequences(f, g - 1);
        // Once the swallowed sequences are gone, the one holding b has moved from g down to f.
        mFirst[f] = a;
        JoinWithNext(f - 1);
    } else {
        // Equal indices mean that no existing sequence lies between a and b.
        if (g == f) result = cNewSequence;
        RemoveSequences(f, g - 1);
        mFirst.Insert(f, a);
        mLast.Insert(f, b);
        // The upper neighbour is joined first, since joining f - 1 removes entry f. Adding 4 to
        // 1-3,5 makes 4-5, then 1-5.
        JoinWithNext(f);
        JoinWithNext(f - 1);
    }
    assert(CheckConsistency());
    return result;
}

int32_t GRange::AddSequence(int32_t first, int32_t count)
{
    // The far end in 64 bits; values past the 32-bit limits cannot be held and are left out.
    const int64_t end = count > 0 ? int64_t(first) + count - 1 : int64_t(first) + count + 1;
    // With first 5, a count of 3 ends at 7 and a count of -3 ends at 3; AddRange swaps the ends of
    // the latter.
    const int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX));
    return count == 0 ? cUnchanged : AddRange(first, clamped);
}

int32_t GRange::Add(const GTable<int32_t>& values)
{
    int32_t result = cUnchanged;
    // The result codes share bits, so one extension makes the whole result cExtended, and values
    // already present contribute nothing.
    for (int32_t i = 0; i < values.GetCount(); ++i) result |= AddRange(values[i], values[i]);
    return result;
}

int32_t GRange::Add(const GRange& other)
{
    if (&other == this) return cUnchanged;  // a range already holds itself
    int32_t result = cUnchanged;
    // By first and last value: a sequence may have more values than a 32-bit count holds.
    for (int32_t i = 0; i < other.mFirst.GetCount(); ++i) result |= AddRange(other.mFirst[i], other.mLast[i]);
    return result;
}

namespace {

// Reads a run of decimal digits, clamped to 32 bits as the Windows runtime's atoi does.
int32_t ReadNumber(const GBuffer& text, int32_t& i)
{
    int64_t value = 0;
    while (i < text.GetLength() && text[i] >= '0' && text[i] <= '9') {
        // Accumulation stops once the value exceeds 32 bits, which keeps the 64-bit product from
        // overflowing, while the index still moves past the remaining digits.
        if (value <= INT32_MAX) value = value * 10 + (text[i] - '0');
        ++i;
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

/// A value shifted by the writing offset, in 64 bits so that no offset overflows.
GString Written(int32_t offset, int32_t value)
{
    return GString(static_cast<__int64>(offset) + value);
}

} // namespace

int32_t GRange::Set(const GBuffer& text)
{
    mSelectAll = false;
    // The whole text is checked before the tables are emptied, so a forbidden character cannot
    // cost the sequences held. Blanks vanish even between digits: "1 2" reads as 12.
    GBuffer kept;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const unsigned char c = text[i];
        if (c == ' ' || c == '\t') continue;
        if ((c >= '0' && c <= '9') || c == '-' || c == ',') kept += c;
        else return 1;
    }
    mFirst.RemoveAll();
    mLast.RemoveAll();
    if (kept.IsEmpty()) return 2;

    // States: 0 at the start of an item, 1 after a leading "-", 2 after the first number, 3 after
    // the "-" following it, 4 after the sign of the end, 5 after a complete pair. "8-" goes 0, 2,
    // 3 and becomes 8 to cOpenEnd when the text or item ends.
    int32_t state = 0;
    int32_t b = 0;
    for (int32_t i = 0; i < kept.GetLength();) {
        const unsigned char c = kept[i];
        if (c >= '0' && c <= '9') {
            const int32_t n = ReadNumber(kept, i);
            switch (state) {
            case 0: b = n; state = 2; break;
            // ReadNumber returns at most 2147483647, so the negation cannot overflow.
            case 1: b = -n; state = 2; break;
            case 3: AddRange(b, n); state = 5; break;
            case 4: AddRange(b, -n); state = 5; break;
            default: return 2;
            }
            continue;
        }
        ++i;
        if (c == '-') {
            switch (state) {
            case 0: state = 1; break;
            // The second "-" turns the first into an open start and is itself the sign of the end:
            // "--5" is cOpenStart to -5.
            case 1: b = cOpenStart; state = 4; break;
            case 2: state = 3; break;
            case 3: state = 4; break;
            default: return 2;
            }
        } else {  // ','
            switch (state) {
            case 1: AddRange(cOpenStart, cOpenEnd); state = 0; break;
            case 2: AddRange(b, b); state = 0; break;
            case 3: AddRange(b, cOpenEnd); state = 0; break;
            case 5: state = 0; break;
            default: return 2;
            }
        }
    }
    // The last item has no comma to finish it, so it is added here. A trailing comma leaves state
    // 0 and returns 2, with the earlier items kept.
    switch (state) {
    case 1: AddRange(cOpenStart, cOpenEnd); return 0;
    case 2: AddRange(b, b); return 0;
    case 3: AddRange(b, cOpenEnd); return 0;
    case 5: return 0;
    default: return 2;
    }
}

int32_t GRange::Set(const GString& text)
{
    GBuffer bytes;
    text.GetBuffer(bytes, GASCIIEncoding::GetInstance());
    return Set(bytes);
}

int32_t GRange::GetCount() const
{
    if (mSelectAll) return 2147483647;
    int64_t count = 0;
    // The length is taken in 64 bits: the sequence from cOpenStart to cOpenEnd has 4294967294
    // values.
    for (int32_t i = 0; i < mFirst.GetCount(); ++i) count += static_cast<int64_t>(mLast[i]) - mFirst[i] + 1;
    return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

void GRange::GetSequence(int32_t index, int32_t& first, int32_t& length) const
{
    if (index < 0 || index >= mFirst.GetCount()) return;
    first = mFirst[index];
    length = static_cast<int32_t>(std::min<int64_t>(int64_t(mLast[index]) - mFirst[index] + 1, INT32_MAX));
}

bool GRange::IsInRange(int32_t v) const
{
    if (mSelectAll) return true;
    int32_t index;
    return FindSequence(v, index);
}

GRange::CompareResult GRange::IsInRange(int32_t a, int32_t b) const
{
    if (mSelectAll) return cContained;
    // Testing sequences singly is enough: since touching ones are joined, a span that is wholly in
    // the range lies in one of them.
    for (int32_t i = 0; i < mFirst.GetCount(); ++i) {
        if (mFirst[i] == a && mLast[i] == b) return cEqual;
        if (mFirst[i] <= a && b <= mLast[i]) return cContained;
    }
    return cNotContained;
}

GRange::CompareResult GRange::PartialOrderLessThan(const GRange& other) const
{
    bool allEqual = true;
    for (int32_t i = 0; i < mFirst.GetCount(); ++i) {
        const CompareResult r = other.IsInRange(mFirst[i], mLast[i]);
        if (r == cNotContained) return cNotContained;
        if (r != cEqual) allEqual = false;
    }
    // Matching sequences alone do not make the ranges equal: 1-3 against 1-3,7 is cContained,
    // because the other has more sequences.
    return allEqual && mFirst.GetCount() >= other.mFirst.GetCount() ? cEqual : cContained;
}

int32_t GRange::GetNext(int32_t v) const
{
    if (mSelectAll) return v == INT32_MAX ? v : v + 1;
    // Finds the last sequence starting at or before v. In 1-3,8-10 the value after 2 is 3, after 3
    // or 5 it is 8, and after 10 it is 10 again, so getting v back means there is no next value.
    for (int32_t i = mFirst.GetCount() - 1; i >= 0; --i) {
        if (mFirst[i] > v) continue;
        if (static_cast<int64_t>(v) + 1 <= mLast[i]) return v + 1;
        return i + 1 < mFirst.GetCount() ? mFirst[i + 1] : v;
    }
    return mFirst.GetCount() > 0 ? mFirst[0] : v;
}

int32_t GRange::GetPrevious(int32_t v) const
{
    if (mSelectAll) return v == INT32_MIN ? v : v - 1;
    if (mFirst.GetCount() == 0) return v;
    // The mirror of GetNext: in 1-3,8-10 the value before 8 or 5 is 3, and before 1 it is 1
    // itself. A v beyond the last sequence falls through to its end, 10.
    for (int32_t i = 0; i < mFirst.GetCount(); ++i) {
        if (mLast[i] < v) continue;
        if (static_cast<int64_t>(v) - 1 >= mFirst[i]) return v - 1;
        return i > 0 ? mLast[i - 1] : v;
    }
    return mLast[mLast.GetCount() - 1];
}

void GRange::GetUnion(int32_t& first, int32_t& last) const
{
    if (mFirst.GetCount() == 0) {
        first = last = -1;
        return;
    }
    first = mFirst[0];
    last = mLast[mLast.GetCount() - 1];
}

GRange GRange::GetIntersection(const GRange& other) const
{
    GRange result;
    int32_t i = 0, j = 0;
    while (i < mFirst.GetCount() && j < other.mFirst.GetCount()) {
        const int32_t low = std::max(mFirst[i], other.mFirst[j]);
        const int32_t high = std::min(mLast[i], other.mLast[j]);
        if (low <= high) result.AddRange(low, high);
        // The sequence that ends first can meet nothing further, so its side advances. 1-5,8-10
        // with 4-9 gives 4-5, then 8-9.
        if (mLast[i] < other.mLast[j]) ++i;
        else ++j;
    }
    return result;
}

bool GRange::operator==(const GRange& other) const
{
    if (mSelectAll != other.mSelectAll || mFirst.GetCount() != other.mFirst.GetCount()) return false;
    // Comparing entry by entry suffices because a set of values has just one sorted, joined form.
    for (int32_t i = 0; i < mFirst.GetCount(); ++i)
        if (mFirst[i] != other.mFirst[i] || mLast[i] != other.mLast[i]) return false;
    return true;
}

bool GRange::CheckConsistency() const
{
    if (mSelectAll) return true;
    if (mFirst.GetCount() != mLast.GetCount()) return false;
    for (int32_t i = 0; i < mFirst.GetCount(); ++i) {
        if (mFirst[i] > mLast[i]) return false;
        // Neighbours need a missing value between them: 1-3,4-5 fails, 1-3,5 passes.
        if (i > 0 && static_cast<int64_t>(mFirst[i]) <= static_cast<int64_t>(mLast[i - 1]) + 1) return false;
    }
    return true;
}

void GRange::ToString(GString& out, int32_t offset) const { ToString(out, offset, GString(","), GString("-")); }

void GRange::ToString(GString& out, int32_t offset, const GString& separator) const
{
    ToString(out, offset, separator, GString("-"));
}

void GRange::ToString(GString& out, int32_t offset, const GString& separator, const GString& rangeMark) const
{
    out = GString();
    for (int32_t i = 0; i < mFirst.GetCount(); ++i) {
        if (i > 0) out += separator;
        const int32_t first = mFirst[i];
        const int32_t last = mLast[i];
        if (first != cOpenStart) {
            out += Written(offset, first);
            if (first != last) {
                out += rangeMark;
                // An open end leaves the mark last, as in "8-".
                if (last != cOpenEnd) out += Written(offset, last);
            }
            continue;
        }
        // Set reads a leading mark and a number as the number negated ("-5" is -5 alone), and
        // the open start only before a "-" that belongs to the end ("--5"): the open start is
        // left out where the end is open or negative, written as its value otherwise.
        if (last == cOpenEnd) {
            out += rangeMark;
            continue;
        }
        const __int64 end = static_cast<__int64>(offset) + last;
        if (last == first || end > 0) out += GString(cOpenStart);
        if (last == first) continue;
        out += rangeMark;
        if (end == 0) out += GString("-");  // "--0": the 0 with the sign that ends an open start
        // A negative end brings its own sign, so the mark and -5 give "--5", which Set reads as
        // the open start to -5.
        out += GString(end);
    }
}

void GRange::ToCompactString(GString& out, int32_t maxSequences) const
{
    ToCompactString(out, maxSequences, GString("..."), 0, GString(","), GString("-"));
}

void GRange::ToCompactString(GString& out, int32_t maxSequences, const GString& compactMark, int32_t offset) const
{
    ToCompactString(out, maxSequences, compactMark, offset, GString(","), GString("-"));
}

void GRange::ToCompactString(GString& out, int32_t maxSequences, const GString& compactMark, int32_t offset,
                             const GString& separator) const
{
    ToCompactString(out, maxSequences, compactMark, offset, separator, GString("-"));
}

void GRange::ToCompactString(GString& out, int32_t maxSequences, const GString& compactMark, int32_t offset,
                             const GString& separator, const GString& rangeMark) const
{
    // With maxSequences 2, 1-3,5,8-10 is written as "1...10".
    if (mFirst.GetCount() <= maxSequences || mFirst.GetCount() == 0) {  // an empty range has no span
        ToString(out, offset, separator, rangeMark);
        return;
    }
    out = GString();
    const int32_t first = mFirst[0];
    const int32_t last = mLast[mLast.GetCount() - 1];
    if (first != cOpenStart) out += Written(offset, first);
    // A single value gets here only when maxSequences is below 1, and is then written without the
    // mark.
    if (last != first) {
        out += compactMark;
        if (last != cOpenEnd) out += Written(offset, last);
    }
}

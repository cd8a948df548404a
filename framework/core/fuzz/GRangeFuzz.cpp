// Feeds arbitrary bytes to the integer-range reader and drives the set operations with the
// ranges read. The input is two range texts and a tail of raw operations, separated by the first
// two line feeds (a byte the reader forbids). Every range is checked against a model of sorted
// 64-bit intervals: its sequences, count, membership, neighbours, unions and intersections; and
// every range without -2147483648 (which no text holds) must read back from its text to the same
// range, whose text is then the same again.
#include "GASCIIEncoding.h"
#include "GRange.h"
#include "GString.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Intervals = std::vector<std::pair<int64_t, int64_t>>;

void Check(bool condition)
{
    if (!condition) std::abort();
}

/// Sorted, merged where they overlap or touch.
Intervals Normalised(Intervals list)
{
    std::sort(list.begin(), list.end());
    Intervals out;
    for (const auto& item : list) {
        if (!out.empty() && item.first <= out.back().second + 1)
            out.back().second = std::max(out.back().second, item.second);
        else
            out.push_back(item);
    }
    return out;
}

Intervals Union(const Intervals& a, const Intervals& b)
{
    Intervals all(a);
    all.insert(all.end(), b.begin(), b.end());
    return Normalised(all);
}

Intervals Intersection(const Intervals& a, const Intervals& b)
{
    Intervals out;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const int64_t low = std::max(a[i].first, b[j].first), high = std::min(a[i].second, b[j].second);
        if (low <= high) out.push_back({low, high});
        if (a[i].second < b[j].second) ++i;
        else ++j;
    }
    return Normalised(out);
}

/// The first interval that ends at or after v.
Intervals::const_iterator EndingFrom(const Intervals& set, int64_t v)
{
    return std::partition_point(set.begin(), set.end(), [v](const auto& x) { return x.second < v; });
}

bool Holds(const Intervals& set, int64_t v)
{
    const auto x = EndingFrom(set, v);
    return x != set.end() && x->first <= v;
}

/// The range's sequences read through its public calls: a last value is the previous member of
/// the next sequence's first value, or the union's last for the last sequence.
Intervals Sequences(const GRange& range)
{
    Intervals out;
    const int32_t n = range.GetNumOfSequences();
    std::vector<int32_t> firsts(static_cast<size_t>(n));
    std::vector<int32_t> lengths(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) range.GetSequence(i, firsts[i], lengths[i]);
    int32_t unionFirst = 0, unionLast = 0;
    range.GetUnion(unionFirst, unionLast);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t last = i + 1 < n ? range.GetPrevious(firsts[i + 1]) : unionLast;
        out.push_back({firsts[i], last});
        Check(lengths[i] == std::min<int64_t>(int64_t(last) - firsts[i] + 1, INT32_MAX));
    }
    if (n > 0) Check(unionFirst == firsts[0]);
    return out;
}

/// The range is the model: same sequences, sorted, apart, with matching count, membership and
/// neighbours at every edge.
void CheckRange(const GRange& range, const Intervals& model)
{
    Check(!range.IsSelectAll());
    const Intervals seen = Sequences(range);
    Check(seen == model);
    int64_t count = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        Check(seen[i].first <= seen[i].second);
        if (i > 0) Check(seen[i].first > seen[i - 1].second + 1);
        count += seen[i].second - seen[i].first + 1;
    }
    Check(range.GetCount() == std::min<int64_t>(count, INT32_MAX));
    for (const auto& item : seen) {
        for (int64_t edge : {item.first - 1, item.first, item.second, item.second + 1}) {
            if (edge < INT32_MIN || edge > INT32_MAX) continue;
            const int32_t v = static_cast<int32_t>(edge);
            Check(range.IsInRange(v) == Holds(model, v));
            // The next member after v and the one before, or v itself when there is none.
            int64_t next = v, previous = v;
            const auto after = EndingFrom(model, int64_t(v) + 1);
            if (after != model.end()) next = std::max<int64_t>(after->first, int64_t(v) + 1);
            const auto before = std::partition_point(model.begin(), model.end(),
                                                     [v](const auto& x) { return x.first < v; });
            if (before != model.begin()) previous = std::min<int64_t>(std::prev(before)->second, int64_t(v) - 1);
            Check(range.GetNext(v) == next);
            Check(range.GetPrevious(v) == previous);
        }
        Check(range.IsInRange(static_cast<int32_t>(item.first), static_cast<int32_t>(item.second)) ==
              GRange::cEqual);
    }
}

std::string Text(const GRange& range)
{
    GString out;
    range.ToString(out, 0);
    const GBuffer bytes = out.GetBuffer(GUTF8Encoding::GetInstance());
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

/// The text reads back to the same range, and writing that gives the same text.
void CheckRoundTrip(const GRange& range)
{
    if (range.IsInRange(INT32_MIN)) return;
    const std::string text = Text(range);
    GRange back;
    const int32_t result = back.Set(GBuffer(reinterpret_cast<const unsigned char*>(text.data()),
                                            static_cast<int32_t>(text.size())));
    Check(result == (range.GetNumOfSequences() == 0 ? 2 : 0));
    Check(back == range);
    Check(Text(back) == text);
}

/// Reads a text into a range that held "7": a forbidden character keeps that.
GRange Read(const uint8_t* data, size_t size)
{
    GRange range;
    range.Add(7);
    const int32_t result = range.Set(GBuffer(data, static_cast<int32_t>(size)));
    Check(result >= 0 && result <= 2);
    if (result == 1) {
        Check(range.GetNumOfSequences() == 1 && range.GetCount() == 1 && range.IsInRange(7));
        range.Clear();
    }
    CheckRange(range, Sequences(range));
    CheckRoundTrip(range);
    return range;
}

int32_t Word(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GUnicodeEncoding::Initialize();
    GASCIIEncoding::SetInstance(new GASCIIEncoding);
    GUnicodeEncoding::SetInstance(new GUnicodeEncoding);
    GUTF8Encoding::SetInstance(new GUTF8Encoding);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* end = data + size;
    const uint8_t* split1 = std::find(data, end, '\n');
    const uint8_t* textB = split1 == end ? end : split1 + 1;
    const uint8_t* split2 = std::find(textB, end, '\n');
    const uint8_t* ops = split2 == end ? end : split2 + 1;

    GRange a = Read(data, static_cast<size_t>(split1 - data));
    const GRange b = Read(textB, static_cast<size_t>(split2 - textB));
    Intervals modelA = Sequences(a);
    const Intervals modelB = Sequences(b);

    GRange joined(a);
    const int32_t added = joined.Add(b);
    CheckRange(joined, Union(modelA, modelB));
    Check((added == GRange::cUnchanged) == (joined == a));
    CheckRoundTrip(joined);
    Check(a.PartialOrderLessThan(joined) != GRange::cNotContained);
    Check(a.PartialOrderLessThan(a) == GRange::cEqual);

    const GRange both = a.GetIntersection(b);
    CheckRange(both, Intersection(modelA, modelB));
    Check(both.PartialOrderLessThan(b) != GRange::cNotContained);
    CheckRoundTrip(both);

    // Raw operations: a kind byte and two 32-bit values each.
    for (const uint8_t* p = ops; end - p >= 9; p += 9) {
        const int32_t x = Word(p + 1), y = Word(p + 5);
        switch (p[0] % 4) {
        case 0:
            a.AddRange(x, y);
            modelA = Union(modelA, {{std::min(x, y), std::max(x, y)}});
            break;
        case 1: {
            a.AddSequence(x, y);
            int64_t low = x, high = x;
            if (y > 0) high = std::min<int64_t>(int64_t(x) + y - 1, INT32_MAX);
            if (y < 0) low = std::max<int64_t>(int64_t(x) + y + 1, INT32_MIN);
            if (y != 0) modelA = Union(modelA, {{low, high}});
            break;
        }
        case 2: {
            // Other marks and offsets only have to be written without fault.
            GString out;
            a.ToString(out, x, GString(";"), GString(" to "));
            a.ToCompactString(out, y % 8, GString("..."), x);
            break;
        }
        default: {
            Check((a.Add(x) == GRange::cUnchanged) == Holds(modelA, x));
            modelA = Union(modelA, {{x, x}});
            break;
        }
        }
        CheckRange(a, modelA);
        CheckRoundTrip(a);
    }

    GRange all;
    all.SetSelectAll();
    Check(all.Add(a) == GRange::cUnchanged && all.GetCount() == INT32_MAX && all.IsInRange(INT32_MIN));
    return 0;
}

// framework/core/GRange.h - sets of integers as sorted, disjoint sequences ("1-3,5,8-").
#ifndef FRAMEWORK_CORE_GRANGE_H
#define FRAMEWORK_CORE_GRANGE_H

#include "GBuffer.h"
#include "GTable.h"

#include <cstdint>

class GString;

/// Sequences never overlap or touch (touching ones are joined). A range may also stand for
/// every integer (select all). The values cOpenStart and cOpenEnd mark sequences open at either
/// end; they are ordinary numbers except in the text forms, which leave them out.
class GRange
{
public:
    static constexpr int32_t cOpenStart = -2147483647;  // 0x80000001
    static constexpr int32_t cOpenEnd = 2147483646;     // 0x7FFFFFFE

    /// Results of the adding operations, ORed where several values are added.
    enum : int32_t { cUnchanged = 0, cNewSequence = 1, cExtended = 3 };
    enum CompareResult : int32_t { cContained = 0, cEqual = 1, cNotContained = 2 };

    static const GRange cEmptyRange;

    GRange() = default;
    explicit GRange(const char* text);
    explicit GRange(const GString& text);

    /// Reads a text such as "1-3, 5,8-": 0 read, 1 a forbidden character (the range is left as
    /// it was), 2 a syntax error or nothing to read (what was added before the error stays).
    int32_t Set(const GBuffer& text);
    int32_t Set(const GString& text);
    void Clear();
    void SetSelectAll();
    bool IsSelectAll() const { return mSelectAll; }

    /// Adds a to b inclusive, in either order.
    int32_t AddRange(int32_t a, int32_t b);
    int32_t Add(int32_t v) { return AddRange(v, v); }
    /// Adds count values from first on (backwards for a negative count); values past the 32-bit
    /// limits are left out.
    int32_t AddSequence(int32_t first, int32_t count);
    int32_t Add(const GTable<int32_t>& values);
    int32_t Add(const GRange& other);

    /// 2147483647 for select all, else the number of values, at most 2147483647 (a range such
    /// as "-" holds more).
    int32_t GetCount() const;
    int32_t GetNumOfSequences() const { return mFirst.GetCount(); }
    /// An index outside the table leaves both outputs unchanged. A sequence of more values than
    /// 2147483647 (the open start to 0 has 2^31) gives that length.
    void GetSequence(int32_t index, int32_t& first, int32_t& length) const;
    /// True with the sequence holding v; false with the first sequence that starts after v.
    bool FindSequence(int32_t v, int32_t& index) const;
    bool IsInRange(int32_t v) const;
    CompareResult IsInRange(int32_t a, int32_t b) const;
    CompareResult PartialOrderLessThan(const GRange& other) const;
    int32_t GetNext(int32_t v) const;
    int32_t GetPrevious(int32_t v) const;
    /// The smallest first and largest last value; -1 and -1 without sequences.
    void GetUnion(int32_t& first, int32_t& last) const;
    GRange GetIntersection(const GRange& other) const;

    bool operator==(const GRange& other) const;
    bool operator!=(const GRange& other) const { return !(*this == other); }

    /// Writes "1-3,5,8-". With offset 0, the default marks and no value -2147483648 (which no
    /// text holds), Set reads the text back to the same range: an open start is written as its
    /// value where leaving it out would read otherwise ("-2147483647-5", "-2147483647,3"), and
    /// the open start to 0 is "--0". Select all writes nothing.
    void ToString(GString& out, int32_t offset) const;
    void ToString(GString& out, int32_t offset, const GString& separator) const;
    void ToString(GString& out, int32_t offset, const GString& separator, const GString& rangeMark) const;
    /// The full form when there are at most maxSequences sequences, else only the span.
    void ToCompactString(GString& out, int32_t maxSequences) const;
    void ToCompactString(GString& out, int32_t maxSequences, const GString& compactMark, int32_t offset) const;
    void ToCompactString(GString& out, int32_t maxSequences, const GString& compactMark, int32_t offset,
                         const GString& separator) const;
    void ToCompactString(GString& out, int32_t maxSequences, const GString& compactMark, int32_t offset,
                         const GString& separator, const GString& rangeMark) const;

private:
    bool CheckConsistency() const;
    void RemoveSequences(int32_t from, int32_t to);
    /// Joins sequence i with sequence i + 1 when they touch; true when it did.
    bool JoinWithNext(int32_t i);

    bool mSelectAll = false;
    GTable<int32_t> mFirst;
    GTable<int32_t> mLast;
};

#endif // FRAMEWORK_CORE_GRANGE_H

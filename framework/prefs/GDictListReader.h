// framework/prefs/GDictListReader.h - reads a list of named dictionaries in their text form.
#ifndef FRAMEWORK_PREFS_GDICTLISTREADER_H
#define FRAMEWORK_PREFS_GDICTLISTREADER_H

#include "GASCIIEncoding.h"
#include "GBin2TextStream.h"
#include "GBuffer.h"
#include "GDict.h"
#include "GEncoding.h"
#include "GFileInStream.h"
#include "GFileSystem.h"
#include "GInStream.h"
#include "GMemoryInStream.h"
#include "GPathName.h"
#include "GString.h"
#include "GTable.h"
#include "GUnicodeEncoding.h"

#include <type_traits>

/// A dictionary holds no pointer into itself, so dictionaries of dictionaries may move theirs
/// as bytes.
template <class K, class V> struct GIsRelocatable<GDict<K, V>> : std::true_type {};

/// The pieces of reading a list text that do not depend on the list's types.
class GDictListText
{
public:
    /// Bytes of a list text read at most; a longer source throws GSimpleException 2454.
    static constexpr int32_t cMaxBytes = 64 * 1024 * 1024;

    /// All of the source's bytes.
    static GBuffer ReadAll(GInStream& source);
    /// The lines of the text. An unambiguous byte-order mark at the start (FF FE, FE FF: 16-bit
    /// Unicode; EF BB BF: UTF-8), repeated or not, decides the encoding; without one the given
    /// encoding does, or with a null one the platform encoding. A text of 8-bit units breaks at
    /// CR and LF bytes and each line keeps its bytes in the encoding; in UTF-8 each byte that is
    /// not UTF-8 reads as its own escape U+DC80..U+DCFF (GUTF8Encoding, keeping bytes). In 16-bit Unicode, a line
    /// with units that are no text reads as "?" (which no list text holds there); past 100000
    /// of them 2452 is thrown. A 16-bit text of an odd length loses its last byte. Returns the damage met: such
    /// lines and a lost byte.
    static int32_t ReadLines(const GBuffer& bytes, const GEncoding* encoding, GTable<GString>& lines);
    /// The first word of the line (up to a space, tab or the end), empty for a blank line.
    static GString FirstWord(const GString& line);
    /// Whether the line holds one quoted string and nothing else but spaces and tabs.
    static bool IsQuotedLine(const GString& line);
    /// The lines from `first` on, up to (not including) `end`, as one text in 16-bit Unicode
    /// with CR LF line ends.
    static GBuffer JoinLines(const GTable<GString>& lines, int32_t first, int32_t end);
};

/// Reads a begin marker, then quoted list names each followed by a dictionary text
/// ("#BEGINDICT" .. "#ENDDICT"), then an end marker, into a dictionary of dictionaries.
/// The target is emptied first. A name met twice keeps only its later dictionary.
///
/// A damaged list (a dictionary without its end, a key without a value, an unterminated quote)
/// costs that list only: reading resumes at the next line that holds a quoted name followed by
/// "#BEGINDICT". Damage is counted (GetDamageCount): each list dropped, each stray line where a
/// name should be, and a text that ends without its end marker.
template <class G, class K, class V>
class GDictListReader
{
public:
    using Target = GDict<G, GDict<K, V>>;

    /// Borrows the target; the markers are compared as text.
    GDictListReader(Target* target, const GString& beginMarker, const GString& endMarker)
        : mTarget(target), mBeginMarker(beginMarker), mEndMarker(endMarker)
    {
    }
    virtual ~GDictListReader() = default;
    GDictListReader(const GDictListReader&) = delete;
    GDictListReader& operator=(const GDictListReader&) = delete;

    /// The encoding as GDictListText::ReadLines takes it. False for a text whose first word is
    /// not the begin marker (nothing read); true otherwise, also for a text without any word
    /// (empty, nothing read) and for one read with damage.
    bool ReadFromStream(GInStream& source, const GEncoding* encoding);
    /// A missing file reads as empty and true; a file that cannot be opened or read throws.
    bool ReadFromFile(const GPathName& path, const GEncoding* encoding);
    /// The damage the last read met; 0 for a whole text.
    int32_t GetDamageCount() const { return mDamage; }

protected:
    /// The list's key for a name read as text.
    virtual void ConvertName(const GString& name, G& key) const = 0;
    virtual bool IsBegin(const GString& token) const { return token == mBeginMarker; }
    virtual bool IsEnd(const GString& token) const { return token == mEndMarker; }

private:
    /// Whether line i starts a list: a quoted name, then "#BEGINDICT" as the next word.
    bool StartsList(const GTable<GString>& lines, int32_t i) const;
    /// Reads the list of lines [first, end) into the target; false when it is damaged.
    bool ReadList(const GTable<GString>& lines, int32_t first, int32_t end);

    Target* mTarget;
    GString mBeginMarker;
    GString mEndMarker;
    int32_t mDamage = 0;
};

/// The reader of lists named by byte strings, written in the form of dictionary keys (ASCII, or
/// the marked hex form of other bytes). With the markers
/// "#BEGINPREFS" and "#ENDPREFS" it reads the preference text form.
template <class K, class V>
class GDictBufferReader : public GDictListReader<GBuffer, K, V>
{
public:
    using Target = typename GDictListReader<GBuffer, K, V>::Target;

    GDictBufferReader(Target* target, const GString& beginMarker, const GString& endMarker)
        : GDictListReader<GBuffer, K, V>(target, beginMarker, endMarker)
    {
    }
    /// The preference markers "#BEGINPREFS" and "#ENDPREFS".
    explicit GDictBufferReader(Target* target)
        : GDictBufferReader(target, GString("#BEGINPREFS"), GString("#ENDPREFS"))
    {
    }

protected:
    void ConvertName(const GString& name, GBuffer& key) const override
    {
        GDict<GBuffer, V>::KeyFromText(name, key);
    }
};

// inlines

template <class G, class K, class V>
bool GDictListReader<G, K, V>::ReadFromStream(GInStream& source, const GEncoding* encoding)
{
    mTarget->RemoveAll();
    mDamage = 0;
    GTable<GString> lines;
    const int32_t undecoded = GDictListText::ReadLines(GDictListText::ReadAll(source), encoding, lines);
    const int32_t count = lines.GetCount();
    int32_t i = 0;
    while (i < count && GDictListText::FirstWord(lines[i]).IsEmpty()) ++i;
    if (i == count) return true;
    if (!IsBegin(GDictListText::FirstWord(lines[i]))) return false;
    mDamage = undecoded;
    for (++i; i < count;) {
        const GString word = GDictListText::FirstWord(lines[i]);
        if (word.IsEmpty()) {
            ++i;
        } else if (IsEnd(word)) {
            return true;
        } else if (StartsList(lines, i)) {
            int32_t end = i + 1;
            while (end < count && !StartsList(lines, end) && !IsEnd(GDictListText::FirstWord(lines[end]))) ++end;
            // The end marker may close the last dictionary, as any word starting with '#' does.
            const bool closedByEnd = end < count && IsEnd(GDictListText::FirstWord(lines[end]));
            if (!ReadList(lines, i, closedByEnd ? end + 1 : end)) ++mDamage;
            i = end;
        } else {
            ++mDamage;
            ++i;
        }
    }
    ++mDamage;  // cut before the end marker
    return true;
}

template <class G, class K, class V>
bool GDictListReader<G, K, V>::StartsList(const GTable<GString>& lines, int32_t i) const
{
    if (!GDictListText::IsQuotedLine(lines[i])) return false;
    for (int32_t next = i + 1; next < lines.GetCount(); ++next) {
        const GString word = GDictListText::FirstWord(lines[next]);
        if (!word.IsEmpty()) return word == GString("#BEGINDICT");
    }
    return false;
}

template <class G, class K, class V>
bool GDictListReader<G, K, V>::ReadList(const GTable<GString>& lines, int32_t first, int32_t end)
{
    const GBuffer text = GDictListText::JoinLines(lines, first, end);
    GMemoryInStream source(text);
    GBin2TextStream in(source, GUnicodeEncoding::GetInstance());
    GString name;
    in.SkipWhitespace(true);
    if (!in.ReadQuotedString(name)) return false;
    GDict<K, V> entries;
    if (!entries.ReadText(in)) return false;
    G key;
    ConvertName(name, key);
    mTarget->Put(key, entries);
    // Anything after the dictionary's end is damage, though the list itself is whole; the end
    // marker that closed it is not.
    in.SkipWhitespace(true);
    GString rest;
    return !in.ReadString(rest) || IsEnd(rest);
}

template <class G, class K, class V>
bool GDictListReader<G, K, V>::ReadFromFile(const GPathName& path, const GEncoding* encoding)
{
    if (!GFileSystem::FileExists(path)) {
        mTarget->RemoveAll();
        return true;
    }
    GFileInStream file(path);
    return ReadFromStream(file, encoding);
}

#endif // FRAMEWORK_PREFS_GDICTLISTREADER_H

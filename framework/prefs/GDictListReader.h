// framework/prefs/GDictListReader.h - reads a list of named dictionaries in their text form.
#ifndef FRAMEWORK_PREFS_GDICTLISTREADER_H
#define FRAMEWORK_PREFS_GDICTLISTREADER_H

#include "GASCIIEncoding.h"
#include "GBin2TextStream.h"
#include "GBuffer.h"
#include "GBufferedInStreamDecorator.h"
#include "GDict.h"
#include "GEncoding.h"
#include "GFileInStream.h"
#include "GFileSystem.h"
#include "GInStream.h"
#include "GPathName.h"
#include "GString.h"

#include <type_traits>

/// A dictionary holds no pointer into itself, so dictionaries of dictionaries may move theirs
/// as bytes.
template <class K, class V> struct GIsRelocatable<GDict<K, V>> : std::true_type {};

/// Reads a begin marker, then quoted list names each followed by a dictionary text
/// ("#BEGINDICT" .. "#ENDDICT"), then an end marker, into a dictionary of dictionaries.
/// The target is emptied first; lists read before a fault stay in it. A name met twice keeps
/// only its later dictionary.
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

    /// With a null encoding the text's byte-order mark decides (UTF-16 either order, UTF-8),
    /// otherwise the platform encoding. False for a text that does not start with the begin
    /// marker, or that holds a word other than the end marker where a name should be; true when
    /// the text ends, at the end marker or at the end of the data, or at a damaged dictionary,
    /// whose list is dropped.
    bool ReadFromStream(GInStream& source, const GEncoding* encoding);
    /// A missing file reads as empty and true.
    bool ReadFromFile(const GPathName& path, const GEncoding* encoding);

protected:
    /// The list's key for a name read as text.
    virtual void ConvertName(const GString& name, G& key) const = 0;
    virtual bool IsBegin(const GString& token) const { return token == mBeginMarker; }
    virtual bool IsEnd(const GString& token) const { return token == mEndMarker; }

private:
    Target* mTarget;
    GString mBeginMarker;
    GString mEndMarker;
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
    GBufferedInStreamDecorator buffered(source, 1024);
    GBin2TextStream in(buffered, encoding);
    GString token;
    if (!in.ReadString(token) || !IsBegin(token)) return false;
    GString name;
    G key;
    for (;;) {
        in.SkipWhitespace(true);
        if (!in.ReadQuotedString(name)) {
            if (!in.ReadString(token)) return true;  // the end of the data
            return IsEnd(token);
        }
        ConvertName(name, key);
        mTarget->Put(key, GDict<K, V>());
        GDict<K, V>* entries = mTarget->GetValuePtr(key);
        if (!entries->ReadText(in)) {
            mTarget->Remove(key);
            return true;
        }
    }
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

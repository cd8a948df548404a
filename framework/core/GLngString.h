// framework/core/GLngString.h - a message rendered in the user's language when it is shown.
#ifndef FRAMEWORK_CORE_GLNGSTRING_H
#define FRAMEWORK_CORE_GLNGSTRING_H

#include "GString.h"
#include "GTable.h"

#include <cstdint>

class GPathName;

/// A string ID of the string pool, or a literal text when the ID is 0, plus typed parameters
/// that fill "%1" to "%9" (and "%s" in order) when the message is rendered. Copies are deep:
/// parameter values, nested messages included, belong to the message.
class GLngString
{
public:
    /// No ID, no text, no parameters.
    GLngString() = default;
    explicit GLngString(int32_t id);
    explicit GLngString(const GString& literal);
    GLngString(const GLngString& other);
    GLngString& operator=(const GLngString& other);
    ~GLngString();

    int32_t GetStringID() const { return mStringID; }
    bool IsTranslatable() const { return mStringID != 0; }
    /// No ID and an empty text; parameters are not considered.
    bool IsEmpty() const { return mStringID == 0 && mText.IsEmpty(); }

    /// Appends a parameter that renders as the text of `id` in the rendering language (empty
    /// when that language lacks it).
    void AddStringID(int32_t id);
    /// Appends a parameter that renders in decimal.
    void AddInt32(int32_t value);
    /// Appends a literal text parameter.
    void AddString(const GString& text);
    /// Appends a path, rendered as its cross-platform string.
    void AddPathName(const GPathName& path);
    /// Appends a nested message, rendered in the same language.
    void AddLngString(const GLngString& message);
    /// Appends a length in points, rendered in the default unit with its symbol.
    void AddMeasurement(double points);

    /// Same ID, text and parameters: types and values pairwise, nested messages recursively,
    /// numbers exactly (so 0.0 and -0.0 agree).
    bool operator==(const GLngString& other) const;
    bool operator!=(const GLngString& other) const { return !(*this == other); }
    /// Sums wrap; equal messages hash alike.
    uint32_t GetHash() const;
    /// The ID, or else the first non-zero string-ID parameter or nested base ID, in order; 0
    /// when there is none.
    int32_t GetBaseStringID() const;

    /// An empty message becomes a copy of `other`; an empty `other` changes nothing; otherwise
    /// the message becomes the literal "%1%2" with copies of its old self and of `other` as
    /// nested parameters.
    GLngString& operator+=(const GLngString& other);

    /// Renders in `language` only: the ID's text from that language's table (no neutral table,
    /// no fall-back) or the literal, with the parameters substituted. False and an empty `text`
    /// when the ID or a nested message's ID is missing there.
    bool GetReadableString(const GString& language, GString& text) const;
    /// Renders in the string pool's current language, and when that fails in "enUS", keeping
    /// whatever that gives.
    void GetReadableString(GString& text) const;
    GString GetReadableString() const;

    /// The one-line text form: "s <ID>" or "S <length> <text>", the parameter count, then per
    /// parameter its letter (s i S p l m) and value, strings and nested forms after their
    /// length in 16-bit units; all separated by one blank. "s 40001 1 S 3 abc".
    static void ToString(const GLngString& message, GString& text);
    /// A new message read from the text form; the caller owns it. Outside data: lengths are
    /// clamped to what is left, and a malformed text yields what could be read, a text nested
    /// deeper than cMaxNesting an empty message.
    static GLngString* FromString(const GString& text);
    /// Nested messages deeper than this are not read back.
    static constexpr int32_t cMaxNesting = 200;

    /// What path parameters need of path names, which belong to the platform layer; it
    /// installs these as the program starts. Without them FromString reads a path as a text
    /// parameter, which renders the same.
    struct PathHooks
    {
        GPathName* (*copy)(const GPathName& path);
        GPathName* (*fromCrossPlatform)(const GString& text);
        void (*destroy)(GPathName* path);
        bool (*equal)(const GPathName& a, const GPathName& b);
        uint32_t (*hash)(const GPathName& path);
        const GString& (*crossPlatform)(const GPathName& path);
    };
    /// Installs the calls (which must outlive their use); null takes them away.
    static void SetPathHooks(const PathHooks* hooks);

private:
    enum ParameterType : int32_t
    {
        cStringID = 1,
        cInt32 = 2,
        cString = 3,
        cPathName = 4,
        cLngString = 5,
        cMeasurement = 6,
    };

    struct Parameter
    {
        ParameterType mType;
        void* mValue;
    };

    using Parameters = GTable<Parameter>;

    /// A new table of deep copies of the parameters (null for none).
    static Parameters* CopyParameters(const Parameters* from);
    static void DeleteValue(const Parameter& parameter);
    static void DeleteParameters(Parameters* parameters);
    /// Appends a parameter whose value the message takes over; deletes it when that fails.
    void AddParameter(ParameterType type, void* value);
    int32_t GetParameterCount() const { return mParameters ? mParameters->GetCount() : 0; }
    /// FromString at a nesting depth; false when the text nests too deep.
    static bool Read(const GString& text, int32_t depth, GLngString& message);

    int32_t mStringID = 0;
    GString mText;
    /// Held through one pointer, null while there are none, so that an assignment can build the
    /// new list first and exchange it without a step that can fail.
    Parameters* mParameters = nullptr;
};

G_DECLARE_RELOCATABLE(GLngString);

/// A copy of a with b appended by operator+=.
GLngString operator+(const GLngString& a, const GLngString& b);

#endif // FRAMEWORK_CORE_GLNGSTRING_H

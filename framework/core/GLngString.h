// framework/core/GLngString.h - a message rendered in the user's language when it is shown.
#ifndef FRAMEWORK_CORE_GLNGSTRING_H
#define FRAMEWORK_CORE_GLNGSTRING_H

#include "GString.h"
#include "GTable.h"

#include <cstdint>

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
    /// Appends a nested message, rendered in the same language.
    void AddLngString(const GLngString& message);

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

private:
    enum ParameterType : int32_t { cStringID = 1, cInt32 = 2, cString = 3, cLngString = 5 };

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

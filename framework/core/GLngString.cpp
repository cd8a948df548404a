/*
 * Implements messages that stay translatable until they are shown: a string ID or a literal, plus
 * typed parameters for its "%1", "%2" places. Parameters are untyped heap values tagged with their
 * type, and comparing, hashing, rendering, copying and deleting all switch on that tag.
 * GetReadableString renders parameters first, nested messages recursively, and then substitutes
 * them. ToString and FromString convert to and from a compact text form, with GTextFormReader
 * doing the parsing. Path parameters are handled entirely through hooks, since this code does not
 * know the path type.
 */
#include "GLngString.h"

#include "GStringLookup.h"
#include "GUnitSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace {

// Path parameters are added only while hooks are set, and later code uses the hooks for them
// without a null test. The hooks must therefore stay installed as long as any message holds a
// path.
std::atomic<const GLngString::PathHooks*> sPathHooks{nullptr};

constexpr int32_t cMeasurementPrecision = 9;  // digits of the text form
constexpr int32_t cRenderedPrecision = 4;     // decimals shown to people

/// The text form read from the front, by position; every step consumes at most what is left.
class GTextFormReader
{
public:
    explicit GTextFormReader(const GString& text) : mText(text), mLength(mText.GetLength()) {}

    bool AtEnd() const { return mPosition >= mLength; }

    /// The code of the letter (1 to 6 for "s i S p l m", 0 for any other), and the letter with
    /// its blank consumed.
    int32_t ReadType()
    {
        if (AtEnd()) return 0;
        // The position of a letter plus one is its ParameterType, so this order must match the
        // enumeration and the cLetters table in ToString.
        static const char16_t cLetters[] = u"siSplm";
        const GUniChar letter = mText[mPosition];
        int32_t code = 0;
        for (int32_t i = 0; i < 6; ++i)
            if (letter == cLetters[i]) code = i + 1;
        Consume(Left() < 3 ? Left() : 2);
        return code;
    }

    /// The leading number as GString::GetInt32 reads it (blanks, a sign, digits saturating at
    /// the 32-bit limits); then as many units as its decimal form has, and one more.
    int32_t ReadInt()
    {
        int32_t i = mPosition;
        while (i < mLength && (mText[i] == u' ' || (mText[i] >= 9 && mText[i] <= 13))) ++i;
        const bool negative = i < mLength && mText[i] == u'-';
        if (i < mLength && (mText[i] == u'-' || mText[i] == u'+')) ++i;
        // The negative limit is one larger, so that -2147483648 can be read. The value is held in
        // 64 bits because a value at the limit is still multiplied by 10 before it is cut back:
        // "99999999999" ends as 2147483647.
        const int64_t limit = negative ? int64_t(2147483648LL) : int64_t(2147483647LL);
        int64_t value = 0;
        for (; i < mLength && mText[i] >= u'0' && mText[i] <= u'9'; ++i) value = std::min<int64_t>(value * 10 + (mText[i] - u'0'), limit);
        const int32_t number = static_cast<int32_t>(negative ? -value : value);
        // For numbers written by ToString the decimal form is as long as the text read, so "2450 "
        // consumes five units, the blank included.
        Consume(GString(number).GetLength() + 1);
        return number;
    }

    /// A length, then that many units (none for a negative length, what is left for a longer
    /// one), and the blank after them.
    GString ReadString()
    {
        int32_t n = ReadInt();
        if (n < 0) n = 0;
        // A length larger than the remaining text is cut down, so damaged input cannot make the
        // substring reach past the end.
        if (n > Left()) n = Left();
        GString text = mText.GetSubstring(mPosition, n);
        Consume(int64_t(n) + 1);
        return text;
    }

    /// The leading real number as GString::GetReal reads it, from its units alone: blanks, a
    /// sign, digits with at most one point and an exponent, or the words "nan", "inf" and
    /// "infinity" that the writer gives for values that are not finite; then those units and
    /// one more.
    double ReadReal()
    {
        int32_t i = mPosition;
        while (i < mLength && mText[i] == u' ') ++i;
        if (i < mLength && (mText[i] == u'-' || mText[i] == u'+')) ++i;
        // "infinity" is tried before its own prefix "inf"; the other way round, "inity" would be
        // left behind and read as the next parameter.
        const int32_t word = MatchWord(i, "infinity") ? 8 : MatchWord(i, "inf") || MatchWord(i, "nan") ? 3 : 0;
        if (word > 0) {
            i += word;
        } else {
            bool point = false;
            for (; i < mLength; ++i) {
                const GUniChar c = mText[i];
                // Only the first point belongs to the number; a second one ends it, so "1.5.2" is
                // scanned as "1.5".
                if (c == u'.' && !point) point = true;
                else if (c < u'0' || c > u'9') break;
            }
            if (i < mLength && (mText[i] == u'e' || mText[i] == u'E')) {
                ++i;
                if (i < mLength && (mText[i] == u'-' || mText[i] == u'+')) ++i;
                while (i < mLength && mText[i] >= u'0' && mText[i] <= u'9') ++i;
            }
        }
        // For "-1.5e+03 " eight units are scanned and nine consumed. If nothing numeric is found
        // the value is 0, and one unit is still consumed.
        const int32_t scanned = i - mPosition;
        const double value = scanned > 0 ? mText.GetSubstring(mPosition, scanned).GetReal() : 0;
        Consume(int64_t(scanned) + 1);
        return value;
    }

private:
    int32_t Left() const { return mLength - mPosition; }
    /// Whether the lower-case ASCII word stands at i, in any letter case.
    bool MatchWord(int32_t i, const char* word) const
    {
        // Setting bit 0x20 turns an ASCII capital into its small letter, which is why the word
        // itself must be given in lower case.
        for (; *word; ++word, ++i)
            if (i >= mLength || (mText[i] | 0x20) != static_cast<GUniChar>(*word)) return false;
        return true;
    }
    // Clamps the step to between 0 and what is left, so mPosition never passes mLength and Left
    // never becomes negative.
    void Consume(int64_t n) { mPosition += static_cast<int32_t>(n < Left() ? (n < 0 ? 0 : n) : Left()); }

    // Declared before mLength, which is initialised from it; members are initialised in
    // declaration order. Being a copy, it also frees the reader from the lifetime of the caller's
    // string.
    const GString mText;
    const int32_t mLength;
    int32_t mPosition = 0;
};

// Writes a blank, the length, a blank and the text: "a b" becomes " 3 a b". Because the length
// comes first, the text may itself contain blanks, digits or type letters without any escaping.
void AppendCounted(GString& out, const GString& text)
{
    out += GString(" ");
    out += GString(text.GetLength());
    out += GString(" ");
    out += text;
}

uint32_t MeasurementHash(double value)
{
    // Equal values must have equal hashes, and 0.0 and -0.0 differ in their bits, so both are sent
    // to 0 before the bits are looked at.
    if (value == 0) return 0;  // also -0.0, which compares equal
    const double scaled = value * 2654435769.497231;
    uint64_t bits = 0;
    std::memcpy(&bits, &scaled, sizeof bits);
    // Folds the upper half of the 64 bits onto the lower one, so both halves influence the result.
    return static_cast<uint32_t>(bits >> 32) ^ static_cast<uint32_t>(bits);
}

} // namespace

GLngString::GLngString(int32_t id) : mStringID(id) {}

GLngString::GLngString(const GString& literal) : mText(literal) {}

GLngString::GLngString(const GLngString& other)
    : mStringID(other.mStringID), mText(other.mText), mParameters(CopyParameters(other.mParameters))
{
}

GLngString& GLngString::operator=(const GLngString& other)
{
    if (this == &other) return *this;
    // Everything that can fail comes first, so a failure leaves this message as it was.
    Parameters* parameters = CopyParameters(other.mParameters);
    try {
        // The second step that can fail. The copied parameters belong to nobody yet, so they are
        // released before the exception goes on; after this point only deletes and plain
        // assignments remain.
        mText = other.mText;
    } catch (...) {
        DeleteParameters(parameters);
        throw;
    }
    DeleteParameters(mParameters);
    mParameters = parameters;
    mStringID = other.mStringID;
    return *this;
}

GLngString::~GLngString() { DeleteParameters(mParameters); }

// Like the other Add methods, this puts a copy of the value on the heap and passes it to
// AddParameter, which owns it from then on, even when it fails. The tag must match the allocated
// type, because later casts rely on it alone.
void GLngString::AddStringID(int32_t id) { AddParameter(cStringID, new int32_t(id)); }

void GLngString::AddInt32(int32_t value) { AddParameter(cInt32, new int32_t(value)); }

void GLngString::AddString(const GString& text) { AddParameter(cString, new GString(text)); }

void GLngString::AddPathName(const GPathName& path)
{
    // Without the platform layer's calls no path can have been made; keep the numbering.
    if (const PathHooks* hooks = sPathHooks.load())
        AddParameter(cPathName, hooks->copy(path));
    else
        AddString(GString());
}

void GLngString::AddLngString(const GLngString& message) { AddParameter(cLngString, new GLngString(message)); }

void GLngString::AddMeasurement(double points) { AddParameter(cMeasurement, new double(points)); }

GLngString& GLngString::operator+=(const GLngString& other)
{
    if (IsEmpty()) return *this = other;
    if (other.IsEmpty()) return *this;
    // Both parts become nested messages of a literal "%1%2", so each keeps its own ID and is
    // translated only when rendered. Adding "c" to "a" + "b" gives %1%2(%1%2(a, b), c), one level
    // deeper for each step.
    GLngString joined(GString("%1%2"));
    joined.AddLngString(*this);
    joined.AddLngString(other);
    // The operands were copied into joined before this message is replaced, so appending a message
    // to itself works.
    return *this = joined;
}

// Compares structure, not rendered text: a literal is unequal to an ID whose message happens to
// read the same.
bool GLngString::operator==(const GLngString& other) const
{
    if (mStringID != other.mStringID || !(mText == other.mText) || GetParameterCount() != other.GetParameterCount())
        return false;
    for (int32_t i = 0; i < GetParameterCount(); ++i) {
        const Parameter& a = (*mParameters)[i];
        const Parameter& b = (*other.mParameters)[i];
        // The types must agree before the values are compared, since the casts below treat both
        // values as being of a's type.
        if (a.mType != b.mType) return false;
        bool same = false;
        switch (a.mType) {
        case cStringID:
        case cInt32: same = *static_cast<const int32_t*>(a.mValue) == *static_cast<const int32_t*>(b.mValue); break;
        case cString: same = *static_cast<const GString*>(a.mValue) == *static_cast<const GString*>(b.mValue); break;
        case cPathName:
            same = sPathHooks.load()->equal(*static_cast<const GPathName*>(a.mValue),
                                            *static_cast<const GPathName*>(b.mValue));
            break;
        case cLngString:
            same = *static_cast<const GLngString*>(a.mValue) == *static_cast<const GLngString*>(b.mValue);
            break;
        case cMeasurement: same = *static_cast<const double*>(a.mValue) == *static_cast<const double*>(b.mValue); break;
        }
        if (!same) return false;
    }
    return true;
}

// Adds up the hashes of the same parts that operator== compares, so equal messages get equal
// hashes. A sum ignores order: the parameters 3, 5 and 5, 3 collide although the messages differ.
// Overflow simply wraps, as the arithmetic is unsigned.
uint32_t GLngString::GetHash() const
{
    uint32_t hash = mText.GetHash() + static_cast<uint32_t>(mStringID);
    for (int32_t i = 0; i < GetParameterCount(); ++i) {
        const Parameter& parameter = (*mParameters)[i];
        switch (parameter.mType) {
        case cStringID:
        case cInt32: hash += static_cast<uint32_t>(*static_cast<const int32_t*>(parameter.mValue)); break;
        case cString: hash += static_cast<const GString*>(parameter.mValue)->GetHash(); break;
        case cPathName: hash += sPathHooks.load()->hash(*static_cast<const GPathName*>(parameter.mValue)); break;
        case cLngString: hash += static_cast<const GLngString*>(parameter.mValue)->GetHash(); break;
        case cMeasurement: hash += MeasurementHash(*static_cast<const double*>(parameter.mValue)); break;
        }
    }
    return hash;
}

// Searches depth first, in parameter order, for the first ID that is not 0. A message joined by
// operator+= has a literal "%1%2" at the top, so this finds the ID of its first part that has one.
int32_t GLngString::GetBaseStringID() const
{
    if (mStringID != 0) return mStringID;
    for (int32_t i = 0; i < GetParameterCount(); ++i) {
        const Parameter& parameter = (*mParameters)[i];
        int32_t id = 0;
        if (parameter.mType == cStringID) id = *static_cast<const int32_t*>(parameter.mValue);
        else if (parameter.mType == cLngString) id = static_cast<const GLngString*>(parameter.mValue)->GetBaseStringID();
        if (id != 0) return id;
    }
    return 0;
}

bool GLngString::GetReadableString(const GString& language, GString& text) const
{
    if (mStringID != 0) {
        if (!GStringLookup::GetString(language, mStringID, text)) return false;
    } else {
        text = mText;
    }
    // Without parameters the text skips substitution, so a "%1" in a plain literal stays as
    // written.
    if (GetParameterCount() == 0) return true;

    const int32_t n = GetParameterCount();
    GTable<GString> rendered;
    rendered.SetSize(n);
    for (int32_t i = 0; i < n; ++i) {
        const Parameter& parameter = (*mParameters)[i];
        switch (parameter.mType) {
        case cStringID:
            // The result is not checked: an ID unknown in this language does not fail the whole
            // message here, whereas a nested message that cannot be rendered does.
            GStringLookup::GetString(language, *static_cast<const int32_t*>(parameter.mValue), rendered[i]);
            break;
        case cInt32:
            rendered[i] = GString(*static_cast<const int32_t*>(parameter.mValue));
            break;
        case cString:
            rendered[i] = *static_cast<const GString*>(parameter.mValue);
            break;
        case cPathName:
            rendered[i] = sPathHooks.load()->crossPlatform(*static_cast<const GPathName*>(parameter.mValue));
            break;
        case cLngString:
            if (!static_cast<const GLngString*>(parameter.mValue)->GetReadableString(language, rendered[i])) {
                // By now text holds the pattern with its places unfilled, so it is cleared rather
                // than left for the caller to show.
                text.Clear();
                return false;
            }
            break;
        case cMeasurement:
            GUnitSupport::FormatValueWithUnit(rendered[i], *static_cast<const double*>(parameter.mValue),
                                              cRenderedPrecision);
            break;
        }
    }
    GTable<const GString*> values;
    // The table has its final size before pointers to its elements are taken, and it must not be
    // resized until SubstituteParams is done with them.
    for (int32_t i = 0; i < n; ++i) values.Append(&rendered[i]);
    text.SubstituteParams(values);
    return true;
}

void GLngString::GetReadableString(GString& text) const
{
    GString language;
    GStringLookup::GetLanguage(language);
    // The fallback renders the entire message again in "enUS", nested messages included, not just
    // the part that was missing.
    if (!GetReadableString(language, text)) GetReadableString(GString("enUS"), text);
}

GString GLngString::GetReadableString() const
{
    GString text;
    GetReadableString(text);
    return text;
}

// Writes the type letter with the ID or the counted literal, then the parameter count, then each
// parameter behind its letter. ID 40075 with the strings "a" and "bc" gives "s 40075 2 S 1 a S 2
// bc". Any change here must be matched in Read.
void GLngString::ToString(const GLngString& message, GString& text)
{
    GString out;
    if (message.mStringID != 0) {
        out = GString("s ");
        out += GString(message.mStringID);
    } else {
        out = GString("S");
        AppendCounted(out, message.mText);
    }
    const int32_t n = message.GetParameterCount();
    out += GString(" ");
    out += GString(n);
    // Indexed by ParameterType. The letters followed by a bare number bring their own blank; "S",
    // "p" and "l" do not, because AppendCounted starts with one.
    static const char* const cLetters[] = {"", " s ", " i ", " S", " p", " l", " m "};
    for (int32_t i = 0; i < n; ++i) {
        const Parameter& parameter = (*message.mParameters)[i];
        out += GString(cLetters[parameter.mType]);
        switch (parameter.mType) {
        case cStringID:
        case cInt32: out += GString(*static_cast<const int32_t*>(parameter.mValue)); break;
        case cString: AppendCounted(out, *static_cast<const GString*>(parameter.mValue)); break;
        case cPathName:
            // The cross-platform form is written because Read hands this text to
            // fromCrossPlatform.
            AppendCounted(out, sPathHooks.load()->crossPlatform(*static_cast<const GPathName*>(parameter.mValue)));
            break;
        case cLngString: {
            GString nested;
            // The nested form is written as one counted text, so the outer reader can take it
            // whole: the literal "x" becomes "S 1 x 0" and appears here as " l 7 S 1 x 0".
            ToString(*static_cast<const GLngString*>(parameter.mValue), nested);
            AppendCounted(out, nested);
            break;
        }
        case cMeasurement:
            out += GString(*static_cast<const double*>(parameter.mValue), cMeasurementPrecision);
            break;
        }
    }
    text = out;
}

GLngString* GLngString::FromString(const GString& text)
{
    std::unique_ptr<GLngString> message(new GLngString);
    // A failed Read may have filled part of the message, so it is emptied again. The caller
    // receives a valid object in either case and has to delete it.
    if (!Read(text, 0, *message)) *message = GLngString();
    return message.release();
}

bool GLngString::Read(const GString& text, int32_t depth, GLngString& message)
{
    // Bounds the recursion for deeply nested input. The failure is passed up through every level,
    // so the whole message is given up rather than cut off at the limit.
    if (depth > cMaxNesting) return false;
    GTextFormReader in(text);
    if (in.AtEnd()) return true;
    switch (in.ReadType()) {
    case cStringID: message.mStringID = in.ReadInt(); break;
    case cString: message.mText = in.ReadString(); break;
    default: return true;  // no message: the rest means nothing
    }
    // A negative count, like 0, adds no parameters because the loop does not start.
    const int32_t count = in.ReadInt();
    // Every parameter consumes text, so the count cannot outrun what is left.
    for (int32_t i = 0; i < count && !in.AtEnd(); ++i) {
        switch (in.ReadType()) {
        case cStringID: message.AddStringID(in.ReadInt()); break;
        case cInt32: message.AddInt32(in.ReadInt()); break;
        case cString: message.AddString(in.ReadString()); break;
        case cPathName: {
            const GString portable = in.ReadString();
            // Without hooks the portable text is added as an ordinary string, so the parameters
            // after it keep their numbers.
            if (const PathHooks* hooks = sPathHooks.load())
                message.AddParameter(cPathName, hooks->fromCrossPlatform(portable));
            else
                message.AddString(portable);
            break;
        }
        case cLngString: {
            std::unique_ptr<GLngString> nested(new GLngString);
            if (!Read(in.ReadString(), depth + 1, *nested)) return false;
            // The unique_ptr covers the nested message while it is being read; release hands it to
            // AddParameter, which deletes it itself if it cannot store it.
            message.AddParameter(cLngString, nested.release());
            break;
        }
        case cMeasurement: message.AddMeasurement(in.ReadReal()); break;
        default: break;  // an unknown type adds nothing and has no value
        }
    }
    return true;
}

void GLngString::SetPathHooks(const PathHooks* hooks) { sPathHooks.store(hooks); }

GLngString::Parameters* GLngString::CopyParameters(const Parameters* from)
{
    // An empty table counts as none. One can exist when AddParameter made the table but the first
    // Append failed.
    if (!from || from->IsEmpty()) return nullptr;
    Parameters* copy = new Parameters;
    try {
        // A value does not belong to the copy until it is appended, so an Append that failed would
        // leak it. Reserving the room first moves that failure to before any value exists.
        copy->SetAllocation(from->GetCount());
        for (int32_t i = 0; i < from->GetCount(); ++i) {
            const Parameter& parameter = (*from)[i];
            void* value = nullptr;
            switch (parameter.mType) {
            case cStringID:
            case cInt32: value = new int32_t(*static_cast<const int32_t*>(parameter.mValue)); break;
            case cString: value = new GString(*static_cast<const GString*>(parameter.mValue)); break;
            case cPathName: value = sPathHooks.load()->copy(*static_cast<const GPathName*>(parameter.mValue)); break;
            case cLngString: value = new GLngString(*static_cast<const GLngString*>(parameter.mValue)); break;
            case cMeasurement: value = new double(*static_cast<const double*>(parameter.mValue)); break;
            }
            copy->Append(Parameter{parameter.mType, value});  // room was made: cannot fail
        }
    } catch (...) {
        // Frees the values copied so far along with the table; a value whose own allocation failed
        // was not appended.
        DeleteParameters(copy);
        throw;
    }
    return copy;
}

// Each value must be deleted as the type it was allocated with, since deleting through void* would
// run no destructor. Paths go back to the hooks that created them.
void GLngString::DeleteValue(const Parameter& parameter)
{
    switch (parameter.mType) {
    case cStringID:
    case cInt32: delete static_cast<int32_t*>(parameter.mValue); break;
    case cString: delete static_cast<GString*>(parameter.mValue); break;
    case cPathName: sPathHooks.load()->destroy(static_cast<GPathName*>(parameter.mValue)); break;
    case cLngString: delete static_cast<GLngString*>(parameter.mValue); break;
    case cMeasurement: delete static_cast<double*>(parameter.mValue); break;
    }
}

void GLngString::DeleteParameters(Parameters* parameters)
{
    if (!parameters) return;
    for (int32_t i = 0; i < parameters->GetCount(); ++i) DeleteValue((*parameters)[i]);
    delete parameters;
}

void GLngString::AddParameter(ParameterType type, void* value)
{
    const Parameter parameter{type, value};
    try {
        // The table is made with the first parameter, so a message without any carries just a null
        // pointer.
        if (!mParameters) mParameters = new Parameters;
        mParameters->Append(parameter);
    } catch (...) {
        // Callers give the value away on entry, so it is destroyed here when it cannot be stored.
        DeleteValue(parameter);
        throw;
    }
}

GLngString operator+(const GLngString& a, const GLngString& b)
{
    GLngString sum(a);
    sum += b;
    return sum;
}

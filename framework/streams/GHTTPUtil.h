// framework/streams/GHTTPUtil.h - the request and answer messages of a web-service exchange.
#ifndef FRAMEWORK_STREAMS_GHTTPUTIL_H
#define FRAMEWORK_STREAMS_GHTTPUTIL_H

#include "GBuffer.h"
#include "GDict.h"
#include "GString.h"
#include "GTable.h"

/// A request of named parameters and an answer of a validity flag, an action and further named
/// values, each carried as one printable text: the message's text form in UTF-16 with a byte-order
/// mark, compressed with Flate at level 9, written as lower-case hex digits.
///
/// The encoded form is an encoding, not protection: anyone holding the text reads the password
/// in it. Send it only over a protected channel; this class never logs or stores it elsewhere.
class GHTTPUtil
{
public:
    GHTTPUtil() = default;

    /// Adds or replaces a parameter.
    void SetParameter(const GBuffer& name, const GString& value);
    void SetParameters(const GDict<GBuffer, GString>& parameters);
    /// The value when the parameter exists; otherwise value is emptied and the result is false.
    bool GetParameter(const GBuffer& name, GString& value) const;
    /// Sets "username", "password" and "action" (the bytes as ASCII text).
    void CreateAction(const GString& user, const GString& password, const GBuffer& action);
    /// Sets "language".
    void SetLanguage(const GString& language);
    /// The three action parameters, looked up in that order up to the first missing one, which is
    /// emptied (the action too when the lookup stops before it); true when all three are there.
    bool GetActionParams(GString& user, GString& password, GBuffer& action) const;

    /// Starts the answer over with "validlogin" ("true" or "false") and "action".
    void CreateAnswer(bool valid, const GBuffer& action);
    void AppendAnswer(const GString& key, const GString& value);
    /// Appends all pairs when both tables have the same number of entries; otherwise nothing.
    void AppendAnswer(const GTable<GString>& keys, const GTable<GString>& values);
    /// The validity flag and the action when the answer starts with them; false otherwise, with
    /// valid false and the action empty.
    bool GetAnswer(bool& valid, GBuffer& action) const;
    /// The one further pair of an answer of exactly three; false, both emptied, otherwise.
    bool GetAnswer(GString& key, GString& value) const;
    /// The further pairs, from the third on.
    bool GetAnswer(GTable<GString>& keys, GTable<GString>& values) const;
    /// The further pairs as a dictionary; false, with it empty, when a key comes twice.
    bool GetAnswer(GDict<GString, GString>& pairs) const;

    /// The encoded request; false with out empty when encoding fails.
    bool GetEncodedParameter(GBuffer& out) const;
    /// Replaces the parameters with those of an encoded request; false, with none left, for bad
    /// hex digits, bad Flate data or a text that is not a dictionary's text form.
    bool SetEncodedParameter(const GBuffer& encoded);
    /// The encoded answer; false with out empty when encoding fails.
    bool GetEncodedAnswer(GBuffer& out) const;
    /// Replaces the answer with an encoded one; false, with it empty, for bad data or a text that
    /// is not two tables of the same length.
    bool SetEncodedAnswer(const GBuffer& encoded);

private:
    GDict<GBuffer, GString> mParameters;
    GTable<GString> mAnswerKeys;
    GTable<GString> mAnswerValues;
};

#endif // FRAMEWORK_STREAMS_GHTTPUTIL_H

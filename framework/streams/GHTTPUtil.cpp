/*
 * Holds a request as a dictionary and an answer as two parallel tables, and turns either into hex
 * text and back. Encoding writes the text form to memory, then pulls it through deflate and hex;
 * decoding runs the reverse chain and lets a callback read the text straight into the members. The
 * answer relies on position: entries 0 and 1 are the login flag and the action, and further pairs
 * start at 2. GException failures inside the encoded calls become a false result with the target
 * emptied.
 */
#include "GHTTPUtil.h"

#include "GASCIIEncoding.h"
#include "GBin2TextStream.h"
#include "GBufferedInStreamDecorator.h"
#include "GException.h"
#include "GFlateDecode.h"
#include "GFlateEncode.h"
#include "GHexDecode.h"
#include "GHexEncode.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"
#include "GStringTableText.h"
#include "GText2BinStream.h"
#include "GUnicodeEncoding.h"

namespace {

const GBuffer cUserName("username");
const GBuffer cPassword("password");
const GBuffer cAction("action");
const GBuffer cLanguage("language");
const char* const cValidLogin = "validlogin";
const char* const cActionKey = "action";

GString ASCIIText(const GBuffer& bytes)
{
    return GString(bytes, GASCIIEncoding::GetInstance(), false);
}

GBuffer ASCIIBytes(const GString& text)
{
    return text.GetBuffer(GASCIIEncoding::GetInstance());
}

/// The text in UTF-16 with its mark, deflated at level 9, as hex digits.
void Encode(const GBuffer& text, GBuffer& out)
{
    GMemoryInStream source(text);
    // Reads pull the data: each piece asked of hex makes it draw on the deflater, which draws on
    // source.
    GHexEncode hex(new GFlateEncode(source, 9), false);
    GMemoryOutStream target(out);
    GBuffer piece;
    while (hex.Read(piece, 65536) > 0) target.Write(piece);
}

// The reverse chain, hex then inflate, as text read by `read`; a bad stage throws.
template <class Read>
void Decode(const GBuffer& encoded, Read read)
{
    GMemoryInStream source(encoded);
    GHexDecode hex(source);
    GFlateDecode inflate(hex);
    GBufferedInStreamDecorator buffered(inflate, 1024);
    GBin2TextStream reader(buffered, nullptr);
    // The callback must finish its reading here, as the reader and the streams under it are gone
    // when Decode returns. They are destroyed in reverse order, each before the one it was built
    // on.
    read(reader);
}

} // namespace

void GHTTPUtil::SetParameter(const GBuffer& name, const GString& value)
{
    mParameters.Put(name, value);
}

void GHTTPUtil::SetParameters(const GDict<GBuffer, GString>& parameters)
{
    mParameters.PutAll(parameters);
}

bool GHTTPUtil::GetParameter(const GBuffer& name, GString& value) const
{
    const GString* found = mParameters.GetValuePtr(name);
    if (!found) {
        value = GString();
        return false;
    }
    value = *found;
    return true;
}

void GHTTPUtil::CreateAction(const GString& user, const GString& password, const GBuffer& action)
{
    SetParameter(cUserName, user);
    SetParameter(cPassword, password);
    SetParameter(cAction, ASCIIText(action));
}

void GHTTPUtil::SetLanguage(const GString& language)
{
    SetParameter(cLanguage, language);
}

bool GHTTPUtil::GetActionParams(GString& user, GString& password, GBuffer& action) const
{
    action.Clear();
    // The lookup stops at the first gap: with "password" missing, user is already filled although
    // the result is false.
    if (!GetParameter(cUserName, user) || !GetParameter(cPassword, password)) return false;
    GString text;
    if (!GetParameter(cAction, text)) return false;
    action = ASCIIBytes(text);
    return true;
}

void GHTTPUtil::CreateAnswer(bool valid, const GBuffer& action)
{
    // Clearing both tables first puts the two fixed entries at 0 and 1, where the GetAnswer
    // overloads expect them. Pairs appended before this call are lost.
    mAnswerKeys.RemoveAll();
    mAnswerValues.RemoveAll();
    AppendAnswer(GString(cValidLogin), GString(valid ? "true" : "false"));
    AppendAnswer(GString(cActionKey), ASCIIText(action));
}

void GHTTPUtil::AppendAnswer(const GString& key, const GString& value)
{
    // The two tables grow together, so that an index names the same pair in both.
    mAnswerKeys.Append(key);
    mAnswerValues.Append(value);
}

void GHTTPUtil::AppendAnswer(const GTable<GString>& keys, const GTable<GString>& values)
{
    if (keys.GetCount() != values.GetCount()) return;
    for (int32_t i = 0; i < keys.GetCount(); ++i) AppendAnswer(keys[i], values[i]);
}

bool GHTTPUtil::GetAnswer(bool& valid, GBuffer& action) const
{
    valid = false;
    action.Clear();
    if (mAnswerKeys.GetCount() < 2 || mAnswerValues.GetCount() < 2) return false;
    if (mAnswerKeys[0] != GString(cValidLogin) || mAnswerKeys[1] != GString(cActionKey)) return false;
    // Any value other than "true" reads as false, while the call still returns true: the result
    // tells whether the answer has the right form, valid whether the login was accepted.
    valid = mAnswerValues[0] == GString("true");
    action = ASCIIBytes(mAnswerValues[1]);
    return true;
}

bool GHTTPUtil::GetAnswer(GString& key, GString& value) const
{
    // Three entries are the two fixed ones and a single pair. An answer with two further pairs has
    // four and fails here; the table and dictionary overloads read it.
    if (mAnswerKeys.GetCount() != 3 || mAnswerValues.GetCount() != 3) {
        key = GString();
        value = GString();
        return false;
    }
    key = mAnswerKeys[2];
    value = mAnswerValues[2];
    return true;
}

bool GHTTPUtil::GetAnswer(GTable<GString>& keys, GTable<GString>& values) const
{
    keys.RemoveAll();
    values.RemoveAll();
    const int32_t n = mAnswerKeys.GetCount() < mAnswerValues.GetCount() ? mAnswerKeys.GetCount() : mAnswerValues.GetCount();
    // Five entries give three pairs; two or fewer give empty tables and still true. The keys at 0
    // and 1 are skipped without a check of what they are.
    for (int32_t i = 2; i < n; ++i) {
        keys.Append(mAnswerKeys[i]);
        values.Append(mAnswerValues[i]);
    }
    return true;
}

bool GHTTPUtil::GetAnswer(GDict<GString, GString>& pairs) const
{
    pairs.RemoveAll();
    const int32_t n = mAnswerKeys.GetCount() < mAnswerValues.GetCount() ? mAnswerKeys.GetCount() : mAnswerValues.GetCount();
    for (int32_t i = 2; i < n; ++i) {
        // A dictionary cannot hold both values of a repeated key, so the whole result is dropped.
        // With the keys validlogin, action, a, b, a the loop stops at i = 4. The fixed keys are
        // not compared, so a further pair may itself be named "action".
        if (pairs.Find(mAnswerKeys[i])) {
            pairs.RemoveAll();
            return false;
        }
        pairs.Put(mAnswerKeys[i], mAnswerValues[i]);
    }
    return true;
}

bool GHTTPUtil::GetEncodedParameter(GBuffer& out) const
{
    out.Clear();
    try {
        GBuffer text;
        {
            // The inner block ends both streams before Encode reads the text.
            GMemoryOutStream target(text);
            GText2BinStream writer(target, GUnicodeEncoding::GetInstance());
            mParameters.WriteText(writer);
        }
        Encode(text, out);
        return true;
    } catch (const GException&) {
        // Encode may have written some digits before it failed, and a partial message must not be
        // returned.
        out.Clear();
        return false;
    }
}

bool GHTTPUtil::SetEncodedParameter(const GBuffer& encoded)
{
    mParameters.RemoveAll();
    try {
        // Stays false unless ReadText accepts the text, so a message that inflates well but has
        // the wrong form is refused too.
        bool read = false;
        Decode(encoded, [&](GBin2TextStream& reader) { read = mParameters.ReadText(reader); });
        if (read) return true;
    } catch (const GException&) {
    }
    // Reached by a refused text and by an exception alike; entries read before the failure go as
    // well.
    mParameters.RemoveAll();
    return false;
}

bool GHTTPUtil::GetEncodedAnswer(GBuffer& out) const
{
    out.Clear();
    try {
        GBuffer text;
        {
            GMemoryOutStream target(text);
            GText2BinStream writer(target, GUnicodeEncoding::GetInstance());
            // Keys come before values, and SetEncodedAnswer reads them in that order; change both
            // together.
            GStringTableText::Write(mAnswerKeys, writer);
            GStringTableText::Write(mAnswerValues, writer);
        }
        Encode(text, out);
        return true;
    } catch (const GException&) {
        out.Clear();
        return false;
    }
}

bool GHTTPUtil::SetEncodedAnswer(const GBuffer& encoded)
{
    mAnswerKeys.RemoveAll();
    mAnswerValues.RemoveAll();
    try {
        // Only the table lengths are checked afterwards, not the first two keys, so a true result
        // does not yet mean that the answer has a login flag; GetAnswer with valid and action
        // tests that.
        Decode(encoded, [&](GBin2TextStream& reader) {
            GStringTableText::Read(mAnswerKeys, reader);
            GStringTableText::Read(mAnswerValues, reader);
        });
        // Both tables come from one answer: an answer that lost entries is no answer.
        if (mAnswerKeys.GetCount() > 0 && mAnswerKeys.GetCount() == mAnswerValues.GetCount()) return true;
    } catch (const GException&) {
    }
    // Clears both tables, since the keys may have been read in full before the values failed.
    mAnswerKeys.RemoveAll();
    mAnswerValues.RemoveAll();
    return false;
}

/*
 * Sends GHTTPUtil's requests and answers through their encoded forms and back. One object builds
 * and encodes, and a fresh one decodes, so a value read back can only have come through the
 * encoded bytes. The first test also peels the layers by hand: hex digits, then a zlib stream,
 * then UTF-16 text. The last one feeds damaged envelopes to an object that already holds a
 * parameter. Drain and Envelope support this by running filter streams to their ends.
 */
#include "GHTTPUtil.h"

#include "GEncodingTestSupport.h"
#include "GFlateDecode.h"
#include "GFlateEncode.h"
#include "GHexDecode.h"
#include "GHexEncode.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

namespace {

class GHTTPUtilTest : public GEncodingTestBase
{
};

// Stops on any result of zero or less, so the -1 at the end and an empty read both finish it; each
// piece replaces the one before in `out`.
GBuffer Drain(GInStream& in)
{
    GBuffer all, out;
    while (in.Read(out, 4096) > 0) all += out;
    return all;
}

/// Some UTF-16 text with its mark, deflated and hex-encoded like an envelope.
GBuffer Envelope(const GBuffer& inner)
{
    GMemoryInStream source(inner);
    // The false leaves out the closing '>', as the request's own encoding holds digits alone.
    GHexEncode hex(new GFlateEncode(source, 9), false);
    return Drain(hex);
}

GString U(const char* utf8) { return GString(utf8, GUTF8Encoding::GetInstance(), false); }

} // namespace

TEST_F(GHTTPUtilTest, EncodedRequestReadsBackOnAFreshObject)
{
    GHTTPUtil request;
    // The user name has a character outside ASCII, and the password has a quote, a backslash and a
    // line break, which a text form can easily garble.
    request.CreateAction(U("user \xC3\xA9"), U("p\"ss\\word\r\n"), GBuffer("login"));
    request.SetLanguage(U("deDE"));
    GBuffer encoded;
    ASSERT_TRUE(request.GetEncodedParameter(encoded));
    // Lower-case digits only: upper case, white space or a '>' mark would fail here.
    for (int32_t i = 0; i < encoded.GetLength(); ++i)
        ASSERT_TRUE((encoded[i] >= '0' && encoded[i] <= '9') || (encoded[i] >= 'a' && encoded[i] <= 'f'));

    GMemoryInStream text(encoded);
    GHexDecode hex(text);
    const GBuffer packed = Drain(hex);
    ASSERT_GE(packed.GetLength(), 2);
    // 0x78 0xDA is the zlib header for deflate with a 32K window at the highest compression level.
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA);
    GMemoryInStream compressed(packed);
    GFlateDecode inflate(compressed);
    const GBuffer inner = Drain(inflate);
    ASSERT_GE(inner.GetLength(), 6);
    // FF FE is the byte order mark of little-endian UTF-16; the text after it starts with "#B".
    EXPECT_EQ(ToBytes(GBuffer(inner.GetPtr(), 6)), std::vector<unsigned char>({0xFF, 0xFE, 0x23, 0x00, 0x42, 0x00}));

    GHTTPUtil fresh;
    ASSERT_TRUE(fresh.SetEncodedParameter(encoded));
    GString user, password, language;
    GBuffer action;
    EXPECT_TRUE(fresh.GetActionParams(user, password, action));
    EXPECT_EQ(user, U("user \xC3\xA9"));
    EXPECT_EQ(password, U("p\"ss\\word\r\n"));
    EXPECT_EQ(action, GBuffer("login"));
    EXPECT_TRUE(fresh.GetParameter(GBuffer("language"), language));
    EXPECT_EQ(language, U("deDE"));
}

TEST_F(GHTTPUtilTest, EncodedAnswerReadsBack)
{
    GHTTPUtil answer;
    answer.CreateAnswer(true, GBuffer("open"));
    answer.AppendAnswer(U("quota"), U("12"));
    GString key, value;
    // Works while exactly one pair stands beside the action and the login flag.
    EXPECT_TRUE(answer.GetAnswer(key, value));
    EXPECT_EQ(key, U("quota"));
    GBuffer encoded;
    ASSERT_TRUE(answer.GetEncodedAnswer(encoded));
    GHTTPUtil fresh;
    ASSERT_TRUE(fresh.SetEncodedAnswer(encoded));
    bool valid = false;
    GBuffer action;
    EXPECT_TRUE(fresh.GetAnswer(valid, action));
    EXPECT_TRUE(valid);
    EXPECT_EQ(action, GBuffer("open"));
    EXPECT_TRUE(fresh.GetAnswer(key, value));
    EXPECT_EQ(value, U("12"));

    // A second pair under the same key makes both the single-pair and the dictionary forms fail,
    // and key, which still held "quota", must come back empty.
    answer.AppendAnswer(U("quota"), U("13"));
    EXPECT_FALSE(answer.GetAnswer(key, value));
    EXPECT_TRUE(key.IsEmpty());
    GDict<GString, GString> pairs;
    EXPECT_FALSE(answer.GetAnswer(pairs));
    EXPECT_EQ(pairs.GetCount(), 0);
    GTable<GString> keys, values;
    // One key against no values: the count of 2 below fits the two quota pairs alone, so the
    // uneven tables add nothing and the output table is replaced, not extended.
    keys.Append(U("a"));
    answer.AppendAnswer(keys, values);
    EXPECT_TRUE(answer.GetAnswer(keys, values));
    EXPECT_EQ(keys.GetCount(), 2);

    GHTTPUtil other;
    other.AppendAnswer(U("action"), U("x"));
    other.AppendAnswer(U("validlogin"), U("true"));
    // valid and action still hold true and "open" from above, so the checks after this show that a
    // failure clears both.
    EXPECT_FALSE(other.GetAnswer(valid, action));
    EXPECT_FALSE(valid);
    EXPECT_TRUE(action.IsEmpty());
}

TEST_F(GHTTPUtilTest, DamagedEnvelopesFailAndLeaveNothing)
{
    GHTTPUtil request;
    request.CreateAction(U("u"), U("p"), GBuffer("a"));
    GBuffer good;
    ASSERT_TRUE(request.GetEncodedParameter(good));

    // UTF-16 text with its mark that is not a dictionary's text form.
    const unsigned char notADict[] = {0xFF, 0xFE, 'h', 0, 'i', 0, '\r', 0, '\n', 0};
    // Half the digits still start with a good zlib header, so the failure comes from the data
    // breaking off.
    const GBuffer cut(good.GetPtr(), good.GetLength() / 2);
    // Each input fails at a different depth: no hex digits, a cut stream, sound layers around the
    // wrong text, and nothing at all.
    for (const GBuffer& bad : {GBuffer("zz"), cut, Envelope(GBuffer(notADict, sizeof notADict)), GBuffer()}) {
        GHTTPUtil target;
        // Set beforehand to show that a failed decode also drops what the object held, rather than
        // keeping the old content.
        target.SetParameter(GBuffer("old"), U("x"));
        EXPECT_FALSE(target.SetEncodedParameter(bad));
        GString value;
        EXPECT_FALSE(target.GetParameter(GBuffer("old"), value));
        EXPECT_FALSE(target.GetParameter(GBuffer("username"), value));
        EXPECT_FALSE(target.SetEncodedAnswer(bad));
        bool valid = true;
        GBuffer action;
        EXPECT_FALSE(target.GetAnswer(valid, action));
    }
}

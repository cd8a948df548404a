// framework/streams/GInStreamTokenizer.h - a byte stream cut into keywords, numbers and words.
#ifndef FRAMEWORK_STREAMS_GINSTREAMTOKENIZER_H
#define FRAMEWORK_STREAMS_GINSTREAMTOKENIZER_H

#include "GBasicTypes.h"
#include "GBuffer.h"
#include "GDict.h"
#include "GTable.h"

#include <cstdint>

class GInStream;

/// Cuts a byte stream into tokens at single-byte separators, with no encoding. A token is a
/// keyword (the caller's value for it, 0 and up), a separator, an integer, a real number or a
/// plain word; the kinds below. The source is always owned: the reference form works on a clone.
class GInStreamTokenizer
{
public:
    enum Token : int32_t
    {
        cSeparator = -1,
        /// The source is exhausted and nothing is pending; the token is empty.
        cEnd = -2,
        cWord = -3,
        cInteger = -4,
        cReal = -5,
    };

    /// The default separators after Initialize: 9, 8, 11, 13, 10, 0 and 32, in this order
    /// (backspace, not form feed).
    static GTable<unsigned char> cDefaultSeparators;

    /// Works on a clone of source, which must be clonable.
    GInStreamTokenizer(GInStream& source, const GDict<GBuffer, uint32_t>& keywords, const GTable<unsigned char>& separators);
    /// Adopts source.
    GInStreamTokenizer(GInStream* source, const GDict<GBuffer, uint32_t>& keywords, const GTable<unsigned char>& separators);
    /// Reads the text, which must outlive the tokenizer.
    GInStreamTokenizer(const GBuffer& text, const GDict<GBuffer, uint32_t>& keywords, const GTable<unsigned char>& separators);
    GInStreamTokenizer(GBuffer&& text, const GDict<GBuffer, uint32_t>&, const GTable<unsigned char>&) = delete;
    ~GInStreamTokenizer();
    GInStreamTokenizer(const GInStreamTokenizer&) = delete;
    GInStreamTokenizer& operator=(const GInStreamTokenizer&) = delete;

    /// The next token's kind, also kept as the current one. A separator that ends a word is
    /// returned by the next call.
    int32_t GetNextToken();
    int32_t GetCurrentToken() const { return mKind; }
    const GBuffer& GetTokenBuffer() const { return mToken; }
    /// The integer part with its sign, cut to 32 bits.
    int32_t GetInt() const { return static_cast<int32_t>(static_cast<uint32_t>(GetInt64())); }
    __int64 GetInt64() const
    {
        const uint64_t magnitude = static_cast<uint64_t>(mInteger);
        return static_cast<__int64>(mSign < 0 ? 0 - magnitude : magnitude);
    }
    /// Integer part plus fraction, with the sign.
    double GetReal() const { return mSign * (static_cast<double>(mInteger) + mFraction); }
    /// Source bytes covered by the tokens returned so far.
    int32_t GetStreamPos() const { return mStreamPos; }

    /// Fills cDefaultSeparators; run by the framework's start-up.
    static void Initialize();
    /// Empties cDefaultSeparators; run by the framework's shut-down.
    static void Finalize();

private:
    /// Reads the first chunk.
    void Start();
    /// The next byte; false once the source is exhausted.
    bool GetChar(unsigned char& c);
    /// The next chunk; sets the end flag when the source gives nothing.
    bool FillBuffer();
    bool IsAtEnd() const { return mReadPos >= mChunk.GetLength(); }
    bool IsSeparator(unsigned char c) const;
    /// Parses the token from index `from` on as digits, then a fraction.
    int32_t ReadNumber(int32_t from);
    int32_t ReadFraction(int32_t from);

    GInStream* mSource;
    GBuffer mChunk;
    int32_t mReadPos = 0;
    bool mEnded = false;
    int32_t mStreamPos = 0;
    GDict<GBuffer, uint32_t> mKeywords;
    GTable<unsigned char> mSeparators;
    GBuffer mToken;
    int32_t mKind = cWord;
    int32_t mPendingKind = cWord;
    GBuffer mPendingToken;
    int32_t mSign = 0;
    __int64 mInteger = 0;
    double mFraction = 0;
};

#endif // FRAMEWORK_STREAMS_GINSTREAMTOKENIZER_H

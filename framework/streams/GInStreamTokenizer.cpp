/*
 * Splits a byte stream into tokens, reading it through a chunk buffer that the constructors fill
 * once in advance. GetNextToken gathers bytes up to a separator, looks the word up among the
 * keywords and only then tries to parse it as a number. A separator that closes a word is parked
 * and becomes the next token. The numeric fields are set while parsing, so they belong to the
 * current token only when its kind is integer or real.
 */
#include "GInStreamTokenizer.h"

#include "GInStream.h"
#include "GMemoryInStream.h"

namespace {

const int32_t cChunkSize = 1024;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

} // namespace

GTable<unsigned char> GInStreamTokenizer::cDefaultSeparators;

GInStreamTokenizer::GInStreamTokenizer(GInStream& source, const GDict<GBuffer, uint32_t>& keywords,
                                       const GTable<unsigned char>& separators)
    : GInStreamTokenizer(source.CreateClone(), keywords, separators)
{
}

GInStreamTokenizer::GInStreamTokenizer(GInStream* source, const GDict<GBuffer, uint32_t>& keywords,
                                       const GTable<unsigned char>& separators)
    : mSource(source), mKeywords(keywords), mSeparators(separators)
{
    Start();
}

GInStreamTokenizer::GInStreamTokenizer(const GBuffer& text, const GDict<GBuffer, uint32_t>& keywords,
                                       const GTable<unsigned char>& separators)
    : mSource(new GMemoryInStream(text)), mKeywords(keywords), mSeparators(separators)
{
    Start();
}

GInStreamTokenizer::~GInStreamTokenizer()
{
    delete mSource;
}

void GInStreamTokenizer::Start()
{
    FillBuffer();
}

// Once the source gives nothing the end flag stays set, and GetChar does not ask the source again.
bool GInStreamTokenizer::FillBuffer()
{
    mReadPos = 0;
    if (mSource->Read(mChunk, cChunkSize) <= 0) {
        mChunk.Clear();
        mEnded = true;
    }
    return !mEnded;
}

bool GInStreamTokenizer::GetChar(unsigned char& c)
{
    if (mEnded) return false;
    // Zero bytes inside the data are ordinary bytes: only the chunk's end asks for more.
    if (IsAtEnd() && !FillBuffer()) return false;
    c = mChunk[mReadPos++];
    return true;
}

bool GInStreamTokenizer::IsSeparator(unsigned char c) const
{
    const int32_t n = mSeparators.GetCount();
    const unsigned char* s = mSeparators.GetData();
    for (int32_t i = 0; i < n; ++i)
        if (s[i] == c) return true;
    return false;
}

int32_t GInStreamTokenizer::GetNextToken()
{
    mKind = cEnd;
    // A pending kind of cWord means that nothing is parked.
    if (mPendingKind != cWord) {
        mToken = mPendingToken;
        mPendingKind = cWord;
        // A parked separator is counted here, when it is returned, and not with the word it ended.
        mStreamPos += mToken.GetLength();
        return mKind = cSeparator;
    }
    mToken.Clear();
    unsigned char c = 0;
    while (GetChar(c)) {
        if (IsSeparator(c)) {
            if (mToken.IsEmpty()) {
                mToken += c;
                mKind = cSeparator;
            } else {
                mPendingToken.Clear();
                mPendingToken += c;
                mPendingKind = cSeparator;
            }
            break;
        }
        mToken += c;
        mKind = cWord;
    }
    if (mKind == cWord) {
        // Keywords come before numbers, so a keyword spelled "12" yields its own value and not an
        // integer.
        if (const uint32_t* value = mKeywords.GetValuePtr(mToken)) {
            mKind = static_cast<int32_t>(*value);
        } else {
            const unsigned char first = mToken[0];
            if (first == '+' || first == '-' || IsDigit(first)) {
                // The sign is kept apart from the magnitude, so "-0.5" stays negative although its
                // integer part is 0. For "-12.5" the fields become -1, 12 and 0.5. A lone sign
                // counts as the integer 0.
                mSign = first == '-' ? -1 : 1;
                mInteger = IsDigit(first) ? first - '0' : 0;
                mFraction = 0;
                mKind = ReadNumber(1);
            } else if (first == '.') {
                mSign = 1;
                mInteger = 0;
                mFraction = 0;
                mKind = ReadFraction(1);
            }
        }
    }
    mStreamPos += mToken.GetLength();
    return mKind;
}

int32_t GInStreamTokenizer::ReadNumber(int32_t from)
{
    for (int32_t i = from; i < mToken.GetLength(); ++i) {
        const unsigned char c = mToken[i];
        if (c == '.') return ReadFraction(i + 1);
        // One foreign character makes the whole token a word, as in "12a", even though mInteger
        // has already changed.
        if (!IsDigit(c)) return cWord;
        // Wraps like the 64-bit arithmetic it stands for; such numbers lie beyond the range.
        mInteger = static_cast<__int64>(static_cast<uint64_t>(mInteger) * 10u + (c - '0'));
    }
    return cInteger;
}

int32_t GInStreamTokenizer::ReadFraction(int32_t from)
{
    uint32_t digits = 0;
    double scale = 1;
    for (int32_t i = from; i < mToken.GetLength(); ++i) {
        const unsigned char c = mToken[i];
        if (!IsDigit(c)) return cWord;
        digits = digits * 10u + (c - '0');
        scale *= 10;
        // Recomputed from all digits so far: "25" gives 2/10, then 25/100.
        mFraction = digits / scale;
    }
    return cReal;
}

void GInStreamTokenizer::Initialize()
{
    static const unsigned char cSeparators[] = {9, 8, 11, 13, 10, 0, 32};
    // Emptied first, so that a repeated call does not add the separators twice.
    cDefaultSeparators.RemoveAll();
    cDefaultSeparators.AppendArray(cSeparators, sizeof cSeparators);
}

void GInStreamTokenizer::Finalize()
{
    cDefaultSeparators.RemoveAll();
}

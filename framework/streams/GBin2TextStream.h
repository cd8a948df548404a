// framework/streams/GBin2TextStream.h - text read out of a byte stream in one encoding.
#ifndef FRAMEWORK_STREAMS_GBIN2TEXTSTREAM_H
#define FRAMEWORK_STREAMS_GBIN2TEXTSTREAM_H

#include "GBuffer.h"
#include "GEncoding.h"
#include "GInStream.h"
#include "GSharedObject.h"

#include <cstdint>

class GMemoryInStream;
class GString;

/// Reads words, lines and double-quoted strings from a stream that can step back: every read
/// takes a chunk from the source and steps back over what it did not use, so the text stream has
/// no position of its own. The bytes of a plain memory source are scanned where they stand and
/// only what a read uses is consumed, which leaves the source where chunked reading would. Text is 8-bit or 16-bit units in one encoding; a 16-bit text in the
/// other byte order than the machine's is swapped as it is read. Bytes that are not valid text
/// in the encoding throw GSimpleException 2452 from ReadTillTerminator, ReadString and ReadLine,
/// after they were read.
class GBin2TextStream : public GInStream
{
public:
    /// Borrows the source. With a null encoding the encoding comes from a byte-order mark at the
    /// start (FF FE or FE FF: 16-bit Unicode; EF BB BF: UTF-8), otherwise it is the platform
    /// encoding; a given encoding consumes its own mark when one stands there.
    GBin2TextStream(GBufferedInStream& source, const GEncoding* encoding);
    /// Adopts the source and deletes it with the text stream.
    GBin2TextStream(GBufferedInStream* source, const GEncoding* encoding);
    ~GBin2TextStream() override;
    GBin2TextStream(const GBin2TextStream&) = delete;
    GBin2TextStream& operator=(const GBin2TextStream&) = delete;

    /// Null: a text stream cannot be cloned.
    GInStream* CreateClone() const override;
    /// Bytes straight from the source, not decoded.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Does nothing.
    void Reset() override;
    /// Forwarded to the source; counts are bytes.
    virtual int32_t Unread(int32_t count);
    virtual void SetRollBackPoint();
    virtual int32_t RollBack();

    /// Takes the encoding at the current position, consuming a byte-order mark of it standing
    /// there; the encoding in use changes nothing.
    void SetEncoding(const GEncoding* encoding);
    const GEncoding* GetEncoding() const { return mEncoding.Get(); }

    /// Reads count code units and decodes them; returns the units read, or -1 at the end with
    /// text unchanged.
    int32_t Read(int32_t count, GString& text);
    /// Reads up to the first of the terminator characters, which stays unread. False only when
    /// the input was already at its end; an empty text with true means a terminator came first.
    bool ReadTillTerminator(const GString& terminators, GString& text);
    /// Skips spaces, tabs, CR and LF, then reads up to the next of them, which stays unread.
    /// False, with text empty, at the end of the input.
    bool ReadString(GString& text);
    /// Reads up to the next CR or LF and consumes that line end (CR LF as one). A last line
    /// without a line end reads with true; false at the end of the input.
    bool ReadLine(GString& text);
    /// When the next character is a double quote, reads up to the next one that is not escaped:
    /// backslash with '"', '\'' or '\\' gives that character, with 'n' the platform line end
    /// (CR LF), with 't' a tab; with any other character both stay. False, and nothing
    /// consumed, when no quote comes first; false, with what was read in text, when the input
    /// ends before the closing quote.
    bool ReadQuotedString(GString& text);
    /// Skips spaces and tabs, with alsoLineEnds CR and LF too; returns the units skipped.
    int32_t SkipWhitespace(bool alsoLineEnds);
    /// Skips every code unit that is one of the characters; returns the units skipped.
    int32_t SkipChars(const GString& chars);
    /// From now on counts the line ends that the reads of text consume, for GetLineNumber; off
    /// at first, as it costs every read.
    void CountLines() { mCountsLines = true; }
    /// The line, from 1, where the next unit stands: one more than the line ends (CR, LF, CR LF
    /// as one) counted. Bytes read raw (Read of a buffer), stepped back over (Unread, RollBack)
    /// or taken as a byte-order mark are not looked at.
    __int64 GetLineNumber() const { return mLinesEnded + 1; }

protected:
    /// Takes the given encoding, or finds one; consumes a byte-order mark of it.
    void InitializeEncoding(const GEncoding* encoding);
    /// Reads up to the first unit that is one of the terminators (in the stream's encoding),
    /// which stays unread. False only when the source was already at its end.
    bool ReadTillTerminator(const GBuffer& terminators, GString& text);
    /// Skip loops over units that are in the set; return the units skipped.
    int32_t SkipBytes(const unsigned char* set, int32_t n);
    int32_t SkipWords(const unsigned short* set, int32_t n);

private:
    /// The ASCII characters of `ascii`, one code unit each in the stream's encoding.
    GBuffer Convert(const char* ascii) const;
    void BuildCharacterSets();
    /// Reads up to count bytes (a whole number of units for 16-bit text) into mChunk, swapped
    /// when needed; returns the bytes the source gave, or 0 at its end.
    int32_t ReadChunk(int32_t units);
    int32_t SkipSet(const GBuffer& set);
    /// What ScanTillTerminator found: whether the source gave anything; the last chunk (whole
    /// units), the bytes the source gave for it and the index of the terminator unit in it (-1:
    /// the input ended first); the bytes before the terminator, in the chunk when the first
    /// one held it, otherwise in mAccumulator, and whether they are known to be seven-bit.
    /// A chunk in place is the memory source's own bytes, not yet consumed.
    struct Scan
    {
        bool any = false;
        bool inPlace = false;
        bool sevenBit = false;
        int32_t got = 0;
        int32_t found = -1;
        const unsigned char* chunk = nullptr;
        int32_t chunkBytes = 0;
        const unsigned char* run = nullptr;
        int32_t runBytes = 0;
    };
    /// The unread bytes of a plain memory source where they stand, when no swapping is needed.
    bool PeekSource(const unsigned char*& bytes, int32_t& n) const;
    /// Reads chunks up to the first chunk that holds one of the terminators; nothing is stepped
    /// back over.
    Scan ScanTillTerminator(const GBuffer& terminators);
    /// ReadLine of 8-bit text in a memory source for a line whose end shows within a chunk's
    /// reach; false, with nothing consumed, for any other.
    bool ReadShortLineInPlace(GString& text);
    /// Puts the source after the first `bytes` bytes of the scan's last chunk.
    void StandAt(const Scan& scan, int32_t bytes);
    /// Throws GSimpleException 2452 for a run that is not valid text in the encoding.
    void CheckText(const Scan& scan);
    /// Unit i of the scan's chunk, in machine order.
    unsigned short UnitOf(const Scan& scan, int32_t i) const;
    /// Counts the line ends among units (machine order) that a read consumed.
    void CountLineEnds(const unsigned char* units, int32_t bytes);
    /// Counts one line end that a read consumed whole, after text or not: its first unit and
    /// its length in units (2 for CR LF).
    void TakeLineEnd(bool afterText, unsigned short first, int32_t units);

    GBuffer mWhiteSpace;
    GBuffer mBlanks;
    GBuffer mLineEnds;
    GBuffer mQuote;
    GBuffer mCR;
    GBuffer mLF;
    GBuffer mChunk;
    GBuffer mAccumulator;
    GBufferedInStream* mSource;
    bool mOwner;
    /// The source when it is a plain memory stream, whose bytes are scanned where they stand.
    GMemoryInStream* mMemorySource;
    GSharedObject<const GEncoding> mEncoding;
    /// Whether ReadLine scans a plain memory source's bytes where they stand: 8-bit text whose
    /// line ends are single bytes below 0x80, kept in mLineEndBytes (LF, CR).
    bool mLinesInPlace = false;
    unsigned char mLineEndBytes[2] = {};
    bool mSwap = false;
    bool mWide = false;
    int32_t mWidth = 1;
    /// The units of CR and LF in the encoding, for the line count.
    unsigned short mCRUnit = '\r';
    unsigned short mLFUnit = '\n';
    bool mCountsLines = false;
    __int64 mLinesEnded = 0;
    /// Whether the last unit consumed was a CR, whose LF then ends no line of its own.
    bool mAfterCR = false;
};

#endif // FRAMEWORK_STREAMS_GBIN2TEXTSTREAM_H

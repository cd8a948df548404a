// framework/imaging/GJPXBoxReader.cpp
#include "GJPXBoxReader.h"

#include "GException.h"
#include "GMessageIDs.h"

namespace {

// Reads one top-level box at a time into mBoxData and then parses it there without touching the
// stream. ReadBoxHeader must come before ReadBoxContent, which uses the length it left in
// mHeaderLength. mPosition and mLimit frame the bytes that the value getters may read: first the
// whole box, then, after each NextSubBox, that sub-box alone. mLastBox, once set by a length of 0
// at either level, makes further top-level reads return nothing.
const int32_t cHeader = 8;
const int32_t cExtendedHeader = 16;
/// Content arrives in pieces of this size, so memory grows only with the bytes that came.
const int32_t cPiece = 65536;
/// The most a GBuffer holds, its two spare bytes and the allocator's rounding left aside.
const uint64_t cMostContent = 0x7FFFFFF0u;

uint32_t BigEndian32(const unsigned char* p)
{
    // Each byte is widened before its shift; as a promoted int, a first byte of 0x80 or more would
    // not fit after the shift by 24.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t BigEndian64(const unsigned char* p)
{
    return uint64_t(BigEndian32(p)) << 32 | BigEndian32(p + 4);
}

} // namespace

GJPXBoxReader::GJPXBoxReader(GInStream& source) : mSource(&source) {}

GJPXBoxReader::~GJPXBoxReader() = default;

bool GJPXBoxReader::ReadBoxHeader()
{
    mBoxData.Clear();
    mPosition = mLimit = mNextSubBox = 0;
    mBoxType = 0;
    mBoxLength = 0;
    if (mLastBox) return false;
    GBuffer header, piece;
    // A Read may deliver fewer bytes than asked for, so the header is gathered until all 8 are
    // there.
    while (header.GetLength() < cHeader) {
        if (mSource->Read(piece, cHeader - header.GetLength()) <= 0) return false;
        header += piece;
    }
    mHeaderLength = BigEndian32(header.GetRawData());
    mBoxType = BigEndian32(header.GetRawData() + 4);
    return true;
}

uint32_t GJPXBoxReader::ReadBoxContent()
{
    if (mHeaderLength == 1) {
        // A length of 1 announces the 64-bit length in the next 8 bytes. It counts the full
        // 16-byte header, so a value of 20 leaves 4 bytes of content.
        ReadContent(8);
        const uint64_t extended = BigEndian64(mBoxData.GetRawData());
        mBoxData.Clear();
        if (extended < uint64_t(cExtendedHeader)) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
        mBoxLength = extended - cExtendedHeader;
        ReadContent(mBoxLength);
    } else if (mHeaderLength == 0) {
        mLastBox = true;
        ReadToEnd();
        mBoxLength = static_cast<uint64_t>(mBoxData.GetLength());
    } else {
        if (mHeaderLength < uint32_t(cHeader)) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
        mBoxLength = mHeaderLength - cHeader;
        ReadContent(mBoxLength);
    }
    mPosition = mNextSubBox = 0;
    mLimit = mBoxData.GetLength();
    return mBoxType;
}

uint32_t GJPXBoxReader::ReadBox()
{
    return ReadBoxHeader() ? ReadBoxContent() : 0;
}

void GJPXBoxReader::ReadContent(uint64_t count)
{
    if (count > cMostContent) {
        // Past what memory can hold; but a forged length in a short file is a short box.
        ReadContent(cMostContent);
        throw GMemoryException();
    }
    // The callers start with empty box data, so the capped count cannot overflow the sum.
    const int32_t wanted = mBoxData.GetLength() + static_cast<int32_t>(count);
    GBuffer piece;
    while (mBoxData.GetLength() < wanted) {
        const int32_t left = wanted - mBoxData.GetLength();
        if (mSource->Read(piece, left < cPiece ? left : cPiece) <= 0)
            throw GSimpleException(GMessageID::cUnexpectedEndOfData);
        mBoxData += piece;
    }
}

void GJPXBoxReader::ReadToEnd()
{
    GBuffer piece;
    while (mSource->Read(piece, cPiece) > 0) {
        // The sum is made in 64 bits and tested before appending, as no declared length bounds
        // this loop.
        if (static_cast<uint64_t>(mBoxData.GetLength()) + piece.GetLength() > cMostContent) throw GMemoryException();
        mBoxData += piece;
    }
}

uint32_t GJPXBoxReader::NextSubBox()
{
    const int32_t end = mBoxData.GetLength();
    if (mNextSubBox >= end) return 0;
    const unsigned char* data = mBoxData.GetRawData();
    int32_t at = mNextSubBox;
    // From 1 to 7 stray bytes at the end of a box are an error here, while ReadBoxHeader takes
    // them as the end of the stream.
    if (end - at < cHeader) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
    const uint32_t length = BigEndian32(data + at);
    const uint32_t type = BigEndian32(data + at + 4);
    at += cHeader;
    const uint64_t left = static_cast<uint64_t>(end - at);
    uint64_t content;
    if (length == 1) {
        if (left < 8) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
        const uint64_t extended = BigEndian64(data + at);
        at += 8;
        if (extended < uint64_t(cExtendedHeader)) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
        content = extended - cExtendedHeader;
    } else if (length == 0) {
        mLastBox = true;
        content = static_cast<uint64_t>(end - at);
    } else {
        if (length < uint32_t(cHeader)) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
        content = length - cHeader;
    }
    // Compared in 64 bits, so the narrowing of content below cannot lose anything.
    if (content > static_cast<uint64_t>(end - at)) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
    // The members change only after the checks, so a sub-box that throws leaves the former one
    // current. For a length of 22 at offset 0, content is 14, mPosition 8 and mLimit 22.
    mBoxType = type;
    mBoxLength = content;
    mPosition = at;
    mLimit = at + static_cast<int32_t>(content);
    // The next sub-box starts at this one's end, however few of its values were read.
    mNextSubBox = mLimit;
    return type;
}

uint32_t GJPXBoxReader::GetBoxLength() const
{
    return static_cast<uint32_t>(mBoxLength);
}

void GJPXBoxReader::Require(int32_t count) const
{
    // Subtracting keeps the test free of overflow, as mPosition never passes mLimit.
    if (mLimit - mPosition < count) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
}

uint64_t GJPXBoxReader::GetValue(int32_t bytes)
{
    Require(bytes);
    const unsigned char* p = mBoxData.GetRawData() + mPosition;
    uint64_t value = 0;
    // The first byte ends up highest: 0x01 then 0x02 gives 0x0102.
    for (int32_t i = 0; i < bytes; ++i) value = value << 8 | p[i];
    mPosition += bytes;
    return value;
}

uint8_t GJPXBoxReader::GetByteValue()
{
    return static_cast<uint8_t>(GetValue(1));
}

uint16_t GJPXBoxReader::GetWordValue()
{
    return static_cast<uint16_t>(GetValue(2));
}

uint32_t GJPXBoxReader::GetLongValue()
{
    return static_cast<uint32_t>(GetValue(4));
}

uint64_t GJPXBoxReader::GetLongLongValue()
{
    return GetValue(8);
}

int32_t GJPXBoxReader::Skip(int32_t count)
{
    if (count <= 0) return 0;
    // Unlike the value getters, this stops at the limit instead of throwing.
    const int32_t passed = count < mLimit - mPosition ? count : mLimit - mPosition;
    mPosition += passed;
    return passed;
}

GSmartPtr<GBuffer> GJPXBoxReader::GetBoxData(int32_t count) const
{
    GSmartPtr<GBuffer> data(new GBuffer());
    const int32_t n = count < mLimit - mPosition ? count : mLimit - mPosition;
    if (n > 0) data->Set(mBoxData.GetRawData() + mPosition, n);
    return data;
}

void GJPXBoxReader::TakeBoxData(GBuffer& out)
{
    // Cleared first, so the Swap leaves mBoxData empty and not holding the caller's old bytes.
    out.Clear();
    out.Swap(mBoxData);
    // The offsets pointed into the content just given away; at zero, NextSubBox returns 0 and a
    // value getter throws.
    mPosition = mLimit = mNextSubBox = 0;
}

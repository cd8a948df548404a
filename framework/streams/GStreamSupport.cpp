/*
 * Moves whole streams in chunks to measure, copy, compare or collect them, and recognises a
 * stream's format by signatures and table layouts. Recognition works on a clone: its length is
 * measured where needed, its first bytes go into a header buffer, and RunTest applies one format's
 * test to that buffer. GetStreamType tries the formats in a fixed order and takes the first match,
 * while StreamIsOfType runs a single test. Most tests look only at the buffer; those for EPS and
 * Mac resource forks may read the clone again, so nothing after them may rely on its position.
 */
#include "GStreamSupport.h"

#include "GBuffer.h"
#include "GException.h"
#include "GInStream.h"
#include "GMacResource.h"
#include "GOutStream.h"
#include "GProgress.h"
#include "GString.h"
#include "GStringLookup.h"

#include <cstring>
#include <memory>

namespace {

const int32_t cHeaderSize = 4096;
const __int64 cLengthStep = 102400;
const int32_t cChunk = 102400;

// The length is passed in rather than measured, so that signatures containing zero bytes, such as
// the TIFF ones, are compared in full.
bool StartsWith(const GBuffer& h, const char* s, int32_t n)
{
    return h.GetLength() >= n && std::memcmp(h.GetRawData(), s, static_cast<size_t>(n)) == 0;
}

/// Index of the first occurrence at or after start, or -1.
int32_t Find(const GBuffer& h, const char* s, int32_t start = 0)
{
    const int32_t n = static_cast<int32_t>(std::strlen(s));
    // A text longer than the buffer never enters the loop and gives -1, so no comparison reads
    // past the end.
    for (int32_t i = start; i + n <= h.GetLength(); ++i)
        if (std::memcmp(h.GetRawData() + i, s, static_cast<size_t>(n)) == 0) return i;
    return -1;
}

uint32_t BigEndian16(const GBuffer& h, int32_t at)
{
    // A field that is not wholly in the buffer reads as 0. For a table count this makes the
    // callers' minimum checks fail, so they need no length check of their own for it.
    return h.GetLength() >= at + 2 ? (uint32_t(h[at]) << 8) | h[at + 1] : 0;
}

uint32_t BigEndian32(const GBuffer& h, int32_t at)
{
    return h.GetLength() >= at + 4 ? (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | h[at + 3]
                                   : 0;
}

uint32_t LittleEndian32(const GBuffer& h, int32_t at)
{
    return h.GetLength() >= at + 4 ? (uint32_t(h[at + 3]) << 24) | (uint32_t(h[at + 2]) << 16) | (uint32_t(h[at + 1]) << 8) | h[at]
                                   : 0;
}

/// A table record among the first n after the 12-byte font header, inside the header buffer,
/// whose offset lies inside the stream.
bool HasTable(const GBuffer& h, uint32_t n, const char* tag, uint32_t length)
{
    for (uint32_t i = 0; i < n; ++i) {
        // Records are 16 bytes each, so record 2 starts at 44 and its offset field at 52. With a
        // full 4096-byte header the records 0 to 254 can be examined; a table listed later counts
        // as absent.
        const int64_t at = 12 + 16 * static_cast<int64_t>(i);
        if (at + 16 > h.GetLength()) return false;
        // The first record with the tag decides. Only the table's start is compared with the
        // stream length, not its end.
        if (std::memcmp(h.GetRawData() + at, tag, 4) == 0) return BigEndian32(h, static_cast<int32_t>(at + 8)) < length;
    }
    return false;
}

bool HasTables(const GBuffer& h, uint32_t n, std::initializer_list<const char*> tags, uint32_t length)
{
    for (const char* tag : tags)
        if (!HasTable(h, n, tag, length)) return false;
    return true;
}

bool IsType1Font(const GBuffer& h)
{
    return Find(h, "%!PS-AdobeFont") >= 0 || Find(h, "%!FontType1") >= 0;
}

// Used for both plain Type 1 flavours; the first byte tells them apart in RunTest. The placeholder
// text marks a stub that carries the font marker without being taken as a font.
bool IsWindowsType1(const GBuffer& h)
{
    return IsType1Font(h) && Find(h, "%This file serves as a place holder in the Windows font registry") < 0;
}

// Gives the flavour found, whichever of the three was asked for. The signature decides which
// outline tables are required, and a font holding both kinds gets the combined type whatever its
// signature.
GTypeEnums::Types OpenTypeFlavour(const GBuffer& h, uint32_t length)
{
    if (h.GetLength() <= 12) return GTypeEnums::cNotImplemented;
    const bool cff = StartsWith(h, "OTTO", 4);
    const bool trueType = h[0] == 0x00 && h[1] == 0x01;
    if (!cff && !trueType) return GTypeEnums::cNotImplemented;
    const uint32_t n = BigEndian16(h, 4);
    // Eight is the least that can work: the six common tables plus two for glyf and loca. The
    // directory must also be shorter than the stream, so 9 tables need more than 144 bytes.
    if (!(uint64_t(n) * 16 < length && n >= 8)) return GTypeEnums::cNotImplemented;
    if (!HasTables(h, n, {"cmap", "head", "hhea", "hmtx", "maxp", "post"}, length)) return GTypeEnums::cNotImplemented;
    const bool hasCFF = HasTable(h, n, "CFF ", length);
    const bool hasGlyphs = HasTables(h, n, {"glyf", "loca"}, length);
    if (cff ? !hasCFF : !hasGlyphs) return GTypeEnums::cNotImplemented;
    if (hasCFF && hasGlyphs) return GTypeEnums::cOpenTypeCFFTrueType;
    return cff ? GTypeEnums::cOpenTypeCFF : GTypeEnums::cTrueType;
}

bool IsEPS(GInStream& stream, const GBuffer& header)
{
    GBuffer section;
    const GBuffer* text = &header;
    if (header.GetLength() > 8 && header[0] == 0xC5 && header[1] == 0xD0 && header[2] == 0xD3 && header[3] == 0xC6) {
        // A DOS EPS binary header: the PostScript section starts at the offset it gives.
        stream.Reset();
        // The offset is little-endian, so bytes 20 00 00 00 mean 32. It counts from the start of
        // the stream, hence the reset before the skip.
        stream.Skip(LittleEndian32(header, 4));
        stream.Read(section, cHeaderSize);
        text = &section;
    }
    const int32_t marker = Find(*text, "%!PS-Adobe");
    if (marker < 0) return false;
    int32_t end = marker;
    while (end < text->GetLength() && (*text)[end] != '\r' && (*text)[end] != '\n') ++end;
    const int32_t eps = Find(*text, "EPSF", marker);
    // EPSF must end on the marker's own line. In "%!PS-Adobe-3.0 EPSF-3.0" it starts at 15 and
    // ends at 19, before the line end at 23; one found further down belongs to other text and does
    // not count.
    return eps >= 0 && eps + 4 <= end;
}

bool Within(uint64_t x, uint64_t start, uint64_t end) { return x >= start && x < end; }

/// A fork whose header, map, type list and reference lists all lie inside the stream, in the
/// areas they belong to.
bool IsMacResourceFork(GInStream& stream, uint32_t length)
{
    if (length == 0) return false;
    // Damaged data can make the resource classes throw; a GSimpleException here means no match, so
    // that GetStreamType goes on to the next format.
    try {
        const GMacResource fork(stream);
        const GMacResourceHeader& header = fork.GetHeader();
        const GMacResourceMap& map = fork.GetMap();
        if (header.IsLoaded() != 2 || map.IsLoaded() != 2) return false;
        // Kept in 64 bits so that sums of large offsets and lengths do not wrap round and pass the
        // comparisons below.
        const uint64_t L = length, D = header.GetDataOffset(), DL = header.GetDataLength();
        const uint64_t M = header.GetMapOffset(), ML = header.GetMapLength();
        // Data area and map may come in either order and may touch, but not overlap: data at 256
        // with length 100 allows a map from 356 on.
        if (!(D + DL <= L && M + ML <= L && (D + DL <= M || M + ML <= D))) return false;
        const uint64_t T = map.GetTypeListOffset(), NO = map.GetNameListOffset();
        const uint16_t N = fork.GetNumTypeItems();
        const uint64_t TE = T + 8 * uint64_t(N);
        // The type list must start inside the map. The name list may start right at the map's end,
        // as it can when it is empty, but not within the type list, whose entries take 8 bytes
        // each.
        if (!(TE <= L && NO <= L && M < T && T < M + ML && M < NO && NO <= M + ML && !Within(NO, T, TE))) return false;
        for (uint16_t t = 0; t < N; ++t) {
            const GMacResourceType type = fork.GetTypeAtIndex(t);
            const uint64_t O = type.GetReferenceListOffset();
            const uint64_t K = static_cast<uint64_t>(type.GetNumResources());
            // Checked before the inner loop because it bounds it: a negative count becomes a huge
            // unsigned value and fails K < L.
            if (!(O <= L && K < L && M < O && O < M + ML && !Within(O, T, TE) && O != NO)) return false;
            for (int32_t i = 0; i < type.GetNumResources(); ++i) {
                const GMacResourceData item = fork.GetDataAtIndex(type, i);
                if (!(D + DL < L && item.GetOffset() >= D && item.GetLength() <= DL)) return false;
            }
        }
        return true;
    } catch (const GSimpleException&) {
        return false;
    }
}

bool IsJPEG(const GBuffer& h)
{
    // JFIF files open with APP0; Exif files, as cameras write them, with APP1.
    return h.GetLength() >= 4 && h[0] == 0xFF && (h[1] == 0xD8 || h[1] == 0xD9) && h[2] == 0xFF && (h[3] == 0xE0 || h[3] == 0xE1);
}

} // namespace

unsigned __int64 GStreamSupport::GetStreamLength(GInStream& stream)
{
    __int64 length = 0;
    for (;;) {
        const __int64 step = stream.Skip(cLengthStep);
        if (step > 0) length += step;
        // A skip shorter than asked marks the end. 250000 bytes give 102400, 102400 and 45200,
        // then the loop stops; an exact multiple takes one more skip that adds nothing.
        if (step < cLengthStep) break;
    }
    stream.Reset();
    return static_cast<unsigned __int64>(length);
}

__int64 GStreamSupport::CopyStream(GInStream& in, GOutStream& out)
{
    GBuffer chunk;
    __int64 written = 0;
    for (;;) {
        const GProgress step(0);
        if (in.Read(chunk, cChunk) <= 0) break;
        written += out.Write(chunk);
    }
    return written;
}

bool GStreamSupport::StreamsAreEqual(GInStream& a, GInStream& b)
{
    GBuffer chunkA, chunkB;
    for (;;) {
        const GProgress step(0);
        const int32_t gotA = a.Read(chunkA, cChunk);
        const int32_t gotB = b.Read(chunkB, cChunk);
        // Once the first stream has ended, they are equal only if the second ends in the same
        // round.
        if (gotA <= 0) return gotB <= 0;
        if (gotB != gotA || !(chunkA == chunkB)) return false;
    }
}

int32_t GStreamSupport::GetContent(GInStream& stream, GBuffer& content)
{
    stream.Reset();
    GBuffer chunk;
    int32_t appended = 0;
    for (;;) {
        const int32_t got = stream.Read(chunk, cChunk);
        if (got <= 0) break;
        content += chunk;
        // Counted apart from the buffer's length, since the buffer may already hold bytes from
        // before the call.
        appended += got;
        // A short answer is the end of the data.
        if (got < cChunk) break;
    }
    stream.Reset();
    return appended;
}

bool GStreamSupport::StreamIsOpenTypeEmbeddable(GInStream& stream, int32_t& length)
{
    std::unique_ptr<GInStream> clone(stream.CreateClone());
    length = 0;
    if (!clone) return false;
    const uint32_t L = static_cast<uint32_t>(GetStreamLength(*clone));
    // Set before the font is judged, so the caller gets the length even when the answer is false;
    // only a failed clone leaves 0.
    length = static_cast<int32_t>(L);
    GBuffer h;
    ReadHeader(*clone, h);
    if (h.GetLength() < 13) return false;
    const bool cff = StartsWith(h, "OTTO", 4);
    const bool trueType = h[0] == 0x00 && h[1] == 0x01;
    const uint32_t n = BigEndian16(h, 4);
    if (!(uint64_t(n) * 16 < L)) return false;
    // Looser than OpenTypeFlavour: a CFF font needs just these two tables here, and a TrueType
    // font can do without post.
    if (cff) return n >= 2 && HasTables(h, n, {"cmap", "CFF "}, L);
    if (trueType) return n >= 7 && HasTables(h, n, {"head", "hhea", "loca", "maxp", "glyf", "hmtx", "cmap"}, L);
    return false;
}

const GString& GStreamSupport::StreamTypeToGString(GTypeEnums::Types type)
{
    const int32_t value = static_cast<int32_t>(type);
    return GStringLookup::GetString(value >= 0 && value <= 21 ? 7201 + value : 7100);
}

void GStreamSupport::ReadHeader(GInStream& stream, GBuffer& header)
{
    header.Clear();
    GBuffer piece;
    // Short reads in the middle of a filter's data do not end the header.
    while (header.GetLength() < cHeaderSize && stream.Read(piece, cHeaderSize - header.GetLength()) > 0) header += piece;
}

// Judges by the header alone where it can; the stream is for EPS and resource forks, which
// reposition it. The length has to be the real one for every test that compares with it, as 0
// makes those fail.
GTypeEnums::Types GStreamSupport::RunTest(GTypeEnums::Types type, GInStream& stream, const GBuffer& h, uint32_t length)
{
    bool pass = false;
    switch (type) {
    case GTypeEnums::cPDF:
        pass = !h.IsEmpty() && Find(h, "%PDF-") >= 0;
        break;
    case GTypeEnums::cCMap: {
        const int32_t marker = Find(h, "%!PS-Adobe-");
        pass = marker >= 0 && Find(h, "Resource-CMap", marker) >= 0;
        break;
    }
    case GTypeEnums::cMMType1:
        pass = IsType1Font(h) && Find(h, "BlendDesignPositions") >= 0;
        break;
    case GTypeEnums::cWinType1:
        // A match means a marker was found, so the buffer is not empty and its first byte can be
        // read. The value 128 separates this type from cPSType1, and no font passes both.
        pass = IsWindowsType1(h) && h[0] == 128;
        break;
    case GTypeEnums::cPSType1:
        pass = IsWindowsType1(h) && h[0] != 128;
        break;
    case GTypeEnums::cType1MacSFNT: {
        const uint32_t n = BigEndian16(h, 4);
        pass = h.GetLength() >= 7 && StartsWith(h, "typ1", 4) && n >= 1 && uint64_t(n) * 16 < length;
        break;
    }
    case GTypeEnums::cTrueTypeCollection:
        pass = h.GetLength() > 16 && StartsWith(h, "ttcf", 4) && BigEndian32(h, 8) < length;
        break;
    case GTypeEnums::cOpenTypeCFF:
    case GTypeEnums::cTrueType:
    case GTypeEnums::cOpenTypeCFFTrueType:
        // May return a type other than the one asked for. GetStreamType takes it as it is, while
        // StreamIsOfType compares it with its request.
        return OpenTypeFlavour(h, length);
    case GTypeEnums::cTrueTypeMac: {
        const uint32_t n = BigEndian16(h, 4);
        pass = h.GetLength() >= 13 && StartsWith(h, "true", 4) && uint64_t(n) * 16 < length && n >= 9 &&
               HasTables(h, n, {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}, length);
        break;
    }
    case GTypeEnums::cEPS:
        pass = IsEPS(stream, h);
        break;
    case GTypeEnums::cPostScript:
        pass = Find(h, "%!PS-Adobe") >= 0;
        break;
    case GTypeEnums::cJPG:
        pass = IsJPEG(h);
        break;
    case GTypeEnums::cMacResourceFork:
        pass = IsMacResourceFork(stream, length);
        break;
    case GTypeEnums::cGIF:
        pass = StartsWith(h, "GIF87a", 6) || StartsWith(h, "GIF89a", 6);
        break;
    case GTypeEnums::cTIFF:
        pass = StartsWith(h, "II*\0", 4) || StartsWith(h, "MM\0*", 4);
        break;
    case GTypeEnums::cBitmap:
        // The size field at offset 2 must equal the stream length: 1078 bytes require 36 04 00 00
        // there.
        pass = h.GetLength() >= 6 && LittleEndian32(h, 2) == length;
        break;
    case GTypeEnums::cICCProfile:
        // The profile's leading size field is big-endian, so a length of 3144 requires 00 00 0C
        // 48.
        pass = length >= 127 && h.GetLength() >= 4 && BigEndian32(h, 0) == length;
        break;
    case GTypeEnums::cFontMetrics:
        pass = Find(h, "StartFontMetrics") >= 0;
        break;
    case GTypeEnums::cXML:
        pass = StartsWith(h, "<?xml ", 6);
        break;
    default:
        break;
    }
    return pass ? type : GTypeEnums::cNotImplemented;
}

GTypeEnums::Types GStreamSupport::GetStreamType(GInStream& stream)
{
    std::unique_ptr<GInStream> clone(stream.CreateClone());
    if (!clone) return GTypeEnums::cNotImplemented;
    // Measuring comes first because it leaves the clone at its start, where ReadHeader has to
    // begin.
    const uint32_t length = static_cast<uint32_t>(GetStreamLength(*clone));
    GBuffer header;
    ReadHeader(*clone, header);
    if (length == 0) return GTypeEnums::cEmpty;
    // Narrow tests stand before the wider ones that would also accept their data: multiple master
    // before plain Type 1, and CMap, Type 1 and EPS before PostScript, whose marker they can
    // contain. cTrueType stands for all three OpenType flavours, since its test returns the one
    // found.
    static const GTypeEnums::Types cOrder[] = {
        GTypeEnums::cMacResourceFork, GTypeEnums::cPDF,          GTypeEnums::cCMap,      GTypeEnums::cMMType1,     GTypeEnums::cWinType1,
        GTypeEnums::cPSType1,      GTypeEnums::cType1MacSFNT, GTypeEnums::cTrueTypeCollection, GTypeEnums::cTrueType,
        GTypeEnums::cTrueTypeMac,  GTypeEnums::cEPS,       GTypeEnums::cPostScript,  GTypeEnums::cJPG,
        GTypeEnums::cGIF,          GTypeEnums::cTIFF,      GTypeEnums::cBitmap,      GTypeEnums::cICCProfile,
        GTypeEnums::cFontMetrics,  GTypeEnums::cXML,
    };
    for (GTypeEnums::Types type : cOrder) {
        const GTypeEnums::Types found = RunTest(type, *clone, header, length);
        if (found != GTypeEnums::cNotImplemented) return found;
    }
    return GTypeEnums::cNotImplemented;
}

bool GStreamSupport::StreamIsOfType(GInStream& stream, GTypeEnums::Types type)
{
    if (type <= GTypeEnums::cEmpty || type > GTypeEnums::cXML) return false;
    std::unique_ptr<GInStream> clone(stream.CreateClone());
    if (!clone) return false;
    clone->Reset();
    GBuffer header;
    ReadHeader(*clone, header);
    // Back to the start, so that a length measured below covers the whole stream and not just what
    // follows the header.
    clone->Reset();
    // The length-dependent tests, the OpenType flavours among them, measure the whole stream.
    uint32_t length = 0;
    // A type whose test uses the length must be listed here; otherwise it is tested with 0 and
    // fails.
    switch (type) {
    case GTypeEnums::cBitmap:
    case GTypeEnums::cOpenTypeCFF:
    case GTypeEnums::cTrueType:
    case GTypeEnums::cOpenTypeCFFTrueType:
    case GTypeEnums::cTrueTypeCollection:
    case GTypeEnums::cType1MacSFNT:
    case GTypeEnums::cTrueTypeMac:
    case GTypeEnums::cICCProfile:
    case GTypeEnums::cMacResourceFork:
        length = static_cast<uint32_t>(GetStreamLength(*clone));
        break;
    default:
        break;
    }
    return RunTest(type, *clone, header, length) == type;
}

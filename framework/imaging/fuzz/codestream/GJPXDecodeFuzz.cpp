// libFuzzer target of the JPEG 2000 decode filter: a random code stream, behind a JP2 header
// made for the size its SIZ marker claims, decodes to exactly the image's bytes or
// is refused with 2452, and the filter leaves no temporary file behind either way.
#include "GException.h"
#include "GFileSystem.h"
#include "GFileSystemIterator.h"
#include "GImageLimits.h"
#include "GJPXDecode.h"
#include "GJPXHeaderWriter.h"
#include "GJPXSupportLayer.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

uint32_t BigEndian(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

int32_t TemporaryFiles()
{
    int32_t count = 0;
    for (GFileSystemIterator it(GFileSystem::GetSpecialPath(-2), 1, 0); it.CurrentFileOrFolderIsValid(); ++it) ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The temporary folder and the file types come with the framework, stopped again at exit so
    // that its tables are not taken for leaks.
    GJPXSupportLayer::Initialize();
    std::atexit([] { GJPXSupportLayer::Finalize(); });
    // Images of 512 x 512 samples show every path; larger ones are refused before decoding.
    GImageLimits::SetSampleLimit(uint64_t(1) << 18);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // SOC, then SIZ: Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz, Csiz, Ssiz.
    if (size < 4 + 38 + 3 || BigEndian(data, 4) != 0xFF4FFF51u) return 0;
    const uint32_t width = BigEndian(data + 8, 4) - BigEndian(data + 16, 4);
    const uint32_t height = BigEndian(data + 12, 4) - BigEndian(data + 20, 4);
    const uint32_t components = BigEndian(data + 40, 2);
    const uint32_t bits = (data[42] & 0x7F) + 1u;
    // Sizes past the sample limit are the decoder's to refuse.
    if (width == 0 || height == 0 || components == 0 || bits > 16) return 0;
    const GJPXImageInfo info(static_cast<uint16_t>(components), width, height, static_cast<uint8_t>(bits),
                             GSmartPtr<GTable<GJPXImageInfo::ColourSpaceInfo>>());
    GBuffer file;
    GMemoryOutStream out(file);
    GJPXHeaderWriter::WriteJP2Header(info, out);
    file.AppendByteArray(data, static_cast<int32_t>(size));

    const int32_t before = TemporaryFiles();
    {
        GMemoryInStream source(file);
        GJPXDecode decode(source);
        try {
            int64_t total = 0;
            GBuffer piece;
            while (decode.Read(piece, 65536) > 0) total += piece.GetLength();
            const bool packed = bits == 1 || bits == 2 || bits == 4;
            const int64_t row = packed ? (int64_t(width) * components * bits + 7) / 8
                                       : int64_t(width) * components * (bits > 8 ? 2 : 1);
            Check(total == row * height);
        } catch (const GException& e) {
            Check(e.GetExceptionID() == 2452);
        }
    }
    Check(TemporaryFiles() == before);
    return 0;
}

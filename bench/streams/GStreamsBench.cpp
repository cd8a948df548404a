// Stream reads against fread, text lines against std::getline, hex against plain loops.
#include "GASCIIEncoding.h"
#include "GBin2TextStream.h"
#include "GBuffer.h"
#include "GFileInStream.h"
#include "GHexSupport.h"
#include "GMemoryInStream.h"
#include "GPathName.h"
#include "GString.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Times four kinds of work in pairs, the framework's classes in each "_Ours" and the C or C++
// library or a plain loop in its "_Peer": 64 KB reads from memory, the same from a file, splitting
// text into lines, and hex in both directions. Inputs come from generators with fixed seeds and
// are built before the timed loop, so both sides of a pair work on the same bytes and their making
// is not measured. The benchmarks that use a path or a text encoding call InitEncodings first.
const int32_t cDataSize = 16 * 1024 * 1024;
const int32_t cChunk = 65536;

std::string MakeData(int32_t n)
{
    std::string s(static_cast<size_t>(n), '\0');
    uint32_t seed = 99;
    // The multiplication wraps modulo 2^32, which is defined for unsigned values. The top byte is
    // taken because the low bits of such a generator repeat after short periods.
    for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return s;
}

// Lines of 1 to 120 letters, LF-terminated, about `bytes` in all.
std::string MakeLines(int32_t bytes)
{
    std::string s;
    uint32_t seed = 7;
    // Whole lines are added until the size is reached, so the result can exceed `bytes` by up to
    // 120: a last line starting at bytes - 1 adds at most 120 letters and its LF.
    while (static_cast<int32_t>(s.size()) < bytes) {
        // The remainder is 0 to 119, so adding 1 rules out empty lines.
        const uint32_t n = 1 + ((seed = seed * 1103515245u + 12345u) >> 16) % 120;
        for (uint32_t i = 0; i < n; ++i) s += static_cast<char>('a' + (seed = seed * 1103515245u + 12345u) % 26);
        s += '\n';
    }
    return s;
}

GBuffer ToBuffer(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

/// A file of the data in the temporary folder, by its native and its framework path.
struct TempFile
{
    // Needs InitEncodings to have run, because the path is built through the GUnicodeEncoding
    // instance. The process id in the name keeps concurrent runs apart.
    TempFile()
    {
        char16_t temp[MAX_PATH];
        const DWORD n = GetTempPathW(MAX_PATH, reinterpret_cast<WCHAR*>(temp));
        const std::string leaf = "streams-bench-" + std::to_string(getpid()) + ".bin";
        // The count returned leaves out the terminator, and the folder ends in a backslash, so the
        // leaf can follow directly. The leaf is ASCII, so widening it character by character is
        // exact.
        const std::u16string native = std::u16string(temp, n) + std::u16string(leaf.begin(), leaf.end());
        // The length is in bytes, two for each UTF-16 unit: a path of 40 units passes 80.
        path.SetNativePathString(GString(reinterpret_cast<const unsigned char*>(native.data()), static_cast<int32_t>(2 * native.size()),
                                         GUnicodeEncoding::GetInstance(), false));
        HANDLE file = CreateFileW(reinterpret_cast<const WCHAR*>(native.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        const std::string data = MakeData(cDataSize);
        DWORD written = 0;
        WriteFile(file, data.data(), DWORD(data.size()), &written, nullptr);
        // The file was opened with no sharing, so it must be closed before a stream can open it
        // for reading.
        CloseHandle(file);
        mNative = native;
    }
    ~TempFile() { DeleteFileW(reinterpret_cast<const WCHAR*>(mNative.c_str())); }
    GPathName path;
    std::u16string mNative;
};

void InitEncodings()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count; the flag keeps the instances from being replaced on later calls.
    static bool done = false;
    if (done) return;
    GUnicodeEncoding::Initialize();
    GASCIIEncoding::SetInstance(new GASCIIEncoding);
    GUnicodeEncoding::SetInstance(new GUnicodeEncoding);
    GUTF8Encoding::SetInstance(new GUTF8Encoding);
    done = true;
}

void BM_MemoryRead_Ours(benchmark::State& state)
{
    const GBuffer data = ToBuffer(MakeData(cDataSize));
    GBuffer piece;
    for (auto _ : state) {
        // A new stream on each pass starts at the first byte again; one pass is 256 reads of 64
        // KB.
        GMemoryInStream in(data);
        int64_t total = 0;
        while (in.Read(piece, cChunk) > 0) total += piece.GetLength();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * cDataSize);
}
BENCHMARK(BM_MemoryRead_Ours);

void BM_MemoryRead_Peer(benchmark::State& state)
{
    std::string data = MakeData(cDataSize);
    std::string piece(cChunk, '\0');
    for (auto _ : state) {
        FILE* in = fmemopen(data.data(), data.size(), "rb");
        int64_t total = 0;
        size_t got;
        while ((got = std::fread(piece.data(), 1, cChunk, in)) > 0) total += static_cast<int64_t>(got);
        std::fclose(in);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * cDataSize);
}
BENCHMARK(BM_MemoryRead_Peer);

void BM_FileRead_Ours(benchmark::State& state)
{
    InitEncodings();
    // Declared before the stream so that it is destroyed after it: the file is deleted only once
    // the stream is gone.
    const TempFile file;
    GBuffer piece;
    // Opened once on each side: an open through the Win32 stand-in also keeps the sharing
    // record that fopen on the host never makes, which is not what the pair compares.
    GFileInStream in(file.path);
    for (auto _ : state) {
        // Without going back to the start, passes after the first would find the stream at its end
        // and time nothing.
        in.Reset();
        int64_t total = 0;
        while (in.Read(piece, cChunk) > 0) total += piece.GetLength();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * cDataSize);
}
BENCHMARK(BM_FileRead_Ours);

void BM_FileRead_Peer(benchmark::State& state)
{
    // The block below closes the file before it is reopened, which flushes the buffered bytes to
    // it.
    const std::string host = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/streams-bench-peer.bin";
    {
        FILE* out = std::fopen(host.c_str(), "wb");
        const std::string data = MakeData(cDataSize);
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
    }
    std::string piece(cChunk, '\0');
    FILE* in = std::fopen(host.c_str(), "rb");
    for (auto _ : state) {
        std::rewind(in);
        int64_t total = 0;
        size_t got;
        while ((got = std::fread(piece.data(), 1, cChunk, in)) > 0) total += static_cast<int64_t>(got);
        benchmark::DoNotOptimize(total);
    }
    std::fclose(in);
    std::remove(host.c_str());
    state.SetBytesProcessed(state.iterations() * cDataSize);
}
BENCHMARK(BM_FileRead_Peer);

const int32_t cTextSize = 4 * 1024 * 1024;

void BM_ReadLine_Ours(benchmark::State& state)
{
    InitEncodings();
    const GBuffer text = ToBuffer(MakeLines(cTextSize));
    GString line;
    for (auto _ : state) {
        GMemoryInStream source(text);
        GBin2TextStream in(source, GUTF8Encoding::GetInstance());
        int64_t lines = 0;
        while (in.ReadLine(line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    // Counts the real length of the text, since MakeLines may overshoot cTextSize.
    state.SetBytesProcessed(state.iterations() * text.GetLength());
}
BENCHMARK(BM_ReadLine_Ours);

void BM_ReadLine_Peer(benchmark::State& state)
{
    // One stream rewound each time: copying the text into a fresh one would burden the peer with
    // what the memory stream, which borrows, never does.
    std::istringstream in(MakeLines(cTextSize));
    // Taken once outside the loop, because str() returns a copy of the whole text.
    const int64_t size = static_cast<int64_t>(in.str().size());
    std::string line;
    for (auto _ : state) {
        // The getline that ended the last pass left the fail bit set, and seekg does nothing while
        // it is set, so the clear must come first.
        in.clear();
        in.seekg(0);
        int64_t lines = 0;
        while (std::getline(in, line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ReadLine_Peer);

// Counts binary bytes in both directions, so encoding and decoding rates compare directly; the hex
// text is twice as long, 8 MB.
const int32_t cHexSize = 4 * 1024 * 1024;

void BM_HexEncode_Ours(benchmark::State& state)
{
    const GBuffer data = ToBuffer(MakeData(cHexSize));
    for (auto _ : state) {
        GBuffer hex;
        GHexSupport::SetToHexBuffer(data, hex);
        benchmark::DoNotOptimize(hex.GetRawData());
    }
    state.SetBytesProcessed(state.iterations() * cHexSize);
}
BENCHMARK(BM_HexEncode_Ours);

void BM_HexEncode_Peer(benchmark::State& state)
{
    const std::string data = MakeData(cHexSize);
    static const char cDigits[] = "0123456789abcdef";
    for (auto _ : state) {
        std::string hex;
        hex.reserve(2 * data.size());
        // Unsigned, so that the shift gives an index of 0 to 15: 0xAF gives 10 and 15, written
        // "af". A negative char would index before the table.
        for (unsigned char c : data) {
            hex += cDigits[c >> 4];
            hex += cDigits[c & 15];
        }
        benchmark::DoNotOptimize(hex.data());
    }
    state.SetBytesProcessed(state.iterations() * cHexSize);
}
BENCHMARK(BM_HexEncode_Peer);

std::string HexOf(const std::string& data)
{
    static const char cDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : data) hex += {cDigits[c >> 4], cDigits[c & 15]};
    return hex;
}

void BM_HexDecode_Ours(benchmark::State& state)
{
    const GBuffer hex = ToBuffer(HexOf(MakeData(cHexSize)));
    for (auto _ : state) {
        GBuffer bytes;
        GHexSupport::SetFromHexBuffer(hex, bytes);
        benchmark::DoNotOptimize(bytes.GetRawData());
    }
    state.SetBytesProcessed(state.iterations() * cHexSize);
}
BENCHMARK(BM_HexDecode_Ours);

void BM_HexDecode_Peer(benchmark::State& state)
{
    const std::string hex = HexOf(MakeData(cHexSize));
    for (auto _ : state) {
        std::string bytes;
        bytes.reserve(hex.size() / 2);
        // Holds the high digit until its partner arrives, -1 meaning none. For "4a", 4 is held,
        // then 4 << 4 | 10 gives 0x4A. A last digit without a partner is dropped.
        int held = -1;
        for (char c : hex) {
            int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            // Characters that are not hex digits are skipped without touching the held digit, so a
            // pair may be split by a space or line break.
            if (v < 0) continue;
            if (held < 0) {
                held = v;
            } else {
                bytes += static_cast<char>(held << 4 | v);
                held = -1;
            }
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * cHexSize);
}
BENCHMARK(BM_HexDecode_Peer);

} // namespace

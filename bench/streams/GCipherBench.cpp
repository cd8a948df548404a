// The cipher filters and digests against raw libgcrypt calls over the same bytes. libgcrypt picks
// its hardware paths once per process, so the AES pair against its portable path runs in a child
// process that turns them off before the library starts; the child runs first, then the rest.
// This file holds streams-bench's main for that reason.
#include "GAESEnDeCrypt.h"
#include "GBuffer.h"
#include "GCryptLibrary.h"
#include "GMD5Digest.h"
#include "GMemoryInStream.h"
#include "GRC4EnDeCrypt.h"

#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int32_t cDataSize = 1 << 20;
const int32_t cReadSize = 65536;

GBuffer Data()
{
    GBuffer data;
    data.SetLength(cDataSize);
    for (int32_t i = 0; i < cDataSize; ++i) data.GetWritePtr()[i] = static_cast<unsigned char>(i * 31 + 7);
    return data;
}

const GBuffer& TheData()
{
    static const GBuffer data = Data();
    return data;
}

const unsigned char kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

void Drain(GInStream& filter)
{
    GBuffer piece;
    while (filter.Read(piece, cReadSize) > 0) benchmark::DoNotOptimize(piece.GetPtr());
}

/// One AES case of the filter: key length, direction and mode.
struct AESCase
{
    int32_t keyLength;
    GAESEnDeCrypt::AESDirection direction;
    GAESEnDeCrypt::AESMode mode;
};

const unsigned char kLongKey[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                                    0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                                    0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};

GBuffer KeyOf(const AESCase& c)
{
    return GBuffer(c.keyLength == 16 ? kKey : kLongKey, c.keyLength);
}

/// What the filter reads: the plaintext, or for decryption the filter's own encryption of it
/// (the vector first in CBC, the padding block last).
const GBuffer& InputOf(const AESCase& c)
{
    static GBuffer encrypted[2][2];
    if (c.direction == GAESEnDeCrypt::cEncrypt) return TheData();
    GBuffer& cached = encrypted[c.keyLength == 32][c.mode];
    if (cached.IsEmpty()) {
        GMemoryInStream source(TheData());
        GAESEnDeCrypt filter(source, KeyOf(c), GAESEnDeCrypt::cEncrypt, c.mode, GBuffer(kKey, 16));
        GBuffer piece;
        while (filter.Read(piece, cReadSize) > 0) cached += piece;
    }
    return cached;
}

void AESOurs(benchmark::State& state, AESCase c)
{
    const GBuffer& input = InputOf(c);
    const GBuffer key = KeyOf(c), iv(kKey, 16);
    for (auto _ : state) {
        GMemoryInStream source(input);
        GAESEnDeCrypt filter(source, key, c.direction, c.mode, iv);
        Drain(filter);
    }
    state.SetBytesProcessed(state.iterations() * cDataSize);
}

// The library's cipher in the same mode over the same bytes, read in the same pieces into one
// output buffer: the vector set from the data or given, the padding block made or checked.
void AESPeer(benchmark::State& state, AESCase c)
{
    GCryptLibrary::Initialize();
    const GBuffer& input = InputOf(c);
    const int algorithm = c.keyLength == 16 ? GCRY_CIPHER_AES128 : GCRY_CIPHER_AES256;
    const int mode = c.mode == GAESEnDeCrypt::cCBC ? GCRY_CIPHER_MODE_CBC : GCRY_CIPHER_MODE_ECB;
    const bool decrypt = c.direction == GAESEnDeCrypt::cDecrypt;
    GBuffer out;
    out.SetLength(cReadSize + 16);
    for (auto _ : state) {
        gcry_cipher_hd_t handle;
        gcry_cipher_open(&handle, algorithm, mode, 0);
        gcry_cipher_setkey(handle, c.keyLength == 16 ? kKey : kLongKey, static_cast<size_t>(c.keyLength));
        GMemoryInStream source(input);
        GBuffer piece;
        if (c.mode == GAESEnDeCrypt::cCBC) {
            if (decrypt) source.Read(piece, 16);
            gcry_cipher_setiv(handle, decrypt ? piece.GetPtr() : kKey, 16);
        }
        unsigned char last = 0;
        while (source.Read(piece, cReadSize) > 0) {
            const size_t length = static_cast<size_t>(piece.GetLength());
            if (decrypt) {
                gcry_cipher_decrypt(handle, out.GetWritePtr(), length, piece.GetPtr(), length);
                last = out.GetPtr()[length - 1];
            } else {
                gcry_cipher_encrypt(handle, out.GetWritePtr(), length, piece.GetPtr(), length);
            }
            benchmark::DoNotOptimize(out.GetPtr());
        }
        if (!decrypt) {
            unsigned char pad[16];
            std::memset(pad, 16, sizeof pad);
            gcry_cipher_encrypt(handle, out.GetWritePtr(), 16, pad, 16);
        }
        benchmark::DoNotOptimize(last);
        gcry_cipher_close(handle);
    }
    state.SetBytesProcessed(state.iterations() * cDataSize);
}

void BM_AES128CBC_Ours(benchmark::State& state)
{
    AESOurs(state, {16, GAESEnDeCrypt::cEncrypt, GAESEnDeCrypt::cCBC});
}

void BM_AES128CBC_Peer(benchmark::State& state)
{
    AESPeer(state, {16, GAESEnDeCrypt::cEncrypt, GAESEnDeCrypt::cCBC});
}

/// Every pair of AES cases, named BM_AES<bits><mode><direction>_Ours and _Peer.
void RegisterAESPairs()
{
    for (int32_t keyLength : {16, 32})
        for (GAESEnDeCrypt::AESMode mode : {GAESEnDeCrypt::cECB, GAESEnDeCrypt::cCBC})
            for (GAESEnDeCrypt::AESDirection direction : {GAESEnDeCrypt::cEncrypt, GAESEnDeCrypt::cDecrypt}) {
                const AESCase c{keyLength, direction, mode};
                const std::string name = std::string("BM_AES") + (keyLength == 16 ? "128" : "256") +
                                         (mode == GAESEnDeCrypt::cCBC ? "CBC" : "ECB") +
                                         (direction == GAESEnDeCrypt::cEncrypt ? "Encrypt" : "Decrypt");
                benchmark::RegisterBenchmark((name + "_Ours").c_str(), AESOurs, c);
                benchmark::RegisterBenchmark((name + "_Peer").c_str(), AESPeer, c);
            }
}

void BM_RC4_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        GMemoryInStream source(TheData());
        GRC4EnDeCrypt filter(source, GBuffer(kKey, 16));
        Drain(filter);
    }
    state.SetBytesProcessed(state.iterations() * cDataSize);
}

void BM_RC4_Peer(benchmark::State& state)
{
    GCryptLibrary::Initialize();
    for (auto _ : state) {
        gcry_cipher_hd_t handle;
        gcry_cipher_open(&handle, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, 0);
        gcry_cipher_setkey(handle, kKey, 16);
        GMemoryInStream source(TheData());
        GBuffer piece;
        while (source.Read(piece, cReadSize) > 0) {
            gcry_cipher_encrypt(handle, piece.GetWritePtr(), static_cast<size_t>(piece.GetLength()), nullptr, 0);
            benchmark::DoNotOptimize(piece.GetPtr());
        }
        gcry_cipher_close(handle);
    }
    state.SetBytesProcessed(state.iterations() * cDataSize);
}

void BM_MD5Stream_Ours(benchmark::State& state)
{
    GBuffer digest;
    for (auto _ : state) {
        GMemoryInStream source(TheData());
        GMD5Digest::DigestToBuffer(source, digest);
        benchmark::DoNotOptimize(digest.GetPtr());
    }
    state.SetBytesProcessed(state.iterations() * cDataSize);
}

// The same 1024-byte pieces of the same stream, written to a library handle.
void BM_MD5Stream_Peer(benchmark::State& state)
{
    GCryptLibrary::Initialize();
    for (auto _ : state) {
        gcry_md_hd_t handle;
        gcry_md_open(&handle, GCRY_MD_MD5, 0);
        GMemoryInStream source(TheData());
        GBuffer piece;
        while (source.Read(piece, 1024) > 0) gcry_md_write(handle, piece.GetPtr(), static_cast<size_t>(piece.GetLength()));
        benchmark::DoNotOptimize(gcry_md_read(handle, GCRY_MD_MD5));
        gcry_md_close(handle);
    }
    state.SetBytesProcessed(state.iterations() * cDataSize);
}

int RunRegistered(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        // Before the library starts: its portable code paths only.
        gcry_control(GCRYCTL_DISABLE_HWF, "all", nullptr);
        benchmark::RegisterBenchmark("BM_AES128CBC_Portable_Ours", BM_AES128CBC_Ours);
        benchmark::RegisterBenchmark("BM_AES128CBC_Portable_Peer", BM_AES128CBC_Peer);
        // Only this pair: the other cases of the executable run in the parent.
        std::vector<char*> args(argv, argv + argc);
        char filter[] = "--benchmark_filter=_Portable_";
        args.push_back(filter);
        RunRegistered(static_cast<int>(args.size()), args.data());
        std::fflush(stdout);
        _exit(0);
    }
    if (child > 0) waitpid(child, nullptr, 0);
    RegisterAESPairs();
    benchmark::RegisterBenchmark("BM_RC4_Ours", BM_RC4_Ours);
    benchmark::RegisterBenchmark("BM_RC4_Peer", BM_RC4_Peer);
    benchmark::RegisterBenchmark("BM_MD5Stream_Ours", BM_MD5Stream_Ours);
    benchmark::RegisterBenchmark("BM_MD5Stream_Peer", BM_MD5Stream_Peer);
    return RunRegistered(argc, argv);
}

// A second process for the shared-memory and inter-process mutex tests. It works through the
// framework's own classes and reports by exit code (0 for success). A session prefix comes with
// '/' for '\', which would escape the closing quote of a Windows command-line argument.
//   echo <prefix> <id>: opens the block, reads the buffer at offset 0 and writes it reversed
//     right after it
//   fill <prefix> <id> <length> <byte>: creates or opens a block of that payload length, fills
//     the payload with the byte and dies without closing anything; 0 when it created the block
//   abandon <name>: locks the named mutex and dies without releasing it
//   hold <name> <prefix> <id>: locks the named mutex, then writes 1 at offset 0 of the existing
//     block and keeps the mutex until the block holds 2 there
#include "GException.h"
#include "GIPMutex.h"
#include "GSharedMemory.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr int cOpenedNotCreated = 3;
constexpr int cGaveUp = 5;
constexpr int cBadArguments = 10;
constexpr int cFrameworkError = 20;

/// How long `hold` waits for its release, in polls of 10 ms.
constexpr int cHoldPolls = 6000;

GBuffer Prefix(const char* text)
{
    GBuffer prefix(text);
    prefix.FindAndReplace(0, '/', '\\');
    return prefix;
}

int32_t Number(const char* text)
{
    int32_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
    return value;
}

int Echo(const GBuffer& prefix, const GBuffer& id)
{
    GSharedMemory block(prefix, id);
    GSharedMemoryLocker lock(block);
    GBuffer text;
    block.Read(text);
    GBuffer reversed;
    for (int32_t i = text.GetLength() - 1; i >= 0; --i) reversed += text[i];
    block.Write(reversed);
    return 0;
}

int Fill(const GBuffer& prefix, const GBuffer& id, int32_t length, unsigned char byte)
{
    bool created = false;
    auto* block = new GSharedMemory(prefix, id, length, created);  // never closed: the process dies
    GBuffer bytes;
    bytes.SetLength(length);
    std::memset(bytes.GetWritePtr(), byte, static_cast<size_t>(length));
    block->WriteBufferRaw(bytes);
    ::ExitProcess(created ? 0 : cOpenedNotCreated);
}

int Abandon(const GBuffer& name)
{
    auto* mutex = new GIPMutex(name);
    mutex->Lock();
    ::ExitProcess(0);
}

int Hold(const GBuffer& name, const GBuffer& prefix, const GBuffer& id)
{
    GIPMutex mutex(name);
    GIPMutexLocker lock(mutex);
    GSharedMemory block(prefix, id);
    block.Write(int32_t(1));
    for (int i = 0; i < cHoldPolls; ++i) {
        int32_t state = 0;
        block.SetPosition(0);
        block.Read(state);
        if (state == 2) return 0;
        ::Sleep(10);
    }
    return cGaveUp;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return cBadArguments;
    const std::string verb = argv[1];
    try {
        if (verb == "echo" && argc == 4) return Echo(Prefix(argv[2]), argv[3]);
        if (verb == "fill" && argc == 6)
            return Fill(Prefix(argv[2]), argv[3], Number(argv[4]), static_cast<unsigned char>(Number(argv[5])));
        if (verb == "abandon" && argc == 3) return Abandon(argv[2]);
        if (verb == "hold" && argc == 5) return Hold(argv[2], Prefix(argv[3]), argv[4]);
    } catch (const GException& e) {
        return e.GetExceptionID() == 40168 ? cFrameworkError + 1 : cFrameworkError;
    }
    return cBadArguments;
}

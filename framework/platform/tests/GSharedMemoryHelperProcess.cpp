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
//   holdblock <prefix> <id> <flag id>: takes the lock of the existing block id, then writes 1 at
//     offset 0 of the existing flag block and keeps the lock until it is killed
//   listen <prefix> <gate id>: once the gate block holds a value other than 0 at offset 0,
//     listens on the message channel for 77 (answered with 78 and the same data to its sender),
//     79 (dies at once, still registered) and 80 (stops listening and exits with 0); polls its
//     queue on the repeater signal while the gate holds 1
//   race <process ID> <registration ID> <prefix> <gate id>: creates or opens that queue in the
//     global namespace, appends message 1, and keeps the queue until the gate block holds 1 at
//     0; 0 when it created the queue
//   channels <prefix> <gate id> <threads> <count>: once the gate block holds 1 at 0, each of the
//     threads registers `count` times in the printer-processor test directory of the session,
//     through a directory object of its own, and keeps the entries until the gate holds 2
#include "GException.h"
#include "GIPCManager.h"
#include "GIPCMessageQueue.h"
#include "GIPCReceiver.h"
#include "GIPMutex.h"
#include "GPPIPCMessageQueueMgr.h"
#include "GPlatformLayer.h"
#include "GShMemID.h"
#include "GSharedMemory.h"
#include "GSignal.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int cOpenedNotCreated = 3;
constexpr int cGaveUp = 5;
constexpr int cBadArguments = 10;
constexpr int cFrameworkError = 20;
constexpr int cUnknownVersion = 22;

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

int32_t GateState(GSharedMemory& gate)
{
    int32_t state = 0;
    gate.SetPosition(0);
    gate.Read(state);
    return state;
}

/// Waits, in polls of 10 ms, until the gate block holds (or, with `other`, no longer holds)
/// `value` at offset 0.
bool WaitForGate(GSharedMemory& gate, int32_t value, bool other = false)
{
    for (int i = 0; i < cHoldPolls; ++i) {
        if ((GateState(gate) == value) != other) return true;
        ::Sleep(10);
    }
    return false;
}

int HoldBlock(const GBuffer& prefix, const GBuffer& id, const GBuffer& flagID)
{
    GSharedMemory block(prefix, id);
    GSharedMemoryLocker lock(block);
    GSharedMemory flag(prefix, flagID);
    flag.Write(int32_t(1));
    ::Sleep(cHoldPolls * 10);
    return cGaveUp;
}

/// The channel's side of `listen`.
class Listener : public GIPCReceiver
{
public:
    void ReceiveMessage(const GIPCMessage& message) override
    {
        switch (message.GetMessageID()) {
        case 77:
            GIPCManager::GetInstance().SendRaw(message.GetSenderProcessID(), 78, message.GetRawMessageData());
            break;
        case 79:
            ::ExitProcess(0);
            break;
        case 80:
            mDone = true;
            break;
        default:
            break;
        }
    }
    bool IsDone() const { return mDone; }

private:
    bool mDone = false;
};

int Listen(const GBuffer& prefix, const GBuffer& gateID)
{
    GSharedMemory gate(prefix, gateID);
    if (!WaitForGate(gate, 0, true)) return cGaveUp;
    int result = cGaveUp;
    {
        Listener listener;
        for (int32_t id : {77, 79, 80}) listener.Register(id);
        for (int i = 0; i < cHoldPolls; ++i) {
            if (GateState(gate) == 1) GBasicSignals::DevoteTimeToRepeaters();
            if (listener.IsDone()) {
                result = 0;
                break;
            }
            ::Sleep(10);
        }
    }
    return result;
}

int Race(int32_t processID, int32_t registrationID, const GBuffer& prefix, const GBuffer& gateID)
{
    bool created = false;
    GIPCMessageQueue queue(-1, processID, registrationID, created);
    if (!queue.TryToAddRawMessage(1, GBuffer())) return cFrameworkError;
    GSharedMemory gate(prefix, gateID);
    if (!WaitForGate(gate, 1)) return cGaveUp;
    return created ? 0 : cOpenedNotCreated;
}

int TakeChannels(const GBuffer& prefix, const GBuffer& gateID, int32_t threads, int32_t count)
{
    std::atomic<int> result{0};
    std::vector<std::thread> workers;
    for (int32_t t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            try {
                GSharedMemory gate(prefix, gateID);
                if (!WaitForGate(gate, 1)) {
                    result = cGaveUp;
                    return;
                }
                GPPIPCMessageQueueMgr directory(false, 1);
                for (int32_t i = 0; i < count; ++i)
                    if (directory.Register(static_cast<int32_t>(::GetCurrentProcessId())) == 0) result = cFrameworkError;
                if (!WaitForGate(gate, 2)) result = cGaveUp;
            } catch (const GException&) {
                result = cFrameworkError;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    return result;
}

/// The framework pieces that the message channel needs, as the framework's start-up makes them.
class ChannelSetUp
{
public:
    ChannelSetUp()
    {
        GPlatformLayer::Initialize();
        GShMemID::Initialize();
        GIPCManager::Initialize();
    }
    ~ChannelSetUp()
    {
        GIPCManager::Finalize();
        GShMemID::Finalize();
        GPlatformLayer::Finalize();
    }
    ChannelSetUp(const ChannelSetUp&) = delete;
    ChannelSetUp& operator=(const ChannelSetUp&) = delete;
};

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
        if (verb == "holdblock" && argc == 5) return HoldBlock(Prefix(argv[2]), argv[3], argv[4]);
        if (verb == "listen" && argc == 4) {
            ChannelSetUp setUp;
            return Listen(Prefix(argv[2]), argv[3]);
        }
        if (verb == "channels" && argc == 6) {
            ChannelSetUp setUp;
            return TakeChannels(Prefix(argv[2]), argv[3], Number(argv[4]), Number(argv[5]));
        }
        if (verb == "race" && argc == 6) {
            ChannelSetUp setUp;
            return Race(Number(argv[2]), Number(argv[3]), Prefix(argv[4]), argv[5]);
        }
    } catch (const GException& e) {
        if (e.GetExceptionID() == 40154) return cUnknownVersion;
        return e.GetExceptionID() == 40168 ? cFrameworkError + 1 : cFrameworkError;
    }
    return cBadArguments;
}

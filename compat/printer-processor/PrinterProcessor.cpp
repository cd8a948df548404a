// compat/printer-processor/PrinterProcessor.cpp - the stand-in printer processor. It listens on
// the printer-processor channel for messages 145 (print jobs) and 146 and writes each print job
// it takes to a folder, where a test or a script can read it.
//
//   RorerirIrazedizaZed.exe <folder> [--deaf]
//
// Once registered it writes <folder>\ready.txt: its process ID, session, session channel ID and
// global channel ID. Each valid job becomes job-<n>.txt holding the payload's bytes as they came;
// a job that is not valid (its text not UTF-8 included) is refused and kept as refused-<n>.txt,
// and the program goes on; each message 146 becomes an
// empty file empty-<n>.txt, counted on its own. A file named "stop" in the
// folder ends the program. With --deaf it registers but never polls, like a printer processor
// that hangs. It always says why it ends: a line on standard output when asked to stop (exit 0),
// "RorerirIrazedizaZed.exe: <cause>" on standard error when it cannot go on (1 usage, 2 the
// folder, 3 the channel).
#include "GBuffer.h"
#include "GException.h"
#include "GPPIPCManager.h"
#include "GPPIPCReceiver.h"
#include "GPPIPCSupportLayer.h"
#include "GPrinterJob.h"
#include "GSessionInfo.h"
#include "GSignal.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "PSystem.h"
#include "ToolText.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

/// Well inside the 3 seconds a sender waits for its message to be taken.
constexpr int32_t cPollMilliseconds = 50;
constexpr int32_t cEmptyMessage = GPrinterJob::cEmptyMessage;

std::u16string Join(const std::u16string& folder, const std::string& leaf)
{
    return folder + u"\\" + std::u16string(leaf.begin(), leaf.end());
}

/// Writes the file under a name of its own and renames it into place, so that a reader polling
/// for `path` never meets it half written nor holds it open while it is being created.
bool WriteFileBytes(const std::u16string& path, const void* bytes, DWORD n)
{
    const std::u16string part = path + u".part";
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(part.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = n == 0 || (WriteFile(file, bytes, n, &written, nullptr) && written == n);
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExW(reinterpret_cast<LPCWSTR>(part.c_str()), reinterpret_cast<LPCWSTR>(path.c_str()),
                           MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFileW(reinterpret_cast<LPCWSTR>(part.c_str()));
    return ok;
}

std::string Utf8(const std::u16string& text)
{
    return ToolText::Utf8(GString(reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int32_t>(2 * text.size()), GUnicodeEncoding::GetInstance(), false));
}

bool Exists(const std::u16string& path)
{
    return GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str())) != INVALID_FILE_ATTRIBUTES;
}

/// Takes print jobs: parses each by key and keeps the valid ones.
class PrintJobReceiver : public GPPIPCReceiver
{
public:
    explicit PrintJobReceiver(const std::u16string& folder) : mFolder(folder)
    {
        Register(GPrinterJob::cPrintJobMessage);
        Register(cEmptyMessage);
    }

    void ReceiveMessage(const GIPCMessage& message) override
    {
        if (message.GetMessageID() == cEmptyMessage) {
            const std::string leaf = "empty-" + std::to_string(++mEmptyCount) + ".txt";
            if (!WriteFileBytes(Join(mFolder, leaf), "", 0))
                std::fprintf(stderr, "RorerirIrazedizaZed.exe: cannot write %s\n", leaf.c_str());
            return;
        }
        if (message.GetMessageID() != GPrinterJob::cPrintJobMessage) return;
        const GBuffer& payload = message.GetRawMessageData();
        const std::string leaf = (IsValidJob(payload) ? "job-" : "refused-") + std::to_string(++mCount) + ".txt";
        if (!WriteFileBytes(Join(mFolder, leaf), payload.GetPtr(), static_cast<DWORD>(payload.GetLength())))
            std::fprintf(stderr, "RorerirIrazedizaZed.exe: cannot write %s\n", leaf.c_str());
    }

private:
    /// Outside data: a payload that is not UTF-8, or that the job's reader throws on, is refused
    /// like a job that is not valid, and the next message is taken as usual.
    static bool IsValidJob(const GBuffer& payload)
    {
        GBuffer units;
        const int32_t decoded =
            GUnicodeEncoding::GetInstance()->ConvertFrom(payload, GUTF8Encoding::GetInstance(), units);
        if (decoded & GEncoding::cConversionFailed) return false;
        try {
            return GPrinterJob(GString(payload, GUTF8Encoding::GetInstance(), true)).IsValid();
        } catch (const GException&) {
            return false;
        }
    }

    std::u16string mFolder;
    int32_t mCount = 0;
    int32_t mEmptyCount = 0;
};

int Run(const std::u16string& folder, bool deaf)
{
    const GPPIPCSupportLayer::Scope channel;  // stopped also when a step throws
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(folder.c_str()));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        std::fprintf(stderr, "RorerirIrazedizaZed.exe: the folder %s does not exist\n", Utf8(folder).c_str());
        return 2;
    }
    PrintJobReceiver receiver(folder);
    GPPIPCManager& manager = *GPPIPCManager::GetInstance();
    const std::string ready = std::to_string(GetCurrentProcessId()) + " " +
                              std::to_string(GSessionInfo::GetInstance()->GetCurrentSessionID()) + " " +
                              std::to_string(manager.GetSessionChannelID()) + " " +
                              std::to_string(manager.GetGlobalChannelID()) + "\n";
    if (!WriteFileBytes(Join(folder, "ready.txt"), ready.data(), static_cast<DWORD>(ready.size()))) {
        std::fprintf(stderr, "RorerirIrazedizaZed.exe: cannot write ready.txt in %s (Windows error %lu)\n",
                     Utf8(folder).c_str(), static_cast<unsigned long>(GetLastError()));
        return 2;
    }
    const std::u16string stop = Join(folder, "stop");
    while (!Exists(stop)) {
        if (!deaf) GBasicSignals::DevoteTimeToRepeaters();
        PSystem::MilliSleep(cPollMilliseconds);
    }
    std::printf("RorerirIrazedizaZed.exe: stopping, as %s asks\n", Utf8(stop).c_str());
    return 0;
}

} // namespace

int main()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2 || count > 3 ||
        (count == 3 && std::u16string(reinterpret_cast<const char16_t*>(arguments[2])) != u"--deaf")) {
        std::fprintf(stderr, "RorerirIrazedizaZed.exe: usage: RorerirIrazedizaZed.exe <folder> [--deaf]\n");
        LocalFree(arguments);
        return 1;
    }
    const std::u16string folder(reinterpret_cast<const char16_t*>(arguments[1]));
    const bool deaf = count == 3;
    LocalFree(arguments);
    try {
        return Run(folder, deaf);
    } catch (const GException& e) {
        std::fprintf(stderr, "RorerirIrazedizaZed.exe: the channel failed: %s\n", ToolText::Cause(e).c_str());
        return 3;
    }
}

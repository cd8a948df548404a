// compat/printer-processor/SendPrintJob.cpp - hands a print job to the printer processors the
// way the plug-in does after an export, for the scripts that run the system's road.
//
//   send-print-job [--send-anyway] <PDF path, absolute, native form> <Parcelon name>
//
// The job names the current user, port "10987" and one copy. The Parcelon must be installed (in
// the registry of Parcelons) unless --send-anyway is given. Exits with 0 when a printer processor
// took the job, 1 when none did or the hand-off failed, 2 when the arguments are wrong or the
// job is refused before it is sent (a relative path, a PDF that is not an existing file, an
// unknown Parcelon, a job that is not valid). Every failure ends with one line
// "send-print-job: <cause>" on standard error.
#include "GException.h"
#include "GPPIPCSupportLayer.h"
#include "GPathName.h"
#include "GPrinterJob.h"
#include "GPrinterProcessorRegistry.h"
#include "GUnicodeEncoding.h"
#include "PSystem.h"
#include "ToolText.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

constexpr int cTaken = 0;
constexpr int cNotTaken = 1;
constexpr int cRefused = 2;

GString FromWide(LPCWSTR text)
{
    const GUniChar* units = reinterpret_cast<const GUniChar*>(text);
    int32_t n = 0;
    while (units[n] != 0) ++n;
    GString utf16(reinterpret_cast<const unsigned char*>(units), 2 * n, GUnicodeEncoding::GetInstance(), false);
    return utf16;
}

bool IsExistingFile(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

/// A drive path ("C:\...") or a UNC path ("\\server\share\..."): the printer processor reads
/// the job's path in a folder of its own, where a relative one would name another file.
bool IsAbsolute(LPCWSTR path)
{
    const auto separator = [](WCHAR c) { return c == L'\\' || c == L'/'; };
    const bool drive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                       path[1] == L':' && separator(path[2]);
    return drive || (separator(path[0]) && separator(path[1]) && path[2] != 0);
}

int Refuse(const std::string& cause)
{
    std::fprintf(stderr, "send-print-job: %s\n", cause.c_str());
    return cRefused;
}

int Send(LPCWSTR pdfPath, LPCWSTR printerName, bool anyway)
{
    if (!IsAbsolute(pdfPath)) return Refuse("the PDF path must be absolute (a drive or a UNC path)");
    if (!IsExistingFile(pdfPath)) return Refuse("the PDF does not exist or is not a file");
    try {
        const GPPIPCSupportLayer::Scope channel;
        const GString parcelon = FromWide(printerName);
        GPathName pdf;
        pdf.SetNativePathString(FromWide(pdfPath));
        GString user;
        PSystem::GetLogonName(user);  // empty when it cannot be read
        const GPrinterJob job(user, pdf, parcelon, GString("10987"), 1);
        if (const char* fault = job.GetFault()) return Refuse(std::string("the print job is not valid: ") + fault);
        GPrinterProcessorEntry entry;
        if (!anyway && !GPrinterProcessorRegistry().Get(parcelon, entry))
            return Refuse("no Parcelon named \"" + ToolText::Utf8(parcelon) +
                          "\" is installed (--send-anyway sends the job all the same)");
        if (job.SendToPrinterProcessors()) {
            std::printf("a printer processor took the print job\n");
            return cTaken;
        }
        std::fprintf(stderr, "send-print-job: no printer processor took the print job (none listens, or none took it "
                             "within 3.3 seconds)\n");
    } catch (const GException& e) {
        std::fprintf(stderr, "send-print-job: the hand-off failed: %s\n", ToolText::Cause(e).c_str());
    }
    return cNotTaken;
}

} // namespace

int main()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int status = cRefused;
    const bool anyway = arguments && count == 4 && std::u16string(reinterpret_cast<const char16_t*>(arguments[1])) ==
                                                       u"--send-anyway";
    if (arguments && (count == 3 || anyway))
        status = Send(arguments[count - 2], arguments[count - 1], anyway);
    else
        std::fprintf(stderr, "send-print-job: usage: send-print-job [--send-anyway] <absolute PDF path> <Parcelon name>\n");
    LocalFree(arguments);
    return status;
}

// compat/printer-processor/SendPrintJob.cpp - hands a print job to the printer processors the
// way the plug-in does after an export, for the scripts that run the system's road.
//
//   send-print-job <PDF path, native form> <Parcelon name>
//
// The job names the current user, port "10987" and one copy. Exits with 0 when a printer
// processor took the job, 1 when none did, 2 when the arguments are wrong or the job is refused
// before it is sent (it is not valid, or its PDF is not an existing file).
#include "GException.h"
#include "GPPIPCSupportLayer.h"
#include "GPathName.h"
#include "GPrinterJob.h"
#include "GUnicodeEncoding.h"
#include "PSystem.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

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

int Send(LPCWSTR pdfPath, LPCWSTR printerName)
{
    if (!IsExistingFile(pdfPath)) {
        std::fprintf(stderr, "send-print-job: the PDF does not exist or is not a file\n");
        return cRefused;
    }
    try {
        const GPPIPCSupportLayer::Scope channel;
        GPathName pdf;
        pdf.SetNativePathString(FromWide(pdfPath));
        GString user;
        PSystem::GetLogonName(user);  // empty when it cannot be read
        const GPrinterJob job(user, pdf, FromWide(printerName), GString("10987"), 1);
        if (!job.IsValid()) {
            std::fprintf(stderr, "send-print-job: the print job is not valid (the user name, the PDF path and the "
                                 "Parcelon name must not be empty)\n");
            return cRefused;
        }
        if (job.SendToPrinterProcessors()) {
            std::printf("a printer processor took the print job\n");
            return cTaken;
        }
        std::printf("no printer processor took the print job\n");
    } catch (const GException& e) {
        std::fprintf(stderr, "the hand-off failed with message %d\n", static_cast<int>(e.GetExceptionID()));
    }
    return cNotTaken;
}

} // namespace

int main()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int status = cRefused;
    if (arguments && count == 3)
        status = Send(arguments[1], arguments[2]);
    else
        std::fprintf(stderr, "usage: send-print-job <PDF path> <Parcelon name>\n");
    LocalFree(arguments);
    return status;
}

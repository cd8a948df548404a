// compat/printer-processor/SendPrintJob.cpp - hands a print job to the printer processors the
// way the plug-in does after an export, for the scripts that run the system's road.
//
//   send-print-job <PDF path, native form> <Parcelon name>
//
// The job names the current user, port "10987" and one copy. Exits with 0 when a printer
// processor took the job, 1 when none did.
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

GString FromWide(LPCWSTR text)
{
    const GUniChar* units = reinterpret_cast<const GUniChar*>(text);
    int32_t n = 0;
    while (units[n] != 0) ++n;
    GString utf16(reinterpret_cast<const unsigned char*>(units), 2 * n, GUnicodeEncoding::GetInstance(), false);
    return utf16;
}

} // namespace

int main()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 3) {
        std::fprintf(stderr, "usage: send-print-job <PDF path> <Parcelon name>\n");
        return 2;
    }
    int status = 1;
    try {
        GPPIPCSupportLayer::Initialize();
        GPathName pdf;
        pdf.SetNativePathString(FromWide(arguments[1]));
        GString user;
        PSystem::GetLogonName(user);  // empty when it cannot be read
        const GPrinterJob job(user, pdf, FromWide(arguments[2]), GString("10987"), 1);
        if (job.SendToPrinterProcessors()) {
            std::printf("a printer processor took the print job\n");
            status = 0;
        } else {
            std::printf("no printer processor took the print job\n");
        }
        GPPIPCSupportLayer::Finalize();
    } catch (const GException& e) {
        std::fprintf(stderr, "the hand-off failed with message %d\n", static_cast<int>(e.GetExceptionID()));
    }
    LocalFree(arguments);
    return status;
}

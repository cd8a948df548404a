// A second process for the registry tests, writing through GPrinterProcessorRegistry itself. It
// inherits the test's stand-in root, so it meets the same registry file. Reports by exit code.
//   add <prefix> <count>: <count> entries "<prefix>-<i>", each through a registry of its own
#include "GASCIIEncoding.h"
#include "GException.h"
#include "GPrinterProcessorRegistry.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int cBadArguments = 10;
constexpr int cFrameworkError = 20;

int Add(const std::string& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        GPrinterProcessorEntry entry;
        entry.mIsPlugin = true;
        entry.mPDFSettings = GString((prefix + " settings").c_str());
        GPrinterProcessorRegistry().Add(GString((prefix + "-" + std::to_string(i)).c_str()), entry);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "add") return cBadArguments;
    GUnicodeEncoding::Initialize();
    GASCIIEncoding::SetInstance(new GASCIIEncoding);
    GUnicodeEncoding::SetInstance(new GUnicodeEncoding);
    GUTF8Encoding::SetInstance(new GUTF8Encoding);
    int result = cFrameworkError;
    try {
        result = Add(argv[2], std::atoi(argv[3]));
    } catch (const GException&) {
    }
    GUnicodeEncoding::Finalize();
    GUTF8Encoding::SetInstance(nullptr);
    GUnicodeEncoding::SetInstance(nullptr);
    GASCIIEncoding::SetInstance(nullptr);
    return result;
}

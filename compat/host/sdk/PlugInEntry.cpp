// compat/host/sdk/PlugInEntry.cpp - the entry function that each module carries, linked into the
// module itself (not into the SDK library), so that the host finds it in the module it loaded.
#include "PlugIn.h"

#include <dlfcn.h>

#include <string>

namespace {

class PlugIn final : public IPlugIn
{
public:
    PlugIn()
    {
        // The module's own file is the one that holds this function.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&GetPlugIn), &info) && info.dli_fname) mPath = info.dli_fname;
    }
    const char* GetModulePath() const override { return mPath.c_str(); }

private:
    std::string mPath;
};

} // namespace

extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn()
{
    static PlugIn plugIn;
    return &plugIn;
}

// The trace's files: its preference file and its output file in the debug folder. They live with
// the platform layer, which owns files and folders; the core declares them and never touches a
// file itself.
#include "GTrace.h"

#include "GDictListReader.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GFile.h"
#include "GFileOutStream.h"
#include "GFileSystem.h"
#include "GPathName.h"

namespace {

/// Write, create or truncate with the parent folder created, write-through, others may read.
constexpr int32_t cTraceFileMode = PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways |
                                   PWin32FileImp::cModeCreateAlways | PWin32FileImp::cModeWriteThrough;
static_assert(cTraceFileMode == 78, "the trace file's open mode");
/// The numbered names tried after failed opens, " (0)" to " (10)".
constexpr int32_t cLastRetryNumber = 10;

/// The module's leaf without its extension.
GString ModuleLeaf() { return GFileSystem::GetSpecialPath(-6).GetLeafWithoutExtension(); }

GPathName DebugFile(const char* extension)
{
    GPathName folder;
    GFileSystem::GetDebugFolder(folder);
    GString leaf = ModuleLeaf();
    leaf += GString(extension);
    return folder / GPathName(leaf);
}

GString NumberedLeaf(int32_t number)
{
    GString leaf = ModuleLeaf();
    leaf += GString(" (");
    leaf += GString(number);
    leaf += GString(").tra");
    return leaf;
}

bool InUse(const GPathName& path) { return GFileSystem::FileInUse(path); }

} // namespace

void GTrace::ReadPrefs()
{
    const GPathName path = DebugFile(".tpr");
    if (!GFileSystem::FileExists(path)) return;
    GDict<GBuffer, GDict<GBuffer, GString>> groups;
    GDictBufferReader<GBuffer, GString> reader(&groups);
    try {
        reader.ReadFromFile(path, nullptr);  // the groups read before a fault count as well
    } catch (const GException&) {
        return;  // a file that cannot be read leaves every default
    }
    const GBuffer defaultsName("Defaults");
    if (const GDict<GBuffer, GString>* defaults = groups.GetValuePtr(defaultsName)) {
        ApplyDefaults(*defaults);
        groups.Remove(defaultsName);
    }
    GDictIterator<GBuffer, GDict<GBuffer, GString>> walk(groups);
    const GBuffer* category;
    const GDict<GBuffer, GString>* keys;
    while (walk.Next(category, keys)) ApplyCategory(*category, *keys);
}

GOutStream* GTrace::OpenTraceFile(bool alwaysUseNewFile)
{
    GPathName path = DebugFile(".tra");
    int32_t number = 0;
    bool retry = false;
    for (;;) {
        while (GFileSystem::FileExists(path) && (alwaysUseNewFile || retry || InUse(path))) {
            path.ReplaceLeaf(NumberedLeaf(number));
            if (!GFileSystem::FileExists(path) || !InUse(path)) break;
            ++number;
        }
        try {
            const GExceptionLocation location(path);
            GAutoPtr<GFile, GDeletePtr> file(new GFile(path, false));
            file->Open(cTraceFileMode);
            return new GFileOutStream(file);
        } catch (const GException&) {
            retry = true;
            if (number > cLastRetryNumber) throw;
            ++number;
        }
    }
}

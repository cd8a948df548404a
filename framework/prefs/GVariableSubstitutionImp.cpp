// framework/prefs/GVariableSubstitutionImp.cpp - well-known folders in stored paths as variables.
#include "GVariableSubstitutionImp.h"

#include "GFileSystem.h"
#include "GPathName.h"
#include "GString.h"

namespace {

struct Pair
{
    uint32_t mBit;
    int32_t mFolder;
    const char* mVariable;
};

// In the order of application: a folder inside an earlier one is written through the earlier
// one's variable.
const Pair cPairs[] = {
    {GVariableSubstitutionImp::cGlobalPreferences, -3, "%HarbrixGlobalPreferences%"},
    {GVariableSubstitutionImp::cUserPreferences, -4, "%HarbrixUserPreferences%"},
    {GVariableSubstitutionImp::cSystemGlobalTemp, -2, "%SystemGlobalTemp%"},
    {GVariableSubstitutionImp::cResourceFolder, 11, "%HarbrixResourceFolder%"},
};

} // namespace

GVariableSubstitutionImp::GVariableSubstitutionImp(PathNameTypes types) : mTypes(types) {}

void GVariableSubstitutionImp::ToVariables(GString& text) const
{
    Substitute(text, true);
}

void GVariableSubstitutionImp::FromVariables(GString& text) const
{
    Substitute(text, false);
}

bool GVariableSubstitutionImp::WillProcessStringTypes(StringType type) const
{
    return (type & cPathNameString) != 0;
}

void GVariableSubstitutionImp::Substitute(GString& text, bool toVariables) const
{
    for (const Pair& pair : cPairs) {
        if (!(mTypes & pair.mBit)) continue;
        const GString folder = GFileSystem::GetSpecialPath(pair.mFolder).GetCrossPlatformString();
        // A folder the system does not name (an empty temporary folder) stands for nothing.
        if (folder.GetLength() == 0) continue;
        const GString variable(pair.mVariable);
        if (toVariables)
            text.Replace(0, folder, variable);
        else
            text.Replace(0, variable, folder);
    }
}

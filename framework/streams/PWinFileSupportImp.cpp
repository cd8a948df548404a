/*
 * Lists the forks of a file: the unnamed main one first, then one for each name PWin32ForkFile
 * reports, in the order reported.
 */
#include "PWinFileSupportImp.h"

#include "GPathName.h"
#include "GString.h"
#include "win32/PWin32ForkFile.h"

void PWinFileSupportImp::CreateForks(const GPathName& file, GTable<GForkBase<PWinForkImp>*>& forks)
{
    forks.Append(new GForkBase<PWinForkImp>(file));
    GTable<GString> names;
    PWin32ForkFile::AppendStreamNames(file, names);
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        auto* fork = new GForkBase<PWinForkImp>(file);
        fork->SetForkName(names[i]);
        forks.Append(fork);
    }
}

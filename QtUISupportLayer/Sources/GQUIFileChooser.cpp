// QtUISupportLayer/Sources/GQUIFileChooser.cpp
#include "GQUIFileChooser.h"

#include "GDict.h"
#include "GFileType.h"
#include "GQStringSupport.h"

namespace GQUISupport {

namespace {

const int32_t cAllFilesStringID = 2021;

} // namespace

void BuildFileFilter(const GTable<const GFileType*>& types, QString& out)
{
    out.clear();
    // Descriptor to its extensions as they appear in the entry.
    GDict<GString, GString> groups;
    for (const GFileType* type : types) {
        if (!type) continue;
        GString extension("*.");
        extension += type->GetExtension();
        if (GString* group = groups.GetValuePtr(type->GetDescriptor())) {
            *group += GString(" ");
            *group += extension;
        } else {
            groups.Put(type->GetDescriptor(), extension);
        }
    }
    GDictIterator<GString, GString> it(groups);
    const GString* descriptor;
    const GString* extensions;
    while (it.Next(descriptor, extensions)) {
        if (!out.isEmpty()) out += QStringLiteral(";;");
        out += GQStringSupport::ToQString(*descriptor) + QStringLiteral(" (") + GQStringSupport::ToQString(*extensions) +
               QLatin1Char(')');
    }
    if (!out.isEmpty()) out += QStringLiteral(";;");
    out += GQStringSupport::StringIDToQString(cAllFilesStringID) + QStringLiteral("(*.*)");
}

bool HasExtension(const GString& path)
{
    return !GPathName(path).GetExtension().IsEmpty();
}

void SetNativePath(const GString& native, GPathName& path)
{
    path.SetNativePathString(native);
}

} // namespace GQUISupport

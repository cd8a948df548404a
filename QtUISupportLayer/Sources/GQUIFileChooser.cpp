// QtUISupportLayer/Sources/GQUIFileChooser.cpp
#include "GQUIFileChooser.h"

#include "GDict.h"
#include "GException.h"
#include "GFileType.h"
#include "GQStringSupport.h"
#include "GQUIModalScope.h"
#include "GQUISupport.h"
#include "GQUIWinWidget.h"
#include "GQtUISupportLayer.h"

#include <QDir>

namespace GQUISupport {

namespace {

// Wraps Qt's static file dialogs for framework paths: types go in as a filter string, a start
// folder as a Qt path, and the picks come back through FromQtFilePath. The open and save choosers
// build the filter first, run the dialog inside a block that holds a GQUIModalScope, and read the
// result once that block has closed. Shorter overloads forward to the fullest one of their kind,
// and both folder choosers end in ChooseFolderIn. An empty result from Qt means the user cancelled
// and becomes false. Nothing is remembered between calls.
const int32_t cAllFilesStringID = 2021;

QWidget* Parent()
{
    return GQtUISupportLayer::GetMainWindowWrapper();
}

QString StartFolder(const GPathName& folder)
{
    return folder.IsEmpty() ? QDir::homePath() : ToQtFilePath(folder);
}

GTable<const GFileType*> TableOf(const GFileType* type)
{
    GTable<const GFileType*> types;
    // A null type gives an empty table, and BuildFileFilter then leaves the all-files entry alone
    // in the list.
    if (type) types.Append(type);
    return types;
}

/// The file to offer in the folder: the default name with "/" as "-", and of a name that still
/// names a folder ("..\x", "C:\x") its leaf alone, so that the offer stays in the folder.
QString SaveSelection(const GString& defaultName, const GPathName& folder)
{
    GString name = defaultName;
    // Must come before the name is parsed: "Q1/Q2" becomes the single name "Q1-Q2", so its slash
    // cannot be taken for a folder step.
    name.Replace(0, GUniChar('/'), GUniChar('-'));
    GPathName named;
    named.SetNativePathString(name);
    GString leaf = named.GetLeaf();
    // Joined to the folder, ".." would lead to its parent, so it is dropped and no name is
    // offered.
    if (leaf == GString("..")) leaf.Clear();
    // This branch joins plain Qt text, so it needs no guard against a failing path join as the one
    // below does.
    if (folder.IsEmpty()) return QDir::homePath() + QLatin1Char('/') + GQStringSupport::ToQString(leaf);
    try {
        return ToQtFilePath(folder / GPathName(leaf));
    } catch (const GException&) {
        // A leaf that still reads as a root name ("b:").
        return ToQtFilePath(folder);
    }
}

bool ChooseFolderIn(GPathName& chosen, const GString& title, const QString& folder, QFileDialog::Options options)
{
    QString picked;
    {
        // The braces keep the modal scope to the dialog itself; it has ended before the pick is
        // converted or the caller goes on.
        GQUIModalScope modal(nullptr);
        picked = QFileDialog::getExistingDirectory(Parent(), GQStringSupport::ToQString(title), folder, options);
    }
    // On cancel `chosen` is left untouched here, so a caller that promises an empty path must
    // clear it beforehand.
    if (picked.isEmpty()) return false;
    chosen = FromQtFilePath(picked);
    return true;
}

} // namespace

// Works in two passes: extensions are gathered by descriptor, then the groups are written out.
// Types Image/png, Text/txt and Image/jpg give "Image (*.png *.jpg)" and "Text (*.txt)", in
// whichever order the dictionary yields them, with the all-files entry last.
void BuildFileFilter(const GTable<const GFileType*>& types, QString& out)
{
    out.clear();
    // Descriptor to its extensions as they appear in the entry.
    GDict<GString, GString> groups;
    for (const GFileType* type : types) {
        if (!type) continue;
        GString extension("*.");
        extension += type->GetExtension();
        // The pointer leads into the dictionary and is used up before the next Put, which might
        // move the values.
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
    // Without usable types `out` is still empty here, and a leading ";;" would add a blank entry
    // to the filter list.
    if (!out.isEmpty()) out += QStringLiteral(";;");
    out += GQStringSupport::StringIDToQString(cAllFilesStringID) + QStringLiteral("(*.*)");
}

bool ChooseOpenFile(GPathName& chosen, const GString& title, const GTable<const GFileType*>& types,
                    const GPathName& startFolder)
{
    QString filter;
    BuildFileFilter(types, filter);
    QString file;
    {
        GQUIModalScope modal(nullptr);
        // The null argument is where Qt would report the filter the user picked; callers learn
        // only the path.
        file = QFileDialog::getOpenFileName(Parent(), GQStringSupport::ToQString(title), StartFolder(startFolder),
                                            filter, nullptr, QFileDialog::Options());
    }
    if (file.isEmpty()) return false;
    chosen = FromQtFilePath(file);
    return true;
}

bool ChooseOpenFile(GPathName& chosen, const GString& title, const GFileType* type, const GPathName& startFolder)
{
    return ChooseOpenFile(chosen, title, TableOf(type), startFolder);
}

bool ChooseOpenFiles(GTable<GPathName>& chosen, const GString& title, const GTable<const GFileType*>& types,
                     const GPathName& startFolder)
{
    QString filter;
    BuildFileFilter(types, filter);
    QStringList files;
    {
        GQUIModalScope modal(nullptr);
        files = QFileDialog::getOpenFileNames(Parent(), GQStringSupport::ToQString(title), StartFolder(startFolder),
                                              filter, nullptr, QFileDialog::Options());
    }
    // A cancelled dialog gives an empty list, so the loop adds nothing. The result tells of this
    // call alone: false can go with a `chosen` that still holds earlier files.
    for (const QString& file : files) chosen.Append(FromQtFilePath(file));
    return !files.isEmpty();
}

bool ChooseOpenFiles(GTable<GPathName>& chosen, const GString& title, const GTable<const GFileType*>& types)
{
    return ChooseOpenFiles(chosen, title, types, GPathName());
}

bool ChooseOpenFiles(GTable<GPathName>& chosen, const GString& title, const GFileType* type)
{
    return ChooseOpenFiles(chosen, title, TableOf(type), GPathName());
}

bool ChooseSaveFile(GPathName& chosen, const GString& title, const GString& defaultName, const GPathName& startFolder,
                    const GFileType* type)
{
    // Cleared before the start folder is read, so the two arguments must not be the same object.
    chosen.Clear();
    QString filter;
    BuildFileFilter(TableOf(type), filter);
    // Qt takes a folder and file name in one argument here: it opens the folder and fills in the
    // name.
    const QString selection = SaveSelection(defaultName, startFolder);
    QString file;
    {
        GQUIModalScope modal(nullptr);
        file = QFileDialog::getSaveFileName(Parent(), GQStringSupport::ToQString(title), selection, filter, nullptr,
                                            QFileDialog::Options());
    }
    if (file.isEmpty()) return false;
    chosen = FromQtFilePath(file);
    return true;
}

bool ChooseSaveFile(GPathName& chosen, const GString& title, const GString& defaultName, const GFileType* type)
{
    // The empty folder makes SaveSelection place the name in the home folder.
    return ChooseSaveFile(chosen, title, defaultName, GPathName(), type);
}

bool ChooseFolder(GPathName& chosen, const GString& title, QFileDialog::Options options)
{
    // The type of the third argument picks the overload: options come here and keep `chosen` on
    // cancel, a path goes to the one below, which empties it.
    return ChooseFolderIn(chosen, title, QDir::homePath(), options);
}

bool ChooseFolder(GPathName& chosen, const GString& title, const GPathName& startFolder)
{
    // As in ChooseSaveFile, the start folder is read after this and must be a different object.
    chosen.Clear();
    return ChooseFolderIn(chosen, title, StartFolder(startFolder), QFileDialog::ShowDirsOnly);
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

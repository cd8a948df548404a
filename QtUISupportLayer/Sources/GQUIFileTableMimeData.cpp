// QtUISupportLayer/Sources/GQUIFileTableMimeData.cpp
#include "GQUIFileTableMimeData.h"

#include "GBin2TextStream.h"
#include "GException.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"
#include "GQStringSupport.h"
#include "GQUISupport.h"
#include "GStringTableText.h"
#include "GText2BinStream.h"
#include "GUnicodeEncoding.h"

#include <QMimeData>
#include <QUrl>

namespace GQUISupport {

// Carries a list of paths through QMimeData as a 16-bit string table and reads it back. Packing
// writes the cross-platform strings through a text stream into a buffer; unpacking checks the raw
// bytes for a complete table before it runs the streams the other way. Data without the own type
// is tried as a URI list.
const char* const cFileTableMimeType = "harbrix/filetable";

namespace {

/// The text in 16-bit units as the packer writes them, without a byte-order mark.
QByteArray Units(const char* ascii)
{
    const QString text = QString::fromLatin1(ascii);
    // utf16() gives units in the machine's byte order, two bytes each. The array copies them, so
    // they outlive the local string.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

/// Whether the payload is one whole table text: the mark and "#BEGINTABLE" first, "#ENDTABLE"
/// and its line end last. The reader itself stops quietly where a text breaks off.
bool IsWholeTableText(const QByteArray& bytes)
{
    const QByteArray mark(reinterpret_cast<const char*>(u"\uFEFF"), 2);
    // The end is compared byte by byte, so a table whose last line ends in a bare line feed is
    // refused too.
    return bytes.startsWith(mark + Units("#BEGINTABLE")) && bytes.endsWith(Units("#ENDTABLE\r\n"));
}

} // namespace

QMimeData* PackFileTable(const GTable<GPathName>& paths)
{
    GTable<GString> strings;
    // Duplicates are found by the portable string, so two path objects with the same string are
    // packed once.
    for (const GPathName& path : paths) strings.AddUnique(path.GetCrossPlatformString());
    GBuffer bytes;
    {
        // Both streams are gone at the end of this block, before `bytes` is read below.
        GMemoryOutStream target(bytes);
        GText2BinStream writer(target, GUnicodeEncoding::GetInstance());
        GStringTableText::Write(strings, writer);
    }
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(cFileTableMimeType), GQStringSupport::ToQByteArray(bytes));
    return data;
}

bool UnpackFileTable(const QMimeData* data, GTable<GPathName>& paths)
{
    // Emptied first so that each false return leaves no paths from an earlier call.
    paths.RemoveAll();
    if (!data) return false;
    if (data->hasFormat(QString::fromLatin1(cFileTableMimeType))) {
        const QByteArray bytes = data->data(QString::fromLatin1(cFileTableMimeType));
        // A broken payload of the own type ends the attempt; a URI list in the same data is not
        // tried instead.
        if (!IsWholeTableText(bytes)) return false;
        try {
            const GBuffer buffer = GQStringSupport::ToGBuffer(bytes);
            GMemoryInStream source(buffer);
            GBin2TextStream reader(source, GUnicodeEncoding::GetInstance());
            GTable<GString> strings;
            GStringTableText::Read(strings, reader);
            for (const GString& text : strings) paths.Append(GPathName(text));
            return true;
        } catch (const GException&) {
            // The exception may come from a later string when earlier paths are already appended,
            // so the partial list is dropped.
            paths.RemoveAll();
            return false;
        }
    }
    if (data->hasFormat(QStringLiteral("text/uri-list"))) {
        for (const QUrl& url : data->urls()) {
            const QString file = url.toLocalFile();
            // toLocalFile gives an empty string for a URL that is not a local file, such as a web
            // address.
            if (!file.isEmpty()) paths.Append(FromQtFilePath(file));
        }
        // True even if no URL was local, so callers must also check for an empty table.
        return true;
    }
    return false;
}

} // namespace GQUISupport

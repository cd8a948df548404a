// Feeds arbitrary bytes as the layer's own file-table data and as a URI list. Besides not
// crashing, the paths read can be no more than the data holds, and once packed again they must
// read back the same on every further round. (The first round may still make two strings one:
// an escaped line break and a raw one both read as CR LF.)
#include "GBuiltInEncodings.h"
#include "GQUIFileTableMimeData.h"

#include <QMimeData>
#include <QtGlobal>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString cOwnType = QStringLiteral("harbrix/filetable");

void Require(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::abort();
}
#define Check(condition) Require(condition, #condition)

/// Packs the paths and reads them back.
GTable<GPathName> Again(const GTable<GPathName>& paths)
{
    std::unique_ptr<QMimeData> data(GQUISupport::PackFileTable(paths));
    GTable<GPathName> out;
    Check(GQUISupport::UnpackFileTable(data.get(), out));
    return out;
}

/// The paths' strings, each once, in first order.
GTable<GString> Strings(const GTable<GPathName>& paths)
{
    GTable<GString> strings;
    for (const GPathName& path : paths) strings.AddUnique(path.GetCrossPlatformString());
    return strings;
}

bool Same(const GTable<GString>& a, const GTable<GString>& b)
{
    if (a.GetCount() != b.GetCount()) return false;
    for (int32_t i = 0; i < a.GetCount(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Qt warns of each broken local file name in a URI list; the run would log little else.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    StartBuiltInEncodings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    QMimeData own;
    own.setData(cOwnType, bytes);
    GTable<GPathName> paths;
    if (GQUISupport::UnpackFileTable(&own, paths)) {
        // Every element takes at least its two quotes and a line end, two bytes each.
        Check(size_t(paths.GetCount()) * 6 <= size);
        const GTable<GPathName> second = Again(paths);
        Check(second.GetCount() <= paths.GetCount());
        Check(Same(Strings(second), Strings(Again(second))));
        Check(Strings(Again(second)).GetCount() == Again(second).GetCount());
    } else {
        Check(paths.GetCount() == 0);
    }

    QMimeData uris;
    uris.setData(QStringLiteral("text/uri-list"), bytes);
    Check(GQUISupport::UnpackFileTable(&uris, paths));
    Check(size_t(paths.GetCount()) <= size);
    return 0;
}

// plugin/module/MakeSampleParcelon.cpp - the make-sample-parcelon program of scripts/run.sh: a
// sample Parcelon package in a folder and its entry in the user's Parcelon registry, as the
// printer processor makes them when a Parcelon is installed.
#include "GBasicFrameworkCoreLayer.h"
#include "GParcelonPackage.h"
#include "GPrinterProcessorRegistry.h"
#include "GQStringSupport.h"
#include "ZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Checks its two arguments, packs two fixed texts into a password-protected zip archive and
// registers that archive under the given name. main runs WritePackage and the registry work
// between the framework's Initialize and Finalize. The entry is made only after the package is
// finished, so a failed write leaves the registry as it was. The exit code is 2 for a wrong
// argument count, 1 for a failed step and 0 otherwise.
const char cUsage[] = "usage: make-sample-parcelon <folder> <Parcelon name>\n"
                      "Writes \"<name>.pkg\" into the folder (a host path) and registers it as a Parcelon that\n"
                      "the plug-in offers, in the registry of the stand-in root (W32_ROOT).\n";

// A press with bleeds of its own and marks of a fixed weight.
const char cProjectPrefs[] = "#BEGINPREFS\r\n\r\n\"PluginSettings\"\r\n#BEGINDICT\r\n"
                             "\"BleedChoice\" \"BleedValueSet\"\r\n\"BleedTopValue\" \"9\"\r\n"
                             "\"BleedBottomValue\" \"9\"\r\n\"BleedInsideValue\" \"9\"\r\n"
                             "\"BleedOutsideValue\" \"9\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n";
const char cJobOptions[] = "%StandInPDFJobOptions 1\nMarkWeight=0.5\n";

bool WritePackage(const QString& package, const QString& scratch)
{
    const std::vector<std::pair<QString, QByteArray>> entries = {
        {QStringLiteral("Project/Project.prefs"), QByteArray(cProjectPrefs)},
        {QStringLiteral("PrinterFiles/Press.joboptions"), QByteArray(cJobOptions)}};
    Harbrix::ZipArchiver writer(package);
    if (!writer.StartWriting(false, GQStringSupport::ToQString(GetParcelonPackagePassword()), 6)) return false;
    for (const auto& entry : entries) {
        QFile file(scratch);
        // Each open empties the scratch file; otherwise the 39 bytes of job options would be
        // followed by the tail of the longer preferences. A short write counts as a failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(entry.second) != entry.second.size())
            return false;
        // Closing flushes Qt's buffer, so the bytes are in the file before the archiver is given
        // its path.
        file.close();
        if (!writer.AddFileWithFolders(scratch, entry.first)) return false;
    }
    // The result is kept so that the scratch file is removed whether or not finishing succeeds.
    const bool written = writer.FinishWriting();
    QFile::remove(scratch);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs(cUsage, stderr);
        return 2;
    }
    // Made absolute because "Z:" is later put straight in front: "/tmp/p" with the name "Press"
    // gives "Z:/tmp/p/Press.pkg".
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString name = QString::fromUtf8(argv[2]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make-sample-parcelon: cannot make %s\n", argv[1]);
        return 1;
    }
    const QString package = QDir(folder).filePath(name + QStringLiteral(".pkg"));
    if (!GBasicFrameworkCoreLayer::Initialize()) return 1;
    int status = 0;
    // Whatever is thrown inside becomes status 1, so Finalize still runs.
    try {
        if (!WritePackage(package, package + QStringLiteral(".part"))) {
            std::fprintf(stderr, "make-sample-parcelon: cannot write %s\n", package.toLocal8Bit().constData());
            status = 1;
        } else {
            // The framework names host files through the drive that shows the host's root.
            GPrinterProcessorEntry entry;
            entry.mIsPlugin = true;
            entry.mContextFilePath = GQStringSupport::ToGPathName(QStringLiteral("Z:") + package, false);
            entry.mPDFSettings = GQStringSupport::ToGString(name, false);
            GPrinterProcessorRegistry registry;
            // The name is also the registry key; removing it first lets a rerun replace its
            // earlier entry.
            registry.Remove(entry.mPDFSettings);
            registry.Add(entry.mPDFSettings, entry);
            std::printf("package: %s\n", package.toLocal8Bit().constData());
            std::printf("registry: %s\n",
                        GQStringSupport::ToQString(GPrinterProcessorRegistry::GetRegistryPath()).toLocal8Bit().constData());
        }
    } catch (...) {
        std::fprintf(stderr, "make-sample-parcelon: cannot register the Parcelon\n");
        status = 1;
    }
    // The registry object went out of scope with its block, so it is destroyed before the
    // framework ends.
    GBasicFrameworkCoreLayer::Finalize();
    return status;
}

// CSPluginUILayer/Sources/GCSPTranslators.cpp
#include "GCSPTranslators.h"

#include "GASCIIEncoding.h"
#include "GFileSystem.h"
#include "GQStringSupport.h"
#include "GQUISupport.h"
#include "GStringPool.h"
#include "GStringPoolSupport.h"
#include "PSystem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTranslator>

namespace {

/// The plug-in's string files and translation files.
constexpr int32_t cStringsFolder = 22;

const char* const cLanguages[] = {"enUS", "deDE", "esES", "frFR", "itIT", "nlNL", "jaJA", "plPL"};

/// Loads the file into the translator and installs it when the file exists; a file that fails
/// to load makes an installed translator that translates nothing.
bool InstallIfPresent(QTranslator& translator, const GPathName& folder, const GString& name)
{
    const QString path = GQUISupport::ToQtFilePath(folder / GPathName(name));
    if (!QFileInfo::exists(path)) return false;
    // Exactly this file: no suffix added, and no shorter names tried when it cannot be read.
    translator.load(path, QString(), QStringLiteral(""), QStringLiteral(""));
    QCoreApplication::installTranslator(&translator);
    return true;
}

} // namespace

void GetPluginUILanguages(GTable<GBuffer>& languages)
{
    for (const char* code : cLanguages) languages.Append(GBuffer(code));
}

GString GetPluginUILanguage()
{
    GTable<GBuffer> offered;
    GetPluginUILanguages(offered);
    GBuffer code;
    PSystem::GetPreferredLanguage(offered, code);
    return GString(code, GASCIIEncoding::GetInstance(), true);
}

GCSPTranslators::GCSPTranslators() : mQtTranslator(new QTranslator), mPluginTranslator(new QTranslator)
{
    const GString language = GetPluginUILanguage();
    const GPathName folder = GFileSystem::GetSpecialPath(cStringsFolder);
    GStringPoolSupport::ReadStringFiles(folder, GString("CSP"), 0, 0, 0);
    GStringPool::SetLanguage(language);
    if (InstallIfPresent(*mQtTranslator, folder, GString("qt_") + language + GString(".qm")))
        InstallIfPresent(*mPluginTranslator, folder, GString("Plugin_") + language + GString(".qm"));
}

GCSPTranslators::~GCSPTranslators()
{
    // A translator leaves the application's list as it is deleted.
    delete mPluginTranslator;
    delete mQtTranslator;
}

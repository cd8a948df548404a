// basicqt/GBQCLangSupport.cpp - language folders, native names and the start-language file.
#include "GBQCLangSupport.h"

#include "GBQCEncode.h"
#include "GBQCSystem.h"
#include "GBQCWin32Support.h"

#include <QCoreApplication>
#include <QSet>
#include <QTranslator>

#include <windows.h>

namespace GBQCLangSupport {

namespace {

// Function-local statics are built on first use, so static initialisation order does not matter.
// `initialize` assigns through the returned references, and no lock guards them.
QDir& LanguageFolder() { static QDir folder; return folder; }
QDir& DocumentationFolder() { static QDir folder; return folder; }
QDir& FallbackDocumentationFolder() { static QDir folder; return folder; }

const QString kStrings = QStringLiteral("Strings");
const QString kDocs = QStringLiteral("Docs");

/// The language's own name for itself, by its translation file; empty when there is none.
QString NativeName(const QString& translationFile)
{
    QTranslator translator;
    // The translator is local and never installed, so asking for a name leaves the running user
    // interface's language alone.
    if (!translator.load(translationFile))
        return QString();
    // Context and source text are the lookup key into the translation files. Change either here
    // and the names stored in existing files are no longer found, which callers see as an empty
    // name.
    return translator.translate("LangSupport", "language",
                               "The translation string should be the name of the language in the target language, "
                               "for example 'Deutsch' if we are translating to German");
}

/// The common translation file of the language folder entry, when it has one.
QString CommonFile(const QFileInfo& entry)
{
    // For a folder deDE this gives deDE/Strings/Common_deDE.qm. `arg` runs on the literal alone,
    // so a "%1" in the folder path is left as it is.
    const QString file = entry.absoluteFilePath() + QLatin1Char('/') + kStrings + QStringLiteral("/Common_%1.qm").arg(entry.fileName());
    return QFileInfo::exists(file) ? file : QString();
}

/// The language folder's entries by name; "." and ".." would name the folder and its parent.
QFileInfoList Entries()
{
    // Plain files are listed too, so callers test for the subfolder or file they need. The name
    // order decides which entry wins where a caller stops at the first match.
    return LanguageFolder().entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString StartLanguagePath(const QString& application)
{
    return GBQCSystem::GetCommonAppDataPath() + QStringLiteral("/Harbrix Prefs Folder/TolvexStartLanguage/") + application + QStringLiteral(".txt");
}

} // namespace

void initialize(const QString& productFolder, const QString& subFolder, const QString& languageName,
                bool useApplicationFolder, const QString& languageCode, QString& chosenLanguageName,
                const QString& languageFolder)
{
    // The application's own folder wins over an explicit `languageFolder`, which wins over the
    // shared data folder. This must be settled first, because the language lookups below read it.
    if (useApplicationFolder)
        LanguageFolder() = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/Customization/Translations"));
    else if (!languageFolder.isEmpty())
        LanguageFolder() = QDir(languageFolder);
    else
        LanguageFolder() = QDir(QDir(GBQCSystem::GetCommonAppDataPath()).canonicalPath() + QStringLiteral("/Harbrix/")
                                + productFolder + QLatin1Char('/') + subFolder);

    QString code;
    // The comparison is case-sensitive: "dede" does not select a folder deDE, and the choice then
    // falls to `languageName`.
    if (!languageCode.isEmpty() && getAvailableLanguageCodes().contains(languageCode)) {
        code = languageCode;
        chosenLanguageName = getLanguageFromCode(languageCode);
    } else {
        code = getCodeFromLanguage(languageName);
        chosenLanguageName = languageName;
    }
    DocumentationFolder() = QDir(LanguageFolder().absolutePath() + QLatin1Char('/') + code + QLatin1Char('/') + kDocs);
    // Starting from the chosen language's own folder keeps the fallback defined when no language
    // has documentation.
    FallbackDocumentationFolder() = DocumentationFolder();
    // The last folder with documentation wins unless enUS is met. With deDE, enUS and frFR the
    // loop stops at enUS; with only deDE and frFR it ends on frFR.
    for (const QFileInfo& entry : Entries()) {
        const QDir docs(entry.absoluteFilePath() + QLatin1Char('/') + kDocs);
        if (!entry.isDir() || !docs.exists())
            continue;
        FallbackDocumentationFolder() = docs;
        if (entry.fileName() == QLatin1String("enUS"))
            break;
    }
}

QString readStartupLanguage(const QString& application)
{
    // The shared data folder is a Windows path: the file goes through the Windows calls.
    const QString path = StartLanguagePath(application);
    HANDLE file = ::CreateFileW(GBQCWide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return QString();
    QByteArray bytes;
    char chunk[4096];
    DWORD got = 0;
    // The loop ends at end of file, a successful read of 0 bytes, or on a read error; bytes read
    // before an error are kept.
    while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, int(got));
    ::CloseHandle(file);
    if (bytes.isEmpty())
        return QString();
    // A file holding "deDE" and a line break yields "deDE", which can then match a folder name.
    bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
    // Opening with TRUNCATE_EXISTING is what empties the file; nothing is written. The read handle
    // must be closed by now, since it shared the file for reading only. If this open fails, the
    // code is still returned and stays in the file for the next call.
    file = ::CreateFileW(GBQCWide(path), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    return QString::fromLatin1(bytes);
}

QStringList getAvailableLanguageCodes()
{
    // A set has no defined order, so callers that show the list must sort it themselves.
    QSet<QString> codes;
    for (const QFileInfo& entry : Entries())
        if (QDir(entry.absoluteFilePath()).cd(kStrings))
            codes.insert(entry.fileName());
    return codes.values();
}

QStringList getAvailableLanguages()
{
    QSet<QString> names;
    for (const QFileInfo& entry : Entries()) {
        if (!QDir(entry.absoluteFilePath() + QLatin1Char('/') + kStrings).exists())
            continue;
        const QString file = CommonFile(entry);
        if (file.isNull())
            continue;
        const QString name = NativeName(file);
        // A translation file without a name still lists its language, under the folder name. A
        // folder without a common file is left out here, though `getAvailableLanguageCodes`
        // reports it.
        names.insert(name.isEmpty() ? entry.fileName() : name);
    }
    names.insert(QStringLiteral("English"));
    return names.values();
}

QString getLanguageFromCode(const QString& code)
{
    const QDir strings = GetLanguageDir(code);
    if (strings.exists()) {
        // The pattern is wider than the exact name `CommonFile` wants: the files are tried in name
        // order until one gives a name.
        const QFileInfoList files = strings.entryInfoList({QStringLiteral("Common*.qm")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& file : files) {
            const QString name = NativeName(file.absoluteFilePath());
            if (!name.isEmpty())
                return name;
        }
    }
    return QStringLiteral("English");
}

QString getCodeFromLanguage(const QString& name)
{
    for (const QFileInfo& entry : Entries()) {
        const QString file = CommonFile(entry);
        if (!file.isNull() && NativeName(file) == name)
            return entry.fileName();
    }
    // "English" ends here when no file supplies that name, which matches the entry
    // `getAvailableLanguages` adds unconditionally.
    return QStringLiteral("enUS");
}

QDir GetLanguageDir(const QString& code)
{
    // Existence is not checked here; `getLanguageFromCode` does that itself.
    return QDir(LanguageFolder().absolutePath() + QLatin1Char('/') + code + QLatin1Char('/') + kStrings);
}

QString Translate(const QString& context, const QString& text, int n)
{
    QString plain = text;
    // The text is a lookup key, so "a\r\nb" has to become "a\nb" to match a source text with plain
    // line feeds. An untranslated text comes back without its carriage returns too.
    plain.remove(QLatin1Char('\r'));
    const QByteArray contextBytes = GBQCEncode::toUtf8(context, false);
    const QByteArray textBytes = GBQCEncode::toUtf8(plain, false);
    return QCoreApplication::translate(contextBytes.constData(), textBytes.constData(), nullptr, n);
}

QFileInfo GetDocumentation(const QString& name)
{
    const QFileInfo inFolder(DocumentationFolder(), name);
    if (inFolder.exists())
        return inFolder;
    // The fallback is returned unchecked, so the caller must test whether the file exists.
    return QFileInfo(FallbackDocumentationFolder(), name);
}

QDir GetDocumentationDir()
{
    return DocumentationFolder();
}

} // namespace GBQCLangSupport

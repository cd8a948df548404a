// basicqt/GBQCLangSupport.h - the user-interface languages of a Qt application on disk.
#ifndef BASICQT_GBQCLANGSUPPORT_H
#define BASICQT_GBQCLANGSUPPORT_H
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

/// A language is a folder named by its code, with a "Strings" folder of translation files
/// ("Common_<code>.qm") and perhaps a "Docs" folder. Its native name is its own translation of
/// one agreed text. The folders are process-wide: `initialize` runs once at start-up, before
/// other threads look anything up; until then every lookup works in the current folder.
namespace GBQCLangSupport {

/// Sets the language folder and the documentation folders and chooses the language: the code
/// when such a language exists, else the one whose native name is `languageName`.
void initialize(const QString& productFolder, const QString& subFolder, const QString& languageName,
                bool useApplicationFolder, const QString& languageCode, QString& chosenLanguageName,
                const QString& languageFolder);
/// The code left for the application's next start, handed over once: the file is emptied.
QString readStartupLanguage(const QString& application);
QStringList getAvailableLanguageCodes();
/// The native names, "English" always among them.
QStringList getAvailableLanguages();
/// "English" when no translation file of the code gives a name.
QString getLanguageFromCode(const QString& code);
/// "enUS" when no translation gives the name.
QString getCodeFromLanguage(const QString& name);
QDir GetLanguageDir(const QString& code);
/// Through the translators the application installed; `n` selects the plural form.
QString Translate(const QString& context, const QString& text, int n = -1);
/// The file in the language's documentation, else in the fallback documentation folder.
QFileInfo GetDocumentation(const QString& name);
QDir GetDocumentationDir();

} // namespace GBQCLangSupport

#endif // BASICQT_GBQCLANGSUPPORT_H

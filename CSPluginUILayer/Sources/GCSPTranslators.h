// CSPluginUILayer/Sources/GCSPTranslators.h - the plug-in's language and its Qt translators.
#ifndef CSPLUGINUILAYER_SOURCES_GCSPTRANSLATORS_H
#define CSPLUGINUILAYER_SOURCES_GCSPTRANSLATORS_H
#include "GBuffer.h"
#include "GString.h"
#include "GTable.h"

class QTranslator;

/// Appends the UI languages the plug-in offers, in order: "enUS", "deDE", "esES", "frFR",
/// "itIT", "nlNL", "jaJA", "plPL".
void GetPluginUILanguages(GTable<GBuffer>& languages);
/// The offered language that matches the system's UI language; "enUS" when none does.
GString GetPluginUILanguage();

/// Chooses the plug-in's language as it is made: the string pool reads the plug-in's string files
/// ("CSP" files in special folder 22) and takes the language as current, and the translation
/// files of that folder are installed in the application, Qt's own ("qt_<language>.qm") first.
/// The plug-in's ("Plugin_<language>.qm") is installed only beside Qt's, so that a dialog never
/// mixes a translated plug-in with untranslated Qt buttons. Missing files leave the texts
/// English; nothing is reported. Deleting the object removes its translators.
class GCSPTranslators
{
public:
    GCSPTranslators();
    ~GCSPTranslators();
    GCSPTranslators(const GCSPTranslators&) = delete;
    GCSPTranslators& operator=(const GCSPTranslators&) = delete;

    const QTranslator& GetQtTranslator() const { return *mQtTranslator; }
    const QTranslator& GetPluginTranslator() const { return *mPluginTranslator; }

private:
    QTranslator* mQtTranslator;
    QTranslator* mPluginTranslator;
};

#endif // CSPLUGINUILAYER_SOURCES_GCSPTRANSLATORS_H

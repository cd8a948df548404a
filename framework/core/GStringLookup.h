// framework/core/GStringLookup.h - the string pool as the layers below it see it.
#ifndef FRAMEWORK_CORE_GSTRINGLOOKUP_H
#define FRAMEWORK_CORE_GSTRINGLOOKUP_H

#include "GBuffer.h"
#include "GString.h"

#include <cstdint>

/// One row of a built-in string table. An ID of -1 stands for the previous row's ID plus one
/// (0 in the first row).
struct GStringPoolDataStruct
{
    int32_t mID;
    /// Zero-terminated bytes in the table's encoding.
    const char* mText;
};

/// The look-ups and the registration of built-in tables that messages, dates, units and file
/// types need of the string pool, which lives in a layer above them. The pool installs its own
/// calls in its Initialize and takes them away in its Finalize; without them no ID has a text,
/// the language is empty and registered tables are dropped.
class GStringLookup
{
public:
    struct Hooks
    {
        /// The stored text from the first of the neutral, the current and the English table
        /// that has the ID, or null.
        const GString* (*findString)(int32_t id);
        /// The stored text of the ID in that language's table only, or null.
        const GString* (*findLanguageString)(const GString& language, int32_t id);
        /// The current language code.
        void (*getLanguage)(GString& language);
        /// Registers `count` rows as default texts of the language's table.
        void (*addStringData)(const GBuffer& language, const char* encodingName, const GStringPoolDataStruct* rows,
                              int32_t count, bool hex);
    };

    GStringLookup() = delete;

    /// Installs the pool's calls (which must outlive their use); null takes them away.
    static void SetHooks(const Hooks* hooks);

    /// The pool's text of the ID in the fall-back order, or GString::cEmptyString. Valid until
    /// the table holding it changes.
    static const GString& GetString(int32_t id);
    /// The same search; false and an emptied `text` when no table has the ID.
    static bool GetString(int32_t id, GString& text);
    /// The text of the ID in that language's table only, without fall-back.
    static bool GetString(const GString& language, int32_t id, GString& text);
    static void GetLanguage(GString& language);
    /// Registers a built-in table: each text is decoded with the named encoding and kept only
    /// where the table has no text for its ID yet (string files win over built-in texts).
    static void AddStringData(const GBuffer& language, const char* encodingName, const GStringPoolDataStruct* rows,
                              int32_t count, bool hex = false);
};

#endif // FRAMEWORK_CORE_GSTRINGLOOKUP_H

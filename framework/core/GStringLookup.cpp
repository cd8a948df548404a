/*
 * Answers string look-ups through function pointers that a higher layer installs at run time. Each
 * call loads the atomic pointer once and uses that copy for both the null test and the call, so a
 * SetHooks(nullptr) on another thread cannot make it null in between. With nothing installed,
 * look-ups give empty results and registrations do nothing.
 */
#include "GStringLookup.h"

#include <atomic>

namespace {

// Read by any thread that renders a message; set while the framework starts and stops.
std::atomic<const GStringLookup::Hooks*> sHooks{nullptr};

bool Copy(const GString* found, GString& text)
{
    if (!found) {
        text.Clear();
        return false;
    }
    text = *found;
    return true;
}

} // namespace

void GStringLookup::SetHooks(const Hooks* hooks) { sHooks.store(hooks); }

const GString& GStringLookup::GetString(int32_t id)
{
    const Hooks* hooks = sHooks.load();
    const GString* text = hooks ? hooks->findString(id) : nullptr;
    // Both branches name an existing object, so the returned reference does not dangle on a miss.
    return text ? *text : GString::cEmptyString;
}

bool GStringLookup::GetString(int32_t id, GString& text)
{
    const Hooks* hooks = sHooks.load();
    return Copy(hooks ? hooks->findString(id) : nullptr, text);
}

bool GStringLookup::GetString(const GString& language, int32_t id, GString& text)
{
    const Hooks* hooks = sHooks.load();
    return Copy(hooks ? hooks->findLanguageString(language, id) : nullptr, text);
}

void GStringLookup::GetLanguage(GString& language)
{
    if (const Hooks* hooks = sHooks.load()) hooks->getLanguage(language);
    else language.Clear();
}

void GStringLookup::AddStringData(const GBuffer& language, const char* encodingName,
                                  const GStringPoolDataStruct* rows, int32_t count, bool hex)
{
    if (const Hooks* hooks = sHooks.load()) hooks->addStringData(language, encodingName, rows, count, hex);
}

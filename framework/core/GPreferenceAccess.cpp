/*
 * Forwards preference calls through one atomically held table of functions, with fixed answers
 * while there is none.
 */
#include "GPreferenceAccess.h"

#include <atomic>

namespace {

std::atomic<const GPreferenceAccess::Hooks*> sHooks{nullptr};

} // namespace

void GPreferenceAccess::SetHooks(const Hooks* hooks) { sHooks.store(hooks); }

bool GPreferenceAccess::Has(const GBuffer& group, const GBuffer& key)
{
    // Loaded once, so the null test and the call use the same table even when SetHooks replaces it
    // in between.
    const Hooks* hooks = sHooks.load();
    return hooks && hooks->has(group, key);
}

const GString& GPreferenceAccess::Get(const GBuffer& group, const GBuffer& key)
{
    const Hooks* hooks = sHooks.load();
    return hooks ? hooks->get(group, key) : GString::cEmptyString;
}

void GPreferenceAccess::Set(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value)
{
    if (const Hooks* hooks = sHooks.load()) hooks->set(module, group, key, value);
}

/*
 * Finds an extension's description by two chained registry reads: for "txt", the default value of
 * the key ".txt" is an identifier, and the default value of that identifier's key is the
 * description.
 */
#include "PWinFileTypeImp.h"

#include "PRegistryKey.h"

#include <windows.h>

namespace {

constexpr uint32_t cValueRoom = 100;

/// The default value of HKEY_CLASSES_ROOT\path when it is a REG_SZ that fits the room.
bool ReadDefaultText(const GString& path, GString& text)
{
    PRegistryKey key(HKEY_CLASSES_ROOT, path, PRegistryKey::cDefaultAccess);
    if (!key.Exists()) return false;
    uint32_t type = REG_NONE;
    // REG_EXPAND_SZ is refused as well, because its text could still hold unexpanded variables.
    return key.QueryString(GString(), text, cValueRoom, type) && type == REG_SZ;
}

} // namespace

bool PWinFileTypeImp::GetDescriptorFromCreatorAndType(uint32_t, uint32_t, GString&)
{
    return false;
}

bool PWinFileTypeImp::GetDescriptorFromExtension(const GString& extension, GString& descriptor)
{
    GString identifier;
    if (!ReadDefaultText(GString(".") + extension, identifier)) return false;
    GString description;
    if (!ReadDefaultText(identifier, description)) return false;
    descriptor = description;
    return true;
}

/*
 * A switch without a default picks the text, and unlisted values reach the final null.
 */
#include "GIPPrefix.h"

const char* GIPPrefix::GetPrefix(ID kind)
{
    switch (kind) {
    case cDefaultKind: return "HarDef";
    case cMutexKind: return "HarMtx";
    case cSharedDataKind: return "HarShD";
    case cSharedLockKind: return "HarShL";
    }
    return nullptr;
}

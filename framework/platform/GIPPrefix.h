// framework/platform/GIPPrefix.h - the prefixes that mark the kind of a named kernel object.
#ifndef FRAMEWORK_PLATFORM_GIPPREFIX_H
#define FRAMEWORK_PLATFORM_GIPPREFIX_H

/// Kind prefixes, placed between the namespace prefix and the identifier of an object's name.
class GIPPrefix
{
public:
    enum ID
    {
        cDefaultKind = 0,     ///< "HarDef"
        cMutexKind = 1,       ///< "HarMtx": a named inter-process mutex
        cSharedDataKind = 2,  ///< "HarShD": the file mapping of a shared-memory block
        cSharedLockKind = 3   ///< "HarShL": the mutex that locks a shared-memory block
    };

    GIPPrefix() = delete;

    /// The kind's prefix, or null for any other value.
    static const char* GetPrefix(ID kind);
};

#endif // FRAMEWORK_PLATFORM_GIPPREFIX_H

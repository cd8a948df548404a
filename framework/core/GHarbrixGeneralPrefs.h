// framework/core/GHarbrixGeneralPrefs.h - keys of the product's general preferences.
#ifndef FRAMEWORK_CORE_GHARBRIXGENERALPREFS_H
#define FRAMEWORK_CORE_GHARBRIXGENERALPREFS_H

#include "GBuffer.h"

/// Group and keys of the general preferences.
class GHarbrixGeneralPrefs
{
public:
    /// "General".
    static const GBuffer cGroupIDGeneralPrefs;
    /// "Unit": the default measurement unit, stored as its symbol.
    static const GBuffer cPrefIDUnit;
    /// "Language".
    static const GBuffer cPrefIDLanguage;
};

#endif // FRAMEWORK_CORE_GHARBRIXGENERALPREFS_H

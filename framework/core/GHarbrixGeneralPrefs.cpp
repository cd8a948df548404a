/*
 * Defines the constant group and key names of the general preferences.
 */
#include "GHarbrixGeneralPrefs.h"

const GBuffer GHarbrixGeneralPrefs::cGroupIDGeneralPrefs("General");
const GBuffer GHarbrixGeneralPrefs::cPrefIDUnit("Unit");
const GBuffer GHarbrixGeneralPrefs::cPrefIDLanguage("Language");

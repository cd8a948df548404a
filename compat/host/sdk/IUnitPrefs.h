// compat/host/sdk/IUnitPrefs.h - the host's preferences and its measurement-unit preference.
#ifndef COMPAT_HOST_SDK_IUNITPREFS_H
#define COMPAT_HOST_SDK_IUNITPREFS_H

#include "IPMUnknown.h"

class IActiveContext;

/// The classes of the host's measurement units.
enum : ClassID {
    kPointsUnitClass = 4609,
    kPicasUnitClass = 4610,
    kInchesUnitClass = 4611,
    kInchesDecimalUnitClass = 4612,
    kMillimetersUnitClass = 4613,
    kCentimetersUnitClass = 4614,
};

class IUnitPrefs : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x1202 };
    /// Method 5: the class of the unit the user measures in.
    virtual void GetMeasurementUnit(ClassID& unitClass) const = 0;
};

/// The preferences `interfaceID` that apply in `context` (null: the application's), with a
/// reference added; null when the host has no such preferences.
IPMUnknown* QueryPreferences(PMIID interfaceID, IActiveContext* context);
template <class T> T* QueryPreferences(IActiveContext* context)
{
    return static_cast<T*>(QueryPreferences(T::kDefaultIID, context));
}

#endif // COMPAT_HOST_SDK_IUNITPREFS_H

// plugin/GDPTSaveAsProperties.cpp - what one export to a Parcelon needs.
#include "GDPTSaveAsProperties.h"

#include "GParcelonPackage.h"

// Fills fresh preferences from a package or from another object, and releases the package's folder
// at the end. The settings are built on the preferences' pointer, so the preferences must stay
// declared before them. A copy can use the settings file only while the object that read the
// package lives.
GDPTSaveAsProperties::GDPTSaveAsProperties(const GString& key)
    : mKey(key), mPreferences(new GPrefMemoryModule), mSettings(new GPluginSettings(mPreferences.get())),
      mOwnsFolder(true)
{
    LoadParcelonPackage(mKey, mJobOptionsPath, *mPreferences);
}

GDPTSaveAsProperties::GDPTSaveAsProperties(const GDPTSaveAsProperties& other)
    : mKey(other.mKey), mJobOptionsPath(other.mJobOptionsPath), mPreferences(new GPrefMemoryModule),
      mSettings(new GPluginSettings(mPreferences.get())), mHasRange(other.mHasRange), mRangeText(other.mRangeText),
      mOwnsFolder(false)
{
    mPreferences->UpdateWith(other.mPreferences.get());
}

GDPTSaveAsProperties::~GDPTSaveAsProperties()
{
    mPreferences->FlushPrefs();
    if (mOwnsFolder && !mJobOptionsPath.IsEmpty()) ReleaseParcelonFolder(mJobOptionsPath);
}

void GDPTSaveAsProperties::SetPageRange(const GString& text)
{
    mHasRange = true;
    mRangeText = text;
}

/*
 * Looks up numbers by name in one dictionary, copies selected entries out to a caller's dictionary
 * and merges whole dictionaries back in.
 */
#include "GQUITabbedPaneManager.h"

#include <cstring>

GQUITabbedPaneManager::~GQUITabbedPaneManager() = default;

GQUITabbedPaneManager& GQUITabbedPaneManager::GetInstance()
{
    static GQUITabbedPaneManager sInstance;
    return sInstance;
}

int32_t GQUITabbedPaneManager::GetCurrentTab(const GBuffer& paneName, int32_t defaultIndex) const
{
    const int32_t* value = mValues.GetValuePtr(paneName);
    return value ? *value : defaultIndex;
}

int32_t GQUITabbedPaneManager::GetValue(const GBuffer& name) const
{
    const int32_t* value = mValues.GetValuePtr(name);
    // A stored -1 therefore reads the same as a missing name.
    return value ? *value : -1;
}

void GQUITabbedPaneManager::CopyEntriesMatching(const GBuffer& prefix, const GBuffer& suffix,
                                                GDict<GBuffer, int32_t>& target) const
{
    const int32_t prefixLength = prefix.GetLength();
    const int32_t suffixLength = suffix.GetLength();
    const GBuffer* name;
    const int32_t* value;
    for (GDictIterator<GBuffer, int32_t> it(mValues); it.Next(name, value);) {
        const int32_t length = name->GetLength();
        // Keeps both comparisons inside the name; without it the suffix could start before the
        // first byte.
        if (length < prefixLength || length < suffixLength) continue;
        const unsigned char* bytes = name->GetRawData();
        // An empty prefix or suffix matches every name and skips memcmp. Each end is tested
        // separately, so "abc" matches prefix "ab" with suffix "bc".
        if (prefixLength && std::memcmp(bytes, prefix.GetRawData(), prefixLength) != 0) continue;
        if (suffixLength && std::memcmp(bytes + length - suffixLength, suffix.GetRawData(), suffixLength) != 0)
            continue;
        target.Put(*name, *value);
    }
}

void GQUITabbedPaneManager::PutAll(const GDict<GBuffer, int32_t>& source) { mValues.PutAll(source); }

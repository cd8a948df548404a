// framework/core/GQUITabbedPaneManager.h - the widget set's memory of named tab indexes.
#ifndef FRAMEWORK_CORE_GQUITABBEDPANEMANAGER_H
#define FRAMEWORK_CORE_GQUITABBEDPANEMANAGER_H

#include "GBuffer.h"
#include "GDict.h"

#include <cstdint>

/// Remembers a number (the selected tab) for each pane name. The widget set keeps one instance
/// for the process; its dictionary operations live here, free of the widgets. Not synchronised:
/// the UI thread's.
class GQUITabbedPaneManager
{
public:
    GQUITabbedPaneManager() = default;
    /// Empties and frees the dictionary.
    virtual ~GQUITabbedPaneManager();
    GQUITabbedPaneManager(const GQUITabbedPaneManager&) = delete;
    GQUITabbedPaneManager& operator=(const GQUITabbedPaneManager&) = delete;

    /// The process's memory, made on first use and destroyed at exit.
    static GQUITabbedPaneManager& GetInstance();

    /// Stores the pane's selected tab, replacing an earlier one.
    void SetCurrentTab(const GBuffer& paneName, int32_t index) { mValues.Put(paneName, index); }
    /// The pane's stored tab, or `defaultIndex` when none is stored.
    int32_t GetCurrentTab(const GBuffer& paneName, int32_t defaultIndex) const;
    /// The number stored for the name, or -1 when there is none.
    int32_t GetValue(const GBuffer& name) const;
    /// Puts into target, in slot order, every entry whose name starts with prefix and ends with
    /// suffix (bytes compared as they are); a target entry of the same name takes the new value.
    /// Prefix and suffix may overlap in the name, but a name shorter than either never matches.
    void CopyEntriesMatching(const GBuffer& prefix, const GBuffer& suffix, GDict<GBuffer, int32_t>& target) const;
    /// Puts every entry of source, in its slot order, replacing the values of names present.
    void PutAll(const GDict<GBuffer, int32_t>& source);

private:
    GDict<GBuffer, int32_t> mValues;
};

#endif // FRAMEWORK_CORE_GQUITABBEDPANEMANAGER_H

// plugin/JobOptionsCopy.h - read-only copies of the plug-in Parcelons' PDF export settings in the
// user's PDF settings folder, kept in line with the Parcelon registry.
#ifndef PLUGIN_JOBOPTIONSCOPY_H
#define PLUGIN_JOBOPTIONSCOPY_H

#include "GDict.h"
#include "GPathName.h"
#include "GString.h"

/// One copy of a settings file in "Adobe/Adobe PDF/Settings" of the user's application-data
/// folder (special folder -8), named "Harbrix_Parcelon_PDF<five digits>.joboptions". Nothing is
/// thrown: a failure leaves its description in GetErrorText. Host UI thread only.
class JobOptionsCopy
{
public:
    /// Creates the copy at once (the settings folder too, when missing).
    explicit JobOptionsCopy(const GPathName& source);
    /// Removes the copy file, read-only or not.
    ~JobOptionsCopy();
    JobOptionsCopy(const JobOptionsCopy&) = delete;
    JobOptionsCopy& operator=(const JobOptionsCopy&) = delete;

    /// Fills the copy again from `source` and makes it read-only; a record that has no copy file
    /// yet first gets one. True on success.
    bool Copy(const GPathName& source);
    /// The copy's name without extension; in square brackets when the copy cannot be written
    /// (it is read-only, or gone).
    GString GetDisplayName() const;

    /// True once a copy file was made and filling it was tried.
    bool IsFileMade() const { return mFileMade; }
    /// Empty when no copy file could be made.
    const GPathName& GetCopyPath() const { return mCopyPath; }
    /// The description of the last failure; empty when there was none.
    const GString& GetErrorText() const { return mErrorText; }

    /// The settings folder, computed once per process.
    static const GPathName& GetSettingsFolder();

private:
    bool mFileMade = false;
    GPathName mCopyPath;
    GString mErrorText;
};

/// Parcelon key to its copy; the records belong to the set (GDict::DeleteAll removes them and
/// their files).
using JobOptionsCopySet = GDict<GString, JobOptionsCopy*>;

/// Brings the set in line with the registry's plug-in Parcelons: a new one gets a copy of its
/// package's settings file, one that is gone loses its copy. A record of a gone Parcelon that
/// never got a copy file is handed to the next new Parcelon and filled for it. Each package is
/// extracted at most once a run, only for Parcelons that need a copy, and the extractions are
/// removed before the call returns. A Parcelon whose package does not extract is tried again at
/// the next call; a registry that cannot be read changes nothing.
void CopyJobOptionsToAdobeFolder(JobOptionsCopySet& copies);

#endif // PLUGIN_JOBOPTIONSCOPY_H

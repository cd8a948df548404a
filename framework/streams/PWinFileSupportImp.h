// framework/streams/PWinFileSupportImp.h - the Windows part of the file support: a file's forks.
#ifndef FRAMEWORK_STREAMS_PWINFILESUPPORTIMP_H
#define FRAMEWORK_STREAMS_PWINFILESUPPORTIMP_H

#include "GForkBase.h"
#include "GTable.h"
#include "PWinForkImp.h"

class GPathName;

/// The forks of a file are its NTFS data streams.
class PWinFileSupportImp
{
public:
    PWinFileSupportImp() = delete;

    /// Appends the main fork (empty name), whether or not the file exists, then one fork per
    /// alternate stream the system lists. Never throws; the caller owns and deletes the forks.
    static void CreateForks(const GPathName& file, GTable<GForkBase<PWinForkImp>*>& forks);
};

#endif // FRAMEWORK_STREAMS_PWINFILESUPPORTIMP_H

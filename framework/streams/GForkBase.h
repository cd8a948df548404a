// framework/streams/GForkBase.h - one fork (named data stream) of a file.
#ifndef FRAMEWORK_STREAMS_GFORKBASE_H
#define FRAMEWORK_STREAMS_GFORKBASE_H

#include "GPathName.h"

/// A fork of the file at a path, over the platform's fork part (its name, its streams and its
/// parameters). Made from the path, it is the file's main data stream.
template <class Imp>
class GForkBase : public Imp
{
public:
    explicit GForkBase(const GPathName& file) : mFile(file) {}

    const GPathName& GetFilePath() const { return mFile; }

private:
    GPathName mFile;
};

#endif // FRAMEWORK_STREAMS_GFORKBASE_H

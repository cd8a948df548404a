// framework/streams/GMacResourceInStream.h - one resource's data read from a fork of a file.
#ifndef FRAMEWORK_STREAMS_GMACRESOURCEINSTREAM_H
#define FRAMEWORK_STREAMS_GMACRESOURCEINSTREAM_H

#include "GForkBase.h"
#include "GMacResource.h"
#include "GPartialInStream.h"
#include "PWinForkImp.h"

/// The bytes of one resource: a partial stream over the fork's own stream, from the resource's
/// data offset for its length.
class GMacResourceInStream : public GPartialInStream
{
public:
    GMacResourceInStream(const GForkBase<PWinForkImp>& fork, const GMacResourceData& data);
};

#endif // FRAMEWORK_STREAMS_GMACRESOURCEINSTREAM_H

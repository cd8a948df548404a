// framework/streams/GFileSupport.h - the file support, bound to its Windows part.
#ifndef FRAMEWORK_STREAMS_GFILESUPPORT_H
#define FRAMEWORK_STREAMS_GFILESUPPORT_H

#include "GFileSupportBase.h"
#include "PWinFileSupportImp.h"

using GFileSupport = GFileSupportBase<PWinFileSupportImp>;

#endif // FRAMEWORK_STREAMS_GFILESUPPORT_H

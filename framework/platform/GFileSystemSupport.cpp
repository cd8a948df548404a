#include "GFileSystemSupport.h"

#include "GException.h"
#include "GPathName.h"

void GFileSystemSupport::ThrowIfRelative(const GPathName& path)
{
    if (path.IsRelative()) throw GSimpleException(40068);
}

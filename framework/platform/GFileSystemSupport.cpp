/*
 * Turns a relative path into an exception; other paths pass silently.
 */
#include "GFileSystemSupport.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GPathName.h"

void GFileSystemSupport::ThrowIfRelative(const GPathName& path)
{
    if (path.IsRelative()) throw GSimpleException(GMessageID::cInvalidPath);
}

/*
 * Opens the fork's stream and limits it to one resource's bytes.
 */
#include "GMacResourceInStream.h"

GMacResourceInStream::GMacResourceInStream(const GForkBase<PWinForkImp>& fork, const GMacResourceData& data)
    : GPartialInStream(fork.CreateInStream(fork.GetFilePath()), data.GetOffset(), data.GetLength())
{
}

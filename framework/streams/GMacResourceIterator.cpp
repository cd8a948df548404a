/*
 * Walks a fork's types, or the resources of one type, by counting an index up and rereading the
 * entry at it through the iterator's own reader. Next has to return true before the current entry
 * means anything.
 */
#include "GMacResourceIterator.h"

#include "GPartialInStream.h"

GMacResourceTypeIterator::GMacResourceTypeIterator(GInStream* stream) : mResource(stream) {}

GMacResourceTypeIterator::GMacResourceTypeIterator(GInStream& stream) : mResource(stream) {}

bool GMacResourceTypeIterator::Next()
{
    if (mIndex >= mResource.GetNumTypeItems()) return false;
    mType = mResource.GetTypeAtIndex(mIndex);
    // Advanced only after the entry was read, so a throw leaves the iterator where it was.
    ++mIndex;
    return true;
}

GMacResourceDataIterator::GMacResourceDataIterator(GInStream* stream, const GMacResourceType& type)
    : mResource(stream), mType(type)
{
}

GMacResourceDataIterator::GMacResourceDataIterator(GInStream& stream, const GMacResourceType& type)
    : mResource(stream), mType(type)
{
}

GMacResourceDataIterator::GMacResourceDataIterator(GInStream* stream, uint32_t type) : mResource(stream)
{
    mType = mResource.GetType(type);
}

GMacResourceDataIterator::GMacResourceDataIterator(GInStream& stream, uint32_t type) : mResource(stream)
{
    mType = mResource.GetType(type);
}

bool GMacResourceDataIterator::Next()
{
    // The sign is tested first: cast to unsigned, a count of -1 would become 4294967295.
    if (mType.GetNumResources() < 0 || mIndex >= static_cast<uint32_t>(mType.GetNumResources())) return false;
    mData = mResource.GetDataAtIndex(mType, static_cast<int32_t>(mIndex));
    ++mIndex;
    return true;
}

GInStream* GMacResourceDataIterator::CreateData() const
{
    if (mData.GetLength() == 0) return nullptr;
    GInStream* fork = mResource.CreateInStream();
    return fork ? new GPartialInStream(fork, mData.GetOffset(), mData.GetLength()) : nullptr;
}

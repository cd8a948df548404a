// framework/streams/GMacResourceIterator.h - walking the types of a resource fork and the
// resources of one type.
#ifndef FRAMEWORK_STREAMS_GMACRESOURCEITERATOR_H
#define FRAMEWORK_STREAMS_GMACRESOURCEITERATOR_H

#include "GMacResource.h"

#include <cstdint>

class GInStream;

/// The fork's types in list order. Each iterator reads through a stream of its own: copies
/// clone it.
class GMacResourceTypeIterator
{
public:
    /// Adopts the stream.
    explicit GMacResourceTypeIterator(GInStream* stream);
    /// Reads a clone of the stream.
    explicit GMacResourceTypeIterator(GInStream& stream);
    GMacResourceTypeIterator(const GMacResourceTypeIterator& other) = default;
    GMacResourceTypeIterator& operator=(const GMacResourceTypeIterator& other) = default;

    /// Moves to the next type; false after the last.
    bool Next();
    const GMacResourceType& GetResourceType() const { return mType; }

private:
    uint16_t mIndex = 0;
    GMacResource mResource;
    GMacResourceType mType;
};

/// The resources of one type in reference-list order, up to all 65536 a type can hold.
class GMacResourceDataIterator
{
public:
    GMacResourceDataIterator(GInStream* stream, const GMacResourceType& type);
    GMacResourceDataIterator(GInStream& stream, const GMacResourceType& type);
    /// The type is looked up by its number ('POST'); a type the fork lacks has no resources.
    GMacResourceDataIterator(GInStream* stream, uint32_t type);
    GMacResourceDataIterator(GInStream& stream, uint32_t type);
    GMacResourceDataIterator(const GMacResourceDataIterator& other) = default;
    GMacResourceDataIterator& operator=(const GMacResourceDataIterator& other) = default;

    /// Moves to the next resource; false after the last.
    bool Next();
    const GMacResourceData& GetResourceData() const { return mData; }
    /// Back to before the first resource.
    void Reset() { mIndex = 0; }
    /// The current resource's data over a new clone of the fork's stream; the caller owns it.
    /// Null for a resource of length 0.
    GInStream* CreateData() const;

private:
    // Wider than the 16 bits of a reference index, so that it can pass the 65536th resource.
    uint32_t mIndex = 0;
    GMacResource mResource;
    GMacResourceType mType;
    GMacResourceData mData;
};

#endif // FRAMEWORK_STREAMS_GMACRESOURCEITERATOR_H

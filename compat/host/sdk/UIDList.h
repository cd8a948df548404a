// compat/host/sdk/UIDList.h - object numbers within a document's database, and lists of them.
#ifndef COMPAT_HOST_SDK_UIDLIST_H
#define COMPAT_HOST_SDK_UIDLIST_H

#include "IPMUnknown.h"

#include <vector>

typedef uint32 UID;
constexpr UID kInvalidUID = 0;

/// The store of one document's objects; UIDs are unique within it.
class IDataBase
{
public:
    /// The object with this UID, without a reference added; null when there is none.
    virtual IPMUnknown* FindObject(UID uid) const = 0;

protected:
    ~IDataBase() = default;
};

/// The database of the document that `object` belongs to, or null.
IDataBase* GetDataBase(const IPMUnknown* object);

/// UIDs of one database, in the order they were added.
class UIDList
{
public:
    explicit UIDList(IDataBase* database = nullptr) : mDataBase(database) {}

    void Append(UID uid) { mUIDs.push_back(uid); }
    int32 Length() const { return static_cast<int32>(mUIDs.size()); }
    UID operator[](int32 index) const { return mUIDs.at(static_cast<size_t>(index)); }
    IDataBase* GetDataBase() const { return mDataBase; }
    void Clear() { mUIDs.clear(); }

private:
    IDataBase* mDataBase;
    std::vector<UID> mUIDs;
};

#endif // COMPAT_HOST_SDK_UIDLIST_H

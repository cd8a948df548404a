// The exception contexts that name paths. They live with the platform layer, which owns
// GPathName; the core declares them and never calls them itself.
#include "GExceptionLocation.h"
#include "GPathName.h"

namespace {

class GExceptionContextPathName : public GExceptionContext
{
public:
    explicit GExceptionContextPathName(const GPathName& path) : mPath(&path) {}
    GLngString GetLngDescription() const override { return GLngString(mPath->GetNativePathString()); }

private:
    const GPathName* mPath;
};

class GExceptionContextStringID2PathNames : public GExceptionContext
{
public:
    GExceptionContextStringID2PathNames(int32_t id, const GPathName& first, const GPathName& second)
        : mID(id), mFirst(&first), mSecond(&second)
    {
    }
    GLngString GetLngDescription() const override
    {
        GLngString message(mID);
        message.AddString(mFirst->GetNativePathString());
        message.AddString(mSecond->GetNativePathString());
        return message;
    }

private:
    int32_t mID;
    const GPathName* mFirst;
    const GPathName* mSecond;
};

} // namespace

GExceptionLocation::GExceptionLocation(const GPathName& path) { Push(new GExceptionContextPathName(path)); }

GExceptionLocation::GExceptionLocation(int32_t id, const GPathName& first, const GPathName& second)
{
    Push(new GExceptionContextStringID2PathNames(id, first, second));
}

/*
 * Builds exceptions whose message ID and context are kept as translatable messages and turned into
 * text only on request. Making one asks GExceptionLocation for the thread's innermost context;
 * GetFullDescription later joins that context to the virtual GetLngDescription and renders the
 * result. GCustomException and GLngException replace only the description, so the joining and
 * rendering in the base serve them too. Initialize has to register the English table before the
 * built-in IDs can be looked up in it.
 */
#include "GException.h"

#include "GAllocator.h"
#include "GExceptionLocation.h"
#include "GExceptionMessages.h"
#include "GStringLookup.h"

namespace {

// Sets the allocator's fail-fast flag for a scope. The destructor puts back the earlier value
// rather than false, so an inner scope does not switch the flag off for an outer one.
class FailFastScope
{
public:
    FailFastScope() : mPrevious(GAllocator::SetFailFast(true)) {}
    ~FailFastScope() { GAllocator::SetFailFast(mPrevious); }
    FailFastScope(const FailFastScope&) = delete;
    FailFastScope& operator=(const FailFastScope&) = delete;

private:
    bool mPrevious;
};

} // namespace

GException::GException()
    : mMessageID(GMessageID::cGeneralException), mContext(GExceptionLocation::GetLngDescription())
{
}

GException::GException(int32_t messageID) : mMessageID(messageID)
{
    if (messageID == GMessageID::cOutOfMemory) return;  // out of memory: nothing may be allocated
    // This thread's allocations that fail during the capture fail at once, without the reserve
    // or the low-memory signal; other threads keep the full new-handler meanwhile.
    FailFastScope failFast;
    try {
        mContext = GExceptionLocation::GetLngDescription();
    } catch (const std::bad_alloc&) {
        // The assignment either completed or changed nothing: the context stays empty.
    }
}

GException::GException(const GException& other)
    : mMessageID(other.mMessageID), mContext(GExceptionLocation::GetLngDescription())
{
}

GException& GException::operator=(const GException& other)
{
    // The context goes first because copying it can fail. GLngString's assignment changes nothing
    // on failure, so the ID and the context still belong together then.
    mContext = other.mContext;
    mMessageID = other.mMessageID;
    return *this;
}

GException::~GException() = default;

GLngString GException::GetLngDescription() const { return GLngString(mMessageID); }

GLngString GException::GetLngFullDescription() const
{
    if (mContext.IsEmpty()) return GetLngDescription();
    GLngString full(mContext);
    full += GLngString(GString(": "));
    // The call is virtual, so a derived class's own text follows the context: "Saving" and "Disk
    // full" give "Saving: Disk full".
    full += GetLngDescription();
    return full;
}

int32_t GException::GetExceptionID() const { return mMessageID; }

GString GException::GetDescription() const { return GetLngDescription().GetReadableString(); }

GString GException::GetFullDescription() const { return GetLngFullDescription().GetReadableString(); }

void GException::Initialize()
{
    GStringLookup::AddStringData(GBuffer("enUS"), "WinAnsiEncoding", cExceptionMessages, cNumExceptionMessages);
}

// ---- GCustomException

GCustomException::GCustomException(int32_t messageID) : GException(messageID) {}

GCustomException::GCustomException(int32_t messageID, const GString& text)
    : GException(messageID), mText(new GString(text))
{
}

// The text is owned through a raw pointer, so each copy needs its own string; sharing the pointer
// would delete it twice.
GCustomException::GCustomException(const GCustomException& other)
    : GException(other), mText(other.mText ? new GString(*other.mText) : nullptr)
{
}

GCustomException& GCustomException::operator=(const GCustomException& other)
{
    if (this == &other) return *this;
    GString* text = other.mText ? new GString(*other.mText) : nullptr;
    try {
        // The new text already exists and the old one is untouched here, so a failing base
        // assignment only has to release the new text. The steps after it cannot fail.
        GException::operator=(other);
    } catch (...) {
        delete text;
        throw;
    }
    delete mText;
    mText = text;
    return *this;
}

GCustomException::~GCustomException() { delete mText; }

GLngString GCustomException::GetLngDescription() const
{
    return mText ? GLngString(*mText) : GException::GetLngDescription();
}

// ---- GLngException

GLngException::GLngException(int32_t messageID, const GString& parameter)
    : GException(messageID), mDescription(messageID)
{
    // AddString stores a copy, so the caller's parameter need not outlive the exception.
    mDescription.AddString(parameter);
}

GLngException::GLngException(const GLngString& description)
    : GException(description.GetStringID()), mDescription(description)
{
}

GLngException::GLngException(const GLngException& other) : GException(other), mDescription(other.mDescription) {}

GLngException& GLngException::operator=(const GLngException& other)
{
    GException::operator=(other);
    mDescription = other.mDescription;
    return *this;
}

GLngString GLngException::GetLngDescription() const { return mDescription; }

/*
 * Keeps a stack of context entries for each thread, from which exceptions take a description of
 * the work in progress. Constructors push an entry and the destructor pops one, so objects must be
 * destroyed in reverse order of construction and on the thread that made them. GetLngDescription
 * asks only the top entry, which builds its message at that moment. Path entries get their text
 * through a hook shared by the threads.
 */
#include "GExceptionLocation.h"

#include <atomic>

// A thread's context table, once made, stays registered: only the progress stacks release theirs.
GThreadLocalTable<GExceptionContext*> GExceptionLocation::sContextStack;

namespace {

std::atomic<GExceptionLocation::PathText> sPathText{nullptr};

GString PathText(const GPathName& path)
{
    // One load serves both the test and the call, so a hook changed by another thread in between
    // cannot turn the call into one through null.
    const GExceptionLocation::PathText hook = sPathText.load();
    return hook ? hook(path) : GString();
}

class GExceptionContextStringID : public GExceptionContext
{
public:
    explicit GExceptionContextStringID(int32_t id) : mID(id) {}
    GLngString GetLngDescription() const override { return GLngString(mID); }

private:
    int32_t mID;
};

class GExceptionContextString : public GExceptionContext
{
public:
    // Only the address is kept, which makes entering a scope cheap but means a temporary string
    // must not be passed to a named GExceptionLocation.
    explicit GExceptionContextString(const GString& text) : mText(&text) {}
    GLngString GetLngDescription() const override { return GLngString(*mText); }

private:
    const GString* mText;
};

class GExceptionContextPathName : public GExceptionContext
{
public:
    explicit GExceptionContextPathName(const GPathName& path) : mPath(&path) {}
    GLngString GetLngDescription() const override { return GLngString(PathText(*mPath)); }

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
        // Parameters are numbered in the order they are added, so the first path fills "%1" and
        // the second "%2".
        message.AddString(PathText(*mFirst));
        message.AddString(PathText(*mSecond));
        return message;
    }

private:
    int32_t mID;
    const GPathName* mFirst;
    const GPathName* mSecond;
};

} // namespace

GExceptionLocation::GExceptionLocation(int32_t id) { Push(new GExceptionContextStringID(id)); }

GExceptionLocation::GExceptionLocation(const GString& text) { Push(new GExceptionContextString(text)); }

GExceptionLocation::GExceptionLocation(const GPathName& path) { Push(new GExceptionContextPathName(path)); }

GExceptionLocation::GExceptionLocation(int32_t id, const GPathName& first, const GPathName& second)
{
    Push(new GExceptionContextStringID2PathNames(id, first, second));
}

void GExceptionLocation::SetPathTextHook(PathText hook) { sPathText.store(hook); }

GExceptionLocation::~GExceptionLocation()
{
    // The constructor registered this thread's table, so finding it allocates nothing.
    GTable<GExceptionContext*>* stack = sContextStack.FindTable();
    if (!stack || stack->IsEmpty()) return;
    // The table holds plain pointers, so the entry is deleted before its slot is removed. With
    // scopes properly nested, the last entry is the one this object pushed.
    delete (*stack)[stack->GetCount() - 1];
    stack->Remove(stack->GetCount() - 1);
}

GLngString GExceptionLocation::GetLngDescription()
{
    const GTable<GExceptionContext*>* stack = sContextStack.FindTable();
    if (!stack || stack->IsEmpty()) return GLngString();
    return (*stack)[stack->GetCount() - 1]->GetLngDescription();
}

void GExceptionLocation::Push(GExceptionContext* context)
{
    try {
        sContextStack.GetTable().Append(context);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the entry must be freed here, and
        // no pop follows for an entry that was not appended.
        delete context;
        throw;
    }
}

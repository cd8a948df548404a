#include "GExceptionLocation.h"

// A thread's context table, once made, stays registered: only the progress stacks release theirs.
GThreadLocalTable<GExceptionContext*> GExceptionLocation::sContextStack;

namespace {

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
    explicit GExceptionContextString(const GString& text) : mText(&text) {}
    GLngString GetLngDescription() const override { return GLngString(*mText); }

private:
    const GString* mText;
};

} // namespace

GExceptionLocation::GExceptionLocation(int32_t id) { Push(new GExceptionContextStringID(id)); }

GExceptionLocation::GExceptionLocation(const GString& text) { Push(new GExceptionContextString(text)); }

GExceptionLocation::~GExceptionLocation()
{
    // The constructor registered this thread's table, so finding it allocates nothing.
    GTable<GExceptionContext*>* stack = sContextStack.FindTable();
    if (!stack || stack->IsEmpty()) return;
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
        delete context;
        throw;
    }
}

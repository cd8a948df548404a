#include "GExceptionHandler.h"

#include "GErrorReporter.h"
#include "GException.h"

void GExceptionHandler::Handle() const
{
    // The order matters: the family is a class tree, and a user abort must always pass.
    try {
        throw;
    } catch (const GMemoryException& e) {
        Handle(e);
    } catch (const GSimpleException& e) {
        Handle(e);
    } catch (const GAbortException&) {
        throw;
    } catch (const GException& e) {
        Handle(e);
    }
}

void GDefaultExceptionHandler::Handle(const GSimpleException& e) const
{
    Handle(static_cast<const GException&>(e));
}

void GDefaultExceptionHandler::Handle(const GMemoryException& e) const
{
    Handle(static_cast<const GException&>(e));
}

void GDefaultExceptionHandler::Handle(const GException& e) const
{
    GErrorReporter::GetInstance()->Report(e.GetFullDescription());
}

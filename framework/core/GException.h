// framework/core/GException.h - the exception family: failures carry a message ID.
#ifndef FRAMEWORK_CORE_GEXCEPTION_H
#define FRAMEWORK_CORE_GEXCEPTION_H

#include <cstdint>
#include <new>

/// Base of every framework exception: a message ID that keys a text of the message table.
/// Thrown by value, caught by reference.
class GException
{
public:
    explicit GException(int32_t messageID = 2450) : mMessageID(messageID) {}
    virtual ~GException() = default;

    /// The message ID (2450, "General Exception", when none was given).
    int32_t GetExceptionID() const { return mMessageID; }

private:
    int32_t mMessageID;
};

/// An exception that says no more than its message ID.
class GSimpleException : public GException
{
public:
    explicit GSimpleException(int32_t messageID) : GException(messageID) {}
};

/// Out of memory (2451); also a std::bad_alloc, so code that catches either sees it.
class GMemoryException : public GException, public std::bad_alloc
{
public:
    GMemoryException() : GException(2451) {}
    const char* what() const noexcept override { return "bad allocation"; }
};

#endif // FRAMEWORK_CORE_GEXCEPTION_H

// framework/core/GException.h - the exception family: failures carry a message ID and a context.
#ifndef FRAMEWORK_CORE_GEXCEPTION_H
#define FRAMEWORK_CORE_GEXCEPTION_H

#include "GLngString.h"
#include "GMessageIDs.h"
#include "GString.h"

#include <cstdint>
#include <new>

/// Base of every framework exception: a message ID that keys a text of the message table, and
/// the context the throwing thread was in (the innermost GExceptionLocation when the exception
/// was made). Thrown by value, caught by reference.
class GException
{
public:
    /// Message ID 2450 ("General Exception"); captures the context.
    GException();
    /// Captures the context unless the ID is 2451 (out of memory). A capture that runs out of
    /// memory leaves the context empty instead of turning this error into an out-of-memory one.
    explicit GException(int32_t messageID);
    /// Copies the message ID; the context is captured anew from the copying thread's innermost
    /// scope.
    GException(const GException& other);
    /// Copies message ID and context.
    GException& operator=(const GException& other);
    virtual ~GException();

    /// What went wrong: here the message of the ID.
    virtual GLngString GetLngDescription() const;
    /// The description, preceded by the context and ": " when there is a context.
    virtual GLngString GetLngFullDescription() const;
    /// The message ID.
    virtual int32_t GetExceptionID() const;

    /// The descriptions rendered in the string pool's current language.
    GString GetDescription() const;
    GString GetFullDescription() const;

    /// Registers the built-in English message table under "enUS" in the string pool.
    static void Initialize();

private:
    int32_t mMessageID;
    GLngString mContext;
};

/// An exception that says no more than its message ID.
class GSimpleException : public GException
{
public:
    explicit GSimpleException(int32_t messageID) : GException(messageID) {}
};

/// An exception with an optional description text of its own.
class GCustomException : public GException
{
public:
    explicit GCustomException(int32_t messageID);
    GCustomException(int32_t messageID, const GString& text);
    GCustomException(const GCustomException& other);
    GCustomException& operator=(const GCustomException& other);
    ~GCustomException() override;

    /// The text as a literal, or the message of the ID when there is none.
    GLngString GetLngDescription() const override;

private:
    GString* mText = nullptr;
};

/// An exception described by a translatable message.
class GLngException : public GException
{
public:
    /// The message of the ID with `parameter` filling "%1".
    GLngException(int32_t messageID, const GString& parameter);
    /// The message ID is the description's string ID (0 for a literal).
    explicit GLngException(const GLngString& description);
    GLngException(const GLngException& other);
    GLngException& operator=(const GLngException& other);

    GLngString GetLngDescription() const override;

private:
    GLngString mDescription;
};

/// Out of memory (2451), made without capturing a context, so making one allocates nothing.
/// Also a std::bad_alloc, so code that catches either sees it.
class GMemoryException : public GException, public std::bad_alloc
{
public:
    GMemoryException() : GException(GMessageID::cOutOfMemory) {}
    const char* what() const noexcept override { return "bad allocation"; }
};

/// The user cancelled (2459); exception handlers let it pass.
class GAbortException : public GException
{
public:
    GAbortException() : GException(GMessageID::cCanceled) {}
};

#endif // FRAMEWORK_CORE_GEXCEPTION_H

// framework/core/GExceptionHandler.h - handling a caught exception by its kind.
#ifndef FRAMEWORK_CORE_GEXCEPTIONHANDLER_H
#define FRAMEWORK_CORE_GEXCEPTIONHANDLER_H

class GException;
class GMemoryException;
class GSimpleException;

/// Sorts the exception being caught into one of three kinds and hands it to the matching Handle.
class GExceptionHandler
{
public:
    virtual ~GExceptionHandler() = default;

    virtual void Handle(const GSimpleException& e) const = 0;
    virtual void Handle(const GMemoryException& e) const = 0;
    /// Every other exception of the family but GAbortException.
    virtual void Handle(const GException& e) const = 0;
    /// To be called inside a catch clause: handles the exception being caught. A GAbortException
    /// and exceptions outside the family are thrown on unchanged.
    virtual void Handle() const;
};

/// Reports every exception's full description through the installed GErrorReporter. The
/// GSimpleException and GMemoryException forms call Handle(const GException&), so a subclass
/// that overrides only that one sees every kind.
class GDefaultExceptionHandler : public GExceptionHandler
{
public:
    using GExceptionHandler::Handle;
    void Handle(const GSimpleException& e) const override;
    void Handle(const GMemoryException& e) const override;
    void Handle(const GException& e) const override;
};

#endif // FRAMEWORK_CORE_GEXCEPTIONHANDLER_H

// basicqt/ILogInterface.h - the log sink of the Qt-side layers.
#ifndef BASICQT_ILOGINTERFACE_H
#define BASICQT_ILOGINTERFACE_H
#include <QString>
#include <cstdint>

namespace Harbrix {

/// A log sink. The product supplies the classes that write; this module only hands each message
/// to the global logger and to every instance that registered itself at construction.
///
/// Any thread may log, register, unregister and install the global logger at once. A call of a
/// logger is never started after it has left the registry (or stopped being the global logger),
/// and leaving waits for its calls in progress on other threads. The base class can only join
/// and leave while the derived parts do not exist yet or any more, so a logger that other threads
/// may call while it is made or destroyed is constructed with false, calls Register last thing in
/// its constructor and Unregister first thing in its destructor.
class ILogInterface
{
public:
    enum Severity : int32_t { Assertion = -2, Debug = -1, Normal = 1, Warning = 2, Error = 3 };

    /// With `registerInstance` the new instance receives every message until it is destroyed.
    explicit ILogInterface(bool registerInstance = true);
    /// A copy is never registered.
    ILogInterface(const ILogInterface& other);
    ILogInterface& operator=(const ILogInterface& other);
    virtual ~ILogInterface();

    /// Writes one message; called on whatever thread logs, so implementations used from several
    /// threads must be safe for concurrent calls. It may log, and create loggers, but must not
    /// destroy a logger that can be called, itself included.
    virtual void LogMessage(Severity severity, const QString& message, const QString& context) = 0;

    /// Takes ownership of `logger` (null leaves none) and deletes the one installed before, once
    /// no other thread is calling it; the old one also leaves the registry first.
    static void InitializeGlobalLogger(ILogInterface* logger);
    static void FinalizeGlobalLogger();
    static ILogInterface* GetGlobalLogger();

    /// Hands the message to the global logger, then to the instances registered when the call
    /// began, in the order they registered; one that leaves before its turn is not called.
    static void Log(Severity severity, const QString& message, const QString& context);
    static void Log(const QString& message, const QString& context);

protected:
    /// Joins the registry, unless it is in it already.
    void Register();
    /// Leaves the registry (and the global logger's place, without being deleted), then waits
    /// until no other thread is calling this logger. Doing it twice does nothing more.
    void Unregister();

private:
    bool registered;
};

} // namespace Harbrix

/// A failed operation or unexpected state (severity -2).
void log_assert(const QString& message, const QString& context);
/// Tracing of normal operation (severity -1).
void log_debug(const QString& message, const QString& context);

#endif // BASICQT_ILOGINTERFACE_H

// basicqt/ILogInterface.h - the log sink of the Qt-side layers.
#ifndef BASICQT_ILOGINTERFACE_H
#define BASICQT_ILOGINTERFACE_H
#include <QString>
#include <cstdint>

namespace Harbrix {

/// A log sink. The product supplies the classes that write; this module only hands each message
/// to the global logger and to every instance that registered itself at construction.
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
    /// threads must be safe for concurrent calls. It must not destroy a registered logger.
    virtual void LogMessage(Severity severity, const QString& message, const QString& context) = 0;

    /// Takes ownership of `logger` (null leaves none) and deletes the one installed before.
    static void InitializeGlobalLogger(ILogInterface* logger);
    static void FinalizeGlobalLogger();
    static ILogInterface* GetGlobalLogger();

    /// Hands the message to the global logger, then to a snapshot of the registered instances.
    static void Log(Severity severity, const QString& message, const QString& context);
    static void Log(const QString& message, const QString& context);

private:
    bool registered;
};

} // namespace Harbrix

/// A failed operation or unexpected state (severity -2).
void log_assert(const QString& message, const QString& context);
/// Tracing of normal operation (severity -1).
void log_debug(const QString& message, const QString& context);

#endif // BASICQT_ILOGINTERFACE_H

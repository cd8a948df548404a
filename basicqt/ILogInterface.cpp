// basicqt/ILogInterface.cpp - dispatch of Qt-side log messages.
#include "ILogInterface.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace Harbrix {

namespace {

// The zip extraction thread logs while the main thread may register loggers: one lock guards
// the registry and the global logger, and is never held while a logger writes.
struct LogRegistry
{
    QMutex mutex;
    ILogInterface* global = nullptr;
    QSet<ILogInterface*> instances;
};

LogRegistry& Registry()
{
    static LogRegistry registry;
    return registry;
}

} // namespace

ILogInterface::ILogInterface(bool registerInstance) : registered(registerInstance)
{
    if (registered) {
        LogRegistry& r = Registry();
        QMutexLocker lock(&r.mutex);
        r.instances.insert(this);
    }
}

ILogInterface::ILogInterface(const ILogInterface& other) : registered(other.registered) {}

ILogInterface& ILogInterface::operator=(const ILogInterface& other)
{
    registered = other.registered;
    return *this;
}

ILogInterface::~ILogInterface()
{
    if (registered) {
        LogRegistry& r = Registry();
        QMutexLocker lock(&r.mutex);
        r.instances.remove(this);
    }
}

void ILogInterface::InitializeGlobalLogger(ILogInterface* logger)
{
    ILogInterface* previous = nullptr;
    {
        LogRegistry& r = Registry();
        QMutexLocker lock(&r.mutex);
        if (r.global == logger) return;
        previous = r.global;
        r.global = logger;
    }
    delete previous;   // outside the lock: its destructor leaves the registry
}

void ILogInterface::FinalizeGlobalLogger()
{
    InitializeGlobalLogger(nullptr);
}

ILogInterface* ILogInterface::GetGlobalLogger()
{
    LogRegistry& r = Registry();
    QMutexLocker lock(&r.mutex);
    return r.global;
}

void ILogInterface::Log(Severity severity, const QString& message, const QString& context)
{
    ILogInterface* global = nullptr;
    QSet<ILogInterface*> snapshot;
    {
        LogRegistry& r = Registry();
        QMutexLocker lock(&r.mutex);
        global = r.global;
        snapshot = r.instances;
    }
    if (global) global->LogMessage(severity, message, context);
    for (ILogInterface* logger : snapshot) logger->LogMessage(severity, message, context);
}

void ILogInterface::Log(const QString& message, const QString& context)
{
    Log(Normal, message, context);
}

} // namespace Harbrix

void log_assert(const QString& message, const QString& context)
{
    Harbrix::ILogInterface::Log(Harbrix::ILogInterface::Assertion, message, context);
}

void log_debug(const QString& message, const QString& context)
{
    Harbrix::ILogInterface::Log(Harbrix::ILogInterface::Debug, message, context);
}

// basicqt/ILogInterface.cpp - dispatch of Qt-side log messages.
#include "ILogInterface.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Harbrix {

namespace {

// The zip extraction thread logs while other threads register loggers. One lock guards the
// registry, the global logger and the count of calls in progress of each logger; it is never
// held while a logger writes, so a logger may log again.
struct LogRegistry
{
    std::mutex mutex;
    std::condition_variable callEnded;
    ILogInterface* global = nullptr;
    std::vector<ILogInterface*> instances;   // in the order they registered
    std::unordered_map<const ILogInterface*, int32_t> calls;
};

// Never destroyed: loggers with static storage may leave it during the process's exit.
LogRegistry& Registry()
{
    static LogRegistry* registry = new LogRegistry;
    return *registry;
}

// The loggers this thread is calling, innermost last: leaving waits for the calls of other
// threads only.
thread_local std::vector<const ILogInterface*> tCalling;

bool IsReachable(const LogRegistry& r, const ILogInterface* logger)
{
    return logger == r.global || std::find(r.instances.begin(), r.instances.end(), logger) != r.instances.end();
}

/// Under the registry lock: waits until only this thread's own calls of the logger remain.
void WaitForOtherCalls(LogRegistry& r, std::unique_lock<std::mutex>& lock, const ILogInterface* logger)
{
    const auto own = std::count(tCalling.begin(), tCalling.end(), logger);
    r.callEnded.wait(lock, [&] {
        const auto found = r.calls.find(logger);
        return found == r.calls.end() || found->second == own;
    });
}

/// Calls the logger unless it has left meanwhile.
void Call(ILogInterface* logger, ILogInterface::Severity severity, const QString& message, const QString& context)
{
    LogRegistry& r = Registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!IsReachable(r, logger)) return;
        ++r.calls[logger];
    }
    struct CallEnd
    {
        LogRegistry& r;
        const ILogInterface* logger;
        ~CallEnd()
        {
            tCalling.pop_back();
            {
                std::lock_guard<std::mutex> lock(r.mutex);
                const auto found = r.calls.find(logger);
                if (--found->second == 0) r.calls.erase(found);
            }
            r.callEnded.notify_all();
        }
    } end{r, logger};
    tCalling.push_back(logger);
    logger->LogMessage(severity, message, context);
}

} // namespace

ILogInterface::ILogInterface(bool registerInstance) : registered(false)
{
    if (registerInstance) Register();
}

ILogInterface::ILogInterface(const ILogInterface& other) : registered(other.registered) {}

ILogInterface& ILogInterface::operator=(const ILogInterface& other)
{
    registered = other.registered;
    return *this;
}

ILogInterface::~ILogInterface()
{
    Unregister();
}

void ILogInterface::Register()
{
    LogRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    registered = true;
    if (std::find(r.instances.begin(), r.instances.end(), this) == r.instances.end()) r.instances.push_back(this);
}

void ILogInterface::Unregister()
{
    LogRegistry& r = Registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    r.instances.erase(std::remove(r.instances.begin(), r.instances.end(), this), r.instances.end());
    if (r.global == this) r.global = nullptr;
    WaitForOtherCalls(r, lock, this);
}

void ILogInterface::InitializeGlobalLogger(ILogInterface* logger)
{
    LogRegistry& r = Registry();
    ILogInterface* previous = nullptr;
    {
        std::unique_lock<std::mutex> lock(r.mutex);
        if (r.global == logger) return;
        previous = r.global;
        r.global = logger;
        if (previous) {
            r.instances.erase(std::remove(r.instances.begin(), r.instances.end(), previous), r.instances.end());
            WaitForOtherCalls(r, lock, previous);
        }
    }
    delete previous;   // outside the lock: its destructor takes it
}

void ILogInterface::FinalizeGlobalLogger()
{
    InitializeGlobalLogger(nullptr);
}

ILogInterface* ILogInterface::GetGlobalLogger()
{
    LogRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.global;
}

void ILogInterface::Log(Severity severity, const QString& message, const QString& context)
{
    LogRegistry& r = Registry();
    ILogInterface* global = nullptr;
    std::vector<ILogInterface*> snapshot;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        global = r.global;
        snapshot = r.instances;
    }
    if (global) Call(global, severity, message, context);
    for (ILogInterface* logger : snapshot) Call(logger, severity, message, context);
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

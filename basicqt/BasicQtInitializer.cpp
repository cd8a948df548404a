// basicqt/BasicQtInitializer.cpp
#include "BasicQtInitializer.h"

#include "FileHandler.h"
#include "GBasicFrameworkLayer.h"
#include "ILogInterface.h"
#include "PcExchange.h"

#include <QFileInfo>
#include <QMutex>

namespace Harbrix {

namespace {

// Starts and stops the process-wide services of the file layer and holds one environment flag.
// Initialize sets up the file handler, then the global logger, then the Mac type table, and leaves
// a logger or table that already exists in place. The framework guard is separate: its constructor
// and destructor take the lock returned here, so starts and stops in different threads do not
// overlap.
QMutex& StartUpLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

bool EncodeEnvironment::s_runningInJapaneseEnvironment = false;

void BasicQtInitializer::Initialize(const QString& macTypeTablePath, ILogInterface* logger)
{
    // Called only for its effect: the handler is created now and not at its first use.
    FileHandler::GetInstance();
    if (ILogInterface::GetGlobalLogger()) {
        if (logger)
            logger->LogMessage(ILogInterface::Warning, QStringLiteral("BasicQt global logger is already initialized"),
                               QString());
    } else {
        ILogInterface::InitializeGlobalLogger(logger);
    }
    if (PcExchange::instance()) {
        if (logger)
            logger->LogMessage(ILogInterface::Warning, QStringLiteral("Mac file type correspondence table is already initialized"),
                               QString());
        // The existing table stays, even if this call names a different path.
        return;
    }
    if (macTypeTablePath.isEmpty() || !QFileInfo::exists(macTypeTablePath)) {
        if (logger)
            logger->LogMessage(ILogInterface::Error,
                               QStringLiteral("Cannot initialize Mac file type correspondence table: invalid file path '%1'")
                                   .arg(macTypeTablePath),
                               macTypeTablePath);
        // The logger installed above remains, so a bad path costs only the table.
        return;
    }
    PcExchange::createPcExchange(macTypeTablePath);
}

void BasicQtInitializer::Finalize()
{
    // Undoes Initialize in reverse order, so the logger outlasts the table.
    PcExchange::release();
    ILogInterface::FinalizeGlobalLogger();
}

BasicFrameworkSafeInitializer::BasicFrameworkSafeInitializer()
{
    const QMutexLocker locker(&StartUpLock());
    initialized = GBasicFrameworkLayer::Initialize();
}

BasicFrameworkSafeInitializer::~BasicFrameworkSafeInitializer()
{
    const QMutexLocker locker(&StartUpLock());
    // Only a start that succeeded is matched by a Finalize.
    if (!initialized) return;
    // An exception that left the destructor would end the program, so it is swallowed here.
    try {
        GBasicFrameworkLayer::Finalize();
    } catch (...) {
    }
}

bool EncodeEnvironment::runningInJapaneseEnvironment()
{
    return s_runningInJapaneseEnvironment;
}

void EncodeEnvironment::setRunningInJapaneseEnvironment(bool running)
{
    s_runningInJapaneseEnvironment = running;
}

} // namespace Harbrix

/*
 * Brings the process-wide services up through one list of steps and down through another. Each
 * successful start sets the service's flag in sStarted, and Stop consults the flags, so
 * StopServices serves both the last Finalize and the undoing of a start-up that failed half-way.
 * The use count, the hook, the flags and the first shut-down failure are shared state, touched
 * under the core lock. Exceptions of shut-down steps are collected and leave Finalize once the
 * lock is released.
 */
#include "GBasicFrameworkCoreLayer.h"

#include "GASCIIEncoding.h"
#include "GAllocator.h"
#include "GAllocatorIdler.h"
#include "GBuffer.h"
#include "GDateTime.h"
#include "GException.h"
#include "GFileSystem.h"
#include "GFileType.h"
#include "GIPCManager.h"
#include "GIdleTimeManager.h"
#include "GInStreamTokenizer.h"
#include "GLanguageInfoCache.h"
#include "GMacExpertEncoding.h"
#include "GMacRomanEncoding.h"
#include "GMutex.h"
#include "GPDFDocEncoding.h"
#include "GPlatformLayer.h"
#include "GPreferences.h"
#include "GProgressCenter.h"
#include "GShMemID.h"
#include "GSignal.h"
#include "GStandardEncoding.h"
#include "GStringPool.h"
#include "GStringPoolSupport.h"
#include "GTrace.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GUnitSupport.h"
#include "GUserMessageHandler.h"
#include "GWinAnsiEncoding.h"
#include "PSystem.h"

#include <exception>

namespace {

// What a start-up step starts, so that a failed start-up stops exactly that again.
enum GService : int32_t {
    // For steps without a flag of their own. It is no valid index into sStarted, so it has to be
    // tested before the array is read.
    cNoService = -1,
    cPSystem,
    cPlatformLayer,
    cUnicodeTables,
    cTokenizer,
    cSignals,
    cStringPoolSupport,
    cAllocatorIdler,
    cASCII,
    cMacRoman,
    cPDFDoc,
    cUnicode,
    cMacExpert,
    cStandard,
    cUTF8,
    cWinAnsi,
    cProgressCenter,
    cTrace,
    cStringPool,
    cLanguageCache,
    cPreferences,
    cFileTypes,
    cIdleTime,
    cSharedMemoryIDs,
    cIPC,
    cUserMessages,
    // Gives sStarted its size, so a new service goes above this line.
    cNumServices
};

// The number of rows is passed by hand in InitializeStrings and must change with the table.
const GStringPoolDataStruct cCoreLayerStrings[] = {
    {921032, "English"},  // the built-in language's name in roman script
    {921033, "English"},  // and in Japanese script
};

// All of the following is guarded by the core lock.
GBasicFrameworkCoreLayer::StepHook sHook = nullptr;
// The services the current start-up has started; all of them while the framework runs.
bool sStarted[cNumServices] = {};
// True while a failed start-up is being undone, which makes Stop skip the steps that belong to no
// service.
bool sUndoing = false;
std::exception_ptr sFirstFailure;

// A local static is built at first use, so the lock is ready even for a layer object constructed
// during static initialization.
GMutex& CoreLock()
{
    static GMutex sLock;
    return sLock;
}

// The flag is set after the step returns. If the hook or the step throws, the service counts as
// not started and the undo leaves it alone.
void Start(const char* name, GService service, void (*step)())
{
    if (sHook) sHook(name);
    step();
    if (service != cNoService) sStarted[service] = true;
}

// Chosen by the step's return type. A false result leaves the flag unset and is passed to the
// caller, which must do the undoing. There is no test for cNoService here, so a real service is
// required.
bool Start(const char* name, GService service, bool (*step)())
{
    if (sHook) sHook(name);
    if (!step()) return false;
    sStarted[service] = true;
    return true;
}

// Runs a shut-down step of a started service, or one that stops no service unless a failed
// start-up is being undone. A failure is kept, and the caller goes on with the next step.
void Stop(const char* name, GService service, void (*step)())
{
    // An ordinary shut-down runs the steps without a service and an undo skips them; a step with a
    // service runs in both cases, provided its flag is set.
    if (service == cNoService ? sUndoing : !sStarted[service]) return;
    // Cleared before the step runs, so a service whose stop throws is not stopped a second time.
    if (service != cNoService) sStarted[service] = false;
    try {
        if (sHook) sHook(name);
        step();
    } catch (...) {
        // Later failures are dropped, so the one reported is the earliest.
        if (!sFirstFailure) sFirstFailure = std::current_exception();
    }
}

} // namespace

int32_t GBasicFrameworkCoreLayer::sInitialized = 0;

GBasicFrameworkCoreLayer::GBasicFrameworkCoreLayer() { Initialize(); }

GBasicFrameworkCoreLayer::~GBasicFrameworkCoreLayer()
{
    try {
        Finalize();
    } catch (...) {
    }
}

bool GBasicFrameworkCoreLayer::Initialize()
{
    // Held for the whole start-up: a second thread waits here and then finds the services running,
    // not half started.
    GMutexLocker lock(CoreLock());
    // The count rises before the services start, so a nested Initialize from one of the steps just
    // counts. The failure paths below have to set it back to 0.
    if (sInitialized++ != 0) return true;
    try {
        // The second call is skipped when the first returns false. If the platform layer is the
        // one that fails, PSystem alone is flagged, and the undo stops just that.
        if (!Start("PSystem::Initialize", cPSystem, &PSystem::Initialize) ||
            !Start("GPlatformLayer::Initialize", cPlatformLayer, &GPlatformLayer::Initialize)) {
            StopServices(true);
            // A failure during the undo is forgotten here; left in place, it would be thrown by a
            // later, unrelated Finalize.
            sFirstFailure = nullptr;
            sInitialized = 0;
            return false;
        }
        Start("GUnicodeEncoding::Initialize", cUnicodeTables, &GUnicodeEncoding::Initialize);
        Start("GInStreamTokenizer::Initialize", cTokenizer, &GInStreamTokenizer::Initialize);
        Start("GSignalBase::Initialize", cSignals, &GSignalBase::Initialize);
        Start("GStringPoolSupport::Initialize", cStringPoolSupport, &GStringPoolSupport::Initialize);
        InitializeSingletons();
        InitializeStrings();
        Start("GPreferences::Initialize", cPreferences, &GPreferences::Initialize);
        Start("GFileType::Initialize", cFileTypes, &GFileType::Initialize);
        Start("GIdleTimeManager::Initialize", cIdleTime, &GIdleTimeManager::Initialize);
        Start("GShMemID::Initialize", cSharedMemoryIDs, &GShMemID::Initialize);
        Start("GIPCManager::Initialize", cIPC, &GIPCManager::Initialize);
        Start("GUserMessageHandler::Initialize", cUserMessages, &GUserMessageHandler::Initialize);
    } catch (...) {
        // A half-started framework would pass for a started one with every later Initialize.
        StopServices(true);
        sFirstFailure = nullptr;
        sInitialized = 0;
        // Passes on the start-up's own exception. Stop catches whatever the undo steps throw, so
        // they cannot replace it.
        throw;
    }
    return true;
}

void GBasicFrameworkCoreLayer::Finalize()
{
    // Declared outside the locked block so that the exception is thrown after the lock has been
    // released.
    std::exception_ptr failure;
    {
        GMutexLocker lock(CoreLock());
        if (--sInitialized == 0) {
            StopServices(false);
            failure = sFirstFailure;
            sFirstFailure = nullptr;
        }
        // Without a start the count goes from 0 to -1, which misses the test above and stops
        // nothing. Back at 0, the next Initialize is again a first one.
        if (sInitialized < 0) sInitialized = 0;
        GAllocator::GetInstance().ReleaseFreeLists(-1);
    }
    if (failure) std::rethrow_exception(failure);
}

void GBasicFrameworkCoreLayer::SetStepHook(StepHook hook)
{
    // Keeps the hook from changing while another thread is in the middle of a start or stop.
    GMutexLocker lock(CoreLock());
    sHook = hook;
}

int32_t GBasicFrameworkCoreLayer::GetUseCount()
{
    GMutexLocker lock(CoreLock());
    return sInitialized;
}

// The lambdas capture nothing, which lets them convert to the plain function pointer that Start
// takes. Each instance has its own flag, so a failure part of the way through undoes just those
// already set.
void GBasicFrameworkCoreLayer::InitializeSingletons()
{
    Start("GAllocatorIdler::SetInstance", cAllocatorIdler, [] { GAllocatorIdler::SetInstance(new GAllocatorIdler); });
    Start("GASCIIEncoding::SetInstance", cASCII, [] { GASCIIEncoding::SetInstance(new GASCIIEncoding); });
    Start("GMacRomanEncoding::SetInstance", cMacRoman, [] { GMacRomanEncoding::SetInstance(new GMacRomanEncoding); });
    Start("GPDFDocEncoding::SetInstance", cPDFDoc, [] { GPDFDocEncoding::SetInstance(new GPDFDocEncoding); });
    Start("GUnicodeEncoding::SetInstance", cUnicode, [] { GUnicodeEncoding::SetInstance(new GUnicodeEncoding); });
    Start("GMacExpertEncoding::SetInstance", cMacExpert,
          [] { GMacExpertEncoding::SetInstance(new GMacExpertEncoding); });
    Start("GStandardEncoding::SetInstance", cStandard, [] { GStandardEncoding::SetInstance(new GStandardEncoding); });
    Start("GUTF8Encoding::SetInstance", cUTF8, [] { GUTF8Encoding::SetInstance(new GUTF8Encoding); });
    Start("GWinAnsiEncoding::SetInstance", cWinAnsi, [] { GWinAnsiEncoding::SetInstance(new GWinAnsiEncoding); });
    Start("GProgressCenter::SetInstance", cProgressCenter,
          [] { GProgressCenter::SetInstance(new GDefaultProgressCenter); });
    Start("GTrace::SetInstance", cTrace, [] { GTrace::SetInstance(new GTrace); });
}

// The allocator's idler is missing here because StopServices clears it earlier. The Unicode tables
// and the GUnicodeEncoding instance have separate flags, and the tables go first.
void GBasicFrameworkCoreLayer::FinalizeSingletons()
{
    Stop("GTrace::SetInstance", cTrace, [] { GTrace::SetInstance(nullptr); });
    Stop("GProgressCenter::SetInstance", cProgressCenter, [] { GProgressCenter::SetInstance(nullptr); });
    Stop("GUnicodeEncoding::Finalize", cUnicodeTables, &GUnicodeEncoding::Finalize);
    Stop("GWinAnsiEncoding::SetInstance", cWinAnsi, [] { GWinAnsiEncoding::SetInstance(nullptr); });
    Stop("GUTF8Encoding::SetInstance", cUTF8, [] { GUTF8Encoding::SetInstance(nullptr); });
    Stop("GUnicodeEncoding::SetInstance", cUnicode, [] { GUnicodeEncoding::SetInstance(nullptr); });
    Stop("GStandardEncoding::SetInstance", cStandard, [] { GStandardEncoding::SetInstance(nullptr); });
    Stop("GPDFDocEncoding::SetInstance", cPDFDoc, [] { GPDFDocEncoding::SetInstance(nullptr); });
    Stop("GMacRomanEncoding::SetInstance", cMacRoman, [] { GMacRomanEncoding::SetInstance(nullptr); });
    Stop("GMacExpertEncoding::SetInstance", cMacExpert, [] { GMacExpertEncoding::SetInstance(nullptr); });
    Stop("GASCIIEncoding::SetInstance", cASCII, [] { GASCIIEncoding::SetInstance(nullptr); });
}

// The pool comes first because the steps after it add their texts to its tables. Those steps have
// no flag, so an undo has no separate stop for them.
void GBasicFrameworkCoreLayer::InitializeStrings()
{
    Start("GStringPool::Initialize", cStringPool, &GStringPool::Initialize);
    Start("GLanguageInfoCache::SetInstance", cLanguageCache,
          [] { GLanguageInfoCache::SetInstance(new GLanguageInfoCache); });
    // The built-in texts go with the string pool's tables.
    Start("GDateTime::Initialize", cNoService, &GDateTime::Initialize);
    Start("GUnitSupport::Initialize", cNoService, &GUnitSupport::Initialize);
    Start("GException::Initialize", cNoService, &GException::Initialize);
    Start("GStringPoolSupport::AddStringPoolData", cNoService, [] {
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", cCoreLayerStrings, 2, false);
    });
}

void GBasicFrameworkCoreLayer::FinalizeStrings()
{
    // The cache writes itself out before it goes.
    Stop("GLanguageInfoCache::SetInstance", cLanguageCache, [] { GLanguageInfoCache::SetInstance(nullptr); });
    Stop("GStringPool::Finalize", cStringPool, &GStringPool::Finalize);
}

void GBasicFrameworkCoreLayer::StopServices(bool undo)
{
    // Has to be set before the first Stop, which reads it.
    sUndoing = undo;
    Stop("GUserMessageHandler::Finalize", cUserMessages, &GUserMessageHandler::Finalize);
    Stop("GIPCManager::Finalize", cIPC, &GIPCManager::Finalize);
    Stop("GShMemID::Finalize", cSharedMemoryIDs, &GShMemID::Finalize);
    Stop("GPreferences::Finalize", cPreferences, [] {
        // A preference file that cannot be written must not keep the other services running.
        try {
            GPreferences::Finalize();
        } catch (const GException&) {
        }
    });
    // Not the reverse of the start-up: these three stop after the preferences.
    Stop("GIdleTimeManager::Finalize", cIdleTime, &GIdleTimeManager::Finalize);
    Stop("GFileType::Finalize", cFileTypes, &GFileType::Finalize);
    // Belongs to no service, so special paths registered before a failed start-up survive its
    // undoing.
    Stop("GFileSystemBase::RemoveAllSpecialPaths", cNoService, [] { GFileSystem::RemoveAllSpecialPaths(); });
    Stop("GAllocatorIdler::SetInstance", cAllocatorIdler, [] { GAllocatorIdler::SetInstance(nullptr); });
    Stop("GStringPoolSupport::Finalize", cStringPoolSupport, &GStringPoolSupport::Finalize);
    Stop("GSignalBase::Finalize", cSignals, &GSignalBase::Finalize);
    Stop("GInStreamTokenizer::Finalize", cTokenizer, &GInStreamTokenizer::Finalize);
    // Comes before the singletons, so the encoding instances are still set while the language
    // cache writes itself out.
    FinalizeStrings();
    FinalizeSingletons();
    Stop("GPlatformLayer::Finalize", cPlatformLayer, &GPlatformLayer::Finalize);
    Stop("PSystem::Finalize", cPSystem, &PSystem::Finalize);
    // Reached even after failing steps, since Stop lets no exception through. If it stayed true,
    // the next ordinary shut-down would skip the special paths.
    sUndoing = false;
}

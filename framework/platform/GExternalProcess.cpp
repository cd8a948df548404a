/*
 * Forwards each process operation to one Windows implementation object, which either constructor
 * creates and the destructor deletes, so no method tests mImp for null.
 */
#include "GExternalProcess.h"

#include "win32/PWinExternalProcessImp.h"

GExternalProcess::GExternalProcess() : mImp(new PWinExternalProcessImp)
{
}

GExternalProcess::GExternalProcess(int32_t processID) : mImp(new PWinExternalProcessImp(processID))
{
}

GExternalProcess::~GExternalProcess()
{
    // Deletes through the base pointer, which needs the virtual destructor of GExternalProcessImp;
    // copying is disabled, so nothing else frees it.
    delete mImp;
}

bool GExternalProcess::Run(const GPathName& executable, const GTable<GString>& arguments, bool showWindow,
                           bool argumentsAreQuoted, const GPathName& workingFolder)
{
    return mImp->Run(executable, arguments, showWindow, argumentsAreQuoted, workingFolder);
}

bool GExternalProcess::IsRunning() const
{
    // Const covers the pointer, not its target, so this can call the non-const implementation,
    // which records the exit code for GetReturnValue.
    return mImp->IsRunning();
}

int32_t GExternalProcess::GetReturnValue() const
{
    return mImp->GetReturnValue();
}

bool GExternalProcess::SetPriority(Priority priority)
{
    return mImp->SetPriority(priority);
}

bool GExternalProcess::TerminateProcess()
{
    return mImp->TerminateProcess();
}

void GExternalProcess::DetachProcess()
{
    mImp->DetachProcess();
}

int32_t GExternalProcess::GetProcessID() const
{
    return mImp->GetProcessID();
}

GTable<int32_t> GExternalProcess::GetChildProcessIDs() const
{
    return mImp->GetChildProcessIDs();
}

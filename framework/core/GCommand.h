// framework/core/GCommand.h - command objects and the classes that run them.
#ifndef FRAMEWORK_CORE_GCOMMAND_H
#define FRAMEWORK_CORE_GCOMMAND_H

/// A deferred action; queues that pass commands between threads bring their own locks.
class GCommand
{
public:
    GCommand() = default;
    GCommand(const GCommand&) = default;
    GCommand& operator=(const GCommand&) = default;
    virtual void Execute() = 0;
    virtual ~GCommand() = default;
};

/// Holds a command it does not own; classes that run commands derive from it.
class GInvoker
{
public:
    void SetCommand(GCommand* command) { mCommand = command; }
    GInvoker& operator=(const GInvoker&) = default;

protected:
    GInvoker() = default;
    explicit GInvoker(GCommand* command) : mCommand(command) {}
    GInvoker(const GInvoker&) = default;
    ~GInvoker() = default;

    /// Runs the held command; nothing without one.
    void Invoke()
    {
        if (mCommand) mCommand->Execute();
    }

private:
    GCommand* mCommand = nullptr;
};

#endif // FRAMEWORK_CORE_GCOMMAND_H

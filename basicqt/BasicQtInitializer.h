// basicqt/BasicQtInitializer.h - start and stop of the Qt-side file layer.
#ifndef BASICQT_BASICQTINITIALIZER_H
#define BASICQT_BASICQTINITIALIZER_H

#include <QString>

namespace Harbrix {

class ILogInterface;

/// Creates the file handler and installs the global logger. Not counted: a second Initialize
/// only reports to its logger; Finalize ends the logger. Meant for one thread at start-up.
class BasicQtInitializer
{
public:
    /// Notices go to `logger` itself: severity 2 for what is already there, 3 for a table path
    /// that names nothing. The logger becomes the module's unless one is installed already.
    static void Initialize(const QString& macTypeTablePath, ILogInterface* logger);
    static void Finalize();
};

/// Starts the framework with its support layers for its lifetime, one thread at a time; go on
/// only when `initialized` is true.
class BasicFrameworkSafeInitializer
{
public:
    BasicFrameworkSafeInitializer();
    virtual ~BasicFrameworkSafeInitializer();
    BasicFrameworkSafeInitializer(const BasicFrameworkSafeInitializer&) = delete;
    BasicFrameworkSafeInitializer& operator=(const BasicFrameworkSafeInitializer&) = delete;

    bool initialized = false;
};

/// Whether the product runs in a Japanese environment; false until set.
class EncodeEnvironment
{
public:
    static bool runningInJapaneseEnvironment();
    static void setRunningInJapaneseEnvironment(bool running);

private:
    static bool s_runningInJapaneseEnvironment;
};

} // namespace Harbrix

#endif // BASICQT_BASICQTINITIALIZER_H

// compat/host/StandInHostMain.cpp - the standin-host program: loads a module into the stand-in
// host, opens a document, runs a File-menu item and reports what happened.
#include "HostQtSupport.h"
#include "StandInHost.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Parses the options into plain strings, then drives one StandInHost through a fixed sequence:
// document, module, menu listing, menu item, report, unload. The document opens before the module
// loads, so the module's start-up services begin with the front document in place. A document or
// module that fails to load ends the run at once; later failures are collected, so that the report
// and the unload still take place, and the first of them decides the exit status.
const char cUsage[] =
    "usage: standin-host --plugin <module> [--doc <document file>] [--invoke <menu item title>]\n"
    "                    [--auto accept|cancel] [--range <pages>] [--screenshots <folder>]\n"
    "                    [--unit <unit class>] [--gui]\n"
    "\n"
    "Loads the module, starts its services, opens the document as the front document, runs the\n"
    "File-menu item (\"Export to Parcelon...\") and reports the menu, the host's modal state, the\n"
    "alerts and each PDF export. --auto answers every modal window the module announces (dialogs\n"
    "accepted or cancelled, message boxes closed); --range, with --auto accept, chooses the dialog's\n"
    "\"Range:\" option and types the pages (\"1-5,8\") into its field first; --screenshots keeps a\n"
    "PNG of each window. --unit sets the measurement unit (4609 points .. 4614 centimetres).\n"
    "--gui shows the host's main window with its File menu: it runs the item in its event loop and\n"
    "ends, or, without --invoke, runs until it is closed. Exit status: 0 done, 1 a step failed (a\n"
    "failed export, a message box of the module, a dialog that could not be answered as asked, an\n"
    "unbalanced modal state, a fault), 2 usage; each failure ends with a line\n"
    "\"standin-host: <cause>\" on standard error.\n";

// Serves the steps that nothing can follow. The return value is the exit status, so that main can
// print the cause and leave in one statement.
int Fail(const std::string& error)
{
    std::fprintf(stderr, "standin-host: %s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string plugin, document, invoke, autoAnswer, screenshots, range;
    long unit = 0;
    bool gui = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Takes the argument after the option and moves i onto it, so that the loop does not read
        // a value as an option. With "--doc a --gui", i moves from --doc to a here, and the loop's
        // own increment then lands on --gui. Gives false when the option is the last argument.
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) return false;
            target = argv[++i];
            return true;
        };
        std::string text;
        bool ok = true;
        if (option == "--help" || option == "-h") {
            std::fputs(cUsage, stdout);
            return 0;
        } else if (option == "--plugin") {
            ok = value(plugin);
        } else if (option == "--doc") {
            ok = value(document);
        } else if (option == "--invoke") {
            ok = value(invoke);
        } else if (option == "--auto") {
            ok = value(autoAnswer) && (autoAnswer == "accept" || autoAnswer == "cancel");
        } else if (option == "--range") {
            ok = value(range) && !range.empty();
        } else if (option == "--screenshots") {
            ok = value(screenshots);
        } else if (option == "--unit") {
            char* end = nullptr;
            // The comma expression parses first and checks afterwards: end must stand on the
            // terminator, so "4609" passes and "4609pt" fails. An empty text parses to 0 and is
            // refused as well, which leaves 0 free to mean that no unit was given.
            ok = value(text) && (unit = std::strtol(text.c_str(), &end, 10), end && *end == '\0' && unit > 0);
        } else if (option == "--gui") {
            gui = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "standin-host: bad option %s\n%s", option.c_str(), cUsage);
            return 2;
        }
    }
    // Checked after the loop because the options may come in either order.
    if (!range.empty() && autoAnswer != "accept") {
        std::fprintf(stderr, "standin-host: --range needs --auto accept\n%s", cUsage);
        return 2;
    }
    if (plugin.empty()) {
        std::fprintf(stderr, "standin-host: --plugin is required\n%s", cUsage);
        return 2;
    }

    // With --gui the host makes the application, as a host built on Qt does; else the module's
    // UI layer makes its own when it needs one.
    // Qt sees the program's name only: it would take "-plugin" and the like as options of its own.
    int qtArgc = 1;
    // QApplication keeps a reference to qtArgc, so the variable is declared first and outlives it.
    // The pointer stays null without --gui.
    std::unique_ptr<QApplication> application;
    if (gui) application = std::make_unique<QApplication>(qtArgc, argv);
    standin::InstallQtWindowResolver();
    standin::StandInHost host;
    if (unit) host.SetMeasurementUnit(static_cast<ClassID>(unit));
    // Declared after the host that it is given, as the window is, so that both are destroyed
    // before the host on an early return too.
    std::unique_ptr<standin::ModalAutoAnswer> answer;
    if (!autoAnswer.empty())
        answer = std::make_unique<standin::ModalAutoAnswer>(host, autoAnswer == "accept",
                                                            QString::fromStdString(screenshots),
                                                            QString::fromStdString(range));
    std::unique_ptr<standin::HostMainWindow> window;
    if (gui) window = std::make_unique<standin::HostMainWindow>(host);

    std::string error;
    if (!document.empty() && !host.OpenDocument(document, error)) return Fail(error);
    if (!host.LoadModule(plugin, error)) return Fail(error);
    std::printf("module: %s\n", plugin.c_str());

    host.UpdateActionStates();
    for (const standin::HostMenuItem& item : host.GetActionManager().GetAllMenuItems()) {
        // An item whose action is not registered gives null here; it is still listed, with an
        // empty title and as disabled.
        const standin::HostAction* action = host.GetActionManager().FindAction(item.action);
        const std::string shortcut = host.GetActionManager().GetShortcutText(item.action);
        std::printf("menu %s: \"%s\" %s%s%s\n", item.menuPath.c_str(), action ? action->name.c_str() : "",
                    action && action->enabled ? "enabled" : "disabled", shortcut.empty() ? "" : " ", shortcut.c_str());
    }
    // The report goes to standard output; the first failure, one line, to standard error at the end.
    std::string failure;
    // Later causes are dropped. If the item fails and also leaves the modal state unbalanced, the
    // item's error is the one kept.
    auto failed = [&](const std::string& cause) {
        if (failure.empty()) failure = cause;
    };
    // Shared by the event loop and the direct path. A failed item is recorded instead of ending
    // the run, so the alerts and exports that led to it are still reported.
    auto runInvoke = [&] {
        if (host.Invoke(invoke, error))
            std::printf("invoked: %s\n", invoke.c_str());
        else
            failed(error);
    };
    if (gui) {
        // The item runs inside the host's event loop, as a click on it would, and the host ends
        // after it; without an item the window stays until it is closed.
        window->show();
        if (!invoke.empty())
            QTimer::singleShot(0, [&] {
                runInvoke();
                // A quit before exec() has begun would have no effect; the zero timer makes sure
                // that the loop is already running.
                application->quit();
            });
        application->exec();
    } else if (!invoke.empty()) {
        runInvoke();
    }

    // A reference, not a copy: the line printed here shows the state before the unload, while the
    // check near the end reads the same recorder after the modules have shut down.
    const standin::ModalStateRecorder& modal = host.GetModalStates();
    std::printf("modal state: %s, %d run(s)\n", modal.IsBalanced() ? "balanced" : modal.Describe().c_str(),
                modal.GetBeginCount());
    for (const standin::AlertRecord& alert : host.GetAlerts().GetAlerts())
        std::printf("alert: %s\n", alert.message.c_str());
    if (answer) {
        for (const QString& text : answer->GetBoxTexts()) {
            std::printf("box: %s\n", text.toStdString().c_str());
            // A message box counts as a failure even though it was answered. simplified() turns
            // line breaks and runs of blanks into single spaces, which keeps the cause on one
            // line.
            failed("the module showed a message box: " + text.simplified().toStdString());
        }
        for (const QString& path : answer->GetScreenshots()) std::printf("screenshot: %s\n", path.toStdString().c_str());
        for (const QString& text : answer->GetFailures()) failed(text.toStdString());
    }
    for (const auto& record : host.GetExports()) {
        // A command that was created but never run has no outcome to report.
        if (!record->processed) continue;
        if (record->result == kSuccess) {
            std::printf("pdf: %s (%zu page(s))\n", record->outputPath.c_str(), record->pages.size());
        } else {
            std::printf("pdf failed: %s\n", record->error.c_str());
            failed("the PDF export failed: " + record->error);
        }
    }
    window.reset();
    // Unloading here, not in the host's destructor, lets the faults that it records be printed and
    // counted below.
    host.UnloadModules();
    for (const std::string& fault : host.GetFaults()) {
        std::printf("fault: %s\n", fault.c_str());
        failed("fault: " + fault);
    }
    if (!modal.IsBalanced()) failed("the modal state did not balance: " + modal.Describe());
    // Standard output may be buffered; flushing it first keeps the report ahead of the failure
    // line when both streams go to the same place.
    std::fflush(stdout);
    if (failure.empty()) return 0;
    std::fprintf(stderr, "standin-host: %s\n", failure.c_str());
    return 1;
}

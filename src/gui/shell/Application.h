#pragma once

#include <memory>

#include <QApplication>

class QLockFile;

namespace mw::gui {

/// The program's application object: its identity (from which the settings store and the
/// data folders follow), the log, the single-instance guard, and the last barrier of event
/// delivery, which logs and shows exceptions that escape event handlers.
class Application : public QApplication {
    Q_OBJECT

public:
    /// May end the process with status 0 when another instance runs. `migrate` runs the
    /// copy of an earlier release's settings first.
    Application(int& argc, char** argv, bool migrate);
    ~Application() override;

    /// Logs shown and closed dialogs and main windows; an exception that escapes the event's
    /// handlers is logged and shown, and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;

    /// Creates this run's log file in the data folder's "logs", writes the first records and
    /// routes Qt's messages into the log; "Exit" is written when the process exits.
    static void OpenLogFile();

    /// The lock file of the single-instance guard of the user who runs this process, in a folder
    /// only that user may write: one instance per user, which no other account can take.
    static QString GetInstanceGuardPath();

    /// Takes the guard `guard`; false only when another running process holds it. The lock of
    /// a process that ended without releasing it is taken over; a lock that cannot be made at
    /// all is logged and lets the process start.
    static bool AcquireInstanceGuard(QLockFile& guard);

private:
    void EnsureSingleInstance();
    static void CheckWindowsVersion();

    std::unique_ptr<QLockFile> m_instanceGuard;
};

}  // namespace mw::gui

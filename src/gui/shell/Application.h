#pragma once

#include <QApplication>

class QSharedMemory;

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

    /// The single-instance guard's key of the user who runs this process: one instance per user.
    static QString GetInstanceGuardKey();

    /// Takes the process-wide guard `guard` names; false when another process holds it. A guard
    /// left by a process that crashed is released first.
    static bool AcquireInstanceGuard(QSharedMemory& guard);

private:
    void EnsureSingleInstance();
    static void CheckWindowsVersion();

    QSharedMemory* m_instanceGuard = nullptr;
};

}  // namespace mw::gui

#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>

#include <QDialog>

#include "utils/Progress.h"

class QDialogButtonBox;
class QKeyEvent;
class QProgressBar;

namespace mw::gui {

/// Runs one long operation behind a small modal dialog with a text, a progress bar and,
/// where the operation can stop, a Cancel button. While it exists, every progress report of
/// the process reaches its bar. Construct one on the stack per operation, on the GUI thread.
class ProgressDialog : public QDialog, public utils::ProgressObserver {
    Q_OBJECT

public:
    using Task = std::function<void()>;
    using CancellableTask = std::function<void(std::atomic<bool>& cancelled)>;
    using AsyncStart = std::function<void(ProgressDialog& dialog)>;
    /// `poll` lets the dialog's events through; once Cancel was pressed it throws
    /// utils::UserCancelledException.
    using PolledTask = std::function<void(const std::function<void()>& poll)>;

    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    explicit ProgressDialog(const QString& text, QWidget* parent = nullptr);
    ~ProgressDialog() override;

    /// Runs `task` on a worker thread without a Cancel button; rethrows its exception.
    void Run(const Task& task);
    /// Runs `task` on a worker thread with the cancel flag while the dialog's modal loop
    /// runs; returns when both have ended and rethrows the task's exception. Only the end
    /// of the task closes the dialog: Cancel merely sets the flag. The task may change the
    /// model: a ModelWorkGuard is held for the whole run.
    void RunTask(const CancellableTask& task);
    /// Calls `start` on this thread, which starts asynchronous work that accepts the dialog
    /// when done; returns exec()'s result, or throws Exception "Timed out" after `timeout`.
    int RunWithTimeout(const AsyncStart& start, std::chrono::milliseconds timeout = kDefaultTimeout);
    /// Runs `task` on this thread with the dialog shown and Cancel offered, for work that
    /// must not leave the GUI thread (it reads what is computed on first use); the task calls
    /// `poll` between its steps. The dialog closes when the task ends, however it ends; the
    /// task's exception, a cancellation among them, passes on.
    void RunHere(const PolledTask& task);

    /// Any thread. Fractions are clamped to [0, 1]; the bar never moves back, so a smaller
    /// value (another operation's report, say) is ignored. 1.0 closes the dialog.
    void OnReport(double fraction) noexcept override;
    /// Any thread. While busy the bar moves to and fro; afterwards it shows the last value.
    void OnBusy(bool busy) noexcept override;

    bool IsCancelled() const noexcept { return m_cancelled; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RequestCancel();

    /// Thousandths last sent to the bar; only ever grows.
    std::atomic<int> m_previousValue{0};
    /// The bar has left its busy state (or that is queued).
    std::atomic<bool> m_determinate{false};
    std::atomic<bool> m_cancelled{false};
    QProgressBar* m_progressBar = nullptr;
    std::exception_ptr m_exception;
    QDialogButtonBox* m_buttonBox = nullptr;
};

}  // namespace mw::gui

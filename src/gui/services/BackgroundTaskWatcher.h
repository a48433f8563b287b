#pragma once

#include <memory>

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

namespace mw::gui {

class ScopedStatusMessage;

/// Shows one background task in the main window: its text in the status bar and the busy
/// bar, from construction until its future finishes or the watcher goes, whichever comes
/// first. Raises the main window's task count once and lowers it exactly once. Neither
/// cancels nor waits for the task. GUI thread only.
class BackgroundTaskWatcher {
public:
    BackgroundTaskWatcher(const QFuture<void>& future, const QString& text);
    BackgroundTaskWatcher(const BackgroundTaskWatcher&) = delete;
    BackgroundTaskWatcher& operator=(const BackgroundTaskWatcher&) = delete;
    ~BackgroundTaskWatcher();

private:
    void Finish();

    QFutureWatcher<void> m_watcher;
    std::unique_ptr<ScopedStatusMessage> m_message;
    /// The count was raised and not yet lowered.
    bool m_counted = false;
};

}  // namespace mw::gui

#include "gui/shell/BackgroundTaskWatcher.h"

#include "gui/foundation/Global.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ScopedStatusMessage.h"

namespace mw::gui {

BackgroundTaskWatcher::BackgroundTaskWatcher(const QFuture<void>& future, const QString& text)
    : m_message(std::make_unique<ScopedStatusMessage>(text))
{
    if (MainWindow* window = GetMainWindow()) {
        window->NotifyBackgroundProgressStarted();
        m_counted = true;
    }
    QObject::connect(&m_watcher, &QFutureWatcher<void>::finished, &m_watcher, [this] { Finish(); });
    m_watcher.setFuture(future);
}

BackgroundTaskWatcher::~BackgroundTaskWatcher()
{
    // Decided by our own flag, not by the future: a future that finished while its
    // finished signal is still queued would otherwise never give its count back.
    Finish();
}

void BackgroundTaskWatcher::Finish()
{
    if (m_counted) {
        m_counted = false;
        if (MainWindow* window = GetMainWindow()) {
            window->NotifyBackgroundProgressFinished();
        }
    }
    m_message.reset();
}

}  // namespace mw::gui

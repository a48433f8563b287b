#include "gui/services/BackgroundTaskWatcher.h"

#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/services/ScopedStatusMessage.h"

namespace mw::gui {

BackgroundTaskWatcher::BackgroundTaskWatcher(const QFuture<void>& future, const QString& text)
    : m_message(std::make_unique<ScopedStatusMessage>(text))
{
    if (MainWindowServices* window = GetMainWindowServices()) {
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
        if (MainWindowServices* window = GetMainWindowServices()) {
            window->NotifyBackgroundProgressFinished();
        }
    }
    m_message.reset();
}

}  // namespace mw::gui

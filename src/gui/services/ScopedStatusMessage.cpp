/*
 * Saves the status bar's text, shows its own, and on destruction puts the saved text back if its
 * own is still displayed.
 */
#include "gui/services/ScopedStatusMessage.h"

#include <QMainWindow>
#include <QStatusBar>

#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

QStatusBar* FindStatusBar()
{
    MainWindowServices* services = GetMainWindowServices();
    QMainWindow* window = services != nullptr ? services->GetWindow() : nullptr;
    return window != nullptr ? window->statusBar() : nullptr;
}

}  // namespace

ScopedStatusMessage::ScopedStatusMessage(const QString& message) : m_message(message)
{
    MW_LOG(utils::Severity::Info) << "Status: " << message.toStdString();
    if (QStatusBar* bar = FindStatusBar()) {
        // Read before showMessage replaces the text it returns.
        m_previous = bar->currentMessage();
        bar->showMessage(m_message);
    }
}

ScopedStatusMessage::~ScopedStatusMessage()
{
    QStatusBar* bar = FindStatusBar();
    // Matches by text, so an equal message shown by other code is replaced too.
    if (bar != nullptr && bar->currentMessage() == m_message) {
        bar->showMessage(m_previous);
    }
}

}  // namespace mw::gui

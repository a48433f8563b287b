#include "gui/services/ScopedStatusMessage.h"

#include <QMainWindow>
#include <QStatusBar>

#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"

namespace mw::gui {

ScopedStatusMessage::ScopedStatusMessage(const QString& text) : m_text(text)
{
    if (QMainWindow* window = GetMainWindowServices() ? GetMainWindowServices()->GetWindow() : nullptr) {
        m_previous = window->statusBar()->currentMessage();
        window->statusBar()->showMessage(m_text);
    }
}

ScopedStatusMessage::~ScopedStatusMessage()
{
    QMainWindow* window = GetMainWindowServices() ? GetMainWindowServices()->GetWindow() : nullptr;
    if (window && window->statusBar()->currentMessage() == m_text) {
        window->statusBar()->showMessage(m_previous);
    }
}

}  // namespace mw::gui

/*
 * Shows a text in the main window's status bar for the lifetime of an object, then puts the
 * earlier text back.
 */
#include "gui/widgets/ScopedStatusMessage.h"

#include <QStatusBar>

#include "gui/foundation/Global.h"
#include "gui/shell/MainWindow.h"

namespace mw::gui {

ScopedStatusMessage::ScopedStatusMessage(const QString& text) : m_text(text)
{
    if (MainWindow* window = GetMainWindow()) {
        m_previous = window->statusBar()->currentMessage();
        window->statusBar()->showMessage(m_text);
    }
}

ScopedStatusMessage::~ScopedStatusMessage()
{
    MainWindow* window = GetMainWindow();
    // A message that has replaced this one meanwhile is left standing.
    if (window && window->statusBar()->currentMessage() == m_text) {
        window->statusBar()->showMessage(m_previous);
    }
}

}  // namespace mw::gui

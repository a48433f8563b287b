#include "gui/shell/MainWindow.h"

#include "gui/document/Document.h"
#include "gui/foundation/Global.h"

namespace mw::gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    SetMainWindow(this);
}

MainWindow::~MainWindow()
{
    // The document goes while the window is still registered, so that its destruction
    // can reach the main window.
    m_document.reset();
    SetMainWindow(nullptr);
}

void MainWindow::SetDocument(std::unique_ptr<Document> document)
{
    m_document = std::move(document);
    // A damaged file that validation repaired must not open silently.
    if (m_document) {
        m_document->ShowRepairs();
    }
}

}  // namespace mw::gui

#include "gui/shell/MainWindow.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QStatusBar>

#include "geometry/CoordinateSystemManager.h"
#include "gui/document/Document.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "utils/Exception.h"

namespace mw::gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    SetMainWindow(this);
    m_backgroundProgress = new QProgressBar(this);
    // A range of 0 to 0 is Qt's busy indicator.
    m_backgroundProgress->setRange(0, 0);
    m_backgroundProgress->setMaximumWidth(120);
    m_backgroundProgress->setVisible(false);
    statusBar()->addPermanentWidget(m_backgroundProgress);
}

MainWindow::MainWindow(const StartOptions& options) : MainWindow(static_cast<QWidget*>(nullptr))
{
    m_startOptions = options;
    // The coordinate systems are read once, before any map is shown.
    geometry::CoordinateSystemManager::SetDataFilePath(GetDataPath(QStringLiteral("proj.db")).toStdString());
    geometry::CoordinateSystemManager::GetInstance();
    setWindowTitle(QCoreApplication::applicationName());
    resize(1280, 800);
    if (options.maximized) {
        showMaximized();
    } else {
        show();
    }
    if (!options.file.isEmpty()) {
        RunBehindBarrier([this, &options] { SetDocument(std::make_unique<Document>(options.file)); });
    }
}

MainWindow::~MainWindow()
{
    // The document goes while the window is still registered, so that its destruction
    // can reach the main window.
    m_document.reset();
    SetMainWindow(nullptr);
}

void MainWindow::NotifyBackgroundProgressStarted()
{
    ++m_backgroundTaskCount;
    m_backgroundProgress->setVisible(true);
}

void MainWindow::NotifyBackgroundProgressFinished()
{
    ASSERT(m_backgroundTaskCount > 0);
    --m_backgroundTaskCount;
    m_backgroundProgress->setVisible(m_backgroundTaskCount > 0);
}

void MainWindow::SetStatusText(const QString& text)
{
    statusBar()->showMessage(text);
}

void MainWindow::SetDocument(std::unique_ptr<Document> document)
{
    m_document = std::move(document);
    if (m_document) {
        // Failed auto-saves put the recovery of the user's work at risk: say so where it is seen.
        connect(m_document.get(), &Document::AutoSaveFailed, this,
                [this](const QString& message) { statusBar()->showMessage(message); });
    }
    // A damaged file that validation repaired must not open silently.
    if (m_document) {
        m_document->ShowRepairs();
    }
}

}  // namespace mw::gui

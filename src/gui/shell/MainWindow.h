#pragma once

#include <memory>

#include <QMainWindow>
#include <QString>

#include "gui/shell/StartOptions.h"

class QProgressBar;

namespace mw::gui {

class Document;
class View;

/// The program's main window: holds at most one document and registers itself as the
/// process-wide main window for as long as it lives.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    /// The program's window: shows itself (maximized when asked) and opens the file of the
    /// command line, if any.
    explicit MainWindow(const StartOptions& options);
    ~MainWindow() override;

    const StartOptions& GetStartOptions() const { return m_startOptions; }

    /// The current document, null when none is open.
    Document* GetDocument() const { return m_document.get(); }
    /// Replaces the current document (null closes it).
    void SetDocument(std::unique_ptr<Document> document);

    /// The folder in which file dialogs start.
    const QString& GetWorkingDirectory() const { return m_workingDirectory; }
    void SetWorkingDirectory(const QString& directory) { m_workingDirectory = directory; }

    /// Raise and lower the count of running background tasks; the status bar shows a busy
    /// bar while it is above 0. Lowering below 0 fails "m_backgroundTaskCount > 0".
    void NotifyBackgroundProgressStarted();
    void NotifyBackgroundProgressFinished();
    int GetBackgroundTaskCount() const { return m_backgroundTaskCount; }

    /// The view that last had the focus, null when none. Stand-in until focus tracking lands.
    View* GetCurrentView() const { return m_currentView; }
    /// Stand-in: records the current view.
    void SetCurrentView(View* view) { m_currentView = view; }
    /// Stand-in: the status bar's message.
    void SetStatusText(const QString& text);
    /// Stand-in: the position indicator's text.
    void SetPositionText(const QString& text) { m_positionText = text; }
    const QString& GetPositionText() const { return m_positionText; }

private:
    View* m_currentView = nullptr;
    QString m_positionText;
    StartOptions m_startOptions;
    std::unique_ptr<Document> m_document;
    QString m_workingDirectory;
    QProgressBar* m_backgroundProgress = nullptr;
    int m_backgroundTaskCount = 0;
};

}  // namespace mw::gui

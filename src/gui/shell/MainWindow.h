#pragma once

#include <memory>

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "gui/shell/StartOptions.h"
#include "gui/views/View.h"
#include "gui/views/ViewTypes.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;

namespace mw::ribbon {
class RibbonGroup;
class RibbonTab;
}

namespace mw::gui {

class ColorToolButton;
class DateSpanWidget;
class Document;

/// The program's main window: holds at most one document, the ribbon with the File menu,
/// the status bar, and registers itself as the process-wide main window while it lives.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    /// A bare window without ribbon or commands, for code that only needs a main window.
    explicit MainWindow(QWidget* parent = nullptr);
    /// The program's window: ribbon, File menu, commands and saved settings; shows itself
    /// (maximized when asked) and opens the file of the command line, if any.
    explicit MainWindow(const StartOptions& options);
    ~MainWindow() override;

    const StartOptions& GetStartOptions() const { return m_startOptions; }

    // Document commands. None throws: each reports its own failure.

    /// The current document, null when none is open.
    Document* GetDocument() const { return m_document.get(); }
    /// Replaces the current document (null closes it) and refreshes the window.
    void SetDocument(std::unique_ptr<Document> document);
    /// Opens `path` after closing the current document; an empty path asks for a file.
    void Open(const QString& path);
    /// Replaces the document with a new empty project.
    void NewDocument();
    /// Asks for a template, then NewFromTemplate.
    void OpenWithDialog();
    /// Replaces the document with a new unnamed project made from the template file.
    void NewFromTemplate(const QString& path);
    /// True when the document is closed afterwards (saved, discarded or none was open);
    /// `reopenPath`, when given, receives the closed document's file name.
    bool MaybeSave(QString* reopenPath);
    /// Save (false) or Save As (true); a read-only or unnamed document always asks.
    void SaveAs(bool saveAs);
    /// Writes the document to `path`; the Microsoft Project XML filter exports instead.
    void Save(const QString& path, const QString& selectedFilter);
    void UpdateWindowTitle();
    /// Puts `path` first in the recent files; an empty path only trims and rebuilds the menu.
    void AddRecentFile(const QString& path);
    const QStringList& GetRecentFiles() const { return m_recentFiles; }
    /// The file the Save As dialog proposes for a document named `path` (empty when unnamed
    /// or read-only) of the project `projectName`.
    static QString MakeSaveSuggestion(const QString& path, bool saveAs, const QString& workingDirectory,
                                      const QString& projectName);

    /// The folder in which file dialogs start.
    const QString& GetWorkingDirectory() const { return m_workingDirectory; }
    void SetWorkingDirectory(const QString& directory) { m_workingDirectory = directory; }

    // Status bar, current view and refresh.

    /// Raise and lower the count of running background tasks; the status bar shows a busy
    /// bar while it is above 0. Lowering below 0 fails "m_backgroundTaskCount > 0".
    void NotifyBackgroundProgressStarted();
    void NotifyBackgroundProgressFinished();
    int GetBackgroundTaskCount() const { return m_backgroundTaskCount; }

    /// The view that last had the focus, null when none.
    View* GetActiveView() const { return m_currentView; }
    View* GetCurrentView() const { return m_currentView; }
    /// Makes `view` the current view; a disabled view is ignored.
    void SetCurrentView(View* view);
    /// Hands the current view's selection to the panes and switches the context "Object".
    void OnSelectionChanged(const ObjectSet& selection);
    void SetStatusText(const QString& text);
    QString GetStatusText() const;
    void SetPositionText(const QString& text);
    QString GetPositionText() const;
    void SetAnalysisCounts(int warnings, int messages);

    /// The full refresh of the views.
    void UpdateViews();
    /// The deferred refresh after changes of the document.
    void UpdateUi();
    /// Runs UpdateUi once from the event loop, however often it is called before.
    void UpdateLater();
    void UpdateRepeatAction(const QString& commandId);
    void UndoSteps(int count);
    void RedoSteps(int count);
    void Repeat();
    /// Find next and previous of the find pane; nothing while the window has none.
    void FindNext();
    void FindPrevious();

    /// The keys of `key` on this platform less those the ribbon binds to its own commands.
    static QList<QKeySequence> MakeStandardShortcuts(QKeySequence::StandardKey key);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void CreateStatusBar();
    void CreateHistoryActions();
    void CreateRibbon();
    void CreateFileMenu(QMenu* menu);
    void CreateHomeTab(ribbon::RibbonTab& tab);
    QAction* MakeCommand(ribbon::RibbonGroup& group, const QString& id, const QString& text, const QString& icon,
                         const QList<QKeySequence>& shortcuts, const QString& context, bool checkable = false);
    void RestoreSettings();
    void SaveSettings() const;
    void OnFocusChanged(QWidget* now);
    void OnDocumentModified();
    void OnClipboardChanged();
    void ApplyFontSize(const QString& text);
    void UpdateFileActions();
    void SetCommandEnabled(const QString& id, bool enabled);

    // A view may go without telling the window first.
    QPointer<View> m_currentView;
    StartOptions m_startOptions;
    std::unique_ptr<Document> m_document;
    QString m_workingDirectory;
    QStringList m_recentFiles;
    QString m_lastCommand;
    QTimer* m_refreshTimer = nullptr;
    QProgressBar* m_backgroundProgress = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_positionLabel = nullptr;
    QToolButton* m_warningCount = nullptr;
    QToolButton* m_messageCount = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_repeatAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_openRecentAction = nullptr;
    QAction* m_selectModeAction = nullptr;
    QAction* m_zoomModeAction = nullptr;
    QAction* m_panModeAction = nullptr;
    QAction* m_splitModeAction = nullptr;
    QFontComboBox* m_fontFamilyBox = nullptr;
    QComboBox* m_fontSizeBox = nullptr;
    DateSpanWidget* m_dateSpanWidget = nullptr;
    int m_backgroundTaskCount = 0;
    /// The full window of the program (not the bare one): saves its settings on close.
    bool m_programWindow = false;
};

}  // namespace mw::gui

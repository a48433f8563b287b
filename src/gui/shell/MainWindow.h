#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ViewTypes.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/StartOptions.h"
#include "gui/views/View.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLocalServer;
class QLocalSocket;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class QTranslator;

namespace mw::domain {
class Project;
}

namespace mw::presentation {
class Filter;
class Report;
}

namespace mw::serialization {
class StateObject;
}

namespace mw::dock {
class CentralDropArea;
class DockWidget;
}

namespace mw::ribbon {
class RibbonGroup;
class RibbonTab;
}

namespace mw::gui {

class ColorToolButton;
class DateSpanWidget;
class Document;
class DocumentView;
class DocumentViewManager;
class FindWidget;
class PositionIndicatorWidget;
class GraphicalView;
class GraphicsListWidget;
class HaulWidget;
class ImportWizard;
class MessageWidget;
class PaneCommandRouter;
class ProjectView;
class PropertyWidget;
class QuantityWidget;
class QuickAccessToolbar;
class ReportWidget;
class Server;
class ZoomIndicatorWidget;

class MainWindow;

/// Called by the main window with itself in its constructor and null in its destructor; it
/// publishes the window to the folders below the shell as well (SetMainWindowServices).
void SetMainWindow(MainWindow* mainWindow);
/// The process-wide main window; null before it is built and after it is gone.
MainWindow* GetMainWindow();

/// The program's main window: holds at most one document, the ribbon with the File menu,
/// the status bar, and registers itself as the process-wide main window while it lives.
class MainWindow : public QMainWindow, public MainWindowServices {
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

    QMainWindow* GetWindow() override { return this; }
    /// The current document, null when none is open.
    Document* GetDocument() const override { return m_document.get(); }
    domain::Project* GetDocumentProject() const override;
    QString GetDocumentFileName() const override;
    /// Replaces the current document (null closes it) and refreshes the window.
    void SetDocument(std::unique_ptr<Document> document);
    /// Opens `path` after closing the current document; an empty path asks for a file.
    void Open(const QString& path);
    /// Opens a file of the recent files; one that is no longer there is named, and offered
    /// to be dropped from the list, before anything is closed.
    void OpenRecent(const QString& path);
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
    /// Asks for an "xyz" file and writes the project's hauls into it as coloured 3-D arcs,
    /// behind a progress dialog with Cancel; nothing without a document.
    void ExportHauls3D();
    /// Asks for the files, then runs the import wizard on them; nothing without a document.
    void Import();
    /// Runs the import wizard on `files` (full paths); nothing without a document.
    void Import(const QStringList& files);
    /// Opens an update session and starts the updater on it; `silent` once a day at most
    /// and without a message when the updater cannot be started.
    void StartUpdater(bool silent);
    /// Puts `path` first in the recent files; an empty path only trims and rebuilds the menu.
    void AddRecentFile(const QString& path);
    const QStringList& GetRecentFiles() const { return m_recentFiles; }
    /// The file the Save As dialog proposes for a document named `path` (empty when unnamed
    /// or read-only) of the project `projectName`.
    static QString MakeSaveSuggestion(const QString& path, bool saveAs, const QString& workingDirectory,
                                      const QString& projectName);

    /// The folder in which file dialogs start.
    const QString& GetWorkingDirectory() const override { return m_workingDirectory; }
    void SetWorkingDirectory(const QString& directory) { m_workingDirectory = directory; }

    // Status bar, current view and refresh.

    /// Raise and lower the count of running background tasks; the status bar shows a busy
    /// bar while it is above 0. Lowering below 0 fails "m_backgroundTaskCount > 0".
    void NotifyBackgroundProgressStarted() override;
    void NotifyBackgroundProgressFinished() override;
    void UpdatePendingChanges() override;
    int GetBackgroundTaskCount() const { return m_backgroundTaskCount; }

    /// The view that last had the focus, null when none.
    View* GetActiveView() const override { return m_currentView; }
    View* GetCurrentView() const override { return m_currentView; }
    QWidget* GetActiveViewWidget() const override { return m_currentView; }
    /// The view manager's active document view, null when none (or in a bare window).
    DocumentView* GetActiveDocumentView() const;
    View* FindActiveDocumentView() const override;
    /// The active document view when it is a graphical view.
    GraphicalView* GetActiveGraphicalView() const;
    /// The view in the dock widget named after `id`, null when there is none.
    View* FindViewDock(const ViewIdType& id) const;
    DocumentViewManager* GetDocumentViewManager() const { return m_documentViewManager; }
    /// Shows a graphical view's zoom factor in the status bar.
    void SetZoom(double zoom);
    /// Makes `view` the current view; a disabled view is ignored.
    void SetCurrentView(View* view);
    /// Hands the current view's selection to the panes and switches the context "Object".
    void OnSelectionChanged(const ObjectSet& selection);
    void SetStatusText(const QString& text) override;
    QString GetStatusText() const;
    void SetPositionText(const QString& text) override;
    QString GetPositionText() const;
    void SetAnalysisCounts(int warnings, int messages) override;

    /// The full refresh of the views.
    void UpdateViews();
    /// The full refresh of the window: the views, the panes and the commands.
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
    /// Shows the "Find and Replace" pane at page `tab` (0 Find, 1 Replace), its search text
    /// focused; the "Find" and "Replace" commands.
    void ShowFindPane(int tab);

    // Views, panes and window layouts.

    /// Opens or activates what `id` names: a view kind's settings class id, a grid class id,
    /// a report, mass curve or chart id. The dock widget that holds the view (the project
    /// explorer's for the project view settings), or null when the id names nothing to show.
    dock::DockWidget* NewView(const ViewIdType& id);
    /// The panes in their default places, the project explorer and Properties open, every
    /// document view closed.
    void ResetWindowLayout();
    /// Replaces the arrangement by the layout file's; views of the current project that it
    /// names are opened again. Throws gui::Exception when the file cannot be read.
    void ApplyWindowLayout(const QString& path);
    /// Asks for a name, then saves the current arrangement under it.
    void SaveWindowLayout();
    /// Saves the current arrangement as the layout `name`, asking before it replaces one.
    /// Throws gui::Exception for a name that could leave the layouts folder, and when the
    /// file cannot be written (an old file then stays as it was).
    void SaveWindowLayout(const QString& name);
    void ManageWindowLayouts();

    // Per-class object commands.

    /// Builds and registers "Insert<Class>" (placed at the end of `group`) and "New<Class>"
    /// (reached by id only) under `context`.
    void CreateInsertActions(const ClassIdType& classId, ribbon::RibbonGroup& group, const QString& context);
    /// Builds and registers "Show<Class>" and "Hide<Class>", placed at the end of `group`.
    void CreateShowHideActions(const ClassIdType& classId, ribbon::RibbonGroup& group, const QString& context);
    /// The Insert command: the active document view, then the current view may take it as an
    /// interactive insertion; otherwise the object is made at once. Unchecking a checkable
    /// Insert command cancels the insertion instead.
    void OnInsertAction(const ClassIdType& classId, const QString& actionId, bool checked);
    /// Makes one object of the class as one undo step "New <class>", with the current view's
    /// selection as context when `useSelection`; a haul goes through the new-haul dialog.
    void NewObject(const ClassIdType& classId, bool useSelection);

    /// The keys of `key` on this platform less those the ribbon binds to its own commands.
    static QList<QKeySequence> MakeStandardShortcuts(QKeySequence::StandardKey key);
    /// Redo's keys from the platform's: Ctrl+Y first, then those the ribbon leaves.
    static QList<QKeySequence> MakeRedoShortcuts(QList<QKeySequence> platformKeys);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    /// The recent files, cut to the preferred count, stored and shown in the "Open recent" menu.
    void SetRecentFiles(QStringList files);
    using NewDocumentViewFunction = std::function<DocumentView*()>;

    void CreateStatusBar();
    void CreateQuickAccessToolbar();
    void CreateDockPanes();
    template <class W, class... Args>
    std::pair<W*, dock::DockWidget*> CreateDockPane(const QString& name, const QString& title, Args&&... args);
    template <class W>
    std::pair<W*, dock::DockWidget*> AddDockPane(W* content, const QString& name, const QString& title);
    void CreateRibbon();
    void CreateViewTab(ribbon::RibbonTab& tab);
    void CreateInsertTab(ribbon::RibbonTab& tab);
    void CreateProjectTab(ribbon::RibbonTab& tab);
    void CreateDataTab(ribbon::RibbonTab& tab);
    void CreateDebugTab(ribbon::RibbonTab& tab);
    /// The View tab's zoom commands (`zoom`) or its arrangement and visibility commands.
    void CreateGraphicalCommands(ribbon::RibbonGroup& group, bool zoom);
    QAction* MakeCommand(ribbon::RibbonGroup& group, const QString& id, const QString& text, const QString& icon,
                         const QList<QKeySequence>& shortcuts, const ContextSet& contexts);
    void CreateShowHideGroup(ribbon::RibbonTab& tab);
    /// Selects the object NewObject made last in the explorer and the active document view.
    void SelectNewObject();
    void CreateFileMenu(QMenu* menu);
    void CreateHomeTab(ribbon::RibbonTab& tab);
    QAction* MakeCommand(ribbon::RibbonGroup& group, const QString& id, const QString& text, const QString& icon,
                         const QList<QKeySequence>& shortcuts, const QString& context, bool checkable = false);
    void RestoreSettings();
    void SaveSettings() const;
    void LoadTranslations(const QString& language);
    void DeferredStartup();
    /// Offers the first backup an earlier run left, in name order; recovers or deletes it.
    void RecoverAutoSave();
    void ShowStartupDialog();
    /// The silent update check, at the first one-second tick without a modal window.
    void StartUpdateCheckTimer();
    void OnUpdateSessionConnection(QLocalServer& server);
    void OnUpdateSessionRequest(QLocalSocket* socket);
    /// Asks the user to save, then tells the updater whether it may go on.
    void AnswerUpdateRequest(const QPointer<QLocalSocket>& socket);
    void RunImportWizard(const std::function<std::unique_ptr<ImportWizard>()>& makeWizard);
    dock::DockWidget* NewDocumentView(const ViewIdType& id, const NewDocumentViewFunction& factory);
    dock::DockWidget* NewGenericView(const ViewIdType& id);
    dock::DockWidget* NewClassView(const ViewIdType& classId);
    dock::DockWidget* NewReportView(presentation::Report& report);
    /// Points the one view of a kind at another curve or chart, as one undo step.
    dock::DockWidget* SwitchViewObject(const char* property, serialization::StateObject& object,
                                       const QString& undoText, const ViewIdType& viewId);
    void SaveViews(const domain::Project& project);
    void RestoreViews(const domain::Project& project);
    /// Restores `state` with the views it names made through NewView.
    void RestoreDockState(const QString& state);
    void UpdateWindowLayoutsMenu();
    void OnActiveViewChanged();
    /// The filter the panes get with the selection: the current view's when it is the
    /// active document view.
    const presentation::Filter* GetSelectionFilter() const;
    void OnFocusChanged(QWidget* now);
    /// Whether the keyboard focus is in the Hauls pane: the Properties pane then shows its hauls.
    bool IsHaulPaneFocused() const;
    /// While the Hauls pane has the focus, the Properties pane follows its selected hauls.
    void ApplyHaulPaneSelection();
    /// While a pane that takes the object commands has the focus, they are enabled as it says;
    /// afterwards they follow the current view's selection again.
    void ApplyPaneCommands();
    /// The Properties pane on the current view's selection again.
    void ShowViewSelectionProperties();
    void OnDocumentModified();
    /// The deferred refresh after commits: the views and panes that the collected changes
    /// touch, or UpdateUi when a full refresh was asked for.
    void UpdateChangedUi();
    /// The views (every view in full when `changes` is null), then the panes.
    void UpdateViews(const serialization::DiffStats* changes);
    /// The commands and the status after a refresh.
    void UpdateCommands();
    void OnClipboardChanged();
    void ApplyFontSize(const QString& text);
    void UpdateFileActions();
    /// Save while it is held back after a save: enabled only while a cell editor has the focus.
    void UpdateSaveAction();
    void SetCommandEnabled(const QString& id, bool enabled);

    // A view may go without telling the window first.
    QPointer<View> m_currentView;
    dock::CentralDropArea* m_centralDropArea = nullptr;
    DocumentViewManager* m_documentViewManager = nullptr;
    QuickAccessToolbar* m_quickAccessToolbar = nullptr;
    ribbon::RibbonGroup* m_panesGroup = nullptr;
    ProjectView* m_projectView = nullptr;
    dock::DockWidget* m_projectExplorerDock = nullptr;
    QuantityWidget* m_quantityWidget = nullptr;
    PropertyWidget* m_propertyWidget = nullptr;
    HaulWidget* m_haulWidget = nullptr;
    GraphicsListWidget* m_graphicsListWidget = nullptr;
    MessageWidget* m_messageWidget = nullptr;
    dock::DockWidget* m_analysisDock = nullptr;
    FindWidget* m_findWidget = nullptr;
    dock::DockWidget* m_findDock = nullptr;
    ReportWidget* m_reportWidget = nullptr;
    ZoomIndicatorWidget* m_zoomIndicator = nullptr;
    /// Shows every change of the current view's zoom (commands, wheel, slider) in the indicator.
    QMetaObject::Connection m_zoomFollower;
    QTranslator* m_translator = nullptr;
    bool m_startupDone = false;
    StartOptions m_startOptions;
    std::unique_ptr<Document> m_document;
    QString m_workingDirectory;
    QStringList m_recentFiles;
    QString m_lastCommand;
    QTimer* m_refreshTimer = nullptr;
    /// The changes of the commits, undos and redos since the last refresh of the views.
    serialization::DiffStats m_documentChanges;
    /// Receives the document's changes; goes with the document's signals.
    signals::Observer m_changesObserver;
    /// UpdateLater asked for the full refresh.
    bool m_fullUpdatePending = false;
    /// A save disabled Save until the next refresh.
    bool m_saveHeldBack = false;
    /// The focus was in the Hauls pane at its last move.
    bool m_haulPaneFocused = false;
    /// Hands the object commands to the focused pane; a child of the window.
    PaneCommandRouter* m_paneCommands = nullptr;
    /// The Properties pane shows the hauls selected in the Hauls pane.
    bool m_haulPropertiesShown = false;
    /// The views that a restore of the arrangement made, while it runs; null otherwise.
    std::vector<QPointer<DocumentView>>* m_restoredViews = nullptr;
    /// The panes, in the order they were made; they live as long as the window.
    std::vector<dock::DockWidget*> m_panes;
    QProgressBar* m_backgroundProgress = nullptr;
    QLabel* m_statusLabel = nullptr;
    PositionIndicatorWidget* m_positionIndicator = nullptr;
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
    QAction* m_calculateTimingsAction = nullptr;
    QFontComboBox* m_fontFamilyBox = nullptr;
    QComboBox* m_fontSizeBox = nullptr;
    DateSpanWidget* m_dateSpanWidget = nullptr;
    int m_backgroundTaskCount = 0;
    /// The object NewObject made, selected by the next refresh; nil when none waits.
    ObjectIdType m_newObjectId;
    /// The full window of the program (not the bare one): saves its settings on close.
    bool m_programWindow = false;
    /// Takes files from the Tavrik office software; made once the event loop runs.
    Server* m_server = nullptr;
};

}  // namespace mw::gui

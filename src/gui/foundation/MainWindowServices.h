#pragma once

class QMainWindow;
class QString;
class QWidget;

namespace mw::domain {
class Project;
}

namespace mw::gui {

class Document;
class View;

/// The main window as the code below the shell sees it: the parent of dialogs and message
/// boxes, the open document, the current view and the status bar. The main window implements
/// it and publishes itself through SetMainWindowServices for as long as it lives, so that
/// lower folders never include the shell.
class MainWindowServices {
public:
    /// The window itself, as the parent of dialogs and message boxes.
    virtual QMainWindow* GetWindow() = 0;
    /// The open document, null when none is open.
    virtual Document* GetDocument() const = 0;
    /// The open document's project, null when none is open.
    virtual domain::Project* GetDocumentProject() const = 0;
    /// The open document's file name, empty when none is open or it is unnamed.
    virtual QString GetDocumentFileName() const = 0;
    /// The folder in which file dialogs start.
    virtual const QString& GetWorkingDirectory() const = 0;
    /// The view that last had the focus, null when none.
    virtual View* GetActiveView() const = 0;
    virtual View* GetCurrentView() const = 0;
    /// The active document view (never a pane's view such as the project explorer), null
    /// when none.
    virtual View* FindActiveDocumentView() const = 0;
    /// The active view as a widget, for code that does not know the views' classes.
    virtual QWidget* GetActiveViewWidget() const = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetPositionText(const QString& text) = 0;
    /// The status bar's counts of the last analysis.
    virtual void SetAnalysisCounts(int warnings, int messages) = 0;
    /// Raise and lower the count of running background tasks shown in the status bar.
    virtual void NotifyBackgroundProgressStarted() = 0;
    virtual void NotifyBackgroundProgressFinished() = 0;
    /// Refreshes the views and panes now for the changes committed since their last refresh,
    /// which otherwise follows from the event loop, and brings the views that commands act on
    /// up to date where they wait hidden behind another tab; nothing when none is due.
    virtual void UpdatePendingChanges() = 0;

protected:
    MainWindowServices() = default;
    MainWindowServices(const MainWindowServices&) = default;
    MainWindowServices& operator=(const MainWindowServices&) = default;
    /// Not owned through this interface.
    ~MainWindowServices() = default;
};

}  // namespace mw::gui

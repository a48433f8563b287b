#pragma once

#include <vector>

#include <QIcon>
#include <QWidget>

#include "gui/foundation/CommandPane.h"
#include "gui/foundation/KernelWidgetBase.h"

class QAction;
class QTreeWidget;

namespace mw::domain {
class Message;
}

namespace mw::gui {

class ItemViewStateManager;

/// The "Analysis" pane: runs the project analysis on request and lists its findings (one
/// row per message: number, severity, code, description, object), filters them by
/// severity, shows a finding's object in the active document view and exports the list to
/// an Excel workbook. The rows are a snapshot of the last analysis; rows whose object was
/// removed since stay listed. Its findings are no objects of the plan: of the window's object
/// commands only Deselect acts on its rows, the others are disabled there. GUI thread only.
class MessageWidget : public KernelWidgetBase<QWidget>, public CommandPane {
    Q_OBJECT

public:
    enum Column : int { NumberColumn = 0, SeverityColumn, CodeColumn, DescriptionColumn, ObjectColumn, ColumnCount };

    explicit MessageWidget(QWidget* parent);

    /// Runs the analysis behind a progress dialog and refills the table; a cancelled run
    /// keeps the previous rows and counts. Without a project the table is emptied.
    void Analyze();
    /// Lists the messages, in their order, in place of the rows there were; the user's sort,
    /// column widths and scroll position stay.
    void ShowMessages(std::vector<domain::Message> messages);
    /// Hides or shows each row by its severity and the two toggles.
    void FilterMessages();
    /// Enabled exactly while a project is open; the messages of a project that is no longer
    /// the open one are dropped, counts and all.
    void Update() override;
    /// Asks for a file and writes every row (hidden ones too) to it.
    void ExportToExcel();
    /// Writes every row, in the table's order, to the workbook `fileName`; library errors
    /// pass on as exceptions.
    void WriteWorkbook(const QString& fileName) const;
    /// Selects the current row's object in the active document view.
    void ShowInView();

    /// The translated text of a message code; empty for a code without one.
    static QString GetMessageText(int code);

    int GetWarningCount() const { return m_warnings; }
    int GetInfoCount() const { return m_infos; }
    QTreeWidget& GetTree() const { return *m_tree; }

    QSize sizeHint() const override;

    bool IsPaneCommandEnabled(PaneCommand command) const override;
    void RunPaneCommand(PaneCommand command) override;

private:
    void UpdateCounts();

    QTreeWidget* m_tree;
    ItemViewStateManager* m_stateManager;
    QAction* m_warningsAction;
    QAction* m_infosAction;
    QAction* m_analyzeAction;
    QIcon m_warningIcon;
    QIcon m_infoIcon;
    QAction* m_showInViewAction;
    int m_warnings = 0;
    int m_infos = 0;
    /// The project the shown messages are about; compared only, never read.
    const void* m_project = nullptr;
    /// Set while an analysis runs, so that a second request waits for no nested one.
    bool m_analyzing = false;
};

}  // namespace mw::gui

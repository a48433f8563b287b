// The Data tab and the View tab's zoom and arrangement commands: each hands its request to
// the current view or to the active document view.

#include "gui/shell/MainWindow.h"

#include <QAction>
#include <QCoreApplication>

#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Icons.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/services/ActionManager.h"
#include "gui/views/DocumentView.h"
#include "presentation/views/Settings.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"

namespace mw::gui {

namespace {

// Looks the text up in the context "mw::gui::MainWindow", the same one that the QT_TRANSLATE_NOOP
// marks in the tables below use. With another context the lookup would miss and return the English
// source text.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

// One row of a command table: the strings for the action, and the method to run on a Receiver. The
// row holds no receiver object. That is looked up when the command is triggered, so one action
// serves whichever view is active at that moment.
template <class Receiver>
struct Forward {
    // The key under which the action manager registers the action, so it has to differ between
    // rows of all tables.
    const char* id;
    // Source text, only marked for translation in the tables; it is translated by Tr() when the
    // action is made.
    const char* text;
    const char* icon;
    QList<QKeySequence> shortcuts;
    // Called through a pointer to member, so an override in a derived view still runs if the
    // method is virtual.
    void (Receiver::*operation)();
};

}  // namespace

// Makes the action as a child of the group, which therefore deletes it, and registers it under the
// id. Nothing is connected here: the callers pass the returned action to ConnectCommand, and
// without that step the button would show but do nothing.
QAction* MainWindow::MakeCommand(ribbon::RibbonGroup& group, const QString& id, const QString& text,
                                 const QString& icon, const QList<QKeySequence>& shortcuts,
                                 const ContextSet& contexts)
{
    auto* action = new QAction(MakeIcon(icon), text, &group);
    group.AddAction(action, -1);
    action->setShortcuts(shortcuts);
    ActionManager::GetInstance()->Register(id, action, contexts);
    return action;
}

// Fills the tab with two groups. The commands in "Sheets" each open a new view of one grid class,
// while those in "Cells" act on a view that is already there.
void MainWindow::CreateDataTab(ribbon::RibbonTab& tab)
{
    ribbon::RibbonGroup& sheets = *tab.AddGroup(QStringLiteral("sheets"), Tr("Sheets"), false);
    // The list of grid classes drives the buttons: a class added to it gets its command here
    // without further code.
    for (const ClassIdType& classId : presentation::Settings::GetGridViewClassIds()) {
        auto* action = new QAction(GetClassIcon(classId, true), GetClassName(classId, true), &sheets);
        sheets.AddAction(action, -1);
        // The class id is captured by value, because the loop's reference is gone by the time the
        // command is triggered.
        ConnectCommand(action, this, [this, classId] { NewView(classId); });
        // The id is derived from the class, so an identifier "Cable" would be registered as
        // "CableView". These commands carry the context "Document" and not "Grid", unlike the ones
        // in the next group.
        ActionManager::GetInstance()->Register(GetClassIdentifier(classId) + QStringLiteral("View"), action,
                                               QStringLiteral("Document"));
    }

    ribbon::RibbonGroup& cells = *tab.AddGroup(QStringLiteral("cells"), Tr("Cells"), false);
    const QString grid = QStringLiteral("Grid");
    QAction* exportAction = MakeCommand(cells, QStringLiteral("ExportToExcel"), Tr("Export to Excel"),
                                        QStringLiteral("excel_exports.png"), {}, ContextSet{grid});
    // The export runs behind the exception barrier under its own error title. The view is looked
    // up inside the barrier, and without an active graphical view the command does nothing.
    ConnectCommand(exportAction, this, [this] {
        RunCommandBehindBarrier(Tr("Unable to export Excel file"), [this] {
            if (GraphicalView* view = GetActiveGraphicalView()) {
                view->OnExportToExcel();
            }
        });
    });

    // The tree commands go to the view that last had the focus, the explorer among them.
    const Forward<View> treeCommands[] = {
        {"ExpandAll", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Expand all"), "expand_all.png", {}, &View::ExpandAll},
        {"CollapseAll", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Collapse all"), "collapse_all.png", {},
         &View::CollapseAll},
        {"Expand", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Expand"), "plus.png",
         {QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Plus)}, &View::Expand},
        {"Collapse", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Collapse"), "minus.png",
         {QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Minus)}, &View::Collapse},
    };
    // These four are registered for two contexts, the grid and the project view, while the table
    // after them is registered for the grid alone.
    for (const Forward<View>& command : treeCommands) {
        QAction* action = MakeCommand(cells, QLatin1String(command.id), Tr(command.text), QLatin1String(command.icon),
                                      command.shortcuts, ContextSet{grid, QStringLiteral("ProjectView")});
        // The member pointer is copied into the lambda. The table is a local array that ends with
        // this function, so a captured reference to the row would dangle at the first trigger.
        ConnectCommand(action, this, [this, operation = command.operation] {
            // Read at each trigger, not when the tab is made: the current view changes, and there
            // may be none.
            if (m_currentView != nullptr) {
                (m_currentView.data()->*operation)();
            }
        });
    }

    // "Delete" holds the Delete key in every view; a grid's row deletion takes Ctrl+Delete so
    // that both keys work there.
    const Forward<DocumentView> gridCommands[] = {
        {"InsertRow", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Insert row"), "table-insert-row.png",
         {QKeySequence(Qt::Key_Insert)}, &DocumentView::InsertRows},
        {"DeleteRow", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Delete row"), "table-delete-row.png",
         {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, &DocumentView::DeleteRows},
        {"InsertColumn", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Insert column"), "table-insert-column.png", {},
         &DocumentView::InsertColumn},
        {"DeleteColumn", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Delete column"), "table-delete-column.png", {},
         &DocumentView::DeleteColumn},
        {"SortAscending", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Sort ascending"), "sort_asc_az.png", {},
         &DocumentView::SortAscending},
        {"SortDescending", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Sort descending"), "sort_desc_az.png", {},
         &DocumentView::SortDescending},
        {"ClearSort", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Clear sort"), "sort_delete.png", {},
         &DocumentView::ClearSort},
        {"Indent", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Indent"), "text_indent.png",
         {QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right)}, &DocumentView::IndentObjects},
        {"Outdent", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Outdent"), "text_indent_remove.png",
         {QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left)}, &DocumentView::OutdentObjects},
        {"WrapText", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Wrap text"), "word_wrap.png", {},
         &DocumentView::SetColumnWrapText},
    };
    for (const Forward<DocumentView>& command : gridCommands) {
        // The wrap command is picked out below by comparing characters through a string_view;
        // comparing the bare pointers would compare addresses. Renaming the id "WrapText" in the
        // table means renaming it there too, or the action stops being checkable.
        QAction* action = MakeCommand(cells, QLatin1String(command.id), Tr(command.text), QLatin1String(command.icon),
                                      command.shortcuts, ContextSet{grid});
        // The grid sets the wrap command's checked state itself.
        action->setCheckable(std::string_view(command.id) == "WrapText");
        // The receiver here is the active document view and not m_currentView, since the
        // operations are members of DocumentView. With no such view the trigger is ignored.
        ConnectCommand(action, this, [this, operation = command.operation] {
            if (DocumentView* view = GetActiveDocumentView()) {
                (view->*operation)();
            }
        });
    }
}

// Fills one group per call: four zoom commands when zoom is true, otherwise eight arrangement
// commands. Both sets therefore take two calls with different groups, and a repeated call with the
// same flag would register the same ids again.
void MainWindow::CreateGraphicalCommands(ribbon::RibbonGroup& group, bool zoom)
{
    // The id "DefaultZoom" runs ZoomToExtents, so a search for the id does not lead to the method.
    // The two zoom steps take their keys from the platform's standard shortcuts instead of fixed
    // ones.
    const Forward<GraphicalView> zoomCommands[] = {
        {"DefaultZoom", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Default zoom"), "zoom_actual_equal.png",
         {QKeySequence(Qt::CTRL | Qt::Key_0)}, &GraphicalView::ZoomToExtents},
        {"ZoomIn", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Zoom in"), "zoom_in.png",
         MakeStandardShortcuts(QKeySequence::ZoomIn), &GraphicalView::ZoomIn},
        {"ZoomOut", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Zoom out"), "zoom_out.png",
         MakeStandardShortcuts(QKeySequence::ZoomOut), &GraphicalView::ZoomOut},
        {"ZoomToSelection", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Zoom to selection"), "zoom_fit.png", {},
         &GraphicalView::ZoomToSelection},
    };
    // None of these has a shortcut. The last four ids are shorter than their methods: "Show", for
    // instance, runs ShowSelected.
    const Forward<GraphicalView> arrangeCommands[] = {
        {"BringToFront", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Bring to front"), "shape_move_front.png", {},
         &GraphicalView::BringToFront},
        {"SendToBack", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Send to back"), "shape_move_back.png", {},
         &GraphicalView::SendToBack},
        {"BringForward", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Bring forward"), "shape_move_forwards.png", {},
         &GraphicalView::BringForward},
        {"SendBackward", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Send backward"), "shape_move_backwards.png", {},
         &GraphicalView::SendBackward},
        {"Show", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Show"), "eye.png", {}, &GraphicalView::ShowSelected},
        {"Hide", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Hide"), "eye-close.png", {}, &GraphicalView::HideSelected},
        {"Lock", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Lock"), "lock.png", {}, &GraphicalView::LockSelected},
        {"Unlock", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Unlock"), "lock-unlock.png", {},
         &GraphicalView::UnlockSelected},
    };
    // Capturing by reference is enough here, as this helper is only called before the function
    // returns. The inner lambda lives on with the action, so it takes the window pointer and a
    // copy of the operation instead.
    const auto make = [&](const Forward<GraphicalView>& command) {
        QAction* action = MakeCommand(group, QLatin1String(command.id), Tr(command.text), QLatin1String(command.icon),
                                      command.shortcuts, ContextSet{QStringLiteral("GraphicalView")});
        ConnectCommand(action, this, [this, operation = command.operation] {
            if (GraphicalView* view = GetActiveGraphicalView()) {
                (view->*operation)();
            }
        });
    };
    if (zoom) {
        for (const auto& command : zoomCommands) {
            make(command);
        }
    } else {
        for (const auto& command : arrangeCommands) {
            make(command);
        }
    }
}

}  // namespace mw::gui

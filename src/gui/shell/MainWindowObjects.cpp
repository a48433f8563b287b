// The per-class Insert, New, Show and Hide commands of the main window.

#include "gui/shell/MainWindow.h"

#include <QAction>
#include <QCoreApplication>

#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/panels/hauls/AddHaulDialog.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/ActionManager.h"
#include "gui/views/ProjectView.h"
#include "gui/views/DocumentView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/Ellipse.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/reports/Report.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"

namespace mw::gui {

namespace {

// Builds the per-class ribbon commands and carries them out. A table of groups is turned into
// Insert and New actions, which are registered with the ActionManager under an id made of the verb
// and the class identifier. A triggered Insert is offered to the active document view, then to the
// current view, and ends in NewObject when neither takes it. NewObject makes the object inside a
// transaction and leaves its id in m_newObjectId, which SelectNewObject later uses up to show and
// select it. Show and Hide go to whichever graphical view is active when they are triggered.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

// A context is handed to ActionManager::Register together with the action. InsertGroup refers to
// these strings instead of copying them, so they have to stay at namespace scope.
const QString kDocumentContext = QStringLiteral("Document");
const QString kGraphicalViewContext = QStringLiteral("GraphicalView");
/// Active while the map view is the current view (a view adds its name as a context).
const QString kMapViewContext = QStringLiteral("MapView");

/// A class whose objects only a drawing makes: an intersection's two points are a press and
/// a release in the map view, so its commands work there only and never make one at once.
bool IsDrawnOnly(const ClassIdType& classId)
{
    return classId == domain::Intersection::GetStaticClassId();
}

// One row of the table in CreateInsertTab. The caption is stored untranslated, marked by
// QT_TRANSLATE_NOOP, and goes through Tr when the group is made. The context is a reference, so
// bind it to a constant that outlives the table; a temporary string would be gone once the vector
// has copied the row.
struct InsertGroup {
    const char* id;
    const char* caption;
    std::vector<ClassIdType> classes;
    const QString& context;
};

// A pane name that the dock manager does not find is passed over without an error, so a mistyped
// name shows up only as a pane that stays closed.
void ShowDockPane(const char* name)
{
    if (dock::DockWidget* pane = dock::DockManager::GetInstance().FindDockWidget(QLatin1String(name))) {
        pane->show();
    }
}

}  // namespace

void MainWindow::CreateInsertTab(ribbon::RibbonTab& tab)
{
    // Groups and their classes are added in the order written here. To offer another class, add
    // its id to a row; the actions, ids and texts all follow from the class id.
    const std::vector<InsertGroup> groups{
        {"location",
         QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Locations"),
         {domain::Location::GetStaticClassId(), domain::Intersection::GetStaticClassId(),
          domain::UsageBreak::GetStaticClassId()},
         kDocumentContext},
        {"maps",
         QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Maps"),
         {presentation::WmsMap::GetStaticClassId(), presentation::TileMap::GetStaticClassId()},
         kDocumentContext},
        {"tasks",
         QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Tasks"),
         {domain::Material::GetStaticClassId(), domain::Task::GetStaticClassId(), domain::Haul::GetStaticClassId()},
         kDocumentContext},
        {"schedule",
         QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Schedule"),
         {domain::Resource::GetStaticClassId(), domain::HaulResource::GetStaticClassId(),
          domain::Calendar::GetStaticClassId(), domain::Baseline::GetStaticClassId()},
         kDocumentContext},
        {"presentation",
         QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Presentation"),
         {presentation::LocationLayout::GetStaticClassId(), presentation::Filter::GetStaticClassId()},
         kDocumentContext},
        {"datasets",
         QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Datasets"),
         {presentation::MassCurve::GetStaticClassId(), presentation::Chart::GetStaticClassId(),
          presentation::Report::GetStaticClassId()},
         kDocumentContext},
        {"graphics",
         QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Graphics"),
         {presentation::Polygon::GetStaticClassId(), presentation::Image::GetStaticClassId(),
          presentation::Line::GetStaticClassId(), presentation::Rectangle::GetStaticClassId(),
          presentation::Ellipse::GetStaticClassId(), presentation::TextBox::GetStaticClassId()},
         kGraphicalViewContext},
    };
    for (const InsertGroup& entry : groups) {
        ribbon::RibbonGroup& group = *tab.AddGroup(QLatin1String(entry.id), Tr(entry.caption), false);
        for (const ClassIdType& classId : entry.classes) {
            // The class can override its group's context. In the "location" row, Location and
            // UsageBreak get "Document", while Intersection gets "MapView" because IsDrawnOnly is
            // true for it.
            CreateInsertActions(classId, group, IsDrawnOnly(classId) ? kMapViewContext : entry.context);
        }
    }
}

// The general graphical commands go into the group first, then a Show and a Hide action for each
// of the five classes, which makes ten.
void MainWindow::CreateShowHideGroup(ribbon::RibbonTab& tab)
{
    ribbon::RibbonGroup& group = *tab.AddGroup(QStringLiteral("graphics"), Tr("Graphics"), false);
    CreateGraphicalCommands(group, false);
    for (const ClassIdType& classId :
         {domain::Location::GetStaticClassId(), domain::Intersection::GetStaticClassId(),
          domain::Task::GetStaticClassId(), domain::Dependency::GetStaticClassId(), domain::Haul::GetStaticClassId()}) {
        CreateShowHideActions(classId, group, kGraphicalViewContext);
    }
}

// Makes two actions for the class. Insert belongs to the ribbon group and appears there; New
// belongs to the main window and is only registered with the ActionManager. With an identifier of
// "Task" the ids are "InsertTask" and "NewTask".
void MainWindow::CreateInsertActions(const ClassIdType& classId, ribbon::RibbonGroup& group, const QString& context)
{
    const QString identifier = GetClassIdentifier(classId);
    const QString& name = GetClassName(classId, false);
    const QIcon icon = MakeOverlayIcon(GetClassIcon(classId, true), MakeIcon(QStringLiteral("bullet_add.png")), 1.0);

    const QString insertId = QStringLiteral("Insert%1").arg(identifier);
    auto* insert = new QAction(icon, Tr("Insert %1").arg(name), &group);
    // The class id and the action id are captured by value because the handler runs long after
    // this method has returned. The id lets OnInsertAction look the action up again and see
    // whether it is checkable.
    ConnectCommand(insert, this,
            [this, classId, insertId](bool checked) { OnInsertAction(classId, insertId, checked); });
    group.AddAction(insert, -1);
    // Left unset, the icon text would be derived by Qt from the full "Insert ..." text; this
    // shortens it to the class name.
    insert->setIconText(name);
    ActionManager::GetInstance()->Register(insertId, insert, context);

    auto* create = new QAction(icon, Tr("New %1").arg(name), this);
    // True makes the current selection the context of the new object, whereas an Insert that falls
    // back to NewObject passes false.
    ConnectCommand(create, this, [this, classId] { NewObject(classId, true); });
    ActionManager::GetInstance()->Register(QStringLiteral("New%1").arg(identifier), create, context);
}

void MainWindow::CreateShowHideActions(const ClassIdType& classId, ribbon::RibbonGroup& group,
                                       const QString& context)
{
    const QString identifier = GetClassIdentifier(classId);
    const QString& names = GetClassName(classId, true);
    const QIcon& base = GetClassIcon(classId, true);
    // The references captured by make are used only while this method runs. The handler connected
    // inside it runs later and therefore holds its own copies of the class id and the show flag.
    const auto make = [&](const char* id, const char* text, const char* overlay, bool show) {
        auto* action = new QAction(MakeOverlayIcon(base, MakeIcon(QLatin1String(overlay)), 0.5),
                                   Tr(text).arg(names), &group);
        ConnectCommand(action, this, [this, classId, show] {
            // Looked up at each trigger, not when the action is made, so one action serves
            // whichever graphical view is active. Without one the command does nothing.
            GraphicalView* view = GetActiveGraphicalView();
            if (view == nullptr) {
                return;
            }
            if (show) {
                view->ShowObjectsOfClass(classId);
            } else {
                view->HideObjectsOfClass(classId);
            }
        });
        group.AddAction(action, -1);
        ActionManager::GetInstance()->Register(QLatin1String(id) + identifier, action, context);
    };
    make("Show", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Show %1"), "eye.png", true);
    make("Hide", QT_TRANSLATE_NOOP("mw::gui::MainWindow", "Hide %1"), "eye-close.png", false);
}

void MainWindow::OnInsertAction(const ClassIdType& classId, const QString& actionId, bool checked)
{
    QAction* action = ActionManager::GetInstance()->GetAction(actionId);
    // A plain action reports checked as false on every trigger, so checked alone would read as an
    // end of the insertion. With checkable false, the condition below still holds and the command
    // inserts.
    const bool checkable = action != nullptr && action->isCheckable();
    DocumentView* documentView = GetActiveDocumentView();
    if (checked || !checkable) {
        // A view that returns true has taken the insertion over, so the steps after it must be
        // skipped or the object would be inserted twice.
        if (documentView != nullptr && documentView->InsertObject(classId)) {
            return;
        }
        if (m_currentView != nullptr && m_currentView->InsertObject(classId)) {
            return;
        }
        NewObject(classId, false);
        return;
    }
    // Unchecking ends the interactive insertion that the check started.
    if (documentView != nullptr && documentView->CancelInsertObject(classId)) {
        return;
    }
    if (m_currentView != nullptr) {
        // The last candidate: nothing follows that would depend on whether it had an insertion to
        // cancel.
        m_currentView->CancelInsertObject(classId);
    }
}

void MainWindow::NewObject(const ClassIdType& classId, bool useSelection)
{
    if (IsDrawnOnly(classId)) {
        // The view is asked to start the drawing, and the return below keeps such a class from
        // ever reaching CreateObjectFromClassId.
        if (m_currentView != nullptr) {
            m_currentView->InsertObject(classId);
        }
        return;
    }
    ObjectSet context;
    if (useSelection && m_currentView != nullptr) {
        context = m_currentView->GetSelection();
    }
    if (classId == domain::Haul::GetStaticClassId()) {
        // The dialog makes the haul in its own step, its ends taken from the selection.
        AddHaulDialog dialog(context, this);
        dialog.exec();
        return;
    }
    if (classId == domain::Location::GetStaticClassId()) {
        // The active location joins the context even when useSelection is false. If a layout is
        // active instead, its first side location stands in for it, and a layout without one adds
        // nothing.
        DocumentView* view = GetActiveDocumentView();
        if (view != nullptr && view->CanSetActiveLocation()) {
            domain::Object* active = view->GetActiveLocation();
            if (auto* location = dynamic_cast<domain::Location*>(active)) {
                context.insert(location);
            } else if (auto* layout = dynamic_cast<presentation::LocationLayout*>(active)) {
                if (const domain::Location* side = layout->GetFirstSideLocation()) {
                    // The context is only read: it chooses the new location's neighbours.
                    context.insert(const_cast<domain::Location*>(side));
                }
            }
        }
    }
    // A new task goes under the task of the context, which may lose its material, quantity
    // and hauls to it: asked before anything changes.
    if (const domain::Task* parentTask = FindFirstOfClass<domain::Task>(context);
        classId == domain::Task::GetStaticClassId() && parentTask != nullptr &&
        !ConfirmNewSumTasks({parentTask}, Tr("New %1").arg(GetClassName(classId, false)), this)) {
        // The question comes up only for a new task whose context holds a task, as the conditions
        // before it short-circuit. A refusal leaves before the transaction is opened.
        return;
    }
    domain::Object* object = nullptr;
    {
        // The inner block ends the transaction's lifetime before the document is refreshed and a
        // view is opened. An exception before Commit leaves the creation uncommitted.
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        object = CreateObjectFromClassId(classId, context);
        ShowDockPane("projectExplorer");
        ShowDockPane(classId == presentation::Report::GetStaticClassId() ? "reportPane" : "propertyPane");
        transaction.Commit(Tr("New %1").arg(GetClassName(classId, false)));
    }
    // The id is stored instead of the pointer, so SelectNewObject can look the object up afresh
    // and cope with its absence.
    m_newObjectId = object->GetObjectId();
    // The commit's refresh selects it.
    OnDocumentModified();
    NewView(m_newObjectId);
}

// Works once per new object: a nil id means nothing is waiting, so repeated calls leave the user's
// selection alone.
void MainWindow::SelectNewObject()
{
    if (m_newObjectId.is_nil()) {
        return;
    }
    domain::Object* object = FindObject(m_newObjectId);
    // Cleared before the null check, so an object that can't be found is not searched for again on
    // the next call.
    m_newObjectId = ObjectIdType();
    if (object == nullptr) {
        return;
    }
    m_projectView->ShowObjects({object});
    if (DocumentView* view = GetActiveDocumentView()) {
        view->SetSelection({object});
    }
}

}  // namespace mw::gui

// The edits made in the project explorer's tree: rename in place, drag and drop, the
// creation entries of a folder's menu, double-click and the Delete key.

#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskParents.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/views/ProjectView.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/graphics/Map.h"
#include "presentation/reports/Report.h"
#include "presentation/views/Settings.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ProjectView", text);
}

/// The classes a folder lists, in the order of its creation entries.
std::vector<ClassIdType> GetFolderClasses(const ClassIdType& folderClassId)
{
    if (folderClassId == presentation::Map::GetStaticClassId()) {
        return {presentation::WmsMap::GetStaticClassId(), presentation::TileMap::GetStaticClassId()};
    }
    if (folderClassId == DatasetClassId) {
        return {presentation::Report::GetStaticClassId(), presentation::MassCurve::GetStaticClassId(),
                presentation::Chart::GetStaticClassId()};
    }
    return {folderClassId};
}

/// Whether a folder lists objects of the class.
bool IsInFolder(const ClassIdType& folderClassId, const ClassIdType& classId)
{
    if (classId == folderClassId) {
        return true;
    }
    if (folderClassId == domain::Location::GetStaticClassId()) {
        return classId == domain::Intersection::GetStaticClassId() || classId == domain::UsageBreak::GetStaticClassId();
    }
    const std::vector<ClassIdType> classes = GetFolderClasses(folderClassId);
    return std::find(classes.begin(), classes.end(), classId) != classes.end();
}

/// Calls the function when it goes, however the scope ends.
class AtScopeEnd {
public:
    explicit AtScopeEnd(std::function<void()> action) : m_action(std::move(action)) {}
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;
    ~AtScopeEnd() { m_action(); }

private:
    std::function<void()> m_action;
};

}  // namespace

bool ProjectView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnDelete();
        return true;
    }
    if (watched == m_tree->viewport()) {
        switch (event->type()) {
        case QEvent::Resize: RefreshShownNames(); break;
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            m_renameTimer->stop();
            m_doubleClicked = false;
            m_clickedIndex = m_tree->indexAt(mouse->position().toPoint());
            m_pressedSelected = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier &&
                                m_clickedIndex.isValid() && m_tree->selectionModel()->isSelected(m_clickedIndex);
            break;
        }
        case QEvent::MouseButtonDblClick:
            // Before the tree hands the double click on: the dialog it opens runs its own loop.
            m_renameTimer->stop();
            m_doubleClicked = true;
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool click = std::exchange(m_pressedSelected, false) && !std::exchange(m_doubleClicked, false) &&
                               mouse->button() == Qt::LeftButton &&
                               m_tree->indexAt(mouse->position().toPoint()) == m_clickedIndex;
            if (click) {
                m_renameTimer->start(QApplication::doubleClickInterval());
            }
            break;
        }
        default: break;
        }
    }
    return View::eventFilter(watched, event);
}

void ProjectView::OnItemDoubleClicked(QTreeWidgetItem* item)
{
    domain::Object* object = item != nullptr ? GetItemObject(*item) : nullptr;
    if (object == nullptr) {
        return;
    }
    RunBehindBarrier([this, object] {
        const ViewDialogs& dialogs = GetViewDialogs();
        if (dialogs.newView && dialogs.newView(object->GetObjectId()) != nullptr) {
            return;
        }
        if (dialogs.objectDialog) {
            dialogs.objectDialog(*object, this);
        }
    });
}

void ProjectView::OnItemChanged(QTreeWidgetItem* item)
{
    domain::Object* object = item != nullptr ? GetItemObject(*item) : nullptr;
    if (object == nullptr) {
        return;
    }
    const std::string name = item->text(0).toStdString();
    if (name == object->GetName()) {
        return;
    }
    m_editedObjects.insert(object);
    // A refused name is shown; the next refresh puts the model's name back in the tree.
    if (!RunBehindBarrier([object, &name] {
            Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
            object->name.Set(name);
            transaction.Commit(Tr("Rename"));
        })) {
        ScheduleRefresh();
        return;
    }
    // A name the object holds otherwise than typed (an emptied one that is its generated
    // name again) records no change and brings no refresh: the item shows the object now.
    if (const QString shown = QString::fromStdString(object->GetName()); item->text(0) != shown) {
        item->setText(0, shown);
    }
}

void ProjectView::OnRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (m_updating) {
        return;
    }
    // The tree shows the model's state again after every drop, also after one the model refused.
    const AtScopeEnd refresh([this] { ScheduleRefresh(); });
    if (!parent.isValid()) {
        return;
    }
    RunBehindBarrier([&] { ApplyDrop(parent, first, last); });
}

namespace {

/// One object of a drop: it goes under `target`, before `next` where that is a sibling there.
struct DropMove {
    serialization::ObjectIdType dropped;
    serialization::ObjectIdType target;
    serialization::ObjectIdType next;
};

/// The moves of tasks onto tasks, found by their ids.
std::vector<domain::TaskParentChange> GetDropTaskMoves(const std::vector<DropMove>& moves)
{
    const domain::Project* project = GetProject();
    std::vector<domain::TaskParentChange> changes;
    for (const DropMove& move : moves) {
        auto* task = dynamic_cast<domain::Task*>(FindObject(move.dropped, project));
        auto* parent = dynamic_cast<domain::Task*>(FindObject(move.target, project));
        if (task != nullptr && parent != nullptr) {
            changes.push_back({task, parent});
        }
    }
    return changes;
}

/// Whether the drop needs no word with the user: no task goes where the tree refuses it, and
/// none gets its first child while it has something to lose.
bool IsPlainDrop(const std::vector<DropMove>& moves)
{
    return AreQuietTaskParents(GetDropTaskMoves(moves));
}

/// Makes the moves in one step, each object found again by its id: one gone since the drop
/// is passed over.
void ApplyDropMoves(const std::vector<DropMove>& moves)
{
    domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const DropMove& move : moves) {
        domain::Object* dropped = FindObject(move.dropped, project);
        domain::Object* target = FindObject(move.target, project);
        domain::Object* next = FindObject(move.next, project);
        if (dropped == nullptr || target == nullptr) {
            continue;
        }
        if (auto* task = dynamic_cast<domain::Task*>(dropped)) {
            if (auto* parentTask = dynamic_cast<domain::Task*>(target)) {
                task->taskParent.Set(parentTask);
            } else if (auto* location = dynamic_cast<domain::Location*>(target)) {
                task->location.Set(location);
            }
        } else if (auto* location = dynamic_cast<domain::Location*>(dropped)) {
            if (auto* parentLocation = dynamic_cast<domain::Location*>(target)) {
                location->locationParent.Set(parentLocation);
            }
        }
        if (dropped->parent() == target && (next == nullptr || next->parent() == target)) {
            target->MoveChild(*dropped, next);
        }
    }
    transaction.Commit(Tr("Item dragged and dropped"));
}

}  // namespace

void ProjectView::ApplyDrop(const QModelIndex& parent, int first, int last)
{
    QTreeWidgetItem* parentItem = m_tree->itemFromIndex(parent);
    if (parentItem == nullptr) {
        return;
    }
    domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    domain::Object* dropTarget = GetItemObject(*parentItem);
    const ClassIdType folderClassId = dropTarget == nullptr ? GetItemClassId(*parentItem) : ClassIdType();
    std::vector<DropMove> moves;
    for (int row = first; row <= last; ++row) {
        QTreeWidgetItem* droppedItem = parentItem->child(row);
        QTreeWidgetItem* nextItem = parentItem->child(row + 1);
        domain::Object* dropped = droppedItem != nullptr ? GetItemObject(*droppedItem) : nullptr;
        domain::Object* next = nextItem != nullptr ? GetItemObject(*nextItem) : nullptr;
        if (dropped == nullptr) {
            continue;
        }
        domain::Object* target = dropTarget;
        if (target == nullptr) {
            // A folder takes only what it lists: a location dropped into "Tasks" stays put.
            if (!IsInFolder(folderClassId, dropped->GetClassId())) {
                continue;
            }
            target = dropped->parent() == static_cast<domain::Object*>(m_settings) && m_settings != nullptr
                         ? static_cast<domain::Object*>(m_settings)
                         : project->GetRoot(dropped->GetClassId());
        }
        if (target == nullptr) {
            continue;
        }
        moves.push_back({dropped->GetObjectId(), target->GetObjectId(),
                         next != nullptr ? next->GetObjectId() : serialization::ObjectIdType()});
    }
    if (IsPlainDrop(moves)) {
        ApplyDropMoves(moves);
        return;
    }
    // The refusal or the question waits until the tree has finished moving its items.
    QTimer::singleShot(0, this, [this, moves] {
        RunBehindBarrier([&] {
            if (ConfirmTaskParents(GetDropTaskMoves(moves), Tr("Drag and drop"), this)) {
                ApplyDropMoves(moves);
            }
        });
        ScheduleRefresh();
    });
}

void ProjectView::AddContextMenuActions(QMenu& menu, Table* table)
{
    const ActionManager& actions = *ActionManager::GetInstance();
    const QTreeWidgetItem* item = m_tree->itemAt(m_tree->viewport()->mapFromGlobal(QCursor::pos()));
    if (item != nullptr) {
        if (GetItemObject(*item) == nullptr) {
            for (const ClassIdType& classId : GetFolderClasses(GetItemClassId(*item))) {
                if (QAction* action = actions.GetAction(QStringLiteral("New%1").arg(GetClassIdentifier(classId)))) {
                    menu.addAction(action);
                }
            }
            menu.addSeparator();
        }
        if (item->parent() != nullptr && item->childCount() > 0) {
            for (const char* id : {"Expand", "Collapse"}) {
                if (QAction* action = actions.GetAction(QString::fromLatin1(id))) {
                    menu.addAction(action);
                }
            }
            menu.addSeparator();
        }
    } else {
        for (const char* id : {"ExpandAll", "CollapseAll"}) {
            if (QAction* action = actions.GetAction(QString::fromLatin1(id))) {
                menu.addAction(action);
            }
        }
    }
    View::AddContextMenuActions(menu, table);
}

}  // namespace mw::gui

// Editing in the object-grid view: typed cells (new objects in blank rows), blank rows,
// indentation, dragged rows, expansion and row heights.

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include <QHeaderView>

#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/views/ViewDialogs.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

constexpr int kEditObjectRole = Qt::UserRole + 2;

/// Levels below the class's root: 0 for an object directly under the root task, the root
/// location or the project.
int GetTreeLevel(const domain::Object& object)
{
    int ancestors = 0;
    for (const domain::Object* p = object.parent(); p != nullptr; p = p->parent()) {
        ++ancestors;
    }
    return std::max(0, ancestors - 2);
}

}  // namespace

std::vector<int> ObjectGridView::GetSelectedRows() const
{
    std::set<int> rows;
    for (const QModelIndex& index : GetGrid()->GetSelectedIndexes()) {
        rows.insert(index.row());
    }
    return std::vector<int>(rows.begin(), rows.end());
}

// --- cells ---

void ObjectGridView::OnGridModify(int topRow, int bottomRow, int leftColumn, int rightColumn)
{
    // Cells that an update fills read from the objects: nothing to write back.
    if (m_modifying || m_updating) {
        return;
    }
    const utils::ScopedValueRollback modifying(m_modifying, true);
    Table& grid = *GetGrid();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (int row = topRow; row <= bottomRow; ++row) {
        // References first: a pasted row's material decides what its quantity's unit may be.
        std::vector<int> columns;
        for (int column = leftColumn; column <= rightColumn; ++column) {
            columns.push_back(column);
        }
        std::stable_partition(columns.begin(), columns.end(), [&grid, row](int column) {
            const auto* delegate = qobject_cast<const ItemDelegate*>(grid.itemDelegateForColumn(column));
            return grid.GetData(row, column).userType() == qMetaTypeId<ObjectItem>() ||
                   (delegate != nullptr && delegate->GetEditorType() == qMetaTypeId<ObjectItem>());
        });
        for (const int column : columns) {
            if (column < 0 || column >= m_columns.size() || !grid.IsEditable(row, column) ||
                !grid.IsEnabled(row, column)) {
                continue;
            }
            domain::Object* object = GetObjectOfRow(row);
            // A blank row inside the block of a value typed into a selection was passed over:
            // it makes an object only of what it holds itself.
            if (object == nullptr && ToString(grid.GetData(row, column)).isEmpty()) {
                continue;
            }
            if (object == nullptr) {
                const bool sorted = StoreRowOrder();
                ObjectSet parents;
                if (domain::Object* parent = GetObjectOfRow(grid.GetRowParent(row))) {
                    parents.insert(parent);
                }
                object = CreateObjectFromClassId(m_classId, parents);
                PlaceNewObject(*object, row, sorted);
                grid.SetObject(row, 0, object, kEditObjectRole);
            }
            QVariant value = grid.GetData(row, column);
            if (value.userType() == qMetaTypeId<HierarchyItem>()) {
                const QString text = value.value<HierarchyItem>().text;
                qsizetype spaces = 0;
                while (spaces < text.size() && text[spaces] == QLatin1Char(' ')) {
                    ++spaces;
                }
                ChangeIndent({row}, static_cast<int>(spaces / 4));
                value = text.mid(spaces);
            }
            grid.RunCellEdit(row, column, [&] { SetPropertyVariant(*object, m_columns[column], value); });
        }
    }
    transaction.Commit(tr("Modify object"));
}

void ObjectGridView::SplitEmptyRows(int row, domain::Object* newObject)
{
    const Table& grid = *GetGrid();
    int looked = 0;
    for (int below = row + 1; below < grid.GetRowCount(); ++below) {
        ++looked;
        domain::Object* owner = GetObjectOfRow(below);
        if (owner == nullptr) {
            continue;
        }
        const int blanks = owner->GetPropertyValue<int>(m_emptyRowsProperty, 0);
        if (blanks != 0) {
            owner->SetProperty(m_emptyRowsProperty.GetName(), looked - 1);
            newObject->SetProperty(m_emptyRowsProperty.GetName(), blanks - looked);
        }
        return;
    }
}

// --- rows ---

void ObjectGridView::InsertRows()
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) {
        return;
    }
    for (int row = rows.front(); row < GetGrid()->GetRowCount(); ++row) {
        if (domain::Object* object = GetObjectOfRow(row)) {
            Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
            object->SetProperty(m_emptyRowsProperty.GetName(), object->GetPropertyValue<int>(m_emptyRowsProperty, 0) +
                                                                   static_cast<int>(rows.size()));
            transaction.Commit(tr("Insert rows"));
            return;
        }
    }
}

void ObjectGridView::DeleteRows()
{
    const std::vector<int> rows = GetSelectedRows();
    ObjectSet objects;
    // Each blank row belongs to the first object below it, so each owner loses its own.
    std::map<domain::Object*, int> blanksOfOwner;
    const int rowCount = GetGrid()->GetRowCount();
    for (const int row : rows) {
        if (domain::Object* object = GetObjectOfRow(row)) {
            objects.insert(object);
            continue;
        }
        for (int below = row + 1; below < rowCount; ++below) {
            if (domain::Object* owner = GetObjectOfRow(below)) {
                ++blanksOfOwner[owner];
                break;
            }
        }
    }
    if (objects.empty() && blanksOfOwner.empty()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const auto& [owner, count] : blanksOfOwner) {
        owner->SetProperty(m_emptyRowsProperty.GetName(),
                           std::max(0, owner->GetPropertyValue<int>(m_emptyRowsProperty, 0) - count));
    }
    if (!objects.empty()) {
        const auto& remove = GetViewDialogs().removeObjects;
        // Cancelled, or nobody to ask: the blank-row change goes back with the transaction.
        if (!remove || !remove(objects, this)) {
            return;
        }
    }
    // The grid lets go of the rows with the view: its rebuild would keep their highlight on
    // the rows that take their place.
    GetGrid()->clearSelection();
    SetSelection(ObjectSet());
    transaction.Commit(tr("Delete rows"));
}

bool ObjectGridView::ConfirmIndent(const std::vector<int>& rows)
{
    // The parents that the indent finds are those of the indent itself: it is tried and taken
    // back, and what the new sum tasks would lose is read from them as they are.
    std::unordered_map<const domain::Object*, const domain::Object*> formerParents;
    for (const int row : rows) {
        if (const domain::Object* object = GetObjectOfRow(row)) {
            formerParents.emplace(object, object->parent());
        }
    }
    std::vector<const domain::Task*> newSumTasks;
    {
        Transaction trial = StartTransaction(TransactionFlags::None);
        ChangeIndent(rows, 1);
        for (const auto& [object, formerParent] : formerParents) {
            const auto* parent = dynamic_cast<const domain::Task*>(object->parent());
            if (parent == nullptr || parent == formerParent ||
                std::find(newSumTasks.begin(), newSumTasks.end(), parent) != newSumTasks.end()) {
                continue;
            }
            // A task that had children keeps one that the indent did not bring.
            const bool wasLeaf = std::all_of(
                parent->children().begin(), parent->children().end(), [&](const domain::Object* child) {
                    const auto moved = formerParents.find(child);
                    return dynamic_cast<const domain::Task*>(child) == nullptr ||
                           (moved != formerParents.end() && moved->second != parent);
                });
            if (wasLeaf) {
                newSumTasks.push_back(parent);
            }
        }
    }
    std::erase_if(newSumTasks, [](const domain::Task* task) {
        const domain::Task::HaulList& incoming = task->incomingHauls.Get();
        return task->GetMaterial() == task->GetProject().nullMaterial() && !task->GetQuantity() &&
               incoming.empty() && task->GetOutgoingHauls().empty();
    });
    if (newSumTasks.empty()) {
        return true;
    }
    const auto& confirm = GetViewDialogs().confirmSumTasks;
    return confirm && confirm(newSumTasks, this);
}

void ObjectGridView::IndentObjects()
{
    const std::vector<int> rows = GetSelectedRows();
    if (!ConfirmIndent(rows)) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    StoreRowOrder();
    ChangeIndent(rows, 1);
    transaction.Commit(tr("Indent objects"));
}

void ObjectGridView::OutdentObjects()
{
    const std::vector<int> rows = GetSelectedRows();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    StoreRowOrder();
    ChangeIndent(rows, -1);
    transaction.Commit(tr("Outdent objects"));
}

void ObjectGridView::ChangeIndent(const std::vector<int>& rows, int levels)
{
    if (levels == 0) {
        return;
    }
    const Table& grid = *GetGrid();
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    for (const int i : sorted) {
        domain::Object* object = GetObjectOfRow(i);
        if (object == nullptr) {
            continue;
        }
        const int level = grid.GetRowLevel(i);
        const int target = level + levels;
        domain::Object* parent = nullptr;
        if (target == 0) {
            domain::Project* project = GetProject();
            parent = project != nullptr ? project->GetRoot(m_classId) : nullptr;
        } else {
            for (int j = i - 1; j >= 0; --j) {
                domain::Object* above = GetObjectOfRow(j);
                if (above == nullptr) {
                    continue;
                }
                const int aboveLevel = GetTreeLevel(*above);
                if (aboveLevel + 1 == target) {
                    parent = above;
                    break;
                }
                if (aboveLevel < target - 1) {
                    break;
                }
            }
        }
        if (parent == nullptr) {
            continue;
        }
        domain::Object* former = object->parent();
        object->parent.Set(parent);
        if (levels < 0) {
            // An outdented object stays where its row was: right after the branch it left.
            while (former != nullptr && former->parent() != parent) {
                former = former->parent();
            }
            if (former != nullptr) {
                const domain::ObjectList& siblings = parent->children();
                auto next = std::find(siblings.begin(), siblings.end(), former);
                if (next != siblings.end()) {
                    ++next;
                }
                parent->MoveChild(*object, next != siblings.end() ? *next : nullptr);
            }
            for (int j = i + 1; j < grid.GetRowCount() && grid.GetRowLevel(j) >= level; ++j) {
                if (grid.GetRowLevel(j) != level) {
                    continue;
                }
                if (domain::Object* sibling = GetObjectOfRow(j)) {
                    sibling->parent.Set(object);
                }
            }
        }
    }
}

void ObjectGridView::OnGridRowMoved(int from, int to)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    domain::Object* moved = GetObjectOfRow(from);
    if (moved == nullptr) {
        // The rebuild puts the dragged header back.
        ScheduleRefresh();
        return;
    }
    const int target = to > from ? to + 1 : to;
    domain::Object* before = GetObjectOfRow(target);
    domain::Object* parent = nullptr;
    if (before != nullptr) {
        parent = before->parent();
    } else if (domain::Project* project = GetProject()) {
        parent = project->GetRoot(m_classId);
    }
    if (parent == nullptr) {
        ScheduleRefresh();
        return;
    }
    if (moved->parent() != parent) {
        moved->parent.Set(parent);
    }
    parent->MoveChild(*moved, before);
    Table& grid = *GetGrid();
    grid.GetModel().moveRows(QModelIndex(), from, 1, QModelIndex(), target);
    StoreRowOrder();
    transaction.Commit(tr("Move row"));
}

// --- expansion and heights ---

void ObjectGridView::SetExpanded(const std::vector<domain::Object*>& objects, bool expanded, const QString& message)
{
    if (objects.empty()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : objects) {
        object->SetProperty(m_expandedProperty.GetName(), expanded);
    }
    transaction.Commit(message);
}

void ObjectGridView::ExpandGridRow(int row)
{
    if (m_updating) {
        return;
    }
    if (domain::Object* object = GetObjectOfRow(row)) {
        SetExpanded({object}, true, tr("Expand row"));
    }
}

void ObjectGridView::CollapseGridRow(int row)
{
    if (m_updating) {
        return;
    }
    if (domain::Object* object = GetObjectOfRow(row)) {
        SetExpanded({object}, false, tr("Collapse row"));
    }
}

void ObjectGridView::ExpandAll()
{
    SetExpanded(GetRowObjects(), true, tr("Expand all"));
}

void ObjectGridView::CollapseAll()
{
    SetExpanded(GetRowObjects(), false, tr("Collapse all"));
}

void ObjectGridView::Expand()
{
    SetExpanded(std::vector<domain::Object*>(GetSelection().begin(), GetSelection().end()), true, tr("Expand"));
}

void ObjectGridView::Collapse()
{
    SetExpanded(std::vector<domain::Object*>(GetSelection().begin(), GetSelection().end()), false, tr("Collapse"));
}

void ObjectGridView::OnGridRowResized(int row)
{
    domain::Object* object = GetObjectOfRow(row);
    if (object == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    object->SetProperty(m_rowHeightProperty.GetName(), GetGrid()->rowHeight(row));
    transaction.Commit(tr("Change row height"));
}

}  // namespace mw::gui

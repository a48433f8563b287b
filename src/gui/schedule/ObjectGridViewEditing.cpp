// Editing in the object-grid view: typed cells (new objects in blank rows), blank rows,
// indentation, dragged rows, expansion and row heights.

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <set>
#include <unordered_map>
#include <vector>

#include <QHeaderView>
#include <QTimer>

#include "domain/core/Exception.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "domain/locations/Material.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskParents.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/views/ViewDialogs.h"
#include "utils/Exception.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

constexpr int kEditObjectRole = Qt::UserRole + 2;

qsizetype CountLeadingSpaces(const QString& text)
{
    qsizetype spaces = 0;
    while (spaces < text.size() && text[spaces] == QLatin1Char(' ')) {
        ++spaces;
    }
    return spaces;
}

/// The outline levels that a name typed with leading spaces indents its row by: one per four.
int CountIndentLevels(const QString& text)
{
    return static_cast<int>(CountLeadingSpaces(text) / 4);
}

/// Whether an edit of the grid writes the cell into its row's object: a property column's
/// cell that is editable and enabled.
bool IsWrittenCell(const GraphicalView::Table& grid, qsizetype columns, int row, int column)
{
    return column >= 0 && column < columns && grid.IsEditable(row, column) && grid.IsEnabled(row, column);
}

/// Where ChangeIndent puts the objects of rows, worked out from the grid and the tree as the
/// moves planned before it leave them, without moving anything: the indent's question comes
/// before any change, and ChangeIndent makes the moves the question was asked about.
class IndentPlan {
public:
    /// One row's move: the new parent (null: the row stays), and the siblings that an
    /// outdented object adopts.
    struct Move {
        domain::Object* parent = nullptr;
        std::vector<domain::Object*> adopted;
    };

    explicit IndentPlan(const ObjectGridView& view) : m_view(view), m_grid(*view.GetGrid()) {}

    /// ChangeIndent of the row by `levels` after the moves planned before. A blank row
    /// stands for the object that a cell typed into it makes there.
    Move Plan(int row, int levels)
    {
        domain::Object* object = m_view.GetObjectOfRow(row);
        const int level = m_grid.GetRowLevel(row);
        const int target = level + levels;
        Move move;
        bool found = false;
        if (levels != 0) {
            std::tie(move.parent, found) = FindParent(row, target);
        }
        if (object == nullptr) {
            m_newRowLevels[row] = found ? target : GetPlacedLevel(row);
            m_record.emplace_back(serialization::ObjectIdType(),
                                  move.parent != nullptr ? move.parent->GetObjectId() : serialization::ObjectIdType());
            // The object a blank row gets is of the view's class.
            NoteChild(move.parent, m_view.GetClassId() == domain::Task::GetStaticClassId());
            return move;
        }
        if (move.parent == nullptr) {
            return move;
        }
        m_parents[object] = move.parent;
        Record(*object, *move.parent);
        NoteChild(move.parent, dynamic_cast<const domain::Task*>(object) != nullptr);
        if (levels < 0) {
            for (int j = row + 1; j < m_grid.GetRowCount() && m_grid.GetRowLevel(j) >= level; ++j) {
                domain::Object* sibling = m_grid.GetRowLevel(j) == level ? m_view.GetObjectOfRow(j) : nullptr;
                if (sibling != nullptr) {
                    move.adopted.push_back(sibling);
                    m_parents[sibling] = object;
                    Record(*sibling, *object);
                    NoteChild(object, dynamic_cast<const domain::Task*>(sibling) != nullptr);
                }
            }
        }
        return move;
    }

    /// The tasks that a planned move gives a child task while they have none, each once, in
    /// the order the moves reach them.
    const std::vector<const domain::Task*>& GetNewSumTasks() const { return m_newSumTasks; }
    /// The planned moves of tasks, in order, for the check of their new parents.
    const std::vector<domain::TaskParentChange>& GetTaskMoves() const { return m_taskMoves; }
    /// Every planned move as the ids of the object (nil: a blank row's) and its new parent
    /// (nil: none found), in order: two plans with equal records make the same change.
    const std::vector<std::pair<serialization::ObjectIdType, serialization::ObjectIdType>>& GetRecord() const
    {
        return m_record;
    }

private:
    /// The object that row `j` holds, or will hold as planned; its level in the tree.
    std::pair<domain::Object*, std::optional<int>> GetRowObject(int j) const
    {
        if (domain::Object* object = m_view.GetObjectOfRow(j)) {
            return {object, GetLevel(*object)};
        }
        const auto made = m_newRowLevels.find(j);
        return {nullptr, made != m_newRowLevels.end() ? std::optional<int>(made->second) : std::nullopt};
    }

    /// The new parent at the outline level `target` for the row, and whether one was found:
    /// an object still to be made counts, though it is not there to return.
    std::pair<domain::Object*, bool> FindParent(int row, int target) const
    {
        if (target == 0) {
            domain::Project* project = GetProject();
            domain::Object* root = project != nullptr ? project->GetRoot(m_view.GetClassId()) : nullptr;
            return {root, root != nullptr};
        }
        for (int j = row - 1; j >= 0; --j) {
            const auto [above, aboveLevel] = GetRowObject(j);
            if (!aboveLevel) {
                continue;
            }
            if (*aboveLevel + 1 == target) {
                return {above, true};
            }
            if (*aboveLevel < target - 1) {
                break;
            }
        }
        return {nullptr, false};
    }

    /// Levels below the class's root, as the planned moves leave the tree: 0 for an object
    /// directly under the root task, the root location or the project.
    int GetLevel(const domain::Object& object) const
    {
        int ancestors = 0;
        for (const domain::Object* p = GetParent(object); p != nullptr; p = GetParent(*p)) {
            ++ancestors;
        }
        return std::max(0, ancestors - 2);
    }

    const domain::Object* GetParent(const domain::Object& object) const
    {
        const auto planned = m_parents.find(&object);
        return planned != m_parents.end() ? planned->second : object.parent();
    }

    /// The level of the object that a blank row gets before any indent: beside the object the
    /// row belongs to, else under the object of the row's parent row.
    int GetPlacedLevel(int row) const
    {
        for (int below = row; below < m_grid.GetRowCount(); ++below) {
            if (const domain::Object* owner = m_view.GetObjectOfRow(below)) {
                return GetLevel(*owner);
            }
        }
        const domain::Object* parent = m_view.GetObjectOfRow(m_grid.GetRowParent(row));
        return parent != nullptr ? GetLevel(*parent) + 1 : 0;
    }

    void Record(domain::Object& object, domain::Object& parent)
    {
        m_record.emplace_back(object.GetObjectId(), parent.GetObjectId());
        if (auto* task = dynamic_cast<domain::Task*>(&object)) {
            m_taskMoves.push_back({task, dynamic_cast<domain::Task*>(&parent)});
        }
    }

    void NoteChild(const domain::Object* parent, bool childIsTask)
    {
        const auto* task = dynamic_cast<const domain::Task*>(parent);
        if (childIsTask && task != nullptr && !task->IsSumTask() &&
            std::find(m_newSumTasks.begin(), m_newSumTasks.end(), task) == m_newSumTasks.end()) {
            m_newSumTasks.push_back(task);
        }
    }

    const ObjectGridView& m_view;
    const GraphicalView::Table& m_grid;
    /// The planned parents of the moved objects.
    std::unordered_map<const domain::Object*, domain::Object*> m_parents;
    /// The levels of the objects that blank rows will get.
    std::unordered_map<int, int> m_newRowLevels;
    std::vector<const domain::Task*> m_newSumTasks;
    std::vector<domain::TaskParentChange> m_taskMoves;
    std::vector<std::pair<serialization::ObjectIdType, serialization::ObjectIdType>> m_record;
};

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

bool ObjectGridView::AskAboutTypedIndents(int topRow, int bottomRow, int leftColumn, int rightColumn)
{
    if (m_typedIndentAgreed) {
        return true;
    }
    // What the edit found: the typed values, the rows' objects and the tasks that the names'
    // leading spaces would make sum tasks.
    struct Survey {
        std::vector<QVariant> values;
        std::vector<serialization::ObjectIdType> rowObjects;
        std::vector<const domain::Task*> newSumTasks;
        std::vector<domain::TaskParentChange> taskMoves;
        std::vector<std::pair<serialization::ObjectIdType, serialization::ObjectIdType>> record;
        /// Whether the task moves pass the check of their new parents.
        bool movesValid = true;
        /// The question's title: the Parent column's where a Parent was chosen.
        QString title;
    };
    const auto survey = [this, topRow, bottomRow, leftColumn, rightColumn] {
        const Table& grid = *GetGrid();
        Survey found;
        IndentPlan plan(*this);
        // Tasks given a Parent in the grid, as the Properties pane gives one.
        std::vector<domain::TaskParentChange> parentChanges;
        for (int row = topRow; row <= bottomRow; ++row) {
            domain::Object* object = GetObjectOfRow(row);
            found.rowObjects.push_back(object != nullptr ? object->GetObjectId() : serialization::ObjectIdType());
            std::optional<int> levels;
            for (int column = leftColumn; column <= rightColumn; ++column) {
                if (!IsWrittenCell(grid, m_columns.size(), row, column)) {
                    continue;
                }
                const QVariant value = grid.GetData(row, column);
                found.values.push_back(value);
                auto* task = dynamic_cast<domain::Task*>(object);
                if (task != nullptr && m_columns[column] == QLatin1String("taskParent")) {
                    auto* parent = dynamic_cast<domain::Task*>(ToObject(value));
                    if (parent != nullptr && parent != task->GetTaskParent()) {
                        parentChanges.push_back({task, parent});
                    }
                }
                levels = value.userType() == qMetaTypeId<HierarchyItem>()
                             ? CountIndentLevels(value.value<HierarchyItem>().text)
                             : levels.value_or(0);
            }
            if (levels) {
                plan.Plan(row, *levels);
            }
        }
        std::vector<const domain::Task*> parents = plan.GetNewSumTasks();
        found.taskMoves = plan.GetTaskMoves();
        found.record = plan.GetRecord();
        for (const domain::TaskParentChange& change : parentChanges) {
            parents.push_back(change.parent);
            found.taskMoves.push_back(change);
            found.record.emplace_back(change.task->GetObjectId(), change.parent->GetObjectId());
        }
        found.newSumTasks = FindLosingSumTasks(parents);
        found.title = parentChanges.empty() ? tr("Indent") : tr("Parent");
        std::vector<domain::TaskGraph::LinkEnds> moves;
        for (const domain::TaskParentChange& move : found.taskMoves) {
            moves.emplace_back(move.task, move.parent);
        }
        found.movesValid = moves.empty() || domain::CanSetTaskParents(*GetProject(), moves);
        return found;
    };
    const Survey typed = survey();
    if (typed.newSumTasks.empty() && typed.movesValid) {
        return true;
    }
    // Asked once the cell's editor has closed: a question over the open editor would close it
    // under the grid's feet. The edit then goes on as typed, or the cells show the objects.
    QTimer::singleShot(0, this, [this, survey, typed, topRow, bottomRow, leftColumn, rightColumn] {
        RunBehindBarrier([&] {
            // The grid may change while the question waits: the edit goes on only when it
            // still does what was asked, and a changed plan is asked about again.
            Survey asked = survey();
            while (true) {
                if (asked.values != typed.values || asked.rowObjects != typed.rowObjects ||
                    !CheckTaskParents(asked.taskMoves, asked.title, this) ||
                    !ConfirmNewSumTasks(asked.newSumTasks, asked.title, this)) {
                    ScheduleRefresh();
                    return;
                }
                Survey now = survey();
                if (now.values == asked.values && now.rowObjects == asked.rowObjects && now.record == asked.record &&
                    now.newSumTasks == asked.newSumTasks) {
                    break;
                }
                asked = std::move(now);
            }
            const utils::ScopedValueRollback agreed(m_typedIndentAgreed, true);
            OnGridModify(topRow, bottomRow, leftColumn, rightColumn);
        });
    });
    return false;
}

void ObjectGridView::OnGridModify(int topRow, int bottomRow, int leftColumn, int rightColumn)
{
    // Cells that an update fills read from the objects: nothing to write back.
    if (m_modifying || m_updating) {
        return;
    }
    // Leading spaces in a name indent the row's object: asked before anything changes.
    if (!AskAboutTypedIndents(topRow, bottomRow, leftColumn, rightColumn)) {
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
            if (!IsWrittenCell(grid, m_columns.size(), row, column)) {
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
                const int levels = CountIndentLevels(text);
                ChangeIndent({row}, levels);
                value = text.mid(CountLeadingSpaces(text));
            }
            grid.RunCellEdit(row, column, [&] { WriteCell(*object, column, value); });
        }
    }
    transaction.Commit(tr("Modify object"));
    ShowRowsFromObjects(topRow, bottomRow);
}

void ObjectGridView::WriteCell(domain::Object& object, int column, const QVariant& value)
{
    try {
        SetPropertyVariant(object, m_columns[column], value);
    } catch (const domain::Exception& error) {
        // A task's material gives its quantity the unit: a quantity in another unit, as a row
        // copied from a grid that leaves out the material carries it, needs the material first.
        const auto* task = dynamic_cast<const domain::Task*>(&object);
        if (error.GetCode() != domain::ExceptionCode::INCOMPATIBLE_UNITS || task == nullptr ||
            m_columns[column] != QLatin1String("quantity_u")) {
            throw;
        }
        const domain::Material* material = task->GetMaterial();
        const QString unit = QString::fromStdString(domain::MaterialUnit{material}());
        const QString need =
            material == nullptr || material == task->GetProject().nullMaterial() || unit.isEmpty()
                ? tr("The task has no material, which gives its quantity the unit.")
                : tr("The task's material \"%1\" is measured in %2.")
                      .arg(QString::fromStdString(material->GetName()), unit);
        MW_THROW(Exception(MakeReasonText(error) + QLatin1Char('\n') + need + QLatin1Char(' ') +
                           tr("Give the task its material first, in a Material column or in Properties.")));
    }
}

void ObjectGridView::ShowRowsFromObjects(int topRow, int bottomRow)
{
    // A value an object did not take as typed (trimmed, the generated name again, not its to
    // change) records no change and so no refresh: the rows are read again from the objects
    // once the edit is over.
    serialization::ObjectIdSet edited;
    for (int row = topRow; row <= bottomRow; ++row) {
        if (const domain::Object* object = GetObjectOfRow(row)) {
            edited.insert(object->GetObjectId());
        }
    }
    if (edited.empty()) {
        return;
    }
    QTimer::singleShot(0, this, [this, edited] {
        RunBehindBarrier([&] { Refresh(serialization::DiffStats({}, {}, edited)); });
    });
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

std::optional<std::vector<int>> ObjectGridView::ConfirmIndent(int levels)
{
    const QString title = levels > 0 ? tr("Indent") : tr("Outdent");
    // ChangeIndent's plan of the selected rows, which passes over blank rows as it does.
    struct Planned {
        std::vector<int> rows;
        std::vector<const domain::Task*> newSumTasks;
        std::vector<domain::TaskParentChange> taskMoves;
        std::vector<std::pair<serialization::ObjectIdType, serialization::ObjectIdType>> record;
    };
    const auto plan = [this, levels] {
        Planned planned{GetSelectedRows(), {}, {}, {}};
        IndentPlan moves(*this);
        for (const int row : planned.rows) {
            if (GetObjectOfRow(row) != nullptr) {
                moves.Plan(row, levels);
            }
        }
        planned.newSumTasks = moves.GetNewSumTasks();
        planned.taskMoves = moves.GetTaskMoves();
        planned.record = moves.GetRecord();
        return planned;
    };
    Planned asked = plan();
    while (true) {
        if (!CheckTaskParents(asked.taskMoves, title, this) || !ConfirmNewSumTasks(asked.newSumTasks, title, this)) {
            return std::nullopt;
        }
        // The grid may change while the question waits: the command goes on with rows that
        // still make the moves asked about, and a changed plan is asked about again.
        Planned now = plan();
        if (now.record == asked.record && now.newSumTasks == asked.newSumTasks) {
            return now.rows;
        }
        asked = std::move(now);
    }
}

void ObjectGridView::IndentObjects()
{
    const std::optional<std::vector<int>> rows = ConfirmIndent(1);
    if (!rows) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    StoreRowOrder();
    ChangeIndent(*rows, 1);
    transaction.Commit(tr("Indent objects"));
}

void ObjectGridView::OutdentObjects()
{
    const std::optional<std::vector<int>> rows = ConfirmIndent(-1);
    if (!rows) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    StoreRowOrder();
    ChangeIndent(*rows, -1);
    transaction.Commit(tr("Outdent objects"));
}

void ObjectGridView::ChangeIndent(const std::vector<int>& rows, int levels)
{
    if (levels == 0) {
        return;
    }
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    IndentPlan plan(*this);
    for (const int i : sorted) {
        domain::Object* object = GetObjectOfRow(i);
        if (object == nullptr) {
            continue;
        }
        const IndentPlan::Move move = plan.Plan(i, levels);
        domain::Object* parent = move.parent;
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
            for (domain::Object* sibling : move.adopted) {
                sibling->parent.Set(object);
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

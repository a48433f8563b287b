/*
 * Shows a root location layout as a two-level tree and turns each user action on it into a change
 * of the model. Update() fills the tree from the model, and each row carries its layout, which the
 * handlers read back through GetItemLayout(). A handler opens a transaction, changes the layouts,
 * commits and then asks for a rebuild, so the rows are a view and never the source of truth.
 * Filling the tree raises the same signals as a user's edit or drop, so m_updating and a signal
 * blocker keep the handlers quiet meanwhile.
 */
#include "gui/panels/locations/LocationLayoutWidget.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/core/Quantity.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/widgets/NumberEdit.h"
#include "presentation/charts/LocationLayout.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// The values are the tree's column numbers and must keep the order of the header labels set in the
// constructor. LocationColumn holds two objects: the location under Qt::EditRole and the layout of
// the row under Qt::UserRole.
enum Column : int { LocationColumn = 0, ColorColumn = 1, ScaleColumn = 2, StationColumn = 3, StackColumn = 4 };

// Yields null for a null item and for a row whose stored object is no layout, so callers test the
// result instead of the item.
presentation::LocationLayout* GetItemLayout(const QTreeWidgetItem* item)
{
    return item != nullptr ? dynamic_cast<presentation::LocationLayout*>(ToObject(item->data(LocationColumn, Qt::UserRole)))
                           : nullptr;
}

/// The main layout of a main or side layout.
presentation::LocationLayout* GetMainLayout(presentation::LocationLayout* layout)
{
    // A main layout is returned at once, a side layout leads up to its main layout, and a chain
    // that ends without one gives null.
    while (layout != nullptr && !layout->IsMainLocation()) {
        layout = dynamic_cast<presentation::LocationLayout*>(layout->parent());
    }
    return layout;
}

// Pairs the bare number with the project's length unit, so that the cell holds a quantity and not
// just a number.
QVariant MakeStation(const presentation::LocationLayout& layout, double station)
{
    return ToVariant(domain::Variant(domain::Quantity(station, layout.GetProject().lengthUnit.Get())));
}

// Reads a cell whether it holds a NumberItem or a plain value. An empty NumberItem, an empty cell
// or a value that doesn't convert counts as 0.0.
double ToNumber(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<NumberItem>()) {
        return value.value<NumberItem>().value.value_or(0.0);
    }
    return value.toDouble();
}

}  // namespace

LocationLayoutWidget::LocationLayoutWidget(presentation::LocationLayout& layout, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent), m_layout(&layout), m_tree(new QTreeWidget(this))
{
    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addAction = toolBar->addAction(MakeIcon(QStringLiteral("add_main_road.png")), tr("Add locations"), this,
                                     [this] { RunCommand([this] { OnAddLocations(); }); });
    m_insertSideAction = toolBar->addAction(MakeIcon(QStringLiteral("generate_side_roads.png")),
                                            tr("Insert side locations"), this,
                                            [this] { RunCommand([this] { OnInsertSideLocations(); }); });
    m_removeAction = toolBar->addAction(MakeIcon(QStringLiteral("remove.png")), tr("Remove locations"), this,
                                        [this] { RunCommand([this] { OnRemoveLocations(); }); });
    auto* box = new QVBoxLayout(this);
    box->addWidget(toolBar);
    box->addWidget(m_tree);

    m_tree->setHeaderLabels({tr("Location"), tr("Color"), tr("Scale"), tr("Station"), tr("Stack Station")});
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Several rows can be selected, so the insert and remove handlers loop over the selection,
    // while adding looks at its first row only.
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only moves of the tree's own rows: drops from elsewhere are refused.
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setDragEnabled(true);
    m_tree->viewport()->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDefaultDropAction(Qt::MoveAction);
    auto* delegate = new ItemDelegate(m_tree);
    delegate->m_placeholderMode = 0;
    m_tree->setItemDelegate(delegate);

    // A double click opens an editor, and itemChanged then brings the finished edit back to the
    // model.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &LocationLayoutWidget::OnItemDoubleClicked);
    connect(m_tree, &QTreeWidget::itemChanged, this, &LocationLayoutWidget::OnItemChanged);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &LocationLayoutWidget::OnContextMenu);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &LocationLayoutWidget::UpdateActions);
    // A drop is noticed by the rows it inserts. This signal comes from the tree's model, not from
    // the tree, so blocking the tree's signals does not stop it.
    connect(m_tree->model(), &QAbstractItemModel::rowsInserted, this, &LocationLayoutWidget::OnRowsInserted);
    Update();
}

void LocationLayoutWidget::Update()
{
    // The former value is put back at the end, so an Update() that runs inside another one does
    // not clear the flag too early.
    const bool updating = m_updating;
    m_updating = true;
    {
        // Holds back itemChanged and itemSelectionChanged while the rows are replaced; otherwise
        // each cell written below would be taken for a user's edit. UpdateActions() is therefore
        // called by hand afterwards.
        const QSignalBlocker blocker(m_tree);
        m_tree->clear();
        for (const presentation::LocationLayout* child : m_layout->GetSideLayouts()) {
            Add(m_tree->invisibleRootItem(), child);
        }
        m_tree->expandAll();
    }
    UpdateActions();
    m_updating = updating;
}

// Recurses one level: a main layout adds its side layouts below its own row. The new item joins
// the tree as soon as it is constructed, so the method counts on the caller having set m_updating
// and blocked the tree's signals, as Update() does.
void LocationLayoutWidget::Add(QTreeWidgetItem* parentItem, const presentation::LocationLayout* config)
{
    ASSERT(!config->IsRoot());
    auto* item = new QTreeWidgetItem(parentItem);
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    const domain::Location* location = config->location();
    // A layout without a location still gets a row, with its name and color cells left empty.
    if (location != nullptr) {
        item->setData(LocationColumn, Qt::EditRole, MakeObjectItemVariant(location));
        item->setData(ColorColumn, Qt::EditRole, GetObjectColor(*location, 1.0, false));
    }
    item->setData(LocationColumn, Qt::UserRole, MakeObjectItemVariant(config));
    NumberItem scale;
    scale.value = config->scale();
    scale.type = NumberEdit::Percentage;
    item->setData(ScaleColumn, Qt::EditRole, QVariant::fromValue(scale));
    // A main layout has no station of its own in this tree: its station and stack cells stay
    // empty, and only side layouts go on to the code below.
    if (config->IsMainLocation()) {
        for (const presentation::LocationLayout* side : config->GetSideLayouts()) {
            Add(item, side);
        }
        return;
    }
    item->setData(StationColumn, Qt::EditRole, MakeStation(*config, config->stationParent()));
    const std::optional<double> stack = config->stackStation();
    // The check box tells whether the optional stack station is set, so a set value of 0 stays
    // distinct from none.
    item->setCheckState(StackColumn, stack ? Qt::Checked : Qt::Unchecked);
    if (stack) {
        item->setData(StackColumn, Qt::EditRole, MakeStation(*config, *stack));
    }
}

// One fitting row is enough: a main layout whose location exists and has at least one
// intersection. Side layouts in the selection don't count.
bool LocationLayoutWidget::CanInsertSideLocations() const
{
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        const presentation::LocationLayout* layout = GetItemLayout(item);
        if (layout != nullptr && layout->IsMainLocation() && layout->location() != nullptr &&
            !layout->location()->GetIntersections(true, true).empty()) {
            return true;
        }
    }
    return false;
}

void LocationLayoutWidget::UpdateActions()
{
    m_insertSideAction->setEnabled(CanInsertSideLocations());
    m_removeAction->setEnabled(!m_tree->selectedItems().isEmpty());
    m_addAction->setEnabled(true);
}

void LocationLayoutWidget::OnAddLocations()
{
    // New layouts go below the first selected row if that is a main layout. With nothing selected,
    // or a side layout first, they become main layouts under the root.
    presentation::LocationLayout* target = m_layout;
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (!selected.isEmpty()) {
        presentation::LocationLayout* first = GetItemLayout(selected.front());
        if (first != nullptr && first->IsMainLocation()) {
            target = first;
        }
    }
    std::unordered_set<domain::Location*> candidates;
    for (domain::Location* location : m_layout->GetProject().GetLocations(true)) {
        candidates.insert(location);
    }
    // Only locations already directly below the target are left out, so a location used under one
    // main layout can still be chosen for another.
    for (const presentation::LocationLayout* child : target->GetSideLayouts()) {
        candidates.erase(const_cast<domain::Location*>(child->location()));
    }
    const std::unordered_set<domain::Location*> chosen =
        SelectObjects<domain::Location>(this, candidates, ObjectSelectionDialog::AllowNew);
    // Returning before the transaction starts means that a cancelled or empty choice leaves no
    // step behind.
    if (chosen.empty()) {
        return;
    }
    // The chosen set has no order: the new layouts follow the locations' names.
    const std::vector<const domain::Object*> sorted =
        SortObjectsByName(std::unordered_set<const domain::Object*>(chosen.begin(), chosen.end()));
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const domain::Object* location : sorted) {
        (new presentation::LocationLayout(*target, static_cast<const domain::Location&>(*location)))->NotifyCreated();
    }
    transaction.Commit(tr("Add location layouts"));
    RequestUpdate();
}

// Handles each selected main layout within a single transaction and passes over selected side
// layouts.
void LocationLayoutWidget::OnInsertSideLocations()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        presentation::LocationLayout* layout = GetItemLayout(item);
        if (layout != nullptr && layout->IsMainLocation()) {
            layout->GenerateSideLocations();
        }
    }
    transaction.Commit(tr("Insert side locations"));
    RequestUpdate();
}

void LocationLayoutWidget::OnRemoveLocations()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        // A side layout goes with its main layout, which may have gone earlier in this loop.
        if (presentation::LocationLayout* layout = GetItemLayout(item)) {
            layout->Destroy();
        }
    }
    transaction.Commit(tr("Remove location layouts"));
    RequestUpdate();
}

// Edit triggers are switched off for the tree, so editItem() here is what opens an editor. Scale
// can be edited on every row, station and stack station on side layouts only, since main rows have
// no such values.
void LocationLayoutWidget::OnItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    const presentation::LocationLayout* layout = GetItemLayout(item);
    const bool side = layout != nullptr && !layout->IsMainLocation();
    if (column == ScaleColumn || (side && (column == StationColumn || column == StackColumn))) {
        m_tree->editItem(item, column);
    }
}

// Runs for a finished cell edit and also for a click on the stack check box, which changes the
// item without an editor.
void LocationLayoutWidget::OnItemChanged(QTreeWidgetItem* item, int column)
{
    RunCommand([&] {
        presentation::LocationLayout* layout = GetItemLayout(item);
        if (layout == nullptr) {
            return;
        }
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        const QVariant value = item->data(column, Qt::EditRole);
        switch (column) {
        case ScaleColumn:
            layout->scale.Set(ToNumber(value));
            transaction.Commit(tr("Change: Scale"));
            break;
        case StationColumn:
            layout->stationParent.Set(ToNumber(value));
            transaction.Commit(tr("Change: Station"));
            break;
        case StackColumn:
            // The box decides before the number does: unticked stores no value, whatever the cell
            // holds, and ticked with an empty cell stores 0.0.
            layout->stackStation.Set(item->checkState(StackColumn) == Qt::Checked ? std::optional<double>(ToNumber(value))
                                                                                 : std::nullopt);
            transaction.Commit(tr("Change: Stack"));
            break;
        // The other columns store nothing and commit nothing.
        default:
            break;
        }
    });
    // Stands outside the command, so the tree is rebuilt from the model also when the command
    // returned early.
    RequestUpdate();
}

void LocationLayoutWidget::OnContextMenu(const QPoint& position)
{
    QMenu menu(this);
    menu.addAction(m_addAction);
    if (!m_tree->selectedItems().isEmpty()) {
        // The menu leaves the action out where the tool bar only disables it; both follow the same
        // test.
        if (CanInsertSideLocations()) {
            menu.addAction(m_insertSideAction);
        }
        menu.addAction(m_removeAction);
    }
    menu.exec(m_tree->viewport()->mapToGlobal(position));
    Update();
}

// Turns a drop into a change of the model: the tree has already inserted the rows, and their new
// place gives the new parent and order.
void LocationLayoutWidget::OnRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Rows inserted by Update() describe the model already and must not be written back to it.
    if (m_updating) {
        return;
    }
    // However the drop ends, the tree shows the model again, never a state it refused.
    struct RebuildGuard {
        LocationLayoutWidget& widget;
        ~RebuildGuard() { widget.RequestUpdate(); }
    } guard{*this};
    RunCommand([&] {
        QTreeWidgetItem* parentItem = parent.isValid() ? m_tree->itemFromIndex(parent) : m_tree->invisibleRootItem();
        // A drop at the top level makes main layouts. A drop on or between side rows is led up to
        // their main layout, which keeps the tree at two levels.
        presentation::LocationLayout* target = parent.isValid() ? GetMainLayout(GetItemLayout(parentItem)) : m_layout;
        if (parentItem == nullptr || target == nullptr) {
            return;
        }
        // The row just behind the inserted ones marks the place. With rows 2 to 3 inserted among
        // six children, that is child 4; with rows 4 to 5 there is none, and null is passed on.
        presentation::LocationLayout* position =
            last + 1 < parentItem->childCount() ? GetItemLayout(parentItem->child(last + 1)) : nullptr;
        // The marker is useful only as a child of the target. Below a side row the neighbour may
        // belong elsewhere, so it is dropped.
        if (position != nullptr && position->parent() != target) {
            position = nullptr;
        }
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        for (int row = first; row <= last; ++row) {
            presentation::LocationLayout* layout = GetItemLayout(parentItem->child(row));
            if (layout == nullptr) {
                continue;
            }
            // Side layouts of side layouts are not supported: a main layout with side layouts
            // of its own stays a main layout.
            if (target != m_layout && layout->IsMainLocation() && !layout->GetSideLayouts().empty()) {
                // Leaves before the commit, so the refusal holds for the whole range of rows, not
                // just for this one.
                return;
            }
            // The layout has to belong to the target before MoveChild() can place it among the
            // target's children.
            layout->parent.Set(target);
            target->MoveChild(*layout, position);
        }
        transaction.Commit(tr("Change: Order"));
    });
}

}  // namespace mw::gui

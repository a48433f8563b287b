/*
 * Lists the tasks of a baseline as a tree in project order and lets the user add, remove, refresh
 * and retime them. Update leads from the baseline to the rows: it reads the task set, collects the
 * ancestors needed to hang the tasks in place, builds the items and restores the view state. The
 * handlers change the baseline in a transaction and then have the tree rebuilt. m_baselineTasks
 * and m_ancestorTasks date from the last Update and decide which rows exist, which are editable
 * and which tasks a command may touch.
 */
#include "gui/panels/tasks/BaselineTasksWidget.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/services/Help.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/tables/ItemViewStateManager.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

// The name cell carries the task itself, so a row leads back to its task without a separate map.
// Gives null for no item.
domain::Task* GetRowTask(const QTreeWidgetItem* item)
{
    return item != nullptr ? domain::AsTask(ToObject(item->data(BaselineTasksWidget::kNameColumn, Qt::EditRole)))
                           : nullptr;
}

QVariant MakeDate(const date::Date& date, const domain::Task& task, WorkDateMode mode, const date::Date& current)
{
    WorkDateItem item;
    item.date = date;
    item.calendar = task.calendar();
    item.mode = mode;
    item.defaultDate = current;
    return QVariant::fromValue(item);
}

}  // namespace

BaselineTasksWidget::BaselineTasksWidget(domain::Baseline& baseline, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent), m_baseline(baseline)
{
    SetHelpTopic(*this, HelpTopic::ConceptsBaselines);
    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addAction = toolBar->addAction(MakeIcon(QStringLiteral("add.png")), tr("Add"));
    m_removeAction = toolBar->addAction(MakeIcon(QStringLiteral("remove.png")), tr("Remove"));
    m_updateAction = toolBar->addAction(MakeIcon(QStringLiteral("reset.png")), tr("Update"));

    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(4);
    m_tree->setHeaderLabels({tr("Name"), tr("Baseline start"), tr("Baseline finish"), tr("Baseline duration")});
    m_tree->setHeaderHidden(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setItemDelegate(new ItemDelegate(this));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view starts no editor by itself; OnItemDoubleClicked does, which keeps the name column
    // out.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Room for nested names beside three dates and durations.
    m_tree->setMinimumWidth(560);
    m_viewState = new ItemViewStateManager(m_tree, QStringLiteral("BaselineTasksWidget"), this, 255);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(m_tree);

    ConnectCommand(m_addAction, this, [this] { OnAdd(); });
    ConnectCommand(m_removeAction, this, [this] { OnRemove(); });
    ConnectCommand(m_updateAction, this, [this] { OnUpdate(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &BaselineTasksWidget::OnItemDoubleClicked);
    connect(m_tree, &QTreeWidget::itemChanged, this, &BaselineTasksWidget::OnItemChanged);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &BaselineTasksWidget::OnContextMenu);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &BaselineTasksWidget::OnSelectionChanged);

    OnSelectionChanged();
    // Update needs the tree, the state manager and the actions, so it comes last. Called from a
    // constructor, the virtual call runs this class's version.
    Update();
}

BaselineTasksWidget::~BaselineTasksWidget()
{
    // The tree is a child widget and is deleted only by the base destructor, so its state can
    // still be read here.
    m_viewState->Store();
}

// Walks up from each baseline task and stops at the first parent already in either set, since
// another walk covers the rest of that path. With T under B under A under the root and only T in
// the baseline, this gives B, A and the root; if B is in the baseline too, the walk from T stops
// at once and the one from B adds A and the root.
void BaselineTasksWidget::CollectAncestors()
{
    m_ancestorTasks.clear();
    for (const domain::Task* task : m_baselineTasks) {
        for (domain::Task* parent = task->GetTaskParent();
             parent != nullptr && m_baselineTasks.count(parent) == 0 && m_ancestorTasks.count(parent) == 0;
             parent = parent->GetTaskParent()) {
            m_ancestorTasks.insert(parent);
        }
    }
}

QTreeWidgetItem* BaselineTasksWidget::MakeItem(const domain::Task& task) const
{
    auto* item = new QTreeWidgetItem;
    item->setData(kNameColumn, Qt::EditRole, MakeObjectItemVariant(&task, -1));
    if (m_baselineTasks.count(const_cast<domain::Task*>(&task)) != 0) {
        const auto [start, finish] = m_baseline.GetTiming(task);
        item->setData(kStartColumn, Qt::EditRole, MakeDate(start, task, BeginOfWork, task.startTime()));
        item->setData(kFinishColumn, Qt::EditRole, MakeDate(finish, task, EndOfWork, task.finishTime()));
        item->setData(kDurationColumn, Qt::EditRole,
                      QVariant::fromValue(WorkTimeDurationItem{m_baseline.GetDuration(task), nullptr}));
        // Flags hold for the whole row, so the name cell is editable by flag as well and the
        // handlers check the column themselves.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    } else {
        item->setData(kNameColumn, Qt::ForegroundRole, palette().brush(QPalette::Disabled, QPalette::Text));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    return item;
}

// Adds the task's row and then those of its subtree, depth first. A task in neither set ends its
// branch, which loses nothing because every ancestor of a baseline task is in one of them.
void BaselineTasksWidget::AddTaskItems(domain::Task& task, QTreeWidgetItem* parent, QList<QTreeWidgetItem*>& topLevel)
{
    if (m_baselineTasks.count(&task) == 0 && m_ancestorTasks.count(&task) == 0) {
        return;
    }
    QTreeWidgetItem* item = nullptr;
    // The root gets no row: item stays null and its children become top-level rows. It still has
    // to be in one of the sets for the walk to get past the test above.
    if (&task != m_baseline.GetProject().rootTask()) {
        item = MakeItem(task);
        if (parent != nullptr) {
            parent->addChild(item);
        } else {
            topLevel.append(item);
        }
    }
    for (domain::Task* child : task.GetTasks(false)) {
        AddTaskItems(*child, item, topLevel);
    }
}

void BaselineTasksWidget::Update()
{
    // While this is set, OnItemChanged ignores cell changes, so filling the tree is not taken for
    // an edit.
    const utils::ScopedValueRollback updating(m_updating, true);

    // Must come before clear, which takes the selected and expanded rows with it.
    m_viewState->Store();
    m_tree->clear();
    m_baselineTasks = m_baseline.GetTasks();
    CollectAncestors();
    // The rows are built outside the tree and put in at once, which costs far less than
    // growing a shown tree row by row.
    QList<QTreeWidgetItem*> topLevel;
    if (domain::Task* root = m_baseline.GetProject().rootTask()) {
        AddTaskItems(*root, nullptr, topLevel);
    }
    m_tree->addTopLevelItems(topLevel);
    m_tree->expandAll();
    m_viewState->Restore();
    OnSelectionChanged();
}

domain::TaskSet BaselineTasksWidget::GetSelectedBaselineTasks() const
{
    domain::TaskSet tasks;
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        domain::Task* task = GetRowTask(item);
        // Greyed ancestor rows can be selected too, but the baseline has nothing to remove or
        // update for them.
        if (task != nullptr && m_baselineTasks.count(task) != 0) {
            tasks.insert(task);
        }
    }
    return tasks;
}

void BaselineTasksWidget::OnAdd()
{
    // Opened before the dialog, so changes made while it is shown fall into the same step.
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    ObjectSelectionDialog dialog(domain::Task::GetStaticClassId(),
                                 ObjectSelectionDialog::AllowNew | ObjectSelectionDialog::MultipleSelection, this);
    dialog.exec();
    domain::TaskSet chosen;
    for (domain::Object* object : dialog.GetSelection()) {
        if (domain::Task* task = domain::AsTask(object)) {
            chosen.insert(task);
        }
    }
    m_baseline.SetTimings(chosen);
    transaction.Commit(tr("Edit baseline"));
    Update();
}

void BaselineTasksWidget::OnRemove()
{
    const domain::TaskSet tasks = GetSelectedBaselineTasks();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const domain::Task* task : tasks) {
        m_baseline.RemoveTask(*task);
    }
    transaction.Commit(tr("Edit baseline"));
    Update();
}

void BaselineTasksWidget::OnUpdate()
{
    const domain::TaskSet tasks = GetSelectedBaselineTasks();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Task* task : tasks) {
        m_baseline.SetTimings({task});
    }
    transaction.Commit(tr("Edit baseline"));
    Update();
}

void BaselineTasksWidget::OnItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (item != nullptr && column != kNameColumn && (item->flags() & Qt::ItemIsEditable) != 0) {
        m_tree->editItem(item, column);
    }
}

void BaselineTasksWidget::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_updating || column == kNameColumn) {
        return;
    }
    domain::Task* task = GetRowTask(item);
    if (task == nullptr) {
        return;
    }
    // RequestUpdate follows, not Update: clearing the tree here would delete the item whose change
    // signal is still being handled.
    const QVariant value = item->data(column, Qt::EditRole);
    // Whatever the edit gives, the rows are read again from the baseline.
    RequestUpdate();
    // Exceptions must not travel through Qt's signal delivery. A return for a value of another
    // type comes before the baseline is changed and skips Commit.
    RunBehindBarrier([&] {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        if (column == kDurationColumn) {
            if (value.userType() != qMetaTypeId<WorkTimeDurationItem>()) {
                return;
            }
            m_baseline.SetDuration(*task, value.value<WorkTimeDurationItem>().duration);
        } else {
            if (value.userType() != qMetaTypeId<WorkDateItem>()) {
                return;
            }
            const date::Date date = value.value<WorkDateItem>().date;
            if (column == kStartColumn) {
                m_baseline.SetStart(*task, date);
            } else {
                m_baseline.SetFinish(*task, date);
            }
        }
        transaction.Commit(tr("Edit task baseline timing"));
    });
}

// The toolbar's actions are reused, so their enabled state holds here too: with only a greyed row
// selected, Remove and Update appear disabled.
void BaselineTasksWidget::OnContextMenu(const QPoint&)
{
    QMenu menu(this);
    if (!m_tree->selectedItems().empty()) {
        menu.addAction(m_removeAction);
        menu.addAction(m_updateAction);
    } else {
        menu.addAction(m_addAction);
    }
    menu.exec(QCursor::pos());
    Update();
}

void BaselineTasksWidget::OnSelectionChanged()
{
    const bool any = !GetSelectedBaselineTasks().empty();
    m_removeAction->setEnabled(any);
    m_updateAction->setEnabled(any);
}

}  // namespace mw::gui

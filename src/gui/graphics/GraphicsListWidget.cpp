/*
 * Shows the graphics objects of one view as a tree with the topmost object in the first row, and
 * turns what the user does there into transactions on the objects and on the view's settings.
 * Update builds the rows from the settings; the tool bar, the check boxes, cell edits and drops
 * then run handlers that change the model, not the rows, and end in RefreshAfterEdit, which queues
 * another Update. Selection travels both ways: the tree's goes to the view by signal, and
 * SelectObjects takes one in without sending it back. While rows are rebuilt, blocked signals and
 * m_updating keep the handlers from taking the filling for edits.
 */
#include "gui/graphics/GraphicsListWidget.h"

#include <algorithm>

#include <boost/numeric/conversion/cast.hpp>

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Transaction.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/Help.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/tables/ItemViewStateManager.h"
#include "gui/views/View.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Color.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// The order must match the header labels set in the constructor. The enum is unscoped so that its
// values pass as the int columns Qt expects.
enum Column { NameColumn = 0, ColorColumn = 1, VisibleColumn = 2, LockedColumn = 3 };

/// Where a row keeps its object reference.
constexpr int kObjectRole = Qt::UserRole;

}  // namespace

// Builds the pane without a view. Until Update brings one in, the commands that need a view return
// early on a null m_view.
GraphicsListWidget::GraphicsListWidget(QWidget* parent) : QWidget(parent)
{
    SetHelpTopic(*this, HelpTopic::HowToAddGraphics);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolBar = new QToolBar(this);
    // The slot copies the command, because the reference it comes in by ends with the call while
    // the action lives on.
    const auto addAction = [&](const QString& text, const char* icon, const std::function<void()>& command) {
        QAction* action = toolBar->addAction(MakeIcon(QString::fromLatin1(icon)), text);
        connect(action, &QAction::triggered, this, [command] { RunBehindBarrier(command); });
    };
    addAction(tr("Show"), "eye.png", [this] { Show(true); });
    addAction(tr("Hide"), "eye-close.png", [this] { Show(false); });
    addAction(tr("Lock"), "lock.png", [this] { Lock(true); });
    addAction(tr("Unlock"), "lock-unlock.png", [this] { Lock(false); });
    addAction(tr("Bring forward"), "arrow_up.png", [this] { BringForward(); });
    addAction(tr("Send backward"), "arrow_down.png", [this] { SendBackward(); });
    addAction(tr("Delete"), "delete.png", [this] { Delete(); });

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderLabels({tr("Name"), tr("Color"), tr("Visible"), tr("Locked")});
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setRootIsDecorated(false);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setDragEnabled(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->viewport()->setAcceptDrops(true);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    // A double click opens the object; names are edited with the edit key or a second click.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The name column is left out and keeps the tree's standard text editor, whose result arrives
    // in Edit through itemChanged. Check box clicks arrive through Toggled instead.
    auto* delegate = new ItemDelegate(this);
    for (int column : {ColorColumn, VisibleColumn, LockedColumn}) {
        m_tree->setItemDelegateForColumn(column, delegate);
    }

    connect(delegate, &ItemDelegate::Toggled, this, [this](const QModelIndex& index, bool checked) {
        RunBehindBarrier([&] { Toggle(index, checked); });
        return true;
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { RunBehindBarrier([&] { OpenDialog(item); }); });
    connect(m_tree, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { RunBehindBarrier([&] { Edit(item, column); }); });
    // The view follows the rows selected by the user. Update and SelectObjects block the tree's
    // signals, so a selection they set does not come back through here.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        RunBehindBarrier([this] {
            if (m_view != nullptr) {
                m_view->SetSelection(GetSelectedObjects());
            }
        });
    });
    // A drop within the tree shows up as rows inserted into its model, so this is where a new
    // order is noticed.
    connect(m_tree->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { RunBehindBarrier([&] { Reorder(first, last); }); });
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this] { RunBehindBarrier([this] { ShowContextMenu(); }); });

    m_stateManager = new ItemViewStateManager(m_tree, QStringLiteral("GraphicsListWidget"), this, 255);
    layout->addWidget(toolBar);
    layout->addWidget(m_tree);
}

// The pane made with a view refreshes itself after edits. The first fill waits for the event loop,
// so it runs after construction is done, and having this as the timer's context drops it if the
// widget is gone by then.
GraphicsListWidget::GraphicsListWidget(View& view, QWidget* parent) : GraphicsListWidget(parent)
{
    m_view = &view;
    m_autoRefresh = true;
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    QTimer::singleShot(0, this, [this] { RunBehindBarrier([this] { Update(m_view); }); });
}

GraphicsListWidget::~GraphicsListWidget()
{
    // The state goes to the settings while the tree still holds it.
    m_stateManager->Store();
}

// Rebuilds all rows from the settings of the view, which becomes the pane's view from here on.
// With a null view, or one without settings, the tree stays empty and the pane is disabled.
void GraphicsListWidget::Update(View* view)
{
    const bool wasUpdating = m_updating;
    const bool wereBlocked = m_tree->blockSignals(true);
    m_updating = true;
    // Puts both guards back on every way out, exceptions included. It restores the earlier values
    // instead of plain false, so an Update running inside another guarded stretch does not lift
    // the outer guard.
    struct Restore {
        GraphicsListWidget& widget;
        bool updating;
        bool blocked;
        ~Restore()
        {
            widget.m_updating = updating;
            widget.m_tree->blockSignals(blocked);
        }
    } restore{*this, wasUpdating, wereBlocked};

    // Has to come before clear(), as the state is read from the rows about to go; Restore applies
    // it once the new rows are in.
    m_stateManager->Store();
    m_tree->clear();
    m_view = view;
    m_settings = view != nullptr ? view->GetViewSettings() : nullptr;
    setEnabled(m_settings != nullptr);
    if (m_settings != nullptr) {
        const ObjectSet selection = view->GetSelection();
        // The settings list runs from the bottom of the z-order to the top, so it is walked
        // backwards: entries A, null, B become the rows B, Background, A.
        const presentation::ViewSettings::ObjectVector entries = m_settings->graphicsObjects();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            domain::Object* object = *it;
            // A location without a polygon gets no row. Row numbers therefore do not map onto list
            // indexes: with entries A, L, B and L such a location, the rows are B and A, and A in
            // row 1 has index 0. Reorder looks indexes up by object for this reason. A null entry
            // passes the cast as null and is kept.
            if (const auto* location = dynamic_cast<const domain::Location*>(object);
                location != nullptr && location->polygon().empty()) {
                continue;
            }
            // Making the item with the tree as parent inserts it at once, and the model reports
            // that even though the tree's own signals are blocked. Only m_updating stops Reorder
            // from treating it as a drop.
            auto* item = new QTreeWidgetItem(m_tree);
            // Rows are never drop targets: a drop always lands between rows.
            item->setFlags((item->flags() | Qt::ItemIsEditable) & ~Qt::ItemIsDropEnabled);
            // The null entry marks where the background lies in the z-order. Its row is disabled,
            // so it can be neither selected nor dragged, and it carries no object reference, so
            // GetRowObject returns null for it.
            if (object == nullptr) {
                item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsEditable));
                item->setText(NameColumn, tr("Background"));
                item->setIcon(NameColumn, GetClassIcon(domain::Object::GetStaticClassId(), true));
                continue;
            }
            item->setText(NameColumn, QString::fromStdString(object->GetName()));
            item->setIcon(NameColumn, GetClassIcon(object->GetClassId(), true));
            item->setData(NameColumn, kObjectRole, MakeObjectItemVariant(object, -1));
            item->setData(ColorColumn, Qt::EditRole, GetObjectColor(*object, 1.0, false));
            item->setData(VisibleColumn, Qt::EditRole, IsObjectVisible(*view, *object));
            item->setData(LockedColumn, Qt::EditRole, IsObjectLocked(*view, *object));
            if (selection.count(object) != 0) {
                item->setSelected(true);
                // Only a single selected object makes its row current; NoUpdate leaves the
                // selection just set untouched.
                if (selection.size() == 1) {
                    m_tree->setCurrentItem(item, NameColumn, QItemSelectionModel::NoUpdate);
                }
            }
        }
    }
    m_stateManager->Restore();
    // Set by BringForward and SendBackward, whose moved row may have left the visible part. It
    // applies to one rebuild.
    if (m_scrollToCurrent) {
        if (QTreeWidgetItem* current = m_tree->currentItem()) {
            m_tree->scrollToItem(current, QAbstractItemView::EnsureVisible);
        }
        m_scrollToCurrent = false;
    }
}

// Makes the row selection equal to the given set, deselecting rows that are not in it or have no
// object. Signals are blocked so that the view is not told of a selection it may have sent itself.
void GraphicsListWidget::SelectObjects(const ObjectSet& objects)
{
    const bool wereBlocked = m_tree->blockSignals(true);
    for (int row = 0; row < m_tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_tree->topLevelItem(row);
        domain::Object* object = GetRowObject(item);
        item->setSelected(object != nullptr && objects.count(object) != 0);
    }
    m_tree->blockSignals(wereBlocked);
}

// Rows hold an object's id, not a pointer, and the object is looked up on each call. A row that
// outlives its object thus gives null instead of a dangling pointer, and callers have to check for
// it.
domain::Object* GraphicsListWidget::GetRowObject(const QTreeWidgetItem* item) const
{
    const QVariant value = item->data(NameColumn, kObjectRole);
    if (!value.canConvert<ObjectItem>()) {
        return nullptr;
    }
    return FindObject(value.value<ObjectItem>().objectId);
}

GraphicsListWidget::ObjectSet GraphicsListWidget::GetSelectedObjects() const
{
    ObjectSet objects;
    // A row whose object an edit or an undo destroyed stays until the pane's next refresh.
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        if (domain::Object* object = GetRowObject(item)) {
            objects.insert(object);
        }
    }
    return objects;
}

// Selecting and deselecting all need only rows; the other commands need at least one selected row
// whose object still exists. Duplicate, Cut and Copy also need a view, and Duplicate is refused as
// soon as one selected object is not copyable.
bool GraphicsListWidget::IsPaneCommandEnabled(PaneCommand command) const
{
    if (command == PaneCommand::SelectAll || command == PaneCommand::Deselect) {
        return m_tree->topLevelItemCount() > 0;
    }
    const ObjectSet selected = GetSelectedObjects();
    if (command == PaneCommand::Duplicate) {
        return !selected.empty() && m_view != nullptr &&
               std::all_of(selected.begin(), selected.end(), [](const domain::Object* o) { return o->IsCopyable(); });
    }
    const bool onView = command == PaneCommand::Cut || command == PaneCommand::Copy;
    return !selected.empty() && (!onView || m_view != nullptr);
}

// The check is repeated here so that the cases below can rely on it: for Properties it guarantees
// a selected row, without which front() in chosenRow would read an empty list.
void GraphicsListWidget::RunPaneCommand(PaneCommand command)
{
    if (!IsPaneCommandEnabled(command)) {
        return;
    }
    // The clipboard and the clones are the view's: it takes the pane's rows as its selection.
    const auto onView = [this](void (View::*operation)()) {
        m_view->SetSelection(GetSelectedObjects());
        (m_view->*operation)();
    };
    // The current row where it is selected, else the first selected one.
    const auto chosenRow = [this] {
        QTreeWidgetItem* item = m_tree->currentItem();
        return item != nullptr && item->isSelected() ? item : m_tree->selectedItems().front();
    };
    switch (command) {
    case PaneCommand::SelectAll:
        m_tree->selectAll();
        break;
    case PaneCommand::Deselect:
        m_tree->clearSelection();
        break;
    case PaneCommand::Delete:
        Delete();
        break;
    case PaneCommand::Duplicate:
        onView(&View::OnDuplicate);
        break;
    case PaneCommand::Cut:
        onView(&View::OnCut);
        break;
    case PaneCommand::Copy:
        onView(&View::OnCopy);
        break;
    case PaneCommand::Rename:
        // The dialogs are hooks that may be unset; the command then does nothing.
        if (GetViewDialogs().renameDialog) {
            GetViewDialogs().renameDialog(GetSelectedObjects(), this);
        }
        break;
    case PaneCommand::Properties:
        OpenDialog(chosenRow());
        break;
    }
}

void GraphicsListWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        RunBehindBarrier([this] { Delete(); });
        return;
    }
    // Every other key goes on to the parents, so Escape and Enter reach a dialog around the list.
    QWidget::keyPressEvent(event);
}

// The rebuild is queued because callers such as Edit and Reorder run inside signals of the tree or
// its model, and clearing the tree there would destroy items still in use. Where m_autoRefresh is
// off, the rows stay as they are until someone calls Update.
void GraphicsListWidget::RefreshAfterEdit()
{
    if (m_autoRefresh) {
        QTimer::singleShot(0, this, [this] { RunBehindBarrier([this] { Update(m_view); }); });
    }
}

void GraphicsListWidget::Show(bool visible)
{
    if (m_view == nullptr) {
        return;
    }
    // The selection is read once, before anything changes, and one transaction covers all of it.
    const ObjectSet objects = GetSelectedObjects();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : objects) {
        SetObjectVisible(*m_view, *object, visible);
    }
    transaction.Commit(visible ? tr("Show graphics") : tr("Hide graphics"));
    RefreshAfterEdit();
}

void GraphicsListWidget::Lock(bool locked)
{
    if (m_view == nullptr) {
        return;
    }
    const ObjectSet objects = GetSelectedObjects();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : objects) {
        SetObjectLocked(*m_view, *object, locked);
    }
    transaction.Commit(locked ? tr("Lock graphics") : tr("Unlock graphics"));
    RefreshAfterEdit();
}

void GraphicsListWidget::BringForward()
{
    // The settings are fetched anew, as those kept by the last Update need not be the view's
    // current ones.
    if (m_view == nullptr || (m_settings = m_view->GetViewSettings()) == nullptr) {
        return;
    }
    const ObjectSet objects = GetSelectedObjects();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const domain::Object* object : objects) {
        m_settings->BringForward(object);
    }
    transaction.Commit(tr("Bring forward"));
    // Stays set until the next Update, since the row to scroll to exists only after the rebuild.
    m_scrollToCurrent = true;
    RefreshAfterEdit();
}

void GraphicsListWidget::SendBackward()
{
    if (m_view == nullptr || (m_settings = m_view->GetViewSettings()) == nullptr) {
        return;
    }
    const ObjectSet objects = GetSelectedObjects();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const domain::Object* object : objects) {
        m_settings->SendBackward(object);
    }
    transaction.Commit(tr("Send backward"));
    m_scrollToCurrent = true;
    RefreshAfterEdit();
}

// Unlike the other edits this starts no transaction itself but hands the objects to the
// removeObjects hook. The refresh follows whether or not anything was removed.
void GraphicsListWidget::Delete()
{
    const ObjectSet objects = GetSelectedObjects();
    if (!objects.empty() && GetViewDialogs().removeObjects) {
        GetViewDialogs().removeObjects(objects, this);
    }
    RefreshAfterEdit();
}

// All targets take the value of the clicked box instead of each flipping its own. With A and B
// selected, clearing Visible on A hides both, while clearing it on an unselected C hides C alone.
void GraphicsListWidget::Toggle(const QModelIndex& index, bool value)
{
    QTreeWidgetItem* item = m_tree->topLevelItem(index.row());
    domain::Object* object = item != nullptr ? GetRowObject(item) : nullptr;
    if (object == nullptr || m_view == nullptr) {
        return;
    }
    // A box of a selected row acts on the whole selection.
    ObjectSet targets = GetSelectedObjects();
    if (targets.count(object) == 0) {
        targets = {object};
    }
    if (index.column() == LockedColumn) {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        for (domain::Object* target : targets) {
            SetObjectLocked(*m_view, *target, value);
        }
        transaction.Commit(tr("Change: Locked"));
    } else if (index.column() == VisibleColumn) {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        for (domain::Object* target : targets) {
            SetObjectVisible(*m_view, *target, value);
        }
        transaction.Commit(tr("Change: Visible"));
    }
    RefreshAfterEdit();
}

// Runs for every changed cell, but writes back only the color and the name. The visible and locked
// columns belong to Toggle and leave without a transaction or a refresh.
void GraphicsListWidget::Edit(QTreeWidgetItem* item, int column)
{
    if (m_updating) {
        return;
    }
    domain::Object* object = GetRowObject(item);
    if (object == nullptr) {
        return;
    }
    if (column == ColorColumn) {
        const QColor color = item->data(ColorColumn, Qt::EditRole).value<QColor>();
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        // rgba() carries the alpha channel along, which rgb() would drop.
        object->SetProperty("color", serialization::Color(color.rgba()));
        transaction.Commit(tr("Change: Color"));
    } else if (column == NameColumn) {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        object->name.Set(item->text(NameColumn).toStdString());
        transaction.Commit(tr("Change: Name"));
    } else {
        return;
    }
    RefreshAfterEdit();
}

// Carries dropped rows over into the z-order of the settings. The tree already shows the new order
// at this point, while the settings still hold the old one.
void GraphicsListWidget::Reorder(int first, int last)
{
    if (m_updating || m_view == nullptr || (m_settings = m_view->GetViewSettings()) == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // Rows are taken from the top down because each is placed relative to the one above it, which
    // must already be in its final place when several rows were inserted together.
    for (int row = first; row <= last; ++row) {
        const domain::Object* object = GetRowObject(m_tree->topLevelItem(row));
        const int from = m_settings->IndexOfGraphicsObject(object);
        // Rows run from the top of the z-order down: the object goes directly beneath the
        // object of the row above it, or to the very top at row 0.
        const int n = row > 0 ? m_settings->IndexOfGraphicsObject(GetRowObject(m_tree->topLevelItem(row - 1)))
                              : boost::numeric_cast<int>(m_settings->graphicsObjects().size());
        // Taking the object out shifts the entries above it down by one, hence n - 1 when it comes
        // from below. With entries A, B, C, D, dropping A under D gives from 0 and n 3, so target
        // 2 and the order B, C, A, D. Dropping D under C gives from 3 and n 2, so target 2 and A,
        // B, D, C. At row 0, A gets n 4 and target 3, the top.
        m_settings->MoveGraphicsObject(from, from < n ? n - 1 : n);
    }
    transaction.Commit(tr("Change: Order"));
    RefreshAfterEdit();
}

// Does nothing for a row without an object, such as the background, or when no dialog hook is set.
void GraphicsListWidget::OpenDialog(QTreeWidgetItem* item)
{
    domain::Object* object = GetRowObject(item);
    if (object != nullptr && GetViewDialogs().objectDialog) {
        GetViewDialogs().objectDialog(*object, this);
    }
}

void GraphicsListWidget::ShowContextMenu()
{
    QMenu menu(this);
    QAction* deleteAction = menu.addAction(MakeIcon(QStringLiteral("delete.png")), tr("Delete"));
    // exec blocks until the menu closes and returns null when it is dismissed, which never equals
    // the action.
    if (menu.exec(QCursor::pos()) == deleteAction) {
        Delete();
    }
}

}  // namespace mw::gui

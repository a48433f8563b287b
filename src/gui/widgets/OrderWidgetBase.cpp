/*
 * Wraps a QListWidget or QTreeWidget and lets the user reorder its rows with four buttons or by
 * dragging. The adapter made in the constructor hides which of the two views is in use, and the
 * methods after it work on plain row numbers. Button clicks run the Move methods, which shift the
 * selected rows one at a time and then announce the new order; a drop is caught by the event
 * filter and announced later. Button states follow from the row count and the selection, so
 * UpdateButtons runs after a change to either.
 */
#include "gui/widgets/OrderWidgetBase.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Icons.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    // The context is spelled out so that it matches the QT_TRANSLATE_NOOP marks on the tooltips
    // below.
    return QCoreApplication::translate("mw::gui::OrderWidgetBase", text);
}

std::unique_ptr<ListWidgetAdapter> MakeAdapter(QWidget* view)
{
    if (auto* list = qobject_cast<QListWidget*>(view)) {
        return std::make_unique<ListWidgetAdapter>(list);
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
        return std::make_unique<ListWidgetAdapter>(tree);
    }
    // The adapter is used unchecked everywhere else, so a view of another type breaks the
    // constructor's precondition.
    ASSERT(false);
    return nullptr;
}

}  // namespace

OrderWidgetBase::OrderWidgetBase(QWidget* view, QWidget* parent)
    : QWidget(parent), m_view(view), m_adapter(MakeAdapter(view))
{
    auto* itemView = static_cast<QAbstractItemView*>(view);
    itemView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // InternalMove confines dragging to rows of this view, and MoveAction makes a drop move them
    // instead of copying.
    itemView->setDragDropMode(QAbstractItemView::InternalMove);
    itemView->setDefaultDropAction(Qt::MoveAction);
    if (auto* list = qobject_cast<QListWidget*>(view)) {
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem* item) {
            Q_EMIT ItemDoubleClicked(m_adapter->GetItem(list->row(item)));
        });
        // Qt calls slots in the order they were connected, so the buttons are up to date before
        // listeners of ItemSelectionChanged run.
        connect(list, &QListWidget::itemSelectionChanged, this, &OrderWidgetBase::UpdateButtons);
        connect(list, &QListWidget::itemSelectionChanged, this, &OrderWidgetBase::ItemSelectionChanged);
    } else {
        auto* tree = static_cast<QTreeWidget*>(view);
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree](QTreeWidgetItem* item) {
            // indexOfTopLevelItem gives -1 for a child item, which belongs to no row.
            Q_EMIT ItemDoubleClicked(m_adapter->GetItem(tree->indexOfTopLevelItem(item)));
        });
        connect(tree, &QTreeWidget::itemSelectionChanged, this, &OrderWidgetBase::UpdateButtons);
        connect(tree, &QTreeWidget::itemSelectionChanged, this, &OrderWidgetBase::ItemSelectionChanged);
    }
    // Qt delivers a scroll area's drop events to its viewport, so a filter on the view itself
    // would miss them.
    itemView->viewport()->installEventFilter(this);

    const auto makeButton = [this](const char* icon, const char* toolTip, void (OrderWidgetBase::*move)()) {
        auto* button = new QToolButton(this);
        button->setIcon(MakeIcon(QString::fromLatin1(icon)));
        button->setToolTip(Tr(toolTip));
        // The barrier also covers slots connected directly to OrderChanged, because the Move
        // methods emit it before they return.
        connect(button, &QToolButton::clicked, this, [this, move] { RunBehindBarrier([this, move] { (this->*move)(); }); });
        return button;
    };
    m_topButton = makeButton("arrow_top.png", QT_TRANSLATE_NOOP("mw::gui::OrderWidgetBase", "Move to top"),
                             &OrderWidgetBase::MoveToTop);
    m_upButton = makeButton("arrow_up.png", QT_TRANSLATE_NOOP("mw::gui::OrderWidgetBase", "Move up"),
                            &OrderWidgetBase::MoveUp);
    m_downButton = makeButton("arrow_down.png", QT_TRANSLATE_NOOP("mw::gui::OrderWidgetBase", "Move down"),
                              &OrderWidgetBase::MoveDown);
    m_bottomButton = makeButton("arrow_bottom.png", QT_TRANSLATE_NOOP("mw::gui::OrderWidgetBase", "Move to bottom"),
                                &OrderWidgetBase::MoveToBottom);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QToolButton* button : {m_topButton, m_upButton, m_downButton, m_bottomButton}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    // Needs all four buttons to exist, and covers a view that was handed over with rows or a
    // selection already in it.
    UpdateButtons();
}

OrderWidgetBase::~OrderWidgetBase() = default;

std::vector<ListWidgetAdapterItem> OrderWidgetBase::GetItems() const
{
    std::vector<ListWidgetAdapterItem> items;
    const int count = m_adapter->GetCount();
    items.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        items.push_back(m_adapter->GetItem(row));
    }
    return items;
}

void OrderWidgetBase::SetItems(const std::vector<ListWidgetAdapterItem>& items)
{
    m_adapter->Clear();
    for (const ListWidgetAdapterItem& item : items) {
        m_adapter->AddItem(item);
    }
    UpdateButtons();
}

void OrderWidgetBase::AddItem(const ListWidgetAdapterItem& item)
{
    m_adapter->AddItem(item);
    // A new row can change the buttons without a selection change: with row 2 of 3 selected, Down
    // is disabled until a fourth row follows it.
    UpdateButtons();
}

void OrderWidgetBase::InsertItem(int row, const ListWidgetAdapterItem& item)
{
    m_adapter->InsertItem(row, item);
    UpdateButtons();
}

ListWidgetAdapterItem OrderWidgetBase::GetItem(int row) const
{
    return m_adapter->GetItem(row);
}

ListWidgetAdapterItem OrderWidgetBase::TakeItem(int row)
{
    ListWidgetAdapterItem item = m_adapter->TakeItem(row);
    // Runs once the row is gone, since both the count and the numbers of the rows below it have
    // changed.
    UpdateButtons();
    return item;
}

void OrderWidgetBase::RemoveItem(int row)
{
    m_adapter->RemoveItem(row);
    UpdateButtons();
}

void OrderWidgetBase::Clear()
{
    m_adapter->Clear();
    UpdateButtons();
}

int OrderWidgetBase::GetCount() const
{
    return m_adapter->GetCount();
}

int OrderWidgetBase::GetCurrentRow() const
{
    return m_adapter->GetCurrentRow();
}

void OrderWidgetBase::SetCurrentRow(int row)
{
    // A changed selection reaches UpdateButtons through the view's itemSelectionChanged, so no
    // call is needed here.
    m_adapter->SetCurrentRow(row);
}

std::vector<int> OrderWidgetBase::GetSelectedRows() const
{
    return m_adapter->GetSelectedRows();
}

void OrderWidgetBase::SetRowSelected(int row, bool selected)
{
    m_adapter->SetRowSelected(row, selected);
}

void OrderWidgetBase::ClearSelection()
{
    m_adapter->ClearSelection();
}

bool OrderWidgetBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Drop) {
        // The view carries out the move after the event: the signal follows it.
        QTimer::singleShot(0, this, [this] { Q_EMIT OrderChanged(); });
    }
    return QWidget::eventFilter(watched, event);
}

void OrderWidgetBase::UpdateButtons()
{
    const std::vector<int> selected = m_adapter->GetSelectedRows();
    const int count = m_adapter->GetCount();
    // Guards front() and back() below, which must not be called on an empty vector.
    const bool any = count > 0 && !selected.empty();
    m_topButton->setEnabled(any);
    // Reads the rows as ascending, front being the topmost. With rows 0 and 3 of 5 selected, Up is
    // disabled because of row 0, while Down stays enabled because 3 is not 4.
    m_upButton->setEnabled(any && selected.front() != 0);
    m_downButton->setEnabled(any && selected.back() != count - 1);
    m_bottomButton->setEnabled(any);
}

void OrderWidgetBase::MoveToTop()
{
    const std::vector<int> selected = m_adapter->GetSelectedRows();
    for (std::size_t i = 0; i < selected.size(); ++i) {
        // Moving a row upwards leaves the rows below it in place, so later numbers stay valid: for
        // 2 and 4, 2 goes to 0, then 4 to 1.
        m_adapter->MoveItem(selected[i], static_cast<int>(i));
    }
    Q_EMIT OrderChanged();
}

void OrderWidgetBase::MoveUp()
{
    const std::vector<int> selected = m_adapter->GetSelectedRows();
    // One selected row at the top stops the whole move, so the selected rows keep their distances.
    if (selected.empty() || selected.front() == 0) {
        return;
    }
    // Topmost first, so that neighbours do not swap: for 2 and 3, 2 goes to 1, then 3 to 2.
    for (const int row : selected) {
        m_adapter->MoveItem(row, row - 1);
    }
    Q_EMIT OrderChanged();
}

void OrderWidgetBase::MoveDown()
{
    const std::vector<int> selected = m_adapter->GetSelectedRows();
    if (selected.empty() || selected.back() == m_adapter->GetCount() - 1) {
        return;
    }
    // Bottommost first: for 1 and 2, 2 goes to 3, then 1 to 2. In ascending order the first move
    // would put row 1 at 2, and the second would move that same row again.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        m_adapter->MoveItem(*row, *row + 1);
    }
    Q_EMIT OrderChanged();
}

void OrderWidgetBase::MoveToBottom()
{
    const std::vector<int> selected = m_adapter->GetSelectedRows();
    int target = m_adapter->GetCount();
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        // Targets count down from the last row, which keeps the relative order: of 5 rows with 1
        // and 3 selected, 3 goes to 4, then 1 to 3.
        m_adapter->MoveItem(*row, --target);
    }
    Q_EMIT OrderChanged();
}

}  // namespace mw::gui

/*
 * Moves entries between a catalogue and an ordered selection. The flags decide at construction
 * which views exist, and later code branches on m_availableList and m_selected being null. Add and
 * Remove transfer the selected entries, refresh the buttons and then emit their signal; Reset and
 * a widget without a selected list leave the actual work to the receivers. In the list kind an
 * entry moves from one side to the other, whereas in the tree kind it is copied and the tree stays
 * complete.
 */
#include "gui/widgets/ListBuilderWidget.h"

#include <algorithm>
#include <functional>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/WidgetUtils.h"
#include "gui/widgets/ListOrderWidget.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Holds Item::data in both kinds of view; an invalid value here is what keeps an entry from being
// added.
constexpr int kDataRole = Qt::UserRole;
/// True on the group headings of the tree.
constexpr int kGroupRole = Qt::UserRole + 1;

// The new item belongs to nobody until the caller puts it into a list. Children and the group mark
// are not carried over, as a flat list has no use for them.
QListWidgetItem* MakeListItem(const ListBuilderWidget::Item& item)
{
    auto* entry = new QListWidgetItem(item.icon, item.text);
    entry->setData(kDataRole, item.data);
    entry->setToolTip(item.toolTip);
    return entry;
}

// Both tests are needed: a heading may carry valid data and must still not be added.
bool IsAddable(const QTreeWidgetItem& item)
{
    return item.data(0, kDataRole).isValid() && !item.data(0, kGroupRole).toBool();
}

}  // namespace

ListBuilderWidget::ListBuilderWidget(int flags, QWidget* parent) : QWidget(parent)
{
    // The context has to equal the one in the QT_TRANSLATE_NOOP marks below, or the button texts
    // would not find their translations.
    const auto tr = [](const char* text) { return QCoreApplication::translate("mw::gui::ListBuilderWidget", text); };
    if ((flags & (AvailableList | AvailableTree)) == 0) {
        ASSERT(false);
    }
    const bool vertical = (flags & Vertical) != 0;
    auto* layout = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* available = new QVBoxLayout;
    available->addWidget(new QLabel(tr("Available:"), this));
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setPlaceholderText(tr("Filter items"));
    m_filterEdit->setClearButtonEnabled(true);
    available->addWidget(m_filterEdit);
    QAbstractItemView* availableView = nullptr;
    // AvailableList wins when both flags are set. One of the two pointers is set from here on, and
    // the other stays null.
    if ((flags & AvailableList) != 0) {
        m_availableList = new QListWidget(this);
        m_availableList->setUniformItemSizes(true);
        availableView = m_availableList;
    } else {
        m_availableTree = new QTreeWidget(this);
        m_availableTree->setHeaderHidden(true);
        availableView = m_availableTree;
    }
    availableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    available->addWidget(availableView, 1);
    layout->addLayout(available, 1);

    // The text is always the tooltip; it also appears beside the icon in the vertical layout.
    const auto makeButton = [this, vertical, &tr](const char* icon, const char* text, bool textInVertical) {
        auto* button = new QToolButton(this);
        button->setIcon(MakeIcon(QString::fromLatin1(icon)));
        button->setToolTip(tr(text));
        if (vertical && textInVertical) {
            button->setText(tr(text));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return button;
    };
    // The buttons run across the direction of the main layout, and the stretches at both ends
    // centre them.
    auto* buttons = new QBoxLayout(vertical ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    buttons->addStretch();
    m_addButton = makeButton(vertical ? "arrow_down.png" : "arrow_right.png", QT_TRANSLATE_NOOP("mw::gui::ListBuilderWidget", "Add"), true);
    m_removeButton =
        makeButton(vertical ? "arrow_up.png" : "arrow_left.png", QT_TRANSLATE_NOOP("mw::gui::ListBuilderWidget", "Remove"), true);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    if ((flags & ResetButton) != 0) {
        m_resetButton = makeButton("reset.png", QT_TRANSLATE_NOOP("mw::gui::ListBuilderWidget", "Reset"), true);
        buttons->addWidget(m_resetButton);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    if ((flags & SelectedList) != 0) {
        auto* selected = new QVBoxLayout;
        selected->addWidget(new QLabel(tr("Selected:"), this));
        m_selected = new ListOrderWidget(this);
        selected->addWidget(m_selected, 1);
        layout->addLayout(selected, 1);
    }

    // Turns a member function into a slot that runs inside RunBehindBarrier. The inner lambdas
    // copy the member pointer, because the parameter is gone by the time a signal fires. They take
    // no arguments, so Qt drops those the signals carry.
    const auto behindBarrier = [this](void (ListBuilderWidget::*operation)()) {
        return [this, operation] { RunBehindBarrier([this, operation] { (this->*operation)(); }); };
    };
    connect(m_filterEdit, &QLineEdit::textChanged, this, behindBarrier(&ListBuilderWidget::Filter));
    if (m_availableList != nullptr) {
        connect(m_availableList, &QListWidget::itemDoubleClicked, this, behindBarrier(&ListBuilderWidget::Add));
        connect(m_availableList, &QListWidget::itemSelectionChanged, this,
                behindBarrier(&ListBuilderWidget::UpdateButtons));
    } else {
        connect(m_availableTree, &QTreeWidget::itemDoubleClicked, this, behindBarrier(&ListBuilderWidget::Add));
        connect(m_availableTree, &QTreeWidget::itemSelectionChanged, this,
                behindBarrier(&ListBuilderWidget::UpdateButtons));
    }
    connect(m_addButton, &QToolButton::clicked, this, behindBarrier(&ListBuilderWidget::Add));
    connect(m_removeButton, &QToolButton::clicked, this, behindBarrier(&ListBuilderWidget::Remove));
    if (m_resetButton != nullptr) {
        connect(m_resetButton, &QToolButton::clicked, this, behindBarrier(&ListBuilderWidget::Reset));
    }
    if (m_selected != nullptr) {
        connect(m_selected, &ListOrderWidget::ItemDoubleClicked, this, behindBarrier(&ListBuilderWidget::Remove));
        connect(m_selected, &ListOrderWidget::OrderChanged, this, &ListBuilderWidget::OrderChanged);
        connect(m_selected, &ListOrderWidget::ItemSelectionChanged, this,
                behindBarrier(&ListBuilderWidget::UpdateButtons));
    }
    // Qt calls receivers in the order of connection, so making these connections in the
    // constructor puts Changed ahead of whatever an owner connects later.
    connect(this, &ListBuilderWidget::ItemAdded, this, &ListBuilderWidget::Changed);
    connect(this, &ListBuilderWidget::ItemRemoved, this, &ListBuilderWidget::Changed);
    connect(this, &ListBuilderWidget::OrderChanged, this, &ListBuilderWidget::Changed);
    connect(this, &ListBuilderWidget::ItemsReset, this, &ListBuilderWidget::Changed);
    // Inside the constructor this call reaches the version of this class, even when a subclass
    // overrides UpdateButtons.
    UpdateButtons();
}

ListBuilderWidget::~ListBuilderWidget() = default;

void ListBuilderWidget::SetAvailableItems(const std::vector<Item>& items)
{
    if (m_availableList != nullptr) {
        m_availableList->clear();
        for (const Item& item : items) {
            m_availableList->addItem(MakeListItem(item));
        }
        SortAvailableList();
    } else {
        m_availableTree->clear();
        QFont groupFont = m_availableTree->font();
        groupFont.setWeight(QFont::Bold);
        // A std::function because the lambda calls itself for the children. A null parent makes a
        // top-level entry; a parent is created before its children, which keeps the given order at
        // each level.
        const std::function<void(QTreeWidgetItem*, const Item&)> add = [&](QTreeWidgetItem* parent, const Item& item) {
            // Both constructors append the entry to its parent or the tree, which then owns it.
            auto* entry = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_availableTree);
            entry->setText(0, item.text);
            entry->setData(0, kDataRole, item.data);
            entry->setIcon(0, item.icon);
            entry->setToolTip(0, item.toolTip);
            if (item.isGroup) {
                // Spanning takes effect only for an item that is already in a tree, so it cannot
                // come before the construction above.
                entry->setFirstColumnSpanned(true);
                entry->setFont(0, groupFont);
                entry->setData(0, kGroupRole, true);
            }
            for (const Item& child : item.children) {
                add(entry, child);
            }
        };
        for (const Item& item : items) {
            add(nullptr, item);
        }
    }
    UpdateButtons();
}

void ListBuilderWidget::SetSelectedItems(const std::vector<Item>& items)
{
    if (m_selected == nullptr) {
        return;
    }
    std::vector<ListWidgetAdapterItem> rows;
    rows.reserve(items.size());
    // Children and the group mark have no counterpart in a row and are dropped.
    for (const Item& item : items) {
        rows.push_back({item.text, item.data, item.icon, item.toolTip});
    }
    m_selected->SetItems(rows);
    UpdateButtons();
}

std::vector<ListBuilderWidget::Item> ListBuilderWidget::GetSelectedItems() const
{
    std::vector<Item> items;
    if (m_selected == nullptr) {
        return items;
    }
    const int count = m_selected->GetCount();
    items.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        ListWidgetAdapterItem record = m_selected->GetItem(row);
        Item item;
        item.text = std::move(record.text);
        item.data = std::move(record.data);
        item.icon = std::move(record.icon);
        items.push_back(std::move(item));
    }
    return items;
}

// Empties both sides but leaves the filter text as it is.
void ListBuilderWidget::Clear()
{
    if (m_availableList != nullptr) {
        m_availableList->clear();
    } else {
        m_availableTree->clear();
    }
    if (m_selected != nullptr) {
        m_selected->Clear();
    }
}

// Builds the path by recursion from the item up to the root. With valid data on A and B, the item
// C below them gives "A > B > C". A direct parent without valid data is stepped over, so if B has
// none the result is "A > C"; if such a parent is itself top-level, the text of the item stands
// alone.
QString ListBuilderWidget::MakeItemPath(const QTreeWidgetItem& item)
{
    const QTreeWidgetItem* parent = item.parent();
    if (parent != nullptr && parent->data(0, kDataRole).isValid()) {
        return MakeItemPath(*parent) + QStringLiteral(" > ") + item.text(0);
    }
    if (parent != nullptr && parent->parent() != nullptr) {
        return MakeItemPath(*parent->parent()) + QStringLiteral(" > ") + item.text(0);
    }
    return item.text(0);
}

void ListBuilderWidget::Add()
{
    // An empty list ends the operation before the selection on the other side is touched, and
    // without a signal.
    if (m_availableList != nullptr && m_availableList->count() == 0) {
        return;
    }
    int insertRow = -1;
    if (m_selected != nullptr) {
        const std::vector<int> selected = m_selected->GetSelectedRows();
        // New rows go below the last selected one: with rows 1 and 3 selected they start at row 4.
        // Without a selection they go to the end.
        insertRow = selected.empty() ? m_selected->GetCount() : selected.back() + 1;
        // Cleared so that the added rows alone end up selected; the next Add then continues below
        // them.
        m_selected->ClearSelection();
    }
    QStringList ids;
    if (m_availableList != nullptr) {
        AddFromList(insertRow, ids);
    } else {
        AddFromTree(insertRow, ids);
    }
    if (m_selected != nullptr) {
        m_selected->SetCurrentRow(insertRow);
    }
    UpdateButtons();
    // Comes last so that receivers see the finished lists and buttons. The ids may be empty, for
    // example after a double click on a heading of the tree.
    Q_EMIT ItemAdded(ids);
}

void ListBuilderWidget::AddFromList(int insertRow, QStringList& ids)
{
    const int currentRow = m_availableList->currentRow();
    QList<QListWidgetItem*> items = m_availableList->selectedItems();
    // selectedItems() promises no row order, and the loop below depends on one.
    std::stable_sort(items.begin(), items.end(), [this](const QListWidgetItem* a, const QListWidgetItem* b) {
        return m_availableList->row(a) < m_availableList->row(b);
    });
    // Goes from the bottom up while inserting at one fixed row, so each entry pushes the previous
    // one down. For B and D with insertRow 2, D lands on row 2, then B takes row 2 and D moves to
    // 3: the list order survives. The ids are gathered the other way round, D before B.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        const QVariant data = (*item)->data(kDataRole);
        if (!data.isValid()) {
            continue;
        }
        if (m_selected != nullptr) {
            m_selected->InsertItem(insertRow, {(*item)->text(), data, (*item)->icon(), (*item)->toolTip()});
            m_selected->SetRowSelected(insertRow, true);
        }
        // Deleting the item also removes it from its list. The data was copied above because the
        // id is still needed afterwards.
        delete *item;
        ids.append(data.toString());
    }
    // Puts the current position back on the same row number, since the deletions moved it;
    // NoUpdate keeps that row from being selected.
    m_availableList->setCurrentRow(currentRow, QItemSelectionModel::NoUpdate);
}

// The entries stay in the tree, so the same one can be added again. Headings and entries without
// data are skipped, and the row gets the whole path as its text because it loses its place in the
// tree.
void ListBuilderWidget::AddFromTree(int insertRow, QStringList& ids)
{
    for (const QTreeWidgetItem* item : m_availableTree->selectedItems()) {
        if (!IsAddable(*item)) {
            continue;
        }
        const QVariant data = item->data(0, kDataRole);
        if (m_selected != nullptr) {
            m_selected->InsertItem(insertRow, {MakeItemPath(*item), data, item->icon(0), item->toolTip(0)});
            m_selected->SetRowSelected(insertRow, true);
        }
        ids.append(data.toString());
    }
}

void ListBuilderWidget::Remove()
{
    if (m_selected != nullptr) {
        if (m_selected->GetCount() == 0) {
            return;
        }
        const std::vector<int> selected = m_selected->GetSelectedRows();
        const int currentRow = m_selected->GetCurrentRow();
        // From the highest row down, so that taking one does not shift those still to come: of
        // rows 1 and 3, row 3 goes first and 1 stays valid.
        for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
            const ListWidgetAdapterItem record = m_selected->TakeItem(*row);
            // In the tree kind the row is simply dropped, as its entry never left the tree.
            if (m_availableList != nullptr) {
                m_availableList->addItem(MakeListItem({record.text, record.data, record.icon, {}, record.toolTip}));
            }
        }
        if (m_availableList != nullptr) {
            SortAvailableList();
        }
        // Keeps the position but not beyond the end: with row 4 current and three rows left, row 2
        // becomes current. An emptied list gives -1.
        m_selected->SetCurrentRow(std::min(currentRow, m_selected->GetCount() - 1));
    }
    UpdateButtons();
    Q_EMIT ItemRemoved();
}

void ListBuilderWidget::UpdateButtons()
{
    bool addable = false;
    if (m_availableList != nullptr) {
        const QList<QListWidgetItem*> items = m_availableList->selectedItems();
        // One addable entry is enough, because Add skips the others in a mixed selection.
        addable = std::any_of(items.begin(), items.end(),
                              [](const QListWidgetItem* item) { return item->data(kDataRole).isValid(); });
    } else {
        const QList<QTreeWidgetItem*> items = m_availableTree->selectedItems();
        addable = std::any_of(items.begin(), items.end(), [](const QTreeWidgetItem* item) { return IsAddable(*item); });
    }
    m_addButton->setEnabled(addable);
    // Without a selected list the state of the Remove button is left alone.
    if (m_selected != nullptr) {
        m_removeButton->setEnabled(!m_selected->GetSelectedRows().empty());
    }
}

void ListBuilderWidget::Filter()
{
    const QString text = m_filterEdit->text();
    if (m_availableList != nullptr) {
        for (int row = 0; row < m_availableList->count(); ++row) {
            QListWidgetItem* item = m_availableList->item(row);
            // Entries that do not match are hidden, not removed, so an empty text brings all of
            // them back.
            item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
        }
    } else {
        FilterTreeWidget(*m_availableTree, text, -1);
    }
}

// Changes nothing itself; restoring the two sides is left to the receivers of the signal.
void ListBuilderWidget::Reset()
{
    Q_EMIT ItemsReset();
}

// The list does not keep itself sorted, so this runs once after each batch of insertions, when it
// is filled and when removed entries return.
void ListBuilderWidget::SortAvailableList()
{
    m_availableList->sortItems(Qt::AscendingOrder);
}

}  // namespace mw::gui

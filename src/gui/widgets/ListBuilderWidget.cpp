#include "gui/widgets/ListBuilderWidget.h"

#include <functional>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/foundation/ExceptionBarrier.h"

namespace mw::gui {

namespace {

constexpr int kDataRole = Qt::UserRole;

}  // namespace

ListBuilderWidget::ListBuilderWidget(int, QWidget* parent)
    : QWidget(parent), m_available(new QTreeWidget(this)), m_selected(new QListWidget(this))
{
    m_available->setHeaderHidden(true);
    m_available->setColumnCount(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_available, 1);
    auto* add = new QPushButton(tr("Add"), this);
    auto* remove = new QPushButton(tr("Remove"), this);
    auto* up = new QPushButton(tr("Up"), this);
    auto* down = new QPushButton(tr("Down"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, remove, up, down}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* selected = new QVBoxLayout;
    selected->addWidget(new QLabel(tr("Selected:"), this));
    selected->addWidget(m_selected, 1);
    layout->addLayout(selected, 1);
    connect(add, &QPushButton::clicked, this, [this] { RunBehindBarrier([this] { AddCurrent(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { RunBehindBarrier([this] { RemoveCurrent(); }); });
    connect(up, &QPushButton::clicked, this, [this] { RunBehindBarrier([this] { MoveCurrent(-1); }); });
    connect(down, &QPushButton::clicked, this, [this] { RunBehindBarrier([this] { MoveCurrent(1); }); });
}

ListBuilderWidget::~ListBuilderWidget() = default;

void ListBuilderWidget::SetAvailableItems(const std::vector<Item>& items)
{
    m_available->clear();
    const std::function<void(QTreeWidgetItem*, const Item&)> add = [&](QTreeWidgetItem* parent, const Item& item) {
        auto* entry = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_available);
        entry->setText(0, item.text);
        entry->setData(0, kDataRole, item.data);
        entry->setIcon(0, item.icon);
        entry->setToolTip(0, item.toolTip);
        for (const Item& child : item.children) {
            add(entry, child);
        }
    };
    for (const Item& item : items) {
        add(nullptr, item);
    }
    m_available->expandAll();
}

void ListBuilderWidget::SetSelectedItems(const std::vector<Item>& items)
{
    m_selected->clear();
    for (const Item& item : items) {
        auto* entry = new QListWidgetItem(item.icon, item.text, m_selected);
        entry->setData(kDataRole, item.data);
        entry->setToolTip(item.toolTip);
    }
}

std::vector<ListBuilderWidget::Item> ListBuilderWidget::GetSelectedItems() const
{
    std::vector<Item> items;
    for (int row = 0; row < m_selected->count(); ++row) {
        const QListWidgetItem* entry = m_selected->item(row);
        Item item;
        item.text = entry->text();
        item.data = entry->data(kDataRole);
        item.icon = entry->icon();
        item.toolTip = entry->toolTip();
        items.push_back(item);
    }
    return items;
}

void ListBuilderWidget::AddCurrent()
{
    const QTreeWidgetItem* current = m_available->currentItem();
    if (current == nullptr) {
        return;
    }
    auto* entry = new QListWidgetItem(current->icon(0), current->text(0), m_selected);
    entry->setData(kDataRole, current->data(0, kDataRole));
    entry->setToolTip(current->toolTip(0));
    Q_EMIT ItemAdded();
}

void ListBuilderWidget::RemoveCurrent()
{
    const int row = m_selected->currentRow();
    if (row < 0) {
        return;
    }
    delete m_selected->takeItem(row);
    Q_EMIT ItemRemoved();
}

void ListBuilderWidget::MoveCurrent(int offset)
{
    const int row = m_selected->currentRow();
    const int target = row + offset;
    if (row < 0 || target < 0 || target >= m_selected->count()) {
        return;
    }
    QListWidgetItem* entry = m_selected->takeItem(row);
    m_selected->insertItem(target, entry);
    m_selected->setCurrentRow(target);
    Q_EMIT OrderChanged();
}

}  // namespace mw::gui

#include "gui/shell/standins/ListBuilderDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace mw::gui {

namespace {

void Fill(QListWidget& list, const std::vector<ListBuilderWidget::Item>& items)
{
    list.clear();
    for (const ListBuilderWidget::Item& item : items) {
        auto* row = new QListWidgetItem(item.icon, item.text, &list);
        row->setData(Qt::UserRole, item.data);
        row->setToolTip(item.toolTip);
    }
}

std::vector<ListBuilderWidget::Item> Read(const QListWidget& list)
{
    std::vector<ListBuilderWidget::Item> items;
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* entry = list.item(row);
        ListBuilderWidget::Item item;
        item.text = entry->text();
        item.data = entry->data(Qt::UserRole);
        item.icon = entry->icon();
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

ListBuilderWidget::ListBuilderWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_offered = new QListWidget(this);
    m_offered->setSortingEnabled(true);
    layout->addWidget(m_offered);
    auto* selectedColumn = new QVBoxLayout();
    selectedColumn->addWidget(new QLabel(QCoreApplication::translate("mw::gui::ListBuilderWidget", "Selected:"), this));
    m_selected = new QListWidget(this);
    selectedColumn->addWidget(m_selected);
    layout->addLayout(selectedColumn);
}

void ListBuilderWidget::SetItems(const std::vector<Item>& offered, const std::vector<Item>& chosen)
{
    Fill(*m_offered, offered);
    Fill(*m_selected, chosen);
}

std::vector<ListBuilderWidget::Item> ListBuilderWidget::GetSelectedItems() const
{
    return Read(*m_selected);
}

void ListBuilderWidget::SetSelectedItems(const std::vector<Item>& chosen)
{
    Fill(*m_selected, chosen);
}

std::vector<ListBuilderWidget::Item> ListBuilderWidget::GetOfferedItems() const
{
    return Read(*m_offered);
}

ListBuilderDialog::ListBuilderDialog(const std::vector<ListBuilderWidget::Item>& offered,
                                     const std::vector<ListBuilderWidget::Item>& chosen, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("mw::gui::ListBuilderDialog", "Select Items"));
    auto* layout = new QVBoxLayout(this);
    m_listBuilder = new ListBuilderWidget(this);
    m_listBuilder->SetItems(offered, chosen);
    layout->addWidget(m_listBuilder);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace mw::gui

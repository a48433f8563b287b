#include "gui/shell/standins/ListBuilderDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace mw::gui {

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

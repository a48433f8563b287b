/*
 * Wraps a ListBuilderWidget in a modal-style frame with OK and Cancel, filling both sides once at
 * construction. The two vectors are not compared, so an entry given in both shows on both sides.
 */
#include "gui/widgets/ListBuilderDialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace mw::gui {

ListBuilderDialog::ListBuilderDialog(const std::vector<ListBuilderWidget::Item>& available,
                                     const std::vector<ListBuilderWidget::Item>& selected, QWidget* parent)
    : DialogBase<QDialog>(tr("Select Items"), parent)
{
    auto* layout = new QVBoxLayout(this);
    // 25 is 0x19, which sets AvailableList (0x01) and SelectedList (0x08) but neither ResetButton
    // nor Vertical.
    m_listBuilder = new ListBuilderWidget(25, this);
    m_listBuilder->SetAvailableItems(available);
    m_listBuilder->SetSelectedItems(selected);
    layout->addWidget(m_listBuilder);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace mw::gui

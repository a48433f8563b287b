#include "gui/panels/SplitByStationDialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "gui/graphics/GraphicalView.h"

namespace mw::gui {

SplitByStationDialog::SplitByStationDialog(GraphicalView& view, const double& coordinate)
    : DialogBase<QDialog>(tr("Split Tasks by Station"), &view), m_view(view), m_coordinate(coordinate)
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace mw::gui

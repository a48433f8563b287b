#include "gui/widgets/CoordinateSpanDialog.h"

#include <limits>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include "domain/locations/Location.h"

namespace mw::gui {

namespace {

QDoubleSpinBox* MakeStationEdit(double value, QWidget* parent)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    edit->setDecimals(3);
    edit->setValue(value);
    return edit;
}

}  // namespace

CoordinateSpanDialog::CoordinateSpanDialog(domain::Location& location, QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Change Coordinate Station Span"), parent), m_location(location)
{
    double start = 0.0;
    double end = 0.0;
    const std::optional<double> computedStart = location.GetStartStation();
    const std::optional<double> computedEnd = location.GetEndStation();
    if (computedStart && computedEnd) {
        start = *computedStart;
        end = *computedEnd;
    } else if (!location.centerline().empty()) {
        start = location.centerline().begin()->first;
        end = location.centerline().rbegin()->first;
    }
    auto* form = new QFormLayout(this);
    m_start = MakeStationEdit(start, this);
    m_end = MakeStationEdit(end, this);
    form->addRow(tr("Start station:"), m_start);
    form->addRow(tr("End station:"), m_end);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

CoordinateSpanDialog::~CoordinateSpanDialog() = default;

int CoordinateSpanDialog::exec()
{
    const int result = KernelDialogBase<QDialog>::exec();
    m_location.RemapCoordinates(m_start->value(), m_end->value());
    return result;
}

}  // namespace mw::gui

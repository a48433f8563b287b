#include "gui/graphics/CoordinateEdit.h"

#include <QVBoxLayout>

#include "gui/graphics/GraphicalView.h"
#include "gui/widgets/NumberEdit.h"

namespace mw::gui {

CoordinateEdit::CoordinateEdit(QWidget* view, int axis, QWidget* parent)
    : QWidget(parent), m_view(view), m_axis(axis), m_edit(new NumberEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    connect(m_edit, &NumberEdit::editingFinished, this, &CoordinateEdit::ValueChanged);
}

CoordinateEdit::~CoordinateEdit() = default;

void CoordinateEdit::SetValue(double coordinate)
{
    const auto* view = qobject_cast<const GraphicalView*>(m_view);
    const Qt::Orientation orientation = m_axis == 2 ? Qt::Vertical : Qt::Horizontal;
    m_edit->SetValue(view != nullptr ? view->FromAxisCoordinate(orientation, coordinate).toDouble() : coordinate);
}

std::optional<double> CoordinateEdit::GetValue() const
{
    const std::optional<double> value = m_edit->GetValue();
    const auto* view = qobject_cast<const GraphicalView*>(m_view);
    if (!value || view == nullptr) {
        return value;
    }
    return view->ToAxisCoordinate(m_axis == 2 ? Qt::Vertical : Qt::Horizontal, *value);
}

}  // namespace mw::gui

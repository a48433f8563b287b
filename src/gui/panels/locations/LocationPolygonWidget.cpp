/*
 * Shows the outline points of a location in an editable table with a button that empties the
 * outline. The outer widget watches the polygon's changed signal, and each change sets the
 * button's state and schedules a table rebuild. The inner table takes its editing behaviour from
 * PointsTableWidget and passes each point operation on to the location.
 */
#include "gui/panels/locations/LocationPolygonWidget.h"

#include <QAction>
#include <QMessageBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "domain/locations/Location.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/services/Help.h"

namespace mw::gui {

LocationPolygonWidget::LocationPolygonWidget(domain::Location& location, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent), m_location(&location), m_table(new Impl(location, this))
{
    SetHelpTopic(*this, ConceptsLocations);
    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_removeAllAction = toolBar->addAction(MakeIcon(QStringLiteral("remove_all.png")), tr("Remove all"), this,
                                           [this] { RunCommand([this] { OnRemoveAll(); }); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(m_table);
    // Edits made through the table come back by this signal as well, so the table code needs no
    // link to the button.
    location.polygon.GetChangedSignal().Connect(*this, ModelCallback(this, [this] { Update(); }));
    Update();
}

void LocationPolygonWidget::Update()
{
    m_removeAllAction->setEnabled(!m_location->polygon.Get().empty());
    m_table->ScheduleUpdate();
}

void LocationPolygonWidget::OnRemoveAll()
{
    // No transaction of its own: the change is the object dialog's.
    if (m_location->customPolygon.Get() && !m_location->centerline.Get().empty()) {
        // Asked only if the outline is custom and a centerline exists to generate one from. Yes
        // drops just the custom flag, No empties the points, and Cancel changes neither.
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QString(), tr("Do you want to use polygon generated from the centerline?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            m_location->customPolygon.Set(false);
        } else if (answer == QMessageBox::No) {
            m_location->polygon.Set({});
        }
    } else {
        m_location->polygon.Set({});
    }
    // Runs after every answer, including Yes, where this method sets the flag and not the points.
    m_table->ScheduleUpdate();
}

LocationPolygonWidget::Impl::Impl(domain::Location& location, QWidget* parent)
    : PointsTableWidget(parent), m_location(&location)
{
}

// Refers to the location's own points, so the base class asks again after a change instead of
// keeping a copy.
const std::vector<geometry::Point>& LocationPolygonWidget::Impl::GetPoints() const
{
    return m_location->polygon.Get();
}

void LocationPolygonWidget::Impl::SetPoint(int index, double x, double y)
{
    m_location->SetPolygonPoint(index, x, y);
}

void LocationPolygonWidget::Impl::AddPoint(double x, double y)
{
    m_location->AddPolygonPoint(x, y);
}

void LocationPolygonWidget::Impl::InsertPoint(int index, double x, double y)
{
    m_location->InsertPolygonPoint(index, x, y);
}

void LocationPolygonWidget::Impl::RemovePoint(int index)
{
    m_location->RemovePolygonPoint(index);
}

PointsTableWidget::Messages LocationPolygonWidget::Impl::GetMessages() const
{
    return {tr("Edit location polygon point"), tr("Insert location polygon point"),
            tr("Delete location polygon point")};
}

}  // namespace mw::gui

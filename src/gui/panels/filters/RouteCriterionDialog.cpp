/*
 * Edits one route criterion through controls that write their property as soon as they change.
 * Each connection goes through Change, which runs the write and schedules Update; Update then
 * reads the criterion back and decides which controls are enabled. The two radio buttons switch
 * between the route controls and the road class widget, and the station is open only for a
 * location.
 */
#include "gui/panels/filters/RouteCriterionDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/panels/hauls/RoadClassWidget.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "presentation/filters/RouteCriterion.h"

namespace mw::gui {

namespace {

using Direction = presentation::RouteCriterion::Direction;

}  // namespace

RouteCriterionDialog::RouteCriterionDialog(presentation::RouteCriterion& criterion, QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Route Criterion"), parent), m_criterion(&criterion),
      m_objectBox(new ObjectComboBox(
          {domain::Location::GetStaticClassId(), domain::Intersection::GetStaticClassId()},
          ObjectComboBox::AllowNone, {}, this)),
      m_directionBox(new QComboBox(this)), m_stationEdit(new NumberEdit(this)),
      m_routeButton(new QRadioButton(tr("Filter by route location or intersection"), this)),
      m_roadClassButton(new QRadioButton(tr("Filter by road class"), this)),
      m_roadClassWidget(new RouteCriterionRoadClassWidget(criterion, this))
{
    // The station as stored, not rounded to the project's decimals.
    m_stationEdit->SetDecimals(QLocale::FloatingPointShortest);
    // The items have to stand in the order of the enum's values, since the box's index is cast to
    // Direction when written and back when shown.
    for (const Direction direction : {Direction::ANY, Direction::FORWARD, Direction::BACKWARD}) {
        m_directionBox->addItem(tr(presentation::RouteCriterion::GetDirectionText(direction)));
    }
    auto* form = new QFormLayout;
    form->addRow(tr("Location or intersection:"), m_objectBox);
    form->addRow(tr("Direction:"), m_directionBox);
    form->addRow(tr("Station:"), m_stationEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_routeButton);
    layout->addLayout(form);
    layout->addWidget(m_roadClassButton);
    layout->addWidget(m_roadClassWidget);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_objectBox, &ObjectComboBox::SelectionChanged, this,
            [this] { Change([this] { m_criterion->object.Set(m_objectBox->GetCurrentObject()); }); });
    connect(m_directionBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The box reports -1 when it has no current item, and that is not a direction.
        if (index >= 0) {
            Change([this, index] { m_criterion->direction.Set(static_cast<Direction>(index)); });
        }
    });
    // The value is optional: an editor without a number stores no station, and Update shows that
    // as an empty editor.
    connect(m_stationEdit, &NumberEdit::editingFinished, this,
            [this] { Change([this] { m_criterion->station.Set(m_stationEdit->GetValue()); }); });
    // Only this button is connected. Both radio buttons share a parent and exclude each other, so
    // choosing the road classes switches this one off, and on == false stores useRoadClasses as
    // true.
    connect(m_routeButton, &QRadioButton::toggled, this,
            [this](bool on) { Change([this, on] { m_criterion->useRoadClasses.Set(!on); }); });
    Update();
}

// Takes the write as a callable so that all controls share one order: first the write, then the
// scheduled reading back.
template <class Write>
void RouteCriterionDialog::Change(Write&& write)
{
    RunCommand(write);
    ScheduleUpdate();
}

void RouteCriterionDialog::Update()
{
    // Filling the station editor must not count as an edit. The direction box and the radio
    // buttons are not blocked, but they report only real changes, and what they then write is the
    // value just read.
    const QSignalBlocker stationBlocker(m_stationEdit);
    const domain::Object* object = m_criterion->object.Get();
    const bool useRoadClasses = m_criterion->useRoadClasses.Get();
    // The cast yields null for an intersection as well as for no object, so both leave the station
    // disabled.
    const bool location = dynamic_cast<const domain::Location*>(object) != nullptr;
    m_objectBox->SetCurrentObject(object);
    m_directionBox->setCurrentIndex(static_cast<int>(m_criterion->direction.Get()));
    // For anything but a location the editor's text is left alone, because the editor is disabled
    // below.
    if (location) {
        if (const std::optional<double> station = m_criterion->station.Get()) {
            m_stationEdit->SetValue(*station);
        } else {
            m_stationEdit->clear();
        }
    }
    (useRoadClasses ? m_roadClassButton : m_routeButton)->setChecked(true);
    m_objectBox->setEnabled(!useRoadClasses);
    m_directionBox->setEnabled(!useRoadClasses);
    m_stationEdit->setEnabled(!useRoadClasses && location);
    m_roadClassWidget->setEnabled(useRoadClasses);
}

}  // namespace mw::gui

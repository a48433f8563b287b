/*
 * Edits a work week generator: the shared fields write its name and dates, and a working-time
 * editor handles the weekdays selected in the list beside it. A change of selection passes the
 * chosen days to that editor. Update refreshes only the shared fields, as the list shows nothing
 * but day names.
 */
#include "gui/panels/calendars/WorkWeekGeneratorDialog.h"

#include <set>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "date/WorkWeekGenerator.h"
#include "gui/foundation/Global.h"
#include "gui/panels/calendars/WeekDayOrder.h"
#include "gui/services/Help.h"
#include "gui/tables/WorkTimesWidget.h"

namespace mw::gui {

// The generator must not be null, and m_generator must stay declared before m_workTimes, which is
// built from it.
WorkWeekGeneratorDialog::WorkWeekGeneratorDialog(std::unique_ptr<date::WorkWeekGenerator> generator, QWidget* parent)
    : DialogBase(tr("Work Week Properties"), parent),
      m_generator(std::move(generator)),
      m_weekDays(new QListWidget),
      m_workTimes(new WorkTimesWidget(*m_generator, nullptr))
{
    SetHelpTopic(*this, CalendarReference);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_fields.AddRows(*form);
    layout->addLayout(form);

    auto* workingTime = new QGroupBox(tr("Working time"));
    auto* workingTimeLayout = new QHBoxLayout(workingTime);
    for (const date::WeekDay day : GetWeekDayOrder()) {
        auto* item = new QListWidgetItem(GetDayName(day), m_weekDays);
        // The selection handler reads the day from here, because the row depends on the project's
        // week order.
        item->setData(Qt::UserRole, static_cast<int>(day));
    }
    m_weekDays->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The seven days without a scroll bar.
    m_weekDays->setMinimumHeight(7 * m_weekDays->sizeHintForRow(0) + 2 * m_weekDays->frameWidth());
    // The widest name, both frame sides and 8 pixels to spare: 70 + 2 * 1 + 8 = 80.
    m_weekDays->setMaximumWidth(m_weekDays->sizeHintForColumn(0) + 2 * m_weekDays->frameWidth() + 8);
    workingTimeLayout->addWidget(m_weekDays);
    workingTimeLayout->addWidget(m_workTimes, 1);
    layout->addWidget(workingTime, 1);

    GeneratorFields::AddButtons(*this, *layout);

    m_fields.Connect(
        *this, [this]() -> date::Generator* { return m_generator.get(); }, [this] { ScheduleUpdate(); });
    connect(m_weekDays, &QListWidget::itemSelectionChanged, this, &WorkWeekGeneratorDialog::OnWeekDaySelectionChanged);
    // Nothing is selected yet and no signal has fired, so this call puts the editor in its
    // disabled state.
    OnWeekDaySelectionChanged();
    Update();
}

WorkWeekGeneratorDialog::~WorkWeekGeneratorDialog()
{
    GeneratorFields::DisconnectChildren(*this);
    // The editor works on the generator: it goes while the generator is still there.
    delete m_workTimes;
}

std::unique_ptr<date::Generator> WorkWeekGeneratorDialog::GetGenerator()
{
    return std::move(m_generator);
}

void WorkWeekGeneratorDialog::Update()
{
    if (m_generator) {
        m_fields.Show(*m_generator);
    }
}

void WorkWeekGeneratorDialog::OnWeekDaySelectionChanged()
{
    std::set<date::WeekDay> days;
    for (const QListWidgetItem* item : m_weekDays->selectedItems()) {
        days.insert(static_cast<date::WeekDay>(item->data(Qt::UserRole).toInt()));
    }
    // Without a selection the editor is disabled and still receives the empty set, so it does not
    // keep the previous days.
    m_workTimes->setEnabled(!days.empty());
    m_workTimes->SetWeekDays(days);
}

}  // namespace mw::gui

/*
 * Edits one exception generator through date fields, an occurrence count, a working-time editor
 * and a stack of six recurrence pages. A user's edit goes through a handler into the held
 * generator, and the handler then calls ScheduleUpdate; Update copies the generator back into the
 * controls, so values that a setter derived from others show up too. m_updating keeps the two
 * directions apart, because filling a control emits the same signals as an edit by hand. The
 * repeat type number is also the page index and the radio button index in Update, so these orders
 * must agree. Once GetGenerator has run, the pointer is null and the handlers write nothing.
 */
#include "gui/panels/calendars/ExceptionGeneratorDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "date/ExceptionGenerator.h"
#include "gui/foundation/Global.h"
#include "gui/panels/calendars/WeekDayOrder.h"
#include "gui/services/Help.h"
#include "gui/tables/WorkTimesWidget.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Range of the occurrence box and the step boxes; ShowOccurrences also compares against it to
// choose its marks.
constexpr int kMinimumCount = 1;
constexpr int kMaximumCount = 1000;

// The box has no parent yet; the layout that takes it supplies one. A new QSpinBox holds 0, which
// setRange pulls into the range, so a box from 1 to 1000 starts at 1.
QSpinBox* MakeSpinBox(int minimum, int maximum)
{
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    return box;
}

}  // namespace

// The generator must not be null. Members are initialised in declaration order, so m_generator is
// already filled when m_workTimes is built from it; keep it declared first.
ExceptionGeneratorDialog::ExceptionGeneratorDialog(std::unique_ptr<date::ExceptionGenerator> generator,
                                                   QWidget* parent)
    : DialogBase(tr("Exception Properties"), parent),
      m_generator(std::move(generator)),
      m_occurrences(MakeSpinBox(kMinimumCount, kMaximumCount)),
      m_workTimes(new WorkTimesWidget(*m_generator, nullptr)),
      m_daily(new QRadioButton(tr("Daily"))),
      m_weekly(new QRadioButton(tr("Weekly"))),
      m_monthlyDay(new QRadioButton(tr("Monthly (day)"))),
      m_monthlyWeekDay(new QRadioButton(tr("Monthly (weekday)"))),
      m_yearlyDay(new QRadioButton(tr("Yearly (day)"))),
      m_yearlyWeekDay(new QRadioButton(tr("Yearly (weekday)"))),
      m_pages(new QStackedWidget)
{
    SetHelpTopic(*this, NonworkingDays);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_fields.AddRows(*form);
    // A count takes effect when the user has finished typing it.
    m_occurrences->setKeyboardTracking(false);
    m_occurrences->setObjectName(QStringLiteral("occurrences"));
    form->addRow(tr("Occurrences:"), m_occurrences);
    layout->addLayout(form);

    auto* workingTime = new QGroupBox(tr("Working time"));
    auto* workingTimeLayout = new QVBoxLayout(workingTime);
    workingTimeLayout->addWidget(m_workTimes);
    // The exception has one list of spans for all its days.
    m_workTimes->SetWeekDays({date::SUN});
    layout->addWidget(workingTime, 1);

    auto* recurrence = new QGroupBox(tr("Recurrence"));
    auto* recurrenceLayout = new QHBoxLayout(recurrence);
    auto* types = new QVBoxLayout;
    // Ties each button to the method that applies its rule. The order here sets only the order on
    // screen.
    const std::pair<QRadioButton*, void (ExceptionGeneratorDialog::*)()> buttons[] = {
        {m_daily, &ExceptionGeneratorDialog::ApplyDaily},
        {m_weekly, &ExceptionGeneratorDialog::ApplyWeekly},
        {m_monthlyDay, &ExceptionGeneratorDialog::ApplyMonthlyDay},
        {m_monthlyWeekDay, &ExceptionGeneratorDialog::ApplyMonthlyWeekDay},
        {m_yearlyDay, &ExceptionGeneratorDialog::ApplyYearlyDay},
        {m_yearlyWeekDay, &ExceptionGeneratorDialog::ApplyYearlyWeekDay},
    };
    for (const auto& [button, apply] : buttons) {
        types->addWidget(button);
        // QRadioButton emits clicked for a click but not for setChecked, so Update can check a
        // button without applying a rule.
        connect(button, &QRadioButton::clicked, this, apply);
    }
    types->addStretch();
    recurrenceLayout->addLayout(types);
    // One page per repeat type, in the order of the types.
    m_pages->addWidget(MakeRecurrencePage(tr("Repeat every (days):"), Step));
    m_pages->addWidget(MakeRecurrencePage(tr("Repeat every (weeks):"), Step | WeekDays));
    m_pages->addWidget(MakeRecurrencePage(tr("Repeat every (months):"), Step | Day));
    m_pages->addWidget(MakeRecurrencePage(tr("Repeat every (months):"), Step | Ordinal | WeekDay));
    // The yearly pages have no step row, so their label is empty and goes unused.
    m_pages->addWidget(MakeRecurrencePage(QString(), Day | Month));
    m_pages->addWidget(MakeRecurrencePage(QString(), Ordinal | WeekDay | Month));
    recurrenceLayout->addWidget(m_pages, 1);
    layout->addWidget(recurrence);

    GeneratorFields::AddButtons(*this, *layout);

    m_fields.Connect(
        *this, [this]() -> date::Generator* { return m_generator.get(); }, [this] { ScheduleUpdate(); });
    connect(m_occurrences, &QSpinBox::valueChanged, this, &ExceptionGeneratorDialog::OnOccurrencesEdited);
    // Called directly, so that the controls show the generator's values instead of their defaults
    // before the constructor returns.
    Update();
}

// Left to QWidget's destructor, the editor would be destroyed only after the members, m_generator
// among them. A child deleted by hand leaves its parent's list, so it is not deleted a second
// time.
ExceptionGeneratorDialog::~ExceptionGeneratorDialog()
{
    GeneratorFields::DisconnectChildren(*this);
    // The editor works on the generator: it goes while the generator is still there.
    delete m_workTimes;
}

// The working-time editor was built on the same object and is not told of the hand-over, so the
// generator has to stay alive as long as the dialog does.
std::unique_ptr<date::Generator> ExceptionGeneratorDialog::GetGenerator()
{
    return std::move(m_generator);
}

// The bits choose the rows: Step | Day is 1 + 2 = 3 and gives a step box and a day box. Rows
// appear in the order of the tests below, whatever the order of the bits in the call. Control
// names repeat from page to page, so a lookup has to start at one page. All controls report
// through the same lambda, and any edit therefore applies the page's whole rule again.
QWidget* ExceptionGeneratorDialog::MakeRecurrencePage(const QString& label, unsigned controls)
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    const auto edited = [this] { OnRecurrenceEdited(); };
    if ((controls & Step) != 0) {
        auto* step = MakeSpinBox(kMinimumCount, kMaximumCount);
        step->setObjectName(QStringLiteral("step"));
        connect(step, &QSpinBox::valueChanged, this, edited);
        form->addRow(label, step);
    }
    const std::array<date::WeekDay, 7> days = GetWeekDayOrder();
    if ((controls & Ordinal) != 0) {
        auto* ordinal = new QComboBox;
        ordinal->setObjectName(QStringLiteral("ordinal"));
        ordinal->addItems({tr("First"), tr("Second"), tr("Third"), tr("Fourth"), tr("Last")});
        // Connected after the items are in: the first item added to an empty combo box moves its
        // index from -1 to 0, which would count as an edit.
        connect(ordinal, &QComboBox::currentIndexChanged, this, edited);
        form->addRow(tr("Ordinal:"), ordinal);
    }
    if ((controls & WeekDays) != 0) {
        auto* weekDays = new QListWidget;
        weekDays->setObjectName(QStringLiteral("weekdays"));
        for (const date::WeekDay day : days) {
            auto* item = new QListWidgetItem(GetDayName(day), weekDays);
            // The row depends on the project's first day of the week, so the day itself is stored
            // with the item. If the week starts with day 1, row 6 holds day 0.
            item->setData(Qt::UserRole, static_cast<int>(day));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // An item shows a check box only once it has a check state, so the unchecked state
            // must be set too.
            item->setCheckState(Qt::Unchecked);
        }
        // Seven rows plus the frame above and below, so the whole week fits without scrolling:
        // rows 18 high and a frame of 1 give 7 * 18 + 2 * 1 = 128. Row 0 is measured, so the items
        // must exist by now.
        weekDays->setMinimumHeight(7 * weekDays->sizeHintForRow(0) + 2 * weekDays->frameWidth());
        connect(weekDays, &QListWidget::itemChanged, this, edited);
        form->addRow(tr("Weekdays:"), weekDays);
    }
    if ((controls & WeekDay) != 0) {
        auto* weekDay = new QComboBox;
        weekDay->setObjectName(QStringLiteral("weekday"));
        for (const date::WeekDay day : days) {
            weekDay->addItem(GetDayName(day), static_cast<int>(day));
        }
        connect(weekDay, &QComboBox::currentIndexChanged, this, edited);
        form->addRow(tr("Weekday:"), weekDay);
    }
    if ((controls & Day) != 0) {
        auto* day = MakeSpinBox(1, 31);
        day->setObjectName(QStringLiteral("day"));
        connect(day, &QSpinBox::valueChanged, this, edited);
        form->addRow(tr("Day:"), day);
    }
    if ((controls & Month) != 0) {
        auto* month = new QComboBox;
        month->setObjectName(QStringLiteral("month"));
        // Months go in by number, so index 0 is month 1. The Apply methods add 1 to the index and
        // Update subtracts it.
        for (int m = 1; m <= 12; ++m) {
            month->addItem(GetMonthName(m));
        }
        connect(month, &QComboBox::currentIndexChanged, this, edited);
        form->addRow(tr("Month:"), month);
    }
    return page;
}

// Gives null when the page has no such control. Update uses that to skip it; the Apply methods use
// the result untested, because their page was built with the bits for the controls they read.
template <class T>
T* ExceptionGeneratorDialog::FindControl(QWidget* page, const char* name) const
{
    return page->findChild<T*>(QString::fromLatin1(name));
}

// Fills all six pages, not just the visible one, so that a change of type starts from the
// generator's values. A step of 2 in a weekly rule also lands in the monthly step boxes, and a
// click on "Monthly (day)" then applies 2.
void ExceptionGeneratorDialog::Update()
{
    // A nested call leaves before the guard below exists, so it cannot clear the flag of the outer
    // call.
    if (m_updating || !m_generator) {
        return;
    }
    m_updating = true;
    // Clears the flag on every way out, an exception included; a flag left set would make the
    // handlers ignore all later edits.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_updating};

    const date::ExceptionGenerator& generator = *m_generator;
    m_fields.Show(generator);
    ShowOccurrences();
    for (int index = 0; index < m_pages->count(); ++index) {
        QWidget* page = m_pages->widget(index);
        if (auto* step = FindControl<QSpinBox>(page, "step")) {
            step->setValue(generator.GetStep());
        }
        if (auto* ordinal = FindControl<QComboBox>(page, "ordinal")) {
            // Ordinals count from 1, the combo box from 0: ordinal 5 selects index 4, "Last".
            ordinal->setCurrentIndex(generator.GetOrdinal() - 1);
        }
        if (auto* weekDays = FindControl<QListWidget>(page, "weekdays")) {
            for (int row = 0; row < weekDays->count(); ++row) {
                QListWidgetItem* item = weekDays->item(row);
                const auto day = static_cast<std::size_t>(item->data(Qt::UserRole).toInt());
                // Each box that changes emits itemChanged. Without m_updating the first one would
                // apply a weekly rule from a list that is only partly filled.
                item->setCheckState(generator.GetWeekDayFlags()[day] ? Qt::Checked : Qt::Unchecked);
            }
        }
        if (auto* weekDay = FindControl<QComboBox>(page, "weekday")) {
            weekDay->setCurrentIndex(weekDay->findData(static_cast<int>(generator.GetWeekDay())));
        }
        if (auto* day = FindControl<QSpinBox>(page, "day")) {
            day->setValue(generator.GetDay());
        }
        if (auto* month = FindControl<QComboBox>(page, "month")) {
            month->setCurrentIndex(static_cast<int>(generator.GetMonth()) - 1);
        }
    }
    // Indexed by the repeat type, like the pages. The type must lie in 0 to 5, and a new type
    // needs an entry here, a page and a case in OnRecurrenceEdited.
    QRadioButton* const types[] = {m_daily, m_weekly, m_monthlyDay, m_monthlyWeekDay, m_yearlyDay, m_yearlyWeekDay};
    const int type = generator.GetRepeatType();
    types[type]->setChecked(true);
    m_pages->setCurrentIndex(type);
}

// setValue clamps to the range, so a count of 0 reads "<1" and 1500 reads "1000+". The blocker
// keeps the clamped number from reaching OnOccurrencesEdited, which would store it.
void ExceptionGeneratorDialog::ShowOccurrences()
{
    const QSignalBlocker blocker(m_occurrences);
    const int count = m_generator->GetOccurrences();
    // A count outside the box shows as its bound, marked; nothing is written back.
    m_occurrences->setPrefix(count < kMinimumCount ? QStringLiteral("<") : QString());
    m_occurrences->setSuffix(count > kMaximumCount ? QStringLiteral("+") : QString());
    m_occurrences->setValue(count);
}

// With keyboard tracking off, typing 12 arrives once as 12 and not first as 1. The count also
// moves the generator's end, and the scheduled update brings the finish field along.
void ExceptionGeneratorDialog::OnOccurrencesEdited(int count)
{
    if (m_updating || !m_generator) {
        return;
    }
    m_generator->SetOccurrences(count);
    ScheduleUpdate();
}

// Takes a repeat type value, which is also the index of its page.
QWidget* ExceptionGeneratorDialog::ShowPage(int page)
{
    m_pages->setCurrentIndex(page);
    return m_pages->widget(page);
}

// Reached by a click on the button and, for an edit on the page, through OnRecurrenceEdited.
// Without a generator the page still changes, but nothing is written.
void ExceptionGeneratorDialog::ApplyDaily()
{
    QWidget* page = ShowPage(date::ExceptionGenerator::Daily);
    if (m_generator) {
        m_generator->SetDaily(FindControl<QSpinBox>(page, "step")->value());
        ScheduleUpdate();
    }
}

void ExceptionGeneratorDialog::ApplyWeekly()
{
    QWidget* page = ShowPage(date::ExceptionGenerator::Weekly);
    if (!m_generator) {
        return;
    }
    date::WeekDayFlags flags{};
    const auto* weekDays = FindControl<QListWidget>(page, "weekdays");
    for (int row = 0; row < weekDays->count(); ++row) {
        const QListWidgetItem* item = weekDays->item(row);
        // Flags are indexed by the day's value, not by the row. With no box checked, all seven go
        // on as false.
        flags[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())] = item->checkState() == Qt::Checked;
    }
    m_generator->SetWeekly(FindControl<QSpinBox>(page, "step")->value(), flags);
    ScheduleUpdate();
}

void ExceptionGeneratorDialog::ApplyMonthlyDay()
{
    QWidget* page = ShowPage(date::ExceptionGenerator::MonthlyByDay);
    if (m_generator) {
        // Two arguments select the overload for a day of the month: step 2 and day 15 mean the
        // 15th of every second month.
        m_generator->SetMonthly(FindControl<QSpinBox>(page, "step")->value(),
                                FindControl<QSpinBox>(page, "day")->value());
        ScheduleUpdate();
    }
}

void ExceptionGeneratorDialog::ApplyMonthlyWeekDay()
{
    QWidget* page = ShowPage(date::ExceptionGenerator::MonthlyByWeekDay);
    if (m_generator) {
        // Three arguments select the weekday overload. Index 4, "Last", goes in as ordinal 5; the
        // weekday comes from the item's data because its row varies with the week order.
        m_generator->SetMonthly(FindControl<QSpinBox>(page, "step")->value(),
                                FindControl<QComboBox>(page, "ordinal")->currentIndex() + 1,
                                static_cast<date::WeekDay>(FindControl<QComboBox>(page, "weekday")->currentData().toInt()));
        ScheduleUpdate();
    }
}

void ExceptionGeneratorDialog::ApplyYearlyDay()
{
    QWidget* page = ShowPage(date::ExceptionGenerator::YearlyByDay);
    if (m_generator) {
        // A yearly rule takes a month where the monthly ones take a step. The third entry, index
        // 2, becomes month 3.
        m_generator->SetYearly(static_cast<date::Month>(FindControl<QComboBox>(page, "month")->currentIndex() + 1),
                               FindControl<QSpinBox>(page, "day")->value());
        ScheduleUpdate();
    }
}

void ExceptionGeneratorDialog::ApplyYearlyWeekDay()
{
    QWidget* page = ShowPage(date::ExceptionGenerator::YearlyByWeekDay);
    if (m_generator) {
        m_generator->SetYearly(static_cast<date::Month>(FindControl<QComboBox>(page, "month")->currentIndex() + 1),
                               FindControl<QComboBox>(page, "ordinal")->currentIndex() + 1,
                               static_cast<date::WeekDay>(FindControl<QComboBox>(page, "weekday")->currentData().toInt()));
        ScheduleUpdate();
    }
}

// The type comes from the generator, which matches the visible page because the Apply methods set
// both. The setters take a complete rule, so a change to one control reads the whole page again.
// The inner ShowPage call then selects the page that is already current.
void ExceptionGeneratorDialog::OnRecurrenceEdited()
{
    if (m_updating || !m_generator) {
        return;
    }
    switch (m_generator->GetRepeatType()) {
    case date::ExceptionGenerator::Daily: ApplyDaily(); break;
    case date::ExceptionGenerator::Weekly: ApplyWeekly(); break;
    case date::ExceptionGenerator::MonthlyByDay: ApplyMonthlyDay(); break;
    case date::ExceptionGenerator::MonthlyByWeekDay: ApplyMonthlyWeekDay(); break;
    case date::ExceptionGenerator::YearlyByDay: ApplyYearlyDay(); break;
    case date::ExceptionGenerator::YearlyByWeekDay: ApplyYearlyWeekDay(); break;
    }
}

}  // namespace mw::gui

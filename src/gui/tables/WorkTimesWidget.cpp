/*
 * Lets the user edit the working time of several days at once, through radio buttons for the state
 * and a table for the spans. An adapter chosen from the generator's dynamic type hides whether
 * spans are kept per weekday or in one shared list. The table owns the set of chosen days, and the
 * widget reads it back from there for its buttons. A button click writes the state to the
 * generator and then schedules a table refresh, while a cell edit or a deletion clears the days
 * and rebuilds their spans from the rows. The generator is the one store of the spans, so buttons
 * and table are both derived from it.
 */
#include "gui/tables/WorkTimesWidget.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QVBoxLayout>

#include "date/ExceptionGenerator.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/tables/KernelTableWidget.h"
#include "utils/Exception.h"

namespace mw::gui {

const SpansAdapterInterface::OptionalWorkTimeSpans& WorkWeekSpansAdapter::GetWorkTimeSpans(date::WeekDay day) const
{
    return m_generator.GetWorkTimeSpans(day);
}

void WorkWeekSpansAdapter::AddWorkTimeSpan(date::WeekDay day, int secondsBegin, int secondsEnd)
{
    m_generator.AddWorkTimeSpan(day, secondsBegin, secondsEnd);
}

void WorkWeekSpansAdapter::RemoveWorkTimeSpan(date::WeekDay day, int secondsBegin, int secondsEnd)
{
    m_generator.RemoveWorkTimeSpan(day, secondsBegin, secondsEnd);
}

void WorkWeekSpansAdapter::SetUndefined(date::WeekDay day)
{
    m_generator.ClearWorkTimeSpans(day);
}

void WorkWeekSpansAdapter::SetNonWorking(date::WeekDay day)
{
    m_generator.SetNonWorkDay(day);
}

void WorkWeekSpansAdapter::SetFullWorking(date::WeekDay day)
{
    m_generator.SetFullWorkDay(day);
}

bool WorkWeekSpansAdapter::IsUndefined(date::WeekDay day) const
{
    return m_generator.IsUndefinedDay(day);
}

bool WorkWeekSpansAdapter::IsNonWorking(date::WeekDay day) const
{
    return m_generator.IsNonWorkDay(day);
}

bool WorkWeekSpansAdapter::IsFullWorking(date::WeekDay day) const
{
    return m_generator.IsFullWorkDay(day);
}

const SpansAdapterInterface::OptionalWorkTimeSpans& ExceptionSpansAdapter::GetWorkTimeSpans(date::WeekDay) const
{
    return m_generator.GetWorkTimeSpans();
}

void ExceptionSpansAdapter::AddWorkTimeSpan(date::WeekDay, int secondsBegin, int secondsEnd)
{
    m_generator.AddWorkTimeSpan(secondsBegin, secondsEnd);
}

void ExceptionSpansAdapter::RemoveWorkTimeSpan(date::WeekDay, int secondsBegin, int secondsEnd)
{
    m_generator.RemoveWorkTimeSpan(secondsBegin, secondsEnd);
}

// ApplySpans() calls this once per chosen day. With three days the shared list is cleared and
// refilled three times from the same rows, so the last pass leaves the same spans as the first.
void ExceptionSpansAdapter::SetUndefined(date::WeekDay)
{
    m_generator.ResetWorkTimeSpans();
}

void ExceptionSpansAdapter::SetNonWorking(date::WeekDay)
{
    m_generator.SetNonWorking();
}

void ExceptionSpansAdapter::SetFullWorking(date::WeekDay)
{
    m_generator.SetFullWorkDay();
}

bool ExceptionSpansAdapter::IsUndefined(date::WeekDay) const
{
    return m_generator.IsWorkingDefault();
}

bool ExceptionSpansAdapter::IsNonWorking(date::WeekDay) const
{
    return m_generator.IsNonWorking();
}

bool ExceptionSpansAdapter::IsFullWorking(date::WeekDay) const
{
    return m_generator.IsFullDay();
}

std::unique_ptr<SpansAdapterInterface> MakeSpansAdapter(date::Generator& generator)
{
    // The pointer form of dynamic_cast gives null on a mismatch, so the kinds can be tried in
    // turn. A further kind of generator needs its own branch before the assertion.
    if (auto* workWeek = dynamic_cast<date::WorkWeekGenerator*>(&generator)) {
        return std::make_unique<WorkWeekSpansAdapter>(*workWeek);
    }
    if (auto* exception = dynamic_cast<date::ExceptionGenerator*>(&generator)) {
        return std::make_unique<ExceptionSpansAdapter>(*exception);
    }
    ASSERT_MSG(false, "unknonwn generator type");
    return nullptr;
}

namespace detail {

namespace {

/// The cell's time of day in seconds; empty for a cell that holds no valid time.
std::optional<long long> ReadSeconds(const TableWidget& table, int row, int column)
{
    // A cell can hold a typed TimeItem, as MakeTimeCell() writes it, or plain text that has to be
    // parsed. With neither, the time keeps its default value and the validity check below decides.
    const QVariant value = table.GetData(row, column);
    date::TimeDuration time;
    if (value.metaType() == QMetaType::fromType<TimeItem>()) {
        time = value.value<TimeItem>().time;
    } else if (value.canConvert<QString>() && !value.toString().isEmpty()) {
        time = ToTimeOfDay(value.toString());
    }
    if (!time.IsValid()) {
        return std::nullopt;
    }
    return time.GetTotalSeconds();
}

/// Within what a day can hold, so that the generator's own clamping sees the value.
int ToDaySeconds(long long seconds)
{
    // A start of 23:30 with no finish gets 84600 + 3600 = 88200 seconds, which is cut to 86400,
    // the end of the day.
    return static_cast<int>(std::clamp<long long>(seconds, 0, date::SECONDS_PER_DAY));
}

// The remainder turns 86400 into 0, and ApplySpans() turns a finish of 0 back into 86400. Both
// sides must keep to this, or a span that ends at midnight would not survive an edit of the table.
QVariant MakeTimeCell(int seconds)
{
    // The end of the day shows as 00:00.
    return QVariant::fromValue(TimeItem{date::Seconds(seconds % date::SECONDS_PER_DAY)});
}

}  // namespace

/// The spans of the chosen days as rows of start and finish, with an empty row for a new
/// span. Shows the spans only when all days have the same; any edit gives all days the
/// spans of the table.
class WorkTimeSpansTable : public KernelTableWidget {
public:
    WorkTimeSpansTable(SpansAdapterInterface& adapter, QWidget* parent)
        : KernelTableWidget({WorkTimesWidget::tr("Start"), WorkTimesWidget::tr("Finish")}, parent),
          m_adapter(&adapter)
    {
        m_appendEmptyRow = true;
        // The delegates are made once: each SetColumnType makes a new one.
        SetColumnType(0, qMetaTypeId<TimeItem>());
        SetColumnType(1, qMetaTypeId<TimeItem>());
    }

    void SetDays(const std::set<date::WeekDay>& days)
    {
        m_days = days;
        ScheduleUpdate();
    }
    const std::set<date::WeekDay>& GetDays() const { return m_days; }

protected:
    void Update() override
    {
        if (m_days.empty()) {
            return;
        }
        // Points at the adapter's own list, without a copy. This holds because nothing changes the
        // generator during the comparison. For an exception every day yields the same list, so the
        // days always agree.
        const SpansAdapterInterface::OptionalWorkTimeSpans* common = &m_adapter->GetWorkTimeSpans(*m_days.begin());
        for (const date::WeekDay day : m_days) {
            if (m_adapter->GetWorkTimeSpans(day) != *common) {
                return;
            }
        }
        // An undefined day has no list at all, which differs from a list without spans, so it must
        // be ruled out before the double dereference below.
        if (!*common) {
            return;
        }
        int row = 0;
        for (const auto& span : **common) {
            SetData(row, 0, MakeTimeCell(span.lower()));
            SetData(row, 1, MakeTimeCell(span.upper()));
            SetEditable(row, 0, true);
            SetEditable(row, 1, true);
            ++row;
        }
    }

    // The last row is the empty one for a new span. It counts only when the edit was made in it;
    // otherwise its blank cells would add a default span at each change of another row.
    void OnItemChanged(int row, int) override { ApplySpans(row == GetRowCount() - 1); }

    void OnDeletePressed() override
    {
        const int newRow = GetRowCount() - 1;
        // The set drops duplicates when both cells of a row are selected, and its descending order
        // keeps the remaining indexes right. For rows 0 and 2, row 2 goes first; removing row 0
        // first would move row 2 to index 1.
        std::set<int, std::greater<>> rows;
        for (const QModelIndex& index : GetSelectedIndexes()) {
            if (index.row() < newRow) {
                rows.insert(index.row());
            }
        }
        for (const int row : rows) {
            RemoveRows(row, 1);
        }
        ApplySpans(false);
    }

private:
    /// Gives every chosen day the spans of the rows, the new row only when it was edited. A
    /// cell that holds no time takes the end of the span above (start) or the start plus one
    /// hour (finish); a finish of 00:00 is the end of the day.
    void ApplySpans(bool includeLastRow)
    {
        const int rowCount = GetRowCount() - (includeLastRow ? 0 : 1);
        for (const date::WeekDay day : m_days) {
            // The old spans can go first because the new ones are read from the table's cells, not
            // from the generator. If no rows remain, the day stays undefined.
            m_adapter->SetUndefined(day);
            for (int row = 0; row < rowCount; ++row) {
                // Fetched anew for each row, since the spans added by the rows before decide the
                // default start. After 08:00 to 12:00, a row with blank cells starts at 43200 and
                // ends at 43200 + 3600 = 46800, which is 13:00. For the first row there is no span
                // yet, and the default is 0.
                const auto& spans = m_adapter->GetWorkTimeSpans(day);
                const long long defaultStart = spans && !spans->empty() ? std::prev(spans->end())->upper() : 0;
                const long long start = ReadSeconds(*this, row, 0).value_or(defaultStart);
                long long end = ReadSeconds(*this, row, 1).value_or(start + date::SECONDS_PER_DAY / 24);
                if (end == 0) {
                    end = date::SECONDS_PER_DAY;
                }
                m_adapter->AddWorkTimeSpan(day, ToDaySeconds(start), ToDaySeconds(end));
            }
        }
    }

    SpansAdapterInterface* m_adapter;
    std::set<date::WeekDay> m_days;
};

}  // namespace detail

// The table receives *m_adapter, so m_adapter must stay declared before m_table: members are
// initialized in the order of their declaration.
WorkTimesWidget::WorkTimesWidget(date::Generator& generator, QWidget* parent)
    : QWidget(parent),
      m_adapter(MakeSpansAdapter(generator)),
      m_unsetButton(new QRadioButton(tr("Unset"), this)),
      m_nonWorkingButton(new QRadioButton(tr("Non-working time"), this)),
      m_workingButton(new QRadioButton(tr("Working time"), this)),
      m_table(new detail::WorkTimeSpansTable(*m_adapter, this))
{
    m_nonWorkingButton->setObjectName(QStringLiteral("nonworkingTime"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QVBoxLayout;
    const std::pair<QRadioButton*, ButtonAction> actions[] = {{m_unsetButton, ButtonAction::Unset},
                                                              {m_nonWorkingButton, ButtonAction::NonWorking},
                                                              {m_workingButton, ButtonAction::Working}};
    for (const auto& [button, action] : actions) {
        // The program sets all three states after every click.
        button->setAutoExclusive(false);
        buttons->addWidget(button);
        // Uses clicked, which setChecked() does not emit, so UpdateButtons() cannot trigger this
        // handler again. The init-capture is there because C++17 does not let a lambda capture a
        // structured binding directly.
        connect(button, &QRadioButton::clicked, this, [this, action = action] { OnButtonClicked(action); });
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_table, 1);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // No days are chosen yet, so this leaves all buttons unchecked and the table disabled until
    // SetDays() is called.
    UpdateButtons();
}

WorkTimesWidget::~WorkTimesWidget() = default;

void WorkTimesWidget::SetDays(const std::set<date::WeekDay>& days)
{
    // The table must get the days first, because UpdateButtons() reads them from it.
    m_table->SetDays(days);
    UpdateButtons();
}

void WorkTimesWidget::OnButtonClicked(ButtonAction action)
{
    for (const date::WeekDay day : m_table->GetDays()) {
        switch (action) {
        case ButtonAction::Unset: m_adapter->SetUndefined(day); break;
        case ButtonAction::NonWorking: m_adapter->SetNonWorking(day); break;
        case ButtonAction::Working: m_adapter->SetFullWorking(day); break;
        }
    }
    m_table->ScheduleUpdate();
    // Needed even if the state did not change: without auto-exclusion a click on a checked button
    // unchecks it, and this checks it again.
    UpdateButtons();
}

void WorkTimesWidget::UpdateButtons()
{
    std::optional<ButtonAction> common;
    bool mixed = false;
    for (const date::WeekDay day : m_table->GetDays()) {
        // Working is what remains when a day is neither undefined nor non-working, so a day with
        // only a few spans counts as well as a full one.
        const ButtonAction state = m_adapter->IsUndefined(day)    ? ButtonAction::Unset
                                   : m_adapter->IsNonWorking(day) ? ButtonAction::NonWorking
                                                                  : ButtonAction::Working;
        // Once set, the flag stays set, although common moves on to each day's state. For Unset,
        // Working, Working the second day sets it, and the third, which matches its predecessor,
        // does not clear it.
        mixed = mixed || (common && *common != state);
        common = state;
    }
    if (mixed) {
        common.reset();
    }
    // An empty optional equals no action, so with mixed or no days all three are unchecked. This
    // works only with auto-exclusion off, as Qt would otherwise keep one button checked.
    m_unsetButton->setChecked(common == ButtonAction::Unset);
    m_nonWorkingButton->setChecked(common == ButtonAction::NonWorking);
    m_workingButton->setChecked(common == ButtonAction::Working);
    m_table->setEnabled(common == ButtonAction::Working);
}

}  // namespace mw::gui

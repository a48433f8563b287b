/*
 * Shows a calendar's generators in a table beside a preview and fields for the hours per period,
 * and writes the user's changes back. The calendar holds the data: a row keeps only the address of
 * its generator, and Refresh brings the display up to date after a change made with the buttons or
 * fields. Generators are read as const here, so an edit changes a clone and puts it in place of
 * the old one. Changes to the generators and the calculation open their own transaction, while a
 * typed hour value does not.
 */
#include "gui/panels/calendars/CalendarGeneratorsWidget.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/calendars/ExceptionGeneratorDialog.h"
#include "gui/panels/calendars/WorkWeekGeneratorDialog.h"
#include "gui/services/Help.h"
#include "gui/widgets/CalendarWidget.h"
#include "gui/widgets/NumberEdit.h"

namespace mw::gui {

namespace {

// The numbers must follow the order of the titles that the table's constructor passes to its base.
enum Column : int { TypeColumn = 0, NameColumn = 1, StartColumn = 2, FinishColumn = 3 };

/// Where a row keeps the address of its generator.
constexpr int kGeneratorRole = Qt::UserRole + 2;

// The address goes through quintptr to a 64-bit number, which a QVariant can hold and
// FindGenerator can compare without following it.
quint64 ToKey(const date::Generator* generator)
{
    return static_cast<quint64>(reinterpret_cast<quintptr>(generator));
}

/// The clone of a generator of type T, or null for a generator of another type.
template <class T>
std::unique_ptr<T> CloneAs(const date::Generator& generator)
{
    if (dynamic_cast<const T*>(&generator) == nullptr) {
        return nullptr;
    }
    // Only the original's type was tested, so the cast relies on Clone returning an object of that
    // same type. The release passes ownership on to the typed pointer.
    return std::unique_ptr<T>(static_cast<T*>(generator.Clone().release()));
}

/// The generator an accepted dialog hands back; null when it was cancelled.
template <class Dialog, class T>
std::unique_ptr<date::Generator> RunDialog(std::unique_ptr<T> generator, QWidget* parent)
{
    // The dialog works on an object that the calendar does not hold, so a cancelled dialog leaves
    // the calendar as it was.
    Dialog dialog(std::move(generator), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return nullptr;
    }
    return dialog.GetGenerator();
}

}  // namespace

GeneratorsTableWidget::GeneratorsTableWidget(domain::Calendar& calendar, QWidget* parent)
    : KernelTableWidget({tr("Type"), tr("Name"), tr("Start date"), tr("Finish date")}, parent), m_calendar(&calendar)
{
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(TypeColumn, QMetaType::QString);
    SetColumnType(NameColumn, QMetaType::QString);
    SetColumnType(StartColumn, QMetaType::QDate);
    SetColumnType(FinishColumn, QMetaType::QDate);
}

// Several selected cells of one row give several indexes, and the map keeps one entry for the row.
// Its ascending row order matters to the callers: OnEdit takes the first entry and MoveSelected
// walks it from either end.
std::map<int, const date::Generator*> GeneratorsTableWidget::GetSelectedGenerators() const
{
    std::map<int, const date::Generator*> generators;
    for (const QModelIndex& index : GetSelectedIndexes()) {
        if (const date::Generator* generator = FindGenerator(index.row())) {
            generators.emplace(index.row(), generator);
        }
    }
    return generators;
}

const date::Generator* GeneratorsTableWidget::FindGenerator(int row) const
{
    // A row without a stored key gives an invalid variant and thus no generator; callers have to
    // expect null.
    const QVariant key = GetData(row, TypeColumn, kGeneratorRole);
    if (!key.isValid()) {
        return nullptr;
    }
    // The stored address is only a key: it is followed only when the calendar still holds it.
    for (const auto& generator : m_calendar->GetGenerators()) {
        if (ToKey(generator.get()) == key.toULongLong()) {
            return generator.get();
        }
    }
    return nullptr;
}

// Writes the rows in the calendar's own order, so that a row number is also the generator's
// position there. The edit and move methods pass row numbers back to the calendar on that
// assumption.
void GeneratorsTableWidget::Update()
{
    int row = 0;
    for (const auto& generator : m_calendar->GetGenerators()) {
        const bool workWeek = dynamic_cast<const date::WorkWeekGenerator*>(generator.get()) != nullptr;
        // The key shares the type cell with the visible text but sits under its own role, so
        // neither overwrites the other.
        SetData(row, TypeColumn, ToKey(generator.get()), kGeneratorRole);
        SetData(row, TypeColumn, workWeek ? tr("Work week") : tr("Exception"));
        SetData(row, NameColumn, QString::fromStdString(generator->GetName()));
        SetData(row, StartColumn, ToQDate(generator->GetBegin(), false));
        // The begin is converted with false and the end with true, just as OnItemRangeChanged does
        // on the way back. Both directions must change together, or an edit of the name alone
        // could shift a date.
        SetData(row, FinishColumn, ToQDate(generator->GetEnd(), true));
        // The type follows from the generator's class, which an edit of the cell could not change.
        SetEditable(row, TypeColumn, false);
        for (const int column : {NameColumn, StartColumn, FinishColumn}) {
            SetEditable(row, column, true);
        }
        ++row;
    }
}

void GeneratorsTableWidget::EndUpdate()
{
    KernelTableWidget::EndUpdate();
    // The model came back to the view, which forgot the modes of single columns.
    for (const int column : {TypeColumn, StartColumn, FinishColumn}) {
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

// The selection is collected into a map before the first removal, and generators are removed by
// address, so rows that shift meanwhile do no harm. One commit covers them all.
void GeneratorsTableWidget::OnDeletePressed()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const auto& [row, generator] : GetSelectedGenerators()) {
        m_calendar->RemoveGenerator(generator);
    }
    transaction.Commit(tr("Delete generator"));
}

// Nothing to do for a single cell: OnItemRangeChanged writes edits back by whole rows.
void GeneratorsTableWidget::OnItemChanged(int, int) {}

// Rebuilds each generator in the row range from its name and date cells, whichever columns
// changed. Rows without a generator that the calendar still holds are skipped.
void GeneratorsTableWidget::OnItemRangeChanged(int firstRow, int lastRow, int, int)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (int row = firstRow; row <= lastRow; ++row) {
        const date::Generator* generator = FindGenerator(row);
        if (generator == nullptr) {
            continue;
        }
        std::unique_ptr<date::Generator> clone = generator->Clone();
        clone->SetName(GetData(row, NameColumn).toString().toStdString());
        // Begin before end: each setter keeps the begin earlier than the end.
        clone->SetBegin(ToDate(GetData(row, StartColumn).toDate(), false));
        clone->SetEnd(ToDate(GetData(row, FinishColumn).toDate(), true));
        // The clone is complete by now, so the old generator is not read after its removal. The
        // clone then gets the same row, which keeps the order of the list.
        m_calendar->RemoveGenerator(generator);
        m_calendar->SetGenerator(std::move(clone), row);
    }
    transaction.Commit(tr("Edit generator"));
}

// New generators come from the Add menu, where the user picks the type that a blank row could not
// tell.
bool GeneratorsTableWidget::CanInsert() const
{
    return false;
}

// The child widgets start without a parent; the layouts they are added to give them one, and Qt
// then deletes them along with this widget.
CalendarGeneratorsWidget::CalendarGeneratorsWidget(domain::Calendar& calendar, QWidget* parent)
    : QWidget(parent),
      m_table(new GeneratorsTableWidget(calendar)),
      m_calendar(&calendar),
      m_preview(new CalendarWidget(&calendar, true)),
      m_hoursPerWorkDay(new NumberEdit),
      m_hoursPerWorkWeek(new NumberEdit),
      m_hoursPerWorkMonth(new NumberEdit),
      m_hoursPerWorkYear(new NumberEdit)
{
    SetHelpTopic(*this, CalendarReference);
    auto* layout = new QHBoxLayout(this);

    auto* preview = new QGroupBox(tr("Preview"));
    auto* previewLayout = new QVBoxLayout(preview);
    // The panel reads only the dragged range; the month view's own selection stays off.
    m_preview->setSelectionMode(QCalendarWidget::NoSelection);
    previewLayout->addWidget(m_preview);
    previewLayout->addStretch();
    layout->addWidget(preview);

    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);

    auto* workTimes = new QGroupBox(tr("Work times"));
    auto* workTimesLayout = new QHBoxLayout(workTimes);
    // Room for a type, a name and two dates side by side.
    m_table->setMinimumWidth(m_table->fontMetrics().averageCharWidth() * 56);
    workTimesLayout->addWidget(m_table, 1);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(tr("Add"));
    auto* addMenu = new QMenu(add);
    ConnectCommand(addMenu->addAction(tr("Work week")), this, [this] { OnAddWorkWeek(); });
    ConnectCommand(addMenu->addAction(tr("Exception")), this, [this] { OnAddException(); });
    add->setMenu(addMenu);
    buttons->addWidget(add);
    // The order of the entries is the order of the buttons from top to bottom, below Add.
    const std::pair<QString, void (CalendarGeneratorsWidget::*)()> actions[] = {
        {tr("Remove"), &CalendarGeneratorsWidget::OnRemove},
        {tr("Edit"), &CalendarGeneratorsWidget::OnEdit},
        {tr("Move up"), &CalendarGeneratorsWidget::OnMoveUp},
        {tr("Move down"), &CalendarGeneratorsWidget::OnMoveDown},
    };
    for (const auto& [text, slot] : actions) {
        auto* button = new QPushButton(text);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    workTimesLayout->addLayout(buttons);
    right->addWidget(workTimes, 1);
    // The double click opens the period's dialog, and no cell editor after it.
    connect(m_table, &TableWidget::ItemDoubleClicked, this, [this] {
        m_table->TakeDoubleClick();
        OnEdit();
    });

    auto* periods = new QGroupBox(tr("Time periods"));
    auto* periodsLayout = new QHBoxLayout(periods);
    auto* form = new QFormLayout;
    const std::tuple<QString, NumberEdit*, void (CalendarGeneratorsWidget::*)()> fields[] = {
        {tr("Hours per work day:"), m_hoursPerWorkDay, &CalendarGeneratorsWidget::OnHoursPerWorkDayEdited},
        {tr("Hours per work week:"), m_hoursPerWorkWeek, &CalendarGeneratorsWidget::OnHoursPerWorkWeekEdited},
        {tr("Hours per work month:"), m_hoursPerWorkMonth, &CalendarGeneratorsWidget::OnHoursPerWorkMonthEdited},
        {tr("Hours per work year:"), m_hoursPerWorkYear, &CalendarGeneratorsWidget::OnHoursPerWorkYearEdited},
    };
    for (const auto& [label, field, slot] : fields) {
        // Shows as many digits as the number needs, so 7.5 appears as 7.5 and not padded with
        // zeros.
        field->SetDecimals(QLocale::FloatingPointShortest);
        connect(field, &NumberEdit::editingFinished, this, slot);
        form->addRow(label, field);
    }
    periodsLayout->addLayout(form, 1);
    auto* calculateColumn = new QVBoxLayout;
    auto* calculate = new QPushButton(tr("Calculate"));
    connect(calculate, &QPushButton::clicked, this, &CalendarGeneratorsWidget::OnCalculate);
    calculateColumn->addWidget(calculate);
    calculateColumn->addStretch();
    periodsLayout->addLayout(calculateColumn);
    right->addWidget(periods, 0);

    Refresh();
}

// Has to follow each change made to the calendar by this widget's own handlers, as they do not
// touch the display themselves. The hour fields are read again even when only a generator changed.
void CalendarGeneratorsWidget::Refresh()
{
    m_table->ScheduleUpdate();
    m_hoursPerWorkDay->SetValue(m_calendar->hoursPerWorkDay());
    m_hoursPerWorkWeek->SetValue(m_calendar->hoursPerWorkWeek());
    m_hoursPerWorkMonth->SetValue(m_calendar->hoursPerWorkMonth());
    m_hoursPerWorkYear->SetValue(m_calendar->hoursPerWorkYear());
    // The preview paints from the calendar, which may have changed.
    m_preview->updateCells();
}

// Takes the range dragged in the preview, whose last day is included, and moves the end one day
// on: a drag from the 3rd to the 5th gives the 3rd to the 6th. Without a full range it takes the
// current week: on Wednesday the 12th with weeks from Monday, the 10th to the 17th. With no
// project, weeks start on Sunday.
void CalendarGeneratorsWidget::SetDefaultSpan(date::Generator& generator) const
{
    date::Date begin = m_preview->GetSelectionBegin();
    date::Date end = m_preview->GetSelectionEnd();
    if (begin.IsValid() && end.IsValid()) {
        end.AddDays(1);
    } else {
        const domain::Project* project = GetProject();
        begin = date::GetWeekStart(date::Date::Now(), project != nullptr ? project->firstDayOfWeek() : date::SUN);
        end = begin;
        end.AddDays(7);
    }
    generator.SetBegin(begin);
    generator.SetEnd(end);
}

void CalendarGeneratorsWidget::AddGenerator(std::unique_ptr<date::Generator> generator, const QString& message)
{
    // Null means that the dialog was cancelled; returning before the transaction starts leaves no
    // step behind.
    if (!generator) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_calendar->SetGenerator(std::move(generator), -1);
    transaction.Commit(message);
    Refresh();
}

void CalendarGeneratorsWidget::OnAddWorkWeek()
{
    auto generator = std::make_unique<date::WorkWeekGenerator>();
    generator->SetName(tr("New work week").toStdString());
    // Name and span are set before the dialog gets the generator, so that it has them to start
    // from.
    SetDefaultSpan(*generator);
    AddGenerator(RunDialog<WorkWeekGeneratorDialog>(std::move(generator), this), tr("Add work week"));
}

void CalendarGeneratorsWidget::OnAddException()
{
    auto generator = std::make_unique<date::ExceptionGenerator>();
    generator->SetName(tr("New exception").toStdString());
    SetDefaultSpan(*generator);
    AddGenerator(RunDialog<ExceptionGeneratorDialog>(std::move(generator), this), tr("Add exception"));
}

// Edits the topmost selected row only, in a dialog that works on a clone. The transaction starts
// after the dialog has closed, so none is open while the user is still deciding.
void CalendarGeneratorsWidget::OnEdit()
{
    const auto selected = m_table->GetSelectedGenerators();
    if (selected.empty()) {
        return;
    }
    const auto [row, old] = *selected.begin();
    std::unique_ptr<date::Generator> edited;
    // The generator's class decides which dialog opens. One of neither class leaves the result
    // null and ends like a cancelled dialog.
    if (auto workWeek = CloneAs<date::WorkWeekGenerator>(*old)) {
        edited = RunDialog<WorkWeekGeneratorDialog>(std::move(workWeek), this);
    } else if (auto exception = CloneAs<date::ExceptionGenerator>(*old)) {
        edited = RunDialog<ExceptionGeneratorDialog>(std::move(exception), this);
    }
    if (!edited) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_calendar->SetGenerator(std::move(edited), row);
    // The old generator is named by its address and not by its row, so it is still the one meant
    // after the new one was set at that row.
    m_calendar->RemoveGenerator(old);
    transaction.Commit(tr("Modify generator"));
    Refresh();
}

void CalendarGeneratorsWidget::OnRemove()
{
    // Shares the removal with the table's own delete handling, which does not refresh this widget.
    m_table->OnDeletePressed();
    Refresh();
}

// Moves each selected generator by the step, with the row numbers taken before the first move. For
// rows 2 and 3 and step -1, 2 goes to 1 and then 3 to 2; for step 1, 3 goes to 4 first and then 2
// to 3. The other order would let one selected generator displace the next and make its row number
// wrong.
void CalendarGeneratorsWidget::MoveSelected(int step, const QString& message)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    const auto selected = m_table->GetSelectedGenerators();
    // Up in ascending and down in descending row order, so that a block moves as a block.
    const auto move = [this, step](const auto& entry) { m_calendar->MoveGenerator(entry.second, entry.first + step); };
    if (step < 0) {
        std::for_each(selected.begin(), selected.end(), move);
    } else {
        std::for_each(selected.rbegin(), selected.rend(), move);
    }
    transaction.Commit(message);
    Refresh();
}

void CalendarGeneratorsWidget::OnMoveUp()
{
    MoveSelected(-1, tr("Move generator up"));
}

void CalendarGeneratorsWidget::OnMoveDown()
{
    MoveSelected(1, tr("Move generator down"));
}

void CalendarGeneratorsWidget::OnCalculate()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // The calendar works out the hours itself; the fields show them only after the Refresh below.
    m_calendar->UpdateHoursFromWorkWeek();
    transaction.Commit(tr("Calculate time periods"));
    Refresh();
}

namespace {

/// The field's number into the property, unless it holds it already; the field refuses text
/// that is no number itself, and a blank field counts as 0, which the calendar refuses ("Value
/// must be positive"). No transaction of its own: the object dialog's records the change.
template <class Property>
void SetHours(const NumberEdit& field, Property& property)
{
    const double hours = field.GetValue().value_or(0.0);
    // The comparison is exact: 8 entered over a stored 8 sets nothing, while 7.5 is set.
    if (hours != property()) {
        property.Set(hours);
    }
}

}  // namespace

// Like the three handlers below, it pairs one field with its property. The Refresh then reads all
// the fields back, so they show what the calendar holds.
void CalendarGeneratorsWidget::OnHoursPerWorkDayEdited()
{
    SetHours(*m_hoursPerWorkDay, m_calendar->hoursPerWorkDay);
    Refresh();
}

void CalendarGeneratorsWidget::OnHoursPerWorkWeekEdited()
{
    SetHours(*m_hoursPerWorkWeek, m_calendar->hoursPerWorkWeek);
    Refresh();
}

void CalendarGeneratorsWidget::OnHoursPerWorkMonthEdited()
{
    SetHours(*m_hoursPerWorkMonth, m_calendar->hoursPerWorkMonth);
    Refresh();
}

void CalendarGeneratorsWidget::OnHoursPerWorkYearEdited()
{
    SetHours(*m_hoursPerWorkYear, m_calendar->hoursPerWorkYear);
    Refresh();
}

}  // namespace mw::gui

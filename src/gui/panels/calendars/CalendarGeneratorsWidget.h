#pragma once

#include <map>

#include <QWidget>

#include "gui/tables/KernelTableWidget.h"
#include "signals/Signal.h"

namespace mw::date {
class Generator;
}
namespace mw::domain {
class Calendar;
}

namespace mw::gui {

class CalendarWidget;
class NumberEdit;

/// The generators of a calendar, one row each in list order: type, name, start date and
/// finish date (the last day covered). Name and date edits replace the edited generators in
/// one step ("Edit generator"); Delete removes the selected ones ("Delete generator"). Does
/// not take ownership of the calendar.
class GeneratorsTableWidget : public KernelTableWidget {
    Q_OBJECT

public:
    explicit GeneratorsTableWidget(domain::Calendar& calendar, QWidget* parent = nullptr);

    /// The generators of the rows that hold a selected cell, by row. A row whose stored
    /// generator is no longer the calendar's is left out.
    std::map<int, const date::Generator*> GetSelectedGenerators() const;

    void OnDeletePressed() override;
    /// The type and date columns fit their texts after every rebuild.
    void EndUpdate() override;

protected:
    void Update() override;
    void OnItemChanged(int row, int column) override;
    void OnItemRangeChanged(int firstRow, int lastRow, int firstColumn, int lastColumn) override;
    bool CanInsert() const override;

private:
    /// The calendar's generator that the row stands for; null when there is none.
    const date::Generator* FindGenerator(int row) const;

    domain::Calendar* m_calendar;
};

/// The "Work times" page of a calendar: the generator table with Add, Remove, Edit and the
/// moves, a month preview of the calendar, and the four work-time lengths with Calculate.
/// Each change of the list is a step of its own; the hour fields rely on the object dialog's
/// transaction. Does not take ownership of the calendar.
class CalendarGeneratorsWidget : public QWidget, public signals::Observer {
    Q_OBJECT

public:
    CalendarGeneratorsWidget(domain::Calendar& calendar, QWidget* parent);

    /// Rebuilds the table and shows the calendar's four lengths.
    void Refresh();

    GeneratorsTableWidget& GetTable() const { return *m_table; }
    CalendarWidget& GetPreview() const { return *m_preview; }

public Q_SLOTS:
    void OnAddWorkWeek();
    void OnAddException();
    void OnRemove();
    void OnEdit();
    void OnMoveUp();
    void OnMoveDown();
    void OnCalculate();
    void OnHoursPerWorkDayEdited();
    void OnHoursPerWorkWeekEdited();
    void OnHoursPerWorkMonthEdited();
    void OnHoursPerWorkYearEdited();

private:
    /// The preview's dragged days, else the current week.
    void SetDefaultSpan(date::Generator& generator) const;
    /// Appends the generator that an accepted dialog handed back.
    void AddGenerator(std::unique_ptr<date::Generator> generator, const QString& message);
    /// Moves each selected generator one row by `step` (-1 up, 1 down).
    void MoveSelected(int step, const QString& message);

    GeneratorsTableWidget* m_table;
    domain::Calendar* m_calendar;
    CalendarWidget* m_preview;
    NumberEdit* m_hoursPerWorkDay;
    NumberEdit* m_hoursPerWorkWeek;
    NumberEdit* m_hoursPerWorkMonth;
    NumberEdit* m_hoursPerWorkYear;
};

}  // namespace mw::gui

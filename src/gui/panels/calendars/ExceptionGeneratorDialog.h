#pragma once

#include <memory>

#include <QDialog>

#include "gui/panels/calendars/GeneratorFields.h"
#include "gui/services/DialogBase.h"

class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QWidget;

namespace mw::date {
class ExceptionGenerator;
class Generator;
}

namespace mw::gui {

class WorkTimesWidget;

/// "Exception Properties": the name, the first and last day, the number of occurrences, the
/// working time and the recurrence rule of an exception. Edits only the generator it holds;
/// the caller takes it back after an accepted exec. Changes nothing else and opens no
/// transaction.
class ExceptionGeneratorDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// The controls of a recurrence page, found again by their object names.
    enum RecurrenceControl : unsigned {
        Step = 1,      ///< "step"
        Day = 2,       ///< "day"
        WeekDays = 4,  ///< "weekdays"
        WeekDay = 8,   ///< "weekday"
        Ordinal = 16,  ///< "ordinal"
        Month = 32,    ///< "month"
    };

    ExceptionGeneratorDialog(std::unique_ptr<date::ExceptionGenerator> generator, QWidget* parent);
    ~ExceptionGeneratorDialog() override;

    /// Hands the generator over; the dialog is left without one.
    std::unique_ptr<date::Generator> GetGenerator();

    /// Shows the generator. Never writes to it: the controls are silent meanwhile.
    void Update() override;

    /// Each shows its page and applies that page's rule, read from its controls.
    void ApplyDaily();
    void ApplyWeekly();
    void ApplyMonthlyDay();
    void ApplyMonthlyWeekDay();
    void ApplyYearlyDay();
    void ApplyYearlyWeekDay();

private:
    /// A page with the controls of the bits, the step row labelled `label`.
    QWidget* MakeRecurrencePage(const QString& label, unsigned controls);
    /// The page's rule again, after one of its controls changed.
    void OnRecurrenceEdited();
    /// The user chose a count: the end moves to the day after that occurrence.
    void OnOccurrencesEdited(int count);
    void ShowOccurrences();
    /// Shows `page` and returns it.
    QWidget* ShowPage(int page);
    template <class T>
    T* FindControl(QWidget* page, const char* name) const;

    std::unique_ptr<date::ExceptionGenerator> m_generator;
    GeneratorFields m_fields;
    QSpinBox* m_occurrences;
    WorkTimesWidget* m_workTimes;
    QRadioButton* m_daily;
    QRadioButton* m_weekly;
    QRadioButton* m_monthlyDay;
    QRadioButton* m_monthlyWeekDay;
    QRadioButton* m_yearlyDay;
    QRadioButton* m_yearlyWeekDay;
    QStackedWidget* m_pages;
    bool m_updating = false;
};

}  // namespace mw::gui

#pragma once

#include <memory>

#include <QDialog>

#include "gui/panels/calendars/GeneratorFields.h"
#include "gui/services/DialogBase.h"

class QListWidget;

namespace mw::date {
class Generator;
class WorkWeekGenerator;
}

namespace mw::gui {

class WorkTimesWidget;

/// "Work Week Properties": the name, the first and last day and the working time of each
/// weekday of a work week. Edits only the generator it holds; the caller takes it back after
/// an accepted exec. Changes nothing else and opens no transaction.
class WorkWeekGeneratorDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    WorkWeekGeneratorDialog(std::unique_ptr<date::WorkWeekGenerator> generator, QWidget* parent);
    ~WorkWeekGeneratorDialog() override;

    /// Hands the generator over; the dialog is left without one.
    std::unique_ptr<date::Generator> GetGenerator();

    void Update() override;

private:
    /// The working-time editor edits the selected weekdays, and is off without one.
    void OnWeekDaySelectionChanged();

    std::unique_ptr<date::WorkWeekGenerator> m_generator;
    GeneratorFields m_fields;
    QListWidget* m_weekDays;
    WorkTimesWidget* m_workTimes;
};

}  // namespace mw::gui

#pragma once

#include <memory>
#include <set>

#include <QWidget>

#include "date/WorkWeekGenerator.h"

class QRadioButton;

namespace mw::date {
class ExceptionGenerator;
class Generator;
}

namespace mw::gui {

/// The working spans of one generator, day by day: a work week keeps a list per weekday, an
/// exception one list for all its days (the day is ignored).
class SpansAdapterInterface {
public:
    using OptionalWorkTimeSpans = date::WorkWeekGenerator::OptionalWorkTimeSpans;

    virtual ~SpansAdapterInterface() = default;
    virtual const OptionalWorkTimeSpans& GetWorkTimeSpans(date::WeekDay day) const = 0;
    virtual void AddWorkTimeSpan(date::WeekDay day, int secondsBegin, int secondsEnd) = 0;
    virtual void RemoveWorkTimeSpan(date::WeekDay day, int secondsBegin, int secondsEnd) = 0;
    /// The day is left to the generators above this one.
    virtual void SetUndefined(date::WeekDay day) = 0;
    virtual void SetNonWorking(date::WeekDay day) = 0;
    /// The one span 00:00 to 24:00.
    virtual void SetFullWorking(date::WeekDay day) = 0;
    virtual bool IsUndefined(date::WeekDay day) const = 0;
    virtual bool IsNonWorking(date::WeekDay day) const = 0;
    virtual bool IsFullWorking(date::WeekDay day) const = 0;
};

/// Forwards to a work week's day. Does not take ownership.
class WorkWeekSpansAdapter : public SpansAdapterInterface {
public:
    explicit WorkWeekSpansAdapter(date::WorkWeekGenerator& generator) : m_generator(generator) {}

    const OptionalWorkTimeSpans& GetWorkTimeSpans(date::WeekDay day) const override;
    void AddWorkTimeSpan(date::WeekDay day, int secondsBegin, int secondsEnd) override;
    void RemoveWorkTimeSpan(date::WeekDay day, int secondsBegin, int secondsEnd) override;
    void SetUndefined(date::WeekDay day) override;
    void SetNonWorking(date::WeekDay day) override;
    void SetFullWorking(date::WeekDay day) override;
    bool IsUndefined(date::WeekDay day) const override;
    bool IsNonWorking(date::WeekDay day) const override;
    bool IsFullWorking(date::WeekDay day) const override;

private:
    date::WorkWeekGenerator& m_generator;
};

/// Forwards to an exception's one list of spans, whatever the day. Does not take ownership.
class ExceptionSpansAdapter : public SpansAdapterInterface {
public:
    explicit ExceptionSpansAdapter(date::ExceptionGenerator& generator) : m_generator(generator) {}

    const OptionalWorkTimeSpans& GetWorkTimeSpans(date::WeekDay day) const override;
    void AddWorkTimeSpan(date::WeekDay day, int secondsBegin, int secondsEnd) override;
    void RemoveWorkTimeSpan(date::WeekDay day, int secondsBegin, int secondsEnd) override;
    void SetUndefined(date::WeekDay day) override;
    void SetNonWorking(date::WeekDay day) override;
    void SetFullWorking(date::WeekDay day) override;
    bool IsUndefined(date::WeekDay day) const override;
    bool IsNonWorking(date::WeekDay day) const override;
    bool IsFullWorking(date::WeekDay day) const override;

private:
    date::ExceptionGenerator& m_generator;
};

/// The adapter for the generator's dynamic type; the internal check "unknonwn generator type"
/// fails for any other kind.
std::unique_ptr<SpansAdapterInterface> MakeSpansAdapter(date::Generator& generator);

namespace detail {
class WorkTimeSpansTable;
}

/// Edits the working time of the chosen days of a generator: left undefined ("Unset"), a
/// non-working day, or working during the spans of the table, which edits all chosen days
/// at once. Changes go straight into the generator, without a transaction. The generator
/// must outlive the widget.
class WorkTimesWidget : public QWidget {
    Q_OBJECT

public:
    WorkTimesWidget(date::Generator& generator, QWidget* parent);
    ~WorkTimesWidget() override;

    /// The days shown and edited from now on.
    void SetDays(const std::set<date::WeekDay>& days);
    void SetWeekDays(const std::set<date::WeekDay>& days) { SetDays(days); }

private:
    enum class ButtonAction { Unset, NonWorking, Working };

    void OnButtonClicked(ButtonAction action);
    /// Checks the button of the state the days share (none when they differ) and enables the
    /// table only for working days.
    void UpdateButtons();

    std::unique_ptr<SpansAdapterInterface> m_adapter;
    QRadioButton* m_unsetButton;
    QRadioButton* m_nonWorkingButton;
    QRadioButton* m_workingButton;
    detail::WorkTimeSpansTable* m_table;
};

}  // namespace mw::gui

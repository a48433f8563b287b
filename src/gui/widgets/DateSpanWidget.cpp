/*
 * Joins two day entries into one span and moves it back or forth by its own period. Callers see an
 * exclusive finish, while the finish entry shows the last day included; the conversion happens in
 * SetFinish and GetFinish alone. A change in either entry updates the step buttons, becomes the
 * other entry's default day and is then passed on as this widget's signal. Stepping ends in
 * SetSpan, so it takes the same path as a span set by a caller.
 */
#include "gui/widgets/DateSpanWidget.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "date/Exception.h"
#include "date/TimeDuration.h"
#include "gui/foundation/ValueText.h"
#include "gui/widgets/DateTimeEdit.h"

namespace mw::gui {

namespace {

QToolButton* MakeStepButton(Qt::ArrowType arrow, const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setArrowType(arrow);
    button->setToolTip(toolTip);
    // A new entry holds no date, so there is nothing to step until UpdateButtons finds both ends.
    button->setEnabled(false);
    return button;
}

}  // namespace

DateSpanWidget::DateSpanWidget(QWidget* parent)
    : QWidget(parent),
      m_startEdit(CreateDateEdit(this)),
      m_finishEdit(CreateDateEdit(this)),
      m_previousButton(MakeStepButton(Qt::LeftArrow, tr("Previous period"), this)),
      m_nextButton(MakeStepButton(Qt::RightArrow, tr("Next period"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_previousButton);
    layout->addWidget(m_startEdit);
    layout->addWidget(m_finishEdit);
    layout->addWidget(m_nextButton);
    connect(m_previousButton, &QToolButton::clicked, this, &DateSpanWidget::StepPrevious);
    connect(m_nextButton, &QToolButton::clicked, this, &DateSpanWidget::StepNext);
    connect(m_startEdit, &DateTimeEdit::DateChanged, this, [this]() {
        UpdateButtons();
        // The other entry's calendar then opens near this date while that entry is still empty.
        m_finishEdit->SetDefaultDate(m_startEdit->GetDateTime());
        Q_EMIT StartDateChanged();
    });
    connect(m_finishEdit, &DateTimeEdit::DateChanged, this, [this]() {
        UpdateButtons();
        m_startEdit->SetDefaultDate(m_finishEdit->GetDateTime());
        Q_EMIT FinishDateChanged();
    });
}

void DateSpanWidget::SetSpan(const date::Date& start, const date::Date& finish)
{
    // Each entry reports its own change, so a listener to StartDateChanged can still read the old
    // finish.
    SetStart(start);
    SetFinish(finish);
}

void DateSpanWidget::SetStart(const date::Date& start)
{
    m_startEdit->SetDate(ToQDate(start, false));
}

void DateSpanWidget::SetFinish(const date::Date& finish)
{
    // The flag marks the end of a span: a finish at midnight of 1 February is shown as 31 January,
    // and GetFinish turns it back.
    m_finishEdit->SetDate(ToQDate(finish, true));
}

date::Date DateSpanWidget::GetStart() const
{
    return ToDate(m_startEdit->GetDate(), false);
}

date::Date DateSpanWidget::GetFinish() const
{
    try {
        return ToDate(m_finishEdit->GetDate(), true);
    } catch (const date::Exception&) {
        // The last day of the range has no midnight after it.
        return {};
    }
}

void DateSpanWidget::Clear()
{
    SetSpan(date::Date(), date::Date());
}

void DateSpanWidget::StepPrevious()
{
    Step(-1);
}

void DateSpanWidget::StepNext()
{
    Step(1);
}

void DateSpanWidget::Step(int direction)
{
    date::Date start = GetStart();
    date::Date finish = GetFinish();
    if (!start.IsValid() || !finish.IsValid()) {
        return;
    }
    // The date moved by `change`, or invalid where that leaves the years of the system.
    const auto moved = [](date::Date day, auto change) {
        // The day is a copy, so trial moves leave the caller's dates as they were.
        try {
            change(day);
            return day;
        } catch (const date::Exception&) {
            return date::Date();
        }
    };
    const auto years = [](int count) { return [count](date::Date& day) { day.AddYears(count); }; };
    const auto months = [](int count) { return [count](date::Date& day) { day.AddMonths(count); }; };
    date::Date newStart;
    date::Date newFinish;
    // The kind of period is found by trial: 1 January to 1 February equals the start plus one
    // month, so the next step gives 1 February to 1 March, although the lengths in days differ.
    if (moved(start, years(1)) == finish) {
        newStart = moved(start, years(direction));
        newFinish = moved(finish, years(direction));
    } else if (moved(start, months(1)) == finish) {
        newStart = moved(start, months(direction));
        newFinish = moved(finish, months(direction));
    } else {
        // Other spans move by their exact length: 1 to 8 January becomes 8 to 15 January, so that
        // neighbouring periods meet without a gap or an overlap.
        const date::TimeDuration length = finish - start;
        const auto shift = [&length, direction](date::Date& day) { day += direction < 0 ? -length : length; };
        newStart = moved(start, shift);
        newFinish = moved(finish, shift);
    }
    // A step beyond the years of the system keeps the span.
    if (newStart.IsValid() && newFinish.IsValid()) {
        SetSpan(newStart, newFinish);
    }
}

void DateSpanWidget::UpdateButtons()
{
    const bool complete = GetStart().IsValid() && GetFinish().IsValid();
    m_previousButton->setEnabled(complete);
    m_nextButton->setEnabled(complete);
}

}  // namespace mw::gui

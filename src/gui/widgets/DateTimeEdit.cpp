#include "gui/widgets/DateTimeEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include "date/Exception.h"
#include "date/TimeDuration.h"
#include "domain/scheduling/Calendar.h"
#include "gui/foundation/ValueText.h"
#include "gui/foundation/WidgetUtils.h"
#include "gui/widgets/CalendarWidget.h"
#include "utils/Exception.h"

namespace mw::gui {

DateTimeEdit::DateTimeEdit(const QString& format, QWidget* parent) : QComboBox(parent), m_format(format)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumContentsLength(
        static_cast<int>(ToQDateTime(date::Date::GetMaximum(), false).toString(m_format).size()));
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this]() {
        if (lineEdit()->isModified()) {
            lineEdit()->setModified(false);
            Q_EMIT DateChanged();
        }
    });
}

DateTimeEdit::DateTimeEdit(QWidget* parent) : DateTimeEdit(QLocale().dateTimeFormat(QLocale::ShortFormat), parent) {}

void DateTimeEdit::SetWorkDateType(int type)
{
    ASSERT(type >= NoAdjustment && type <= EndOfWork);
    m_mode = static_cast<WorkDateMode>(type);
}

date::Date DateTimeEdit::GetDateTime() const
{
    try {
        return ToDate(currentText(), m_mode, m_calendar, m_format);
    } catch (const date::Exception&) {
        // A year outside the supported range is no date of ours.
        return {};
    }
}

QDateTime DateTimeEdit::GetQDateTime() const
{
    return ToQDateTime(GetDateTime(), false);
}

QDate DateTimeEdit::GetDate() const
{
    return ToQDate(GetDateTime(), false);
}

void DateTimeEdit::SetDateTime(const date::Date& date)
{
    const QString text = ToString(date, m_format, false);
    if (text == currentText()) {
        return;
    }
    const date::Date before = GetDateTime();
    setEditText(text);
    if (GetDateTime() != before) {
        Q_EMIT DateChanged();
    }
}

void DateTimeEdit::SetDateTime(const QDateTime& dateTime)
{
    SetDateTime(ToDate(dateTime));
}

void DateTimeEdit::SetDate(const QDate& day)
{
    SetDateTime(ToDate(day, false));
}

void DateTimeEdit::showPopup()
{
    date::Date day = GetDateTime();
    if (!day.IsValid()) {
        day = m_defaultDate.IsValid() ? m_defaultDate : date::Date::Now();
    }
    auto* popup = new CalendarWidget(m_calendar, false, this);
    m_popup = popup;
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setSelectedDate(ToQDate(day, false));
    connect(popup, &CalendarWidget::clicked, this, &DateTimeEdit::OnDayClicked);
    popup->adjustSize();
    popup->move(GetPopupPosition(*this, *popup));
    popup->show();
}

void DateTimeEdit::hidePopup()
{
    QComboBox::hidePopup();
    m_popup = nullptr;
}

void DateTimeEdit::OnDayClicked(const QDate& day)
{
    date::Date picked;
    try {
        picked = ApplyWorkDateMode(ToDate(day, false), m_mode, m_calendar);
    } catch (const date::Exception&) {
        // The calendar offers only days of the range; nothing to pick beyond it.
        return;
    }
    SetDateTime(picked);
    if (m_popup != nullptr) {
        m_popup->close();
        m_popup = nullptr;
    }
    Q_EMIT DatePicked();
}

DateTimeEdit* CreateDateEdit(QWidget* parent)
{
    return new DateTimeEdit(QLocale().dateFormat(QLocale::ShortFormat), parent);
}

namespace {

QToolButton* MakeStepButton(Qt::ArrowType arrow, const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setArrowType(arrow);
    button->setToolTip(toolTip);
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
    SetStart(start);
    SetFinish(finish);
}

void DateSpanWidget::SetStart(const date::Date& start)
{
    m_startEdit->SetDate(ToQDate(start, false));
}

void DateSpanWidget::SetFinish(const date::Date& finish)
{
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
    if (moved(start, years(1)) == finish) {
        newStart = moved(start, years(direction));
        newFinish = moved(finish, years(direction));
    } else if (moved(start, months(1)) == finish) {
        newStart = moved(start, months(direction));
        newFinish = moved(finish, months(direction));
    } else {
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

/*
 * Keeps a date as the text of an editable combo box and parses that text whenever the date is
 * asked for. The setters all end in the SetDateTime that takes a date::Date, which writes the text
 * and reports only a change of the date read from it. Typing is reported once editing finishes.
 * The pop-up is a calendar in place of the combo's list, and a day picked there passes through the
 * work-date mode before it is written.
 */
#include "gui/widgets/DateTimeEdit.h"

#include <QLineEdit>
#include <QLocale>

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
    // The text of the latest supported date serves as the measure of the box's width.
    setMinimumContentsLength(
        static_cast<int>(ToQDateTime(date::Date::GetMaximum(), false).toString(m_format).size()));
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this]() {
        // Qt sets the flag for typing and clears it in setText, so a date set by code is not
        // reported again here. Clearing it keeps a second Enter or loss of focus from repeating
        // the signal.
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
    // Dates are compared, not texts: replacing unreadable text by an empty one changes the text
    // but emits nothing, as both read as no date.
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
    // The position is worked out from the pop-up's size, so the size must be settled first.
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
        // Deletion on close is deferred by Qt, so the pointer is cleared here for GetPopup to give
        // null by the time DatePicked is emitted.
        m_popup = nullptr;
    }
    Q_EMIT DatePicked();
}

DateTimeEdit* CreateDateEdit(QWidget* parent)
{
    return new DateTimeEdit(QLocale().dateFormat(QLocale::ShortFormat), parent);
}

}  // namespace mw::gui

/*
 * Paints the day cells of a Qt month calendar itself and remembers where each one landed. Those
 * remembered rectangles link painting to input: tool tips and range dragging find the day under
 * the mouse by looking it up there, so a day can be hit only after it was painted. In range mode
 * an event filter on the inner table view takes over the mouse and keeps two dragged ends, which
 * paintCell reads back for the highlight.
 */
#include "gui/widgets/CalendarWidget.h"

#include <QCursor>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>

#include "date/Calendar.h"
#include "date/Exception.h"
#include "date/WorkIterator.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"

namespace mw::gui {

CalendarWidget::CalendarWidget(const date::Calendar* calendar, bool rangeSelection, QWidget* parent)
    : QCalendarWidget(parent), m_calendar(calendar), m_rangeSelection(rangeSelection)
{
    const domain::Project* project = GetProject();
    // Without an open project the week starts on Sunday.
    setFirstDayOfWeek(ToQtDayOfWeek(project != nullptr ? project->firstDayOfWeek.Get() : date::SUN));
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    date::Date last = date::Date::GetMaximum();
    last.SubtractDays(1);
    setDateRange(ToQDate(date::Date::GetMinimum(), false), ToQDate(last, false));
    // The rectangles belong to the page on show. Left in place, those of the previous month would
    // answer for points that now hold other days.
    connect(this, &QCalendarWidget::currentPageChanged, this, [this]() { m_cellRects.clear(); });
    if (m_rangeSelection) {
        // The table view is found by the object name that Qt gives it. If it is missing,
        // m_viewport stays null and eventFilter passes everything on.
        if (auto* view = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))) {
            m_viewport = view->viewport();
            m_viewport->installEventFilter(this);
        }
    }
}

date::Date CalendarWidget::GetSelectionStart() const
{
    if (!m_rangeStart.IsValid() || !m_rangeEnd.IsValid()) {
        return {};
    }
    // The drag may run backwards: from the 20th to the 15th, the start is the 15th and the finish
    // the 20th.
    return std::min(m_rangeStart, m_rangeEnd);
}

date::Date CalendarWidget::GetSelectionFinish() const
{
    if (!m_rangeStart.IsValid() || !m_rangeEnd.IsValid()) {
        return {};
    }
    return std::max(m_rangeStart, m_rangeEnd);
}

bool CalendarWidget::IsWorkDay(const date::Date& day) const
{
    // The calendar given to the widget wins over the project's default one. With neither, no day
    // counts as a working day.
    if (m_calendar != nullptr) {
        return m_calendar->IsWorkDay(day);
    }
    const domain::Project* project = GetProject();
    const domain::Calendar* calendar = project != nullptr ? project->nullCalendar.Get() : nullptr;
    return calendar != nullptr && calendar->IsWorkDay(day);
}

void CalendarWidget::paintCell(QPainter* painter, const QRect& rect, QDate day) const
{
    date::Date date;
    // A day that the date type cannot hold is left unpainted and gets no rectangle, so the mouse
    // cannot hit it either.
    try {
        date = ToDate(day, false);
    } catch (const date::Exception&) {
        return;
    }
    if (!date.IsValid()) {
        return;
    }
    m_cellRects[date] = rect;
    painter->save();
    bool highlighted = false;
    if (m_rangeSelection) {
        const date::Date start = GetSelectionStart();
        // Both ends belong to the range. Before the first press the start is invalid and nothing
        // is highlighted.
        highlighted = start.IsValid() && start <= date && date <= GetSelectionFinish();
    } else {
        highlighted = day == selectedDate();
    }
    painter->fillRect(rect, highlighted ? QColor(Qt::lightGray) : QColor(Qt::white));
    if (!IsWorkDay(date)) {
        // Half-transparent, so that the grey of a highlighted day still shows through the red.
        painter->fillRect(rect, QColor(255, 0, 0, 128));
    }
    const bool shownMonth = day.month() == monthShown() && day.year() == yearShown();
    painter->setPen(shownMonth ? QColor(Qt::black) : QColor(Qt::lightGray));
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::number(day.day()));
    if (day == QDate::currentDate()) {
        // A one-pixel outline extends one pixel beyond the rectangle's width and height, so a 30
        // by 20 cell is outlined with 29 by 19 to stay inside it.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

date::Date CalendarWidget::GetDayAt(const QPoint& tablePoint) const
{
    for (const auto& [day, rect] : m_cellRects) {
        if (rect.contains(tablePoint)) {
            return day;
        }
    }
    return {};
}

date::Date CalendarWidget::GetDayAtGlobal(const QPoint& globalPoint) const
{
    // The cells are painted in the coordinates of the table view's viewport.
    if (const auto* view = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))) {
        return GetDayAt(view->viewport()->mapFromGlobal(globalPoint));
    }
    // Without the table view, its origin is taken to lie directly below the navigation bar.
    QPoint point = mapFromGlobal(globalPoint);
    if (const QWidget* bar = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        point.ry() -= bar->height();
    }
    return GetDayAt(point);
}

QString CalendarWidget::MakeToolTip(const date::Date& day) const
{
    if (m_calendar == nullptr || !day.IsValid()) {
        return {};
    }
    const QLocale locale;
    QString text = locale.toString(ToQDate(day, false), QLocale::ShortFormat) + QStringLiteral("\n\n");
    if (!m_calendar->IsWorkDay(day)) {
        return (text + tr("Non-working day")).trimmed();
    }
    const QString midnight = locale.toString(QTime(0, 0), QLocale::ShortFormat);
    const auto timeText = [&locale](const date::Date& moment) {
        return locale.toString(ToQDateTime(moment, false).time(), QLocale::ShortFormat);
    };
    // The iterator stops in turn at the start and the end of each work span. For work from 8 to 12
    // and 13 to 17 it begins at midnight, off work, and steps to 8; the loop writes "8-12", then
    // "13-17", and ends when the next start falls on another day.
    date::WorkIterator iterator(day, *m_calendar);
    try {
        if (!iterator.IsAtWork()) {
            ++iterator;
        }
        while ((*iterator).GetGregorianDate() == day.GetGregorianDate()) {
            text += timeText(*iterator) + QLatin1Char('-');
            ++iterator;
            // A span that ends on a later date is cut at midnight: work from 22 to 6 shows as 22
            // to midnight. An end at midnight exactly also has the next day's date and comes
            // through here.
            if ((*iterator).GetGregorianDate() != day.GetGregorianDate()) {
                text += midnight + QLatin1Char('\n');
                break;
            }
            text += timeText(*iterator) + QLatin1Char('\n');
            ++iterator;
        }
    } catch (const date::Exception&) {
        // The calendar's range ends within the day: its last span runs to midnight.
        if (text.endsWith(QLatin1Char('-'))) {
            text += midnight;
        }
    }
    return text.trimmed();
}

bool CalendarWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_calendar != nullptr) {
        const QPoint position = static_cast<QHelpEvent*>(event)->globalPos();
        const date::Date day = GetDayAtGlobal(position);
        if (day.IsValid()) {
            QToolTip::showText(position, MakeToolTip(day), this);
            return true;
        }
    }
    return QCalendarWidget::event(event);
}

bool CalendarWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_viewport == nullptr || watched != m_viewport ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
         type != QEvent::MouseButtonDblClick)) {
        return QCalendarWidget::eventFilter(watched, event);
    }
    // The viewport's coordinates are those of the painted cells.
    const date::Date day = GetDayAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (!day.IsValid()) {
        return true;
    }
    // A press sets both ends to one day, and dragging moves only the second, so the pressed day
    // stays the anchor: press the 10th, drag to the 14th and back to the 8th, and the range is the
    // 8th to the 10th.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        m_rangeStart = day;
        m_rangeEnd = day;
        m_dragging = true;
    } else if (type == QEvent::MouseMove) {
        if (m_dragging) {
            m_rangeEnd = day;
        }
    } else {
        m_dragging = false;
    }
    // The range is unknown to Qt's calendar, so the repaint must be asked for here. Returning true
    // then keeps the event from the table view, whose own selection of a single day would
    // otherwise run alongside.
    m_viewport->update();
    return true;
}

}  // namespace mw::gui

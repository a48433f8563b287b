#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>

#include "gui/widgets/CalendarWidget.h"
#include "gui/widgets/DateTimeEdit.h"

namespace mw::gui::test {

/// A click on the arrow of the box, which opens its pop-up as the user does.
inline void ClickDropDownArrow(QComboBox& box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.subControls = QStyle::SC_All;
    const QRect arrow = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &box);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, arrow.center());
}

/// Opens the list of the box with its arrow and clicks the entry that reads `text`, the
/// pointer moved onto it first as a hand moves it; false when the list does not show it.
inline bool ClickListEntry(QComboBox& box, const QString& text)
{
    ClickDropDownArrow(box);
    QAbstractItemView* list = box.view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); })) {
        return false;
    }
    const int row = box.findText(text);
    if (row < 0) {
        return false;
    }
    const QModelIndex entry = box.model()->index(row, box.modelColumn(), box.rootModelIndex());
    list->scrollTo(entry);
    const QPoint point = list->visualRect(entry).center();
    QTest::mouseMove(list->viewport(), point);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    return true;
}

/// Opens the calendar of the edit with its arrow and clicks the day's cell; false when the
/// calendar does not show the day.
inline bool ClickCalendarDay(DateTimeEdit& edit, const QDate& day)
{
    ClickDropDownArrow(edit);
    auto* calendar = qobject_cast<CalendarWidget*>(edit.GetPopup());
    if (calendar == nullptr || !QTest::qWaitFor([calendar] { return calendar->isVisible(); })) {
        return false;
    }
    auto* table = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (table == nullptr) {
        return false;
    }
    QWidget* viewport = table->viewport();
    // Painting records where each day's cell lies.
    viewport->grab();
    const date::Date wanted(day.year(), day.month(), day.day());
    for (int y = 0; y < viewport->height(); ++y) {
        for (int x = 0; x < viewport->width(); ++x) {
            if (calendar->GetDayAt(QPoint(x, y)) == wanted) {
                // The first hit is the cell's top left corner; a step inside.
                QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(x + 4, y + 4));
                return true;
            }
        }
    }
    return false;
}

}  // namespace mw::gui::test

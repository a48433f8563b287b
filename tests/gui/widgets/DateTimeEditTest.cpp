/*
 * Tests the entry widgets for dates, date spans, times and durations: how they read typed text,
 * write values back and report changes. An invalid default-constructed value stands for both an
 * empty and an unreadable text, so many cases compare with date::Date(). The date tests go from
 * typed text over values set by code to days picked in the calendar popup, counting changes and
 * picks with separate spies. The span tests build on the date edits and add stepping by whole
 * periods. Where work time matters, a calendar with a day from 7 to 15 o'clock is set on the
 * widget first.
 */
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/scheduling/Calendar.h"
#include "gui/widgets/CalendarWidget.h"
#include "gui/widgets/DateSpanWidget.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/DurationEdit.h"
#include "gui/widgets/TimeEdit.h"
#include "GuiTestUtils.h"

namespace mw::gui {
namespace {

class DateTimeEditTest : public test::GuiTest {
protected:
    // The eight hours from 7 to 15 are what the expected values rest on: 7:00 and 15:00 as the
    // ends of a work day, and "2d 4h" as 20 hours.
    domain::Calendar& EightHourCalendar() { return MakeCalendar(7, 15, 8, 40, 160, 1920); }
};

TEST_F(DateTimeEditTest, TwoDigitYearsMoveIntoThisCenturyAndFourDigitYearsDoNot)
{
    DateTimeEdit edit(QStringLiteral("d.M.yy"));
    // Qt reads a two-digit year as one of the 1900s, so "99" arrives as 1999 and has to be moved
    // by 100 to 2099. The pattern "yyyy" gets no such shift, which is why "19990201" is invalid
    // while "990201" is a day in 2099.
    const struct {
        const char* format;
        const char* text;
        date::Date expected;
    } cases[] = {
        {"d.M.yy", "1.2.25", date::Date(2025, 2, 1)},
        {"d.M.yy", "31.12.99", date::Date(2099, 12, 31)},
        {"d.M.yyyy", "1.2.2025", date::Date(2025, 2, 1)},
        // A year typed with four digits is that year, and 1999 is no date of ours.
        {"d.M.yyyy", "1.2.1999", date::Date()},
        {"d.M.yyyy", "1.1.2100", date::Date()},
        {"d.M.yyyy", "1.1.1950", date::Date()},
        {"yyyyMMdd", "19990201", date::Date()},
        {"yyMMdd", "990201", date::Date(2099, 2, 1)},
        {"d.M.yy", "no date", date::Date()},
    };
    for (const auto& c : cases) {
        // The format is given to the constructor, so each case gets an edit of its own.
        DateTimeEdit typed(QString::fromUtf8(c.format));
        typed.setEditText(QString::fromUtf8(c.text));
        EXPECT_EQ(typed.GetDateTime(), c.expected) << c.format << " " << c.text;
    }
    // The locale's long form writes four digits too: 1999 stays invalid there.
    edit.setEditText(QStringLiteral("Friday, December 31, 1999"));
    EXPECT_EQ(edit.GetDateTime(), date::Date());
    EXPECT_FALSE(edit.GetQDateTime().isValid());
    EXPECT_TRUE(edit.GetDate().isNull());
}

TEST_F(DateTimeEditTest, WorkDateTypePlacesATypedDayInWorkTime)
{
    domain::Calendar& calendar = EightHourCalendar();
    // Type 0 keeps midnight, type 1 moves a day to the start of its work time at 7:00, and type 2
    // to the end at 15:00.
    const struct {
        int type;
        const char* text;
        date::Date expected;
    } cases[] = {
        {0, "2024-05-06", date::Date(2024, 5, 6)},
        {1, "2024-05-06", date::Date(2024, 5, 6, 7)},
        {2, "2024-05-06", date::Date(2024, 5, 6, 15)},
        // Saturday: no work, midnight stays.
        {1, "2024-05-04", date::Date(2024, 5, 4)},
        {2, "2024-05-04", date::Date(2024, 5, 4)},
        // A typed time is never moved.
        {2, "5/6/24 9:30 AM", date::Date(2024, 5, 6, 9, 30)},
    };
    for (const auto& c : cases) {
        // No format is passed here, and the edit still has to read both the ISO form and the
        // locale's short form.
        DateTimeEdit edit;
        edit.SetCalendar(&calendar);
        edit.SetWorkDateType(c.type);
        edit.setEditText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit.GetDateTime(), c.expected) << c.type << " " << c.text;
    }
}

TEST_F(DateTimeEditTest, SettingADateSignalsOnlyAChange)
{
    DateTimeEdit edit;
    QSignalSpy changed(&edit, &DateTimeEdit::DateChanged);
    edit.SetDateTime(date::Date(2024, 5, 6, 8, 15));
    EXPECT_EQ(edit.currentText(), QStringLiteral("5/6/24 8:15 AM"));
    EXPECT_EQ(changed.count(), 1);
    // The same value again must stay silent, or two widgets that update each other would go on
    // signalling.
    edit.SetDateTime(date::Date(2024, 5, 6, 8, 15));
    EXPECT_EQ(changed.count(), 1);
    edit.SetDate(QDate(2024, 5, 7));
    // A plain QDate carries no time, so the 8:15 set before is dropped for midnight.
    EXPECT_EQ(edit.GetDateTime(), date::Date(2024, 5, 7));
    EXPECT_EQ(changed.count(), 2);
    // An invalid date clears the text, and going from a date to none counts as a change.
    edit.SetDateTime(date::Date());
    EXPECT_TRUE(edit.currentText().isEmpty());
    EXPECT_EQ(changed.count(), 3);
    // Typing signals once the edit ends, and only when the text was edited.
    edit.lineEdit()->setFocus();
    QTest::keyClicks(edit.lineEdit(), QStringLiteral("5/8/24 7:00 AM"));
    QTest::keyClick(edit.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(changed.count(), 4);
    // Qt can emit this signal without any typing, for example when the focus leaves the line edit.
    // Sent here right after a finished edit, it must not report a second change.
    Q_EMIT edit.lineEdit()->editingFinished();
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(edit.GetDateTime(), date::Date(2024, 5, 8, 7));
}

TEST_F(DateTimeEditTest, PickingADayPlacesItAndSignalsEvenWhenUnchanged)
{
    domain::Calendar& calendar = EightHourCalendar();
    DateTimeEdit edit(QStringLiteral("yyyy-MM-dd HH:mm"));
    edit.SetCalendar(&calendar);
    edit.SetWorkDateType(2);
    edit.SetDefaultDate(date::Date(2024, 3, 11));
    QSignalSpy changed(&edit, &DateTimeEdit::DateChanged);
    QSignalSpy picked(&edit, &DateTimeEdit::DatePicked);
    // Both rounds pick the same day. The first changes the text from empty to a date; the second
    // changes nothing, so the picks reach 2 while the changes stay at 1.
    for (int round = 0; round < 2; ++round) {
        edit.showPopup();
        auto* popup = qobject_cast<CalendarWidget*>(edit.GetPopup());
        ASSERT_NE(popup, nullptr);
        // An empty text opens on the default date, a date on its day.
        EXPECT_EQ(popup->selectedDate(), round == 0 ? QDate(2024, 3, 11) : QDate(2024, 3, 12));
        EXPECT_TRUE(popup->isWindow());
        // The calendar's own signal is emitted instead of a mouse click. With work date type 2 the
        // picked day becomes 15:00.
        Q_EMIT popup->clicked(QDate(2024, 3, 12));
        EXPECT_EQ(edit.GetPopup(), nullptr);
        EXPECT_EQ(edit.currentText(), QStringLiteral("2024-03-12 15:00"));
        EXPECT_EQ(picked.count(), round + 1);
        EXPECT_EQ(changed.count(), 1);
        // Objects given to deleteLater would otherwise wait for an event loop that this test never
        // runs, so they are cleared before the next round opens its popup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DateTimeEditTest, ClickingADayInThePopupPicksIt)
{
    QWidget window;
    auto* edit = new DateTimeEdit(QStringLiteral("yyyy-MM-dd HH:mm"), &window);
    edit->SetDateTime(date::Date(2024, 3, 12, 9, 0));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy picked(edit, &DateTimeEdit::DatePicked);
    edit->showPopup();
    auto* popup = qobject_cast<CalendarWidget*>(edit->GetPopup());
    ASSERT_NE(popup, nullptr);
    // This is the object name Qt gives to the table inside a QCalendarWidget; the click must go to
    // its viewport, where the day cells are drawn.
    QWidget* viewport = popup->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))->viewport();
    // Grabbing renders the viewport, so the cells have been painted before the scan below asks
    // which day lies at a point.
    viewport->grab();
    QPoint cell;
    // Scans row by row for the first pixel that belongs to 20 March and then stops. The offset of
    // 4 moves the click off the cell's border, and it also keeps a hit at (0, 0) from looking like
    // the null point that means nothing was found.
    for (int y = 0; y < viewport->height() && cell.isNull(); ++y) {
        for (int x = 0; x < viewport->width() && cell.isNull(); ++x) {
            if (popup->GetDayAt(QPoint(x, y)) == date::Date(2024, 3, 20)) {
                cell = QPoint(x + 4, y + 4);
            }
        }
    }
    ASSERT_FALSE(cell.isNull());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
    EXPECT_EQ(picked.count(), 1);
    // Without a calendar the picked day stays at midnight; the 9:00 of the earlier value is not
    // carried over.
    EXPECT_EQ(edit->currentText(), QStringLiteral("2024-03-20 00:00"));
    EXPECT_EQ(edit->GetPopup(), nullptr);
}

TEST_F(DateTimeEditTest, DateEditShowsDaysOnly)
{
    QWidget parent;
    DateTimeEdit* edit = CreateDateEdit(&parent);
    EXPECT_EQ(edit->parent(), &parent);
    EXPECT_EQ(edit->GetFormat(), QLocale().dateFormat(QLocale::ShortFormat));
    edit->SetDateTime(date::Date(2024, 5, 6, 8, 15));
    // The time of 8:15 is set but has no place in a format of days only.
    EXPECT_EQ(edit->currentText(), QStringLiteral("5/6/24"));
    // With NoInsert, text confirmed by Return is not added to the combo box's list, so the list
    // stays empty.
    EXPECT_EQ(edit->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(edit->count(), 0);
}

TEST_F(DateTimeEditTest, SpansStepByYearMonthOrLength)
{
    // The finish is the first moment after the span. Whole years and whole months step as such:
    // January with its 31 days is followed by February with 29. Other spans move by their length,
    // so the 10 days from 5 March step back to 24 February in the leap year 2024. The last case
    // would end in 2100 and therefore stays put.
    const struct {
        date::Date start;
        date::Date finish;
        bool next;
        date::Date expectedStart;
        date::Date expectedFinish;
    } cases[] = {
        {date::Date(2024, 1, 1), date::Date(2024, 2, 1), true, date::Date(2024, 2, 1), date::Date(2024, 3, 1)},
        {date::Date(2024, 1, 1), date::Date(2024, 2, 1), false, date::Date(2023, 12, 1), date::Date(2024, 1, 1)},
        {date::Date(2024, 1, 1), date::Date(2025, 1, 1), true, date::Date(2025, 1, 1), date::Date(2026, 1, 1)},
        {date::Date(2024, 3, 5), date::Date(2024, 3, 15), true, date::Date(2024, 3, 15), date::Date(2024, 3, 25)},
        {date::Date(2024, 3, 5), date::Date(2024, 3, 15), false, date::Date(2024, 2, 24), date::Date(2024, 3, 5)},
        // February's 29 days and a late month stay whole months.
        {date::Date(2024, 2, 1), date::Date(2024, 3, 1), true, date::Date(2024, 3, 1), date::Date(2024, 4, 1)},
        // A month in the last year of the range still steps by a month.
        {date::Date(2099, 3, 1), date::Date(2099, 4, 1), true, date::Date(2099, 4, 1), date::Date(2099, 5, 1)},
        // A step beyond the range keeps the span.
        {date::Date(2099, 1, 1), date::Date(2099, 12, 1), true, date::Date(2099, 1, 1), date::Date(2099, 12, 1)},
    };
    for (const auto& c : cases) {
        DateSpanWidget span;
        span.SetSpan(c.start, c.finish);
        // A disabled button ignores clicks and would leave the span alone, so the case that
        // expects no movement could pass without a step being tried.
        ASSERT_TRUE(span.GetNextButton()->isEnabled());
        QTest::mouseClick(c.next ? span.GetNextButton() : span.GetPreviousButton(), Qt::LeftButton);
        EXPECT_EQ(span.GetStart(), c.expectedStart) << c.start << " " << c.finish << " " << c.next;
        EXPECT_EQ(span.GetFinish(), c.expectedFinish) << c.start << " " << c.finish << " " << c.next;
    }
}

TEST_F(DateTimeEditTest, SpanEntriesShowTheLastDayAndIncompleteSpansDoNotStep)
{
    DateSpanWidget span;
    EXPECT_FALSE(span.GetPreviousButton()->isEnabled());
    EXPECT_FALSE(span.GetNextButton()->isEnabled());
    EXPECT_EQ(span.GetPreviousButton()->toolTip(), QStringLiteral("Previous period"));
    QSignalSpy started(&span, &DateSpanWidget::StartDateChanged);
    QSignalSpy finished(&span, &DateSpanWidget::FinishDateChanged);
    span.SetSpan(date::Date(2024, 1, 1), date::Date(2024, 2, 1));
    // The span ends at the start of 1 February, but the entry shows 31 January, the last day
    // inside it. GetFinish still returns 1 February.
    EXPECT_EQ(span.GetFinishEdit()->GetDate(), QDate(2024, 1, 31));
    // The default dates cross over: each entry, once emptied, opens its calendar near the other
    // end of the span.
    EXPECT_EQ(span.GetFinishEdit()->GetDefaultDate(), date::Date(2024, 1, 1));
    EXPECT_EQ(span.GetStartEdit()->GetDefaultDate(), date::Date(2024, 1, 31));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    span.SetStart(date::Date());
    EXPECT_FALSE(span.GetStart().IsValid());
    EXPECT_FALSE(span.GetNextButton()->isEnabled());
    // Called directly, past the disabled button, to show that the method itself does nothing while
    // the start is missing.
    span.StepNext();
    EXPECT_EQ(span.GetFinish(), date::Date(2024, 2, 1));
    span.Clear();
    EXPECT_FALSE(span.GetFinish().IsValid());
    EXPECT_TRUE(span.GetFinishEdit()->currentText().isEmpty());
}

TEST_F(DateTimeEditTest, TimesAndDurationsReadLeniently)
{
    TimeEdit time;
    // A dot serves as well as a colon, and a lone number is taken as hours. 25 hours read as 1:00,
    // one full day less.
    const struct {
        const char* text;
        date::TimeDuration expected;
    } times[] = {{"7.30", date::TimeDuration(boost::posix_time::time_duration(7, 30, 0))},
                 {"7:30", date::TimeDuration(boost::posix_time::time_duration(7, 30, 0))},
                 {"25", date::TimeDuration(boost::posix_time::time_duration(1, 0, 0))},
                 {"abc", date::TimeDuration()}};
    for (const auto& c : times) {
        time.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(time.GetTime(), c.expected) << c.text;
    }
    time.SetTime(date::TimeDuration(boost::posix_time::time_duration(14, 5, 0)));
    EXPECT_EQ(time.text(), QStringLiteral("2:05 PM"));
    time.SetTime(date::TimeDuration());
    EXPECT_TRUE(time.text().isEmpty());

    // Compound texts ("2d 4h") show durations exactly.
    SetProjectSetting("durationResolution", -1);
    // A "d" in a duration is a work day of this calendar, so the calendar has to be set before the
    // text is read.
    domain::Calendar& calendar = EightHourCalendar();
    DurationEdit duration;
    duration.SetCalendar(&calendar);
    duration.setText(QStringLiteral("2d 4h"));
    // Two days of 8 hours plus 4 hours make 20; days of 24 hours would give 52.
    EXPECT_EQ(duration.GetDuration(), date::TimeDuration(boost::posix_time::time_duration(20, 0, 0)));
    duration.SetDuration(date::TimeDuration(boost::posix_time::time_duration(20, 0, 0)));
    EXPECT_EQ(duration.text(), QStringLiteral("2d 4h"));
    EXPECT_EQ(duration.GetDuration(), date::TimeDuration(boost::posix_time::time_duration(20, 0, 0)));
    duration.clear();
    // An empty text means no duration at all, which is not the same as a duration of zero.
    EXPECT_FALSE(duration.GetDuration().IsValid());
}

}  // namespace
}  // namespace mw::gui

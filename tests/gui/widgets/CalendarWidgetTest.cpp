/*
 * Tests the calendar widget by painting it and by sending it mouse and help events. Painting comes
 * first in nearly all of these tests: it records the cell of each day, GetDayAt() reads that
 * record, and CellCentre() searches it for a point to sample or click. Expected texts are
 * formatted with the same default locale as the widget's, which the fixture sets for each test.
 */
#include <memory>

#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "date/Calendar.h"
#include "date/WorkWeekGenerator.h"
#include "gui/widgets/CalendarWidget.h"
#include "GuiTestUtils.h"

namespace mw::gui {
namespace {

/// Mondays work 07:00-11:00 and 12:00-16:00 and from 22:00 on past midnight until Tuesday
/// 02:00; Tuesday to Friday work 07:00-15:00; weekends are off.
std::unique_ptr<date::Calendar> MakeWorkCalendar()
{
    auto calendar = std::make_unique<date::Calendar>();
    auto week = std::make_unique<date::WorkWeekGenerator>();
    // Every day is first set to non-working, so that only the spans added below count and the
    // weekend stays off.
    for (int day = 0; day < 7; ++day) {
        week->SetNonWorkDay(static_cast<date::WeekDay>(day));
    }
    // Spans are given in seconds from midnight, so 7 * 3600 = 25200 stands for 07:00.
    week->AddWorkTimeSpan(date::MON, 7 * 3600, 11 * 3600);
    week->AddWorkTimeSpan(date::MON, 12 * 3600, 16 * 3600);
    // A span stays within one day, so the night shift is split at midnight: 79200 to 86400 on
    // Monday and 0 to 7200 on Tuesday.
    week->AddWorkTimeSpan(date::MON, 22 * 3600, 24 * 3600);
    week->AddWorkTimeSpan(date::TUE, 0, 2 * 3600);
    for (const date::WeekDay day : {date::TUE, date::WED, date::THU, date::FRI}) {
        week->AddWorkTimeSpan(day, 7 * 3600, 15 * 3600);
    }
    calendar->ResetGenerators(std::move(week));
    return calendar;
}

class CalendarWidgetTest : public testing::Test {
protected:
    // The default locale is shared by the whole process, so TearDown() sets it back to the C
    // locale.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    static QWidget& Viewport(CalendarWidget& widget)
    {
        // Relies on the object name that Qt gives the table inside QCalendarWidget. Cells and
        // mouse positions are relative to this viewport, not to the widget.
        return *widget.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))->viewport();
    }
    /// Paints the month, which records where each day's cell is.
    static QImage Paint(CalendarWidget& widget)
    {
        widget.resize(400, 300);
        // Grabbing renders the viewport without a visible window. The size is fixed so that the
        // cells of one page stay in the same place from one call to the next.
        return Viewport(widget).grab().toImage();
    }
    // Scans the viewport from the top, row by row in steps of two pixels. It needs an earlier
    // Paint() of the page that shows the day; otherwise no point matches, the test is marked as
    // failed and (0, 0) is returned.
    static QPoint CellCentre(CalendarWidget& widget, const QDate& day)
    {
        for (int y = 0; y < Viewport(widget).height(); y += 2) {
            for (int x = 0; x < Viewport(widget).width(); x += 2) {
                if (widget.GetDayAt(QPoint(x, y)) == date::Date(day.year(), day.month(), day.day())) {
                    // The first hit is the cell's top left corner; step inside, off the number.
                    return QPoint(x + 3, y + 3);
                }
            }
        }
        ADD_FAILURE() << "no cell for " << day.toString(Qt::ISODate).toStdString();
        return {};
    }
    static QString Time(int hour, int minute)
    {
        return QLocale().toString(QTime(hour, minute), QLocale::ShortFormat);
    }
};

TEST_F(CalendarWidgetTest, KeepsToTheYearsOfTheSystemAndShowsNoWeekNumbers)
{
    CalendarWidget widget(nullptr, false);
    EXPECT_EQ(widget.minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(widget.maximumDate(), QDate(2099, 12, 30));
    EXPECT_EQ(widget.verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    EXPECT_FALSE(widget.isGridVisible());
    // No project: the week starts on Sunday.
    EXPECT_EQ(widget.firstDayOfWeek(), Qt::Sunday);
    // Without its own Q_OBJECT macro the class would report the name of its base here.
    EXPECT_STREQ(widget.metaObject()->className(), "mw::gui::CalendarWidget");
}

TEST_F(CalendarWidgetTest, NonWorkingDaysAreShadedRed)
{
    const auto calendar = MakeWorkCalendar();
    CalendarWidget widget(calendar.get(), false);
    // Selects a Wednesday, so that neither the Saturday nor the Tuesday sampled below takes on the
    // look of the selected day.
    widget.setSelectedDate(QDate(2024, 5, 15));
    const QImage image = Paint(widget);
    const QColor saturday = image.pixelColor(CellCentre(widget, QDate(2024, 5, 11)));
    const QColor tuesday = image.pixelColor(CellCentre(widget, QDate(2024, 5, 14)));
    const QColor selected = image.pixelColor(CellCentre(widget, QDate(2024, 5, 15)));
    EXPECT_EQ(tuesday, QColor(Qt::white));
    EXPECT_EQ(saturday.red(), 255);
    // Half-transparent red over white keeps red at 255 and brings green and blue to about 127; the
    // tolerance allows for rounding in the blending.
    EXPECT_NEAR(saturday.green(), 127, 2);
    EXPECT_NEAR(saturday.blue(), 127, 2);
    EXPECT_EQ(selected, QColor(Qt::lightGray));
}

TEST_F(CalendarWidgetTest, WithoutCalendarOrProjectEveryDayIsNonWorking)
{
    CalendarWidget widget(nullptr, false);
    widget.setSelectedDate(QDate(2024, 5, 15));
    const QImage image = Paint(widget);
    const QColor tuesday = image.pixelColor(CellCentre(widget, QDate(2024, 5, 14)));
    // The same Tuesday is white with the work calendar; with no calendar to ask it is shaded like
    // a day off, and its tool tip is empty.
    EXPECT_EQ(tuesday.red(), 255);
    EXPECT_NEAR(tuesday.green(), 127, 2);
    EXPECT_TRUE(widget.MakeToolTip(date::Date(2024, 5, 14)).isEmpty());
}

TEST_F(CalendarWidgetTest, ToolTipsListTheWorkSpansOfTheDay)
{
    const auto calendar = MakeWorkCalendar();
    CalendarWidget widget(calendar.get(), false);
    const QString monday = QLocale().toString(QDate(2024, 5, 13), QLocale::ShortFormat);
    // Monday's last span ends at 24:00, which is written as the 00:00 of the next day.
    EXPECT_EQ(widget.MakeToolTip(date::Date(2024, 5, 13)),
              monday + QStringLiteral("\n\n") + Time(7, 0) + "-" + Time(11, 0) + "\n" + Time(12, 0) + "-" +
                  Time(16, 0) + "\n" + Time(22, 0) + "-" + Time(0, 0));
    // Tuesday's work begins at midnight with Monday's night span.
    const QString tuesday = QLocale().toString(QDate(2024, 5, 14), QLocale::ShortFormat);
    EXPECT_EQ(widget.MakeToolTip(date::Date(2024, 5, 14)), tuesday + QStringLiteral("\n\n") + Time(0, 0) + "-" +
                                                               Time(2, 0) + "\n" + Time(7, 0) + "-" + Time(15, 0));
    const QString saturday = QLocale().toString(QDate(2024, 5, 11), QLocale::ShortFormat);
    EXPECT_EQ(widget.MakeToolTip(date::Date(2024, 5, 11)), saturday + QStringLiteral("\n\nNon-working day"));
}

TEST_F(CalendarWidgetTest, DraggingSelectsARangeWithoutTouchingTheSelectedDate)
{
    CalendarWidget widget(nullptr, true);
    widget.setSelectedDate(QDate(2024, 5, 1));
    Paint(widget);
    EXPECT_FALSE(widget.GetSelectionStart().IsValid());
    QWidget& viewport = Viewport(widget);
    // Dragged backwards, from the 20th to the 12th, to check that the range is put in order: the
    // earlier day becomes the start although the mouse was pressed on the later one.
    QTest::mousePress(&viewport, Qt::LeftButton, {}, CellCentre(widget, QDate(2024, 5, 20)));
    QTest::mouseMove(&viewport, CellCentre(widget, QDate(2024, 5, 15)));
    QTest::mouseMove(&viewport, CellCentre(widget, QDate(2024, 5, 12)));
    QTest::mouseRelease(&viewport, Qt::LeftButton, {}, CellCentre(widget, QDate(2024, 5, 12)));
    EXPECT_EQ(widget.GetSelectionStart(), date::Date(2024, 5, 12));
    EXPECT_EQ(widget.GetSelectionFinish(), date::Date(2024, 5, 20));
    EXPECT_EQ(widget.GetSelectionBegin(), date::Date(2024, 5, 12));
    EXPECT_EQ(widget.GetSelectionEnd(), date::Date(2024, 5, 20));
    // The selected date lies outside the dragged range and must stay where it was set.
    EXPECT_EQ(widget.selectedDate(), QDate(2024, 5, 1));
    // The range is painted highlighted, and moves after the release do not change it.
    const QImage image = Paint(widget);
    // Without a calendar both days have the same non-working shade, so a green value more than 20
    // lower on the 16th can only come from the highlight.
    EXPECT_LT(image.pixelColor(CellCentre(widget, QDate(2024, 5, 16))).green() + 20,
              image.pixelColor(CellCentre(widget, QDate(2024, 5, 22))).green());
    QTest::mouseMove(&viewport, CellCentre(widget, QDate(2024, 5, 28)));
    EXPECT_EQ(widget.GetSelectionFinish(), date::Date(2024, 5, 20));
    // A click selects one day.
    QTest::mouseClick(&viewport, Qt::LeftButton, {}, CellCentre(widget, QDate(2024, 5, 7)));
    EXPECT_EQ(widget.GetSelectionStart(), date::Date(2024, 5, 7));
    EXPECT_EQ(widget.GetSelectionFinish(), date::Date(2024, 5, 7));
}

TEST_F(CalendarWidgetTest, TurningThePageForgetsTheCells)
{
    CalendarWidget widget(nullptr, false);
    widget.setSelectedDate(QDate(2024, 5, 15));
    Paint(widget);
    const QPoint cell = CellCentre(widget, QDate(2024, 5, 15));
    widget.setCurrentPage(2024, 7);
    // The new page has not been painted yet. The point that was 15 May must give an invalid date,
    // not a day left over from the old page.
    EXPECT_FALSE(widget.GetDayAt(cell).IsValid());
}

TEST_F(CalendarWidgetTest, ToolTipEventShowsTheDayUnderTheMouse)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "tool tips need a real X server (run under xvfb-run)";
    }
    const auto calendar = MakeWorkCalendar();
    CalendarWidget widget(calendar.get(), false);
    widget.setSelectedDate(QDate(2024, 5, 15));
    widget.resize(400, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    Paint(widget);
    const QPoint local = CellCentre(widget, QDate(2024, 5, 11));
    const QPoint global = Viewport(widget).mapToGlobal(local);
    // A help event carries both a position local to its receiver and a global one. The cell is
    // known in viewport coordinates, so it is mapped to global ones and from there to the widget's
    // own.
    QHelpEvent event(QEvent::ToolTip, widget.mapFromGlobal(global), global);
    QCoreApplication::sendEvent(&widget, &event);
    // The tool tip may not appear at once, so the test waits for it before reading the text.
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), widget.MakeToolTip(date::Date(2024, 5, 11)));
    // The tool tip belongs to the whole application and would otherwise still be up for the next
    // test.
    QToolTip::hideText();
}

}  // namespace
}  // namespace mw::gui

/*
 * Checks how a calendar axis maps dates to scene coordinates, chooses and labels its interval
 * rows, and turns pointer input into the project's status dates. A typical test writes row kinds
 * into the view settings, shows an axis over a range of dates, then reads the axis back or sends
 * it mouse events at pixels computed from dates. Row settings are written before the axis is
 * shown, or are followed by a refresh, so that the rows read back belong to the new settings.
 * Outcomes are read from the axis, the project, the undo text or pixels of the grabbed scene.
 */
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "AxisTestView.h"
#include "GuiTestUtils.h"
#include "domain/scheduling/Calendar.h"
#include "gui/document/Document.h"
#include "gui/graphics/CalendarAxis.h"

namespace mw::gui {
namespace {

using Kind = CalendarAxis::IntervalKind;
using date::Date;

using test::SendMouse;

class CalendarAxisTest : public test::GuiTest {
protected:
    presentation::TimeLocationViewSettings& Settings()
    {
        // Looked up anew on each call and dereferenced unchecked, so the project must already have
        // its view settings.
        return *presentation::FindSettings(Project())->timeLocationViewSettings();
    }
    void SetRows(Kind top, Kind mid, Kind bottom)
    {
        // One transaction makes the three writes a single step. An axis already on screen needs a
        // ShowAxis() or Refresh() afterwards before its rows are checked.
        InTransaction([&] {
            Settings().calendarAxisTopInterval.Set(top);
            Settings().calendarAxisMidInterval.Set(mid);
            Settings().calendarAxisBottomInterval.Set(bottom);
        });
    }
    /// A view `width` pixels wide with a horizontal calendar axis showing `from` to `to`.
    CalendarAxis& ShowAxis(const Date& from, const Date& to, int width = 800)
    {
        auto* axis = new CalendarAxis(m_view);
        m_view.Show(axis, nullptr, QSize(width, 300));
        ShowDates(from, to);
        return *axis;
    }
    void ShowDates(const Date& from, const Date& to)
    {
        // Works only after Show() has installed a calendar axis; with another axis type the
        // reference cast throws std::bad_cast.
        auto& axis = dynamic_cast<CalendarAxis&>(*m_view.GetHorizontalAxis());
        // The order matters: the range fixes the scale, UpdateScale() brings the axis in line with
        // it, and only then does painting lay down the rows.
        m_view.ShowRange(axis.MapToScene(from), axis.MapToScene(to));
        axis.UpdateScale();
        axis.grab();  // paints the rows, which the pointer handling hit-tests
    }
    QPoint PixelOf(const CalendarAxis& axis, const Date& date, int y = 10) const
    {
        // Valid only for the range shown at the moment of the call. The y picks the row: rows are
        // 20 pixels high, so the default 10 hits the middle of the first and 30 the middle of the
        // second.
        return QPoint(axis.ToPixel(date), y);
    }
    void Click(CalendarAxis& axis, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
    {
        // The pointer first arrives with no button held, as a real one would, so the interval
        // under it is hovered before the press.
        SendMouse(axis, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        SendMouse(axis, QEvent::MouseButtonPress, pos, button, button);
        // Qt reports the released button as the cause but no longer among the held ones, hence
        // NoButton at the end.
        SendMouse(axis, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    }
    void SetStatus(const Date& start, const Date& finish)
    {
        // An invalid Date() leaves that end unset, which tests use to start with a finish but no
        // start.
        InTransaction([&] {
            Project().statusStartTime.Set(start);
            Project().statusFinishTime.Set(finish);
        });
    }

    test::AxisTestView m_view;
};

TEST_F(CalendarAxisTest, MapsTheCenturyOntoZeroToOne)
{
    CalendarAxis& axis = ShowAxis(Date(2024, 1, 1), Date(2025, 1, 1));
    EXPECT_EQ(axis.MapToScene(Date::GetMinimum()), 0.0);
    EXPECT_EQ(axis.MapToScene(Date::GetMaximum()), 1.0);
    // The scale counts seconds: 2000 to 2099 has 36525 days, or 3155760000 seconds, and the
    // maximum lies one second before the end, giving 3155759999. One day after the minimum is
    // therefore 86400 / 3155759999, which is also the smallest extent the view may zoom to.
    EXPECT_NEAR(axis.MapToScene(Date(2000, 1, 2)), 86400.0 / 3155759999.0, 1e-15);
    EXPECT_NEAR(axis.GetMinimumViewExtent(), 86400.0 / 3155759999.0, 1e-12);
    EXPECT_EQ(axis.GetValueType(), QMetaType::QDateTime);

    const QDateTime value = axis.ToValue(axis.MapToScene(Date(2024, 7, 15, 12, 30))).toDateTime();
    // QDateTime compares moments, not time specs, so the equality below would also hold for a
    // local time; UTC has to be checked by itself.
    EXPECT_EQ(value.timeSpec(), Qt::UTC);
    EXPECT_EQ(value, QDateTime(QDate(2024, 7, 15), QTime(12, 30), Qt::UTC));
    EXPECT_NEAR(axis.ToCoordinate(value), axis.MapToScene(Date(2024, 7, 15, 12, 30)), 1e-12);
    // A valid date lies in 2000 to 2099.
    EXPECT_FALSE(axis.ToValue(-0.01).toDateTime().isValid());
    EXPECT_FALSE(axis.ToValue(1.01).toDateTime().isValid());
    // Caught by hand rather than with EXPECT_THROW because the message, which names the failed
    // condition, is checked too.
    try {
        axis.MapToScene(Date());
        ADD_FAILURE() << "no check";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "date.IsValid()");
    }
}

TEST_F(CalendarAxisTest, LabelsOfEveryRowKind)
{
    struct Case {
        Kind kind;
        Date date;
        const char* label;
    };
    // Week numbers follow ISO 8601, where a week belongs to the year of its Thursday. Monday
    // 2024-12-30 is thus in week 1 of 2025, and Sunday 2021-01-03 still in week 53 of 2020, so the
    // year in the label can differ from that of the date.
    const Case cases[] = {
        {Kind::Hour, Date(2024, 7, 15, 7), "7"},
        {Kind::WeekdayNarrow, Date(2024, 7, 15), "M"},
        {Kind::Weekday, Date(2024, 7, 15), "Mon"},
        {Kind::Day, Date(2024, 7, 5), "5"},
        {Kind::DayMonthYear, Date(2024, 7, 15), "7/15/24"},
        {Kind::Week, Date(2024, 7, 15), "15"},
        {Kind::WeekMonth, Date(2024, 7, 15), "Jul 15"},
        {Kind::WeekMonthYear, Date(2024, 7, 15), "7/15/24"},
        {Kind::WeekNumber, Date(2024, 12, 30), "1"},
        {Kind::WeekNumberYear, Date(2024, 12, 30), "2025-1"},
        {Kind::WeekNumberYear, Date(2021, 1, 3), "2020-53"},
        {Kind::MonthNarrow, Date(2024, 7, 1), "J"},
        {Kind::Month, Date(2024, 7, 1), "Jul"},
        {Kind::MonthYear, Date(2024, 7, 1), "Jul 2024"},
        {Kind::Quarter, Date(2024, 7, 1), "Q3"},
        {Kind::QuarterYear, Date(2024, 10, 1), "Q4 2024"},
        {Kind::Half, Date(2024, 6, 1), "H1"},
        {Kind::HalfYear, Date(2024, 7, 1), "H2 2024"},
        {Kind::Year, Date(2024, 1, 1), "2024"},
        {Kind::Decade, Date(2020, 1, 1), "2020"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalendarAxis::MakeLabel(c.kind, c.date), QString::fromUtf8(c.label))
            << static_cast<int>(c.kind);
    }
    // Automatic is a request to choose a kind and has no length of its own, so asking for its
    // interval throws. Kinds that differ only in their label share one interval.
    EXPECT_THROW(CalendarAxis::FitToInterval(Kind::Automatic), std::runtime_error);
    EXPECT_EQ(CalendarAxis::FitToInterval(Kind::WeekNumberYear), date::Interval::Week);
    EXPECT_EQ(CalendarAxis::FitToInterval(Kind::Half), date::Interval::HalfYear);
}

TEST_F(CalendarAxisTest, WeeksBeginOnTheProjectsDayAndCountIsoWeeks)
{
    SetRows(Kind::WeekNumberYear, Kind::None, Kind::None);
    // The same Wednesday, 2025-01-01, falls into a week that begins on the 29th or the 30th of
    // December. The label comes from the first day of that week: Sunday the 29th closes ISO week
    // 52 of 2024, Monday the 30th opens week 1 of 2025.
    for (auto [first, begin, label] : {std::tuple(date::SUN, Date(2024, 12, 29), "2024-52"),
                                       std::tuple(date::MON, Date(2024, 12, 30), "2025-1")}) {
        InTransaction([&] { Project().firstDayOfWeek.Set(first); });
        CalendarAxis& axis = ShowAxis(Date(2024, 12, 1), Date(2025, 2, 1));
        // Noon keeps the pixel clear of the day's edges: 62 days on 800 pixels give about 13
        // pixels a day.
        SendMouse(axis, QEvent::MouseMove, PixelOf(axis, Date(2025, 1, 1, 12)), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(axis.GetHoverBegin(), begin);
        EXPECT_EQ(axis.GetHoverEnd(), Date(begin).AddDays(7));
        EXPECT_EQ(CalendarAxis::MakeLabel(Kind::WeekNumberYear, axis.GetHoverBegin()), QString::fromUtf8(label));
    }
}

TEST_F(CalendarAxisTest, EachRowThatIsNotNoneTakesTwentyPixels)
{
    struct Case {
        Kind top, mid, bottom;
        int size;
    };
    const Case cases[] = {{Kind::None, Kind::None, Kind::None, 0},
                          {Kind::Year, Kind::None, Kind::None, 20},
                          {Kind::None, Kind::Month, Kind::Automatic, 40},
                          {Kind::Automatic, Kind::Automatic, Kind::Automatic, 60}};
    // Both axes read the same row settings; the rows stack up as height on the horizontal axis and
    // as width on the vertical one.
    auto* horizontal = new CalendarAxis(m_view);
    auto* vertical = new CalendarAxis(m_view);
    m_view.Show(horizontal, vertical, QSize(600, 400));
    for (const Case& c : cases) {
        SetRows(c.top, c.mid, c.bottom);
        m_view.Refresh();
        // Pending events, such as layout requests, must run before the widget sizes are read.
        QApplication::processEvents();
        EXPECT_EQ(horizontal->height(), c.size);
        EXPECT_EQ(vertical->width(), c.size);
    }
}

TEST_F(CalendarAxisTest, UnknownRowSettingsFromAFileCountAsAutomatic)
{
    // The cast puts a number into the setting that is no known kind. The row must then behave like
    // Automatic: it takes its 20 pixels and, for one day on 800 pixels, settles on hours.
    SetRows(static_cast<Kind>(57), Kind::None, Kind::None);
    CalendarAxis& axis = ShowAxis(Date(2024, 7, 15), Date(2024, 7, 16));
    EXPECT_EQ(axis.height(), 20);
    EXPECT_EQ(axis.GetTopInterval(), Kind::Hour);
}

TEST_F(CalendarAxisTest, AutomaticRowsTakeTheFinestIntervalsThatFit)
{
    const Kind A = Kind::Automatic;
    const Kind N = Kind::None;
    struct Case {
        Kind top, mid, bottom;
        Date from, to;
        int width;
        Kind expectedTop, expectedMid, expectedBottom;
    };
    const Date dayFrom(2024, 7, 15);
    const Date dayTo(2024, 7, 16);
    const Date yearsFrom(2024, 1, 1);
    const Date yearsTo(2026, 1, 1);
    // A day on 800 pixels leaves 33 pixels an hour, enough for its labels. The century leaves 80
    // pixels a decade at a width of 800 but only 18 at 180, where a lone automatic row gives up
    // and becomes None. Several automatic rows do not give up: at 180 pixels three of them still
    // end with Decade, Year and Half, although a half-year gets less than a pixel. The upper rows
    // supply what the lower labels omit, so Month stands under QuarterYear in two rows, but under
    // Quarter and Year in three.
    const Case cases[] = {
        // One row: the finest kind whose labels all fit, or none at all.
        {A, N, N, dayFrom, dayTo, 800, Kind::Hour, N, N},
        {N, N, A, Date::GetMinimum(), Date::GetMaximum(), 800, N, N, Kind::Decade},
        {A, N, N, Date::GetMinimum(), Date::GetMaximum(), 180, N, N, N},
        // Two rows.
        {A, A, N, dayFrom, dayTo, 800, Kind::DayMonthYear, Kind::Hour, N},
        {A, A, N, yearsFrom, yearsTo, 800, Kind::QuarterYear, Kind::Month, N},
        {A, A, N, Date::GetMinimum(), Date::GetMaximum(), 800, Kind::Decade, Kind::Year, N},
        // Three rows.
        {A, A, A, dayFrom, dayTo, 800, Kind::MonthYear, Kind::Day, Kind::Hour},
        {A, A, A, yearsFrom, yearsTo, 800, Kind::Year, Kind::Quarter, Kind::Month},
        {A, A, A, Date::GetMinimum(), Date::GetMaximum(), 180, Kind::Decade, Kind::Year, Kind::Half},
        // A fixed row keeps its interval, however its labels overlap.
        {Kind::Year, A, A, dayFrom, dayTo, 800, Kind::Year, Kind::DayMonthYear, Kind::Hour},
        {Kind::Hour, N, N, Date::GetMinimum(), Date::GetMaximum(), 800, Kind::Hour, N, N},
    };
    for (const Case& c : cases) {
        SetRows(c.top, c.mid, c.bottom);
        // A new axis for each case, so no choice of rows carries over from the one before.
        CalendarAxis& axis = ShowAxis(c.from, c.to, c.width);
        EXPECT_EQ(axis.GetTopInterval(), c.expectedTop) << c.from << " " << c.width;
        EXPECT_EQ(axis.GetMidInterval(), c.expectedMid) << c.from << " " << c.width;
        EXPECT_EQ(axis.GetBottomInterval(), c.expectedBottom) << c.from << " " << c.width;
    }
}

TEST_F(CalendarAxisTest, RowsFollowEachChangeOfSpanOffsetAndFontAsAFreshAxisWould)
{
    // The axis skips choosing its rows again for inputs it chose them for last: each step of
    // the walk must leave the rows a rebuild, which chooses them anew, gives.
    const Kind A = Kind::Automatic;
    SetRows(A, A, A);
    CalendarAxis& axis = ShowAxis(Date(2024, 7, 15), Date(2024, 7, 16));
    struct Step {
        Date from, to;
        // Zero keeps the axis's original font; only positive sizes reach setPointSize().
        int pointSize;
    };
    const Step steps[] = {
        {Date(2024, 7, 15), Date(2024, 7, 16), 0},
        {Date(2024, 1, 1), Date(2026, 1, 1), 0},
        // The same span further on, then the first again.
        {Date(2030, 1, 1), Date(2032, 1, 1), 0},
        {Date(2024, 7, 15), Date(2024, 7, 16), 0},
        // Labels that no longer fit at the same span.
        {Date(2024, 7, 15), Date(2024, 7, 16), 40},
        {Date(2024, 7, 1), Date(2024, 8, 1), 40},
        {Date(2024, 7, 1), Date(2024, 8, 1), 9},
        {Date::GetMinimum(), Date::GetMaximum(), 9},
    };
    const QFont original = axis.font();
    int changes = 0;
    std::array<Kind, 3> previous{axis.GetTopInterval(), axis.GetMidInterval(), axis.GetBottomInterval()};
    for (const Step& step : steps) {
        // Each step starts from the original font, so a size set by an earlier step does not
        // linger.
        QFont font = original;
        if (step.pointSize > 0) {
            font.setPointSize(step.pointSize);
        }
        // The font has to be set before ShowDates(), whose UpdateScale() is the call that must
        // notice the change.
        axis.setFont(font);
        ShowDates(step.from, step.to);
        // Read before Rebuild(), which replaces the rows; afterwards a stale choice could no
        // longer be seen.
        const std::array<Kind, 3> kept{axis.GetTopInterval(), axis.GetMidInterval(), axis.GetBottomInterval()};
        axis.Rebuild();
        const std::array<Kind, 3> fresh{axis.GetTopInterval(), axis.GetMidInterval(), axis.GetBottomInterval()};
        EXPECT_EQ(kept, fresh) << step.from << " " << step.pointSize;
        // Counts steps whose rows differ from the step before. Without enough of them, an axis
        // that never updated its rows could go unnoticed.
        changes += kept != previous ? 1 : 0;
        previous = kept;
    }
    // The walk changes the rows often enough to catch one that stayed behind.
    EXPECT_GE(changes, 4);
}

TEST_F(CalendarAxisTest, FinestIntervalsOfTheDrawnRows)
{
    SetRows(Kind::Year, Kind::None, Kind::Month);
    CalendarAxis& axis = ShowAxis(Date(2024, 1, 1), Date(2026, 1, 1));
    // The None row in the middle is passed over, and Month is finer than Year.
    EXPECT_EQ(axis.GetFinestInterval(), Kind::Month);
    EXPECT_EQ(axis.GetFinestDateInterval(), date::Interval::Month);
    SetRows(Kind::None, Kind::None, Kind::None);
    m_view.Refresh();
    // With no row drawn there is still an answer: the finest interval falls back to a day.
    EXPECT_EQ(axis.GetFinestInterval(), Kind::Day);
    EXPECT_EQ(axis.GetFinestDateInterval(), date::Interval::Day);
}

TEST_F(CalendarAxisTest, HoverFollowsTheRowUnderThePointerAndEndsOnLeave)
{
    SetRows(Kind::Year, Kind::None, Kind::Month);
    CalendarAxis& axis = ShowAxis(Date(2024, 1, 1), Date(2026, 1, 1));
    // The y values below rely on this height: the None row takes no space, so Year covers the
    // first 20 pixels and Month the next 20.
    ASSERT_EQ(axis.height(), 40);
    SendMouse(axis, QEvent::MouseMove, PixelOf(axis, Date(2024, 3, 15), 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(axis.GetHoverBegin(), Date(2024, 1, 1));
    EXPECT_EQ(axis.GetHoverEnd(), Date(2025, 1, 1));
    SendMouse(axis, QEvent::MouseMove, PixelOf(axis, Date(2024, 3, 15), 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(axis.GetHoverBegin(), Date(2024, 3, 1));
    EXPECT_EQ(axis.GetHoverEnd(), Date(2024, 4, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&axis, &leave);
    // Leaving resets both ends to invalid dates instead of keeping the last hovered interval.
    EXPECT_FALSE(axis.GetHoverBegin().IsValid());
    EXPECT_FALSE(axis.GetHoverEnd().IsValid());
}

TEST_F(CalendarAxisTest, AClickSetsTheStatusSpanFromTheClickedIntervalToTheStatusFinish)
{
    SetRows(Kind::Month, Kind::None, Kind::None);
    SetStatus(Date(), Date(2024, 9, 1));
    CalendarAxis& axis = ShowAxis(Date(2024, 1, 1), Date(2025, 1, 1));
    Click(axis, PixelOf(axis, Date(2024, 3, 15)));
    // The click lands in March, so the interval's beginning, 1 March, becomes one end; the status
    // finish stays as the other.
    EXPECT_EQ(Project().statusStartTime.Get(), Date(2024, 3, 1));
    EXPECT_EQ(Project().statusFinishTime.Get(), Date(2024, 9, 1));
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Change status dates"));

    // The earlier of the two ends is the start.
    Click(axis, PixelOf(axis, Date(2024, 11, 15)));
    // The second click pairs 1 November with the finish of 1 September, not with the start set by
    // the first click. The clicked date is now the later one, so the old finish becomes the start.
    EXPECT_EQ(Project().statusStartTime.Get(), Date(2024, 9, 1));
    EXPECT_EQ(Project().statusFinishTime.Get(), Date(2024, 11, 1));

    // Each click is its own step, so two undos lead back to the state SetStatus() left: a finish
    // without a start.
    Doc().Undo();
    Doc().Undo();
    EXPECT_FALSE(Project().statusStartTime.Get().IsValid());
    EXPECT_EQ(Project().statusFinishTime.Get(), Date(2024, 9, 1));
}

TEST_F(CalendarAxisTest, AClickWithoutStatusFinishCommitsNothing)
{
    SetRows(Kind::Month, Kind::None, Kind::None);
    CalendarAxis& axis = ShowAxis(Date(2024, 1, 1), Date(2025, 1, 1));
    // The latest step here is the one from SetRows(), so a committed click would show up as a
    // different undo text.
    const QString undo = Doc().GetUndoText();
    Click(axis, PixelOf(axis, Date(2024, 3, 15)));
    EXPECT_EQ(Doc().GetUndoText(), undo);
    EXPECT_FALSE(Project().statusStartTime.Get().IsValid());
    EXPECT_FALSE(axis.GetStatusStart().IsValid());
}

TEST_F(CalendarAxisTest, ADragSpansFromThePressedIntervalToTheReleasedOne)
{
    SetRows(Kind::Month, Kind::None, Kind::None);
    CalendarAxis& axis = ShowAxis(Date(2024, 1, 1), Date(2025, 1, 1));
    struct Case {
        Date press, release, start, finish;
    };
    // The pressed interval gives its beginning and the released one its end, and the two are then
    // put in order. March to June gives 1 March to 1 July; June back to March gives 1 June and 1
    // April, hence April to June.
    const Case cases[] = {{Date(2024, 3, 15), Date(2024, 6, 10), Date(2024, 3, 1), Date(2024, 7, 1)},
                          {Date(2024, 6, 10), Date(2024, 3, 15), Date(2024, 4, 1), Date(2024, 6, 1)}};
    for (const Case& c : cases) {
        SendMouse(axis, QEvent::MouseMove, PixelOf(axis, c.press), Qt::NoButton, Qt::NoButton);
        SendMouse(axis, QEvent::MouseButtonPress, PixelOf(axis, c.press), Qt::LeftButton, Qt::LeftButton);
        SendMouse(axis, QEvent::MouseMove, PixelOf(axis, c.release), Qt::NoButton, Qt::LeftButton);
        // The first day of the month after the release: 10 June plus a month less 9 days is 1
        // July. While the button is held the axis keeps the ends unsorted, so the backward drag
        // shows a finish of 1 April here although 1 June is committed.
        EXPECT_EQ(axis.GetStatusFinish(), Date(c.release).AddMonths(1).SubtractDays(c.release.GetDay() - 1));
        SendMouse(axis, QEvent::MouseButtonRelease, PixelOf(axis, c.release), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(Project().statusStartTime.Get(), c.start);
        EXPECT_EQ(Project().statusFinishTime.Get(), c.finish);
    }
}

TEST_F(CalendarAxisTest, OtherButtonsLeaveTheStatusSpanAlone)
{
    SetRows(Kind::Month, Kind::None, Kind::None);
    // Both ends are set, so a left click at the same place would commit; only the button can be
    // the reason that nothing changes.
    SetStatus(Date(2024, 2, 1), Date(2024, 9, 1));
    CalendarAxis& axis = ShowAxis(Date(2024, 1, 1), Date(2025, 1, 1));
    const QString undo = Doc().GetUndoText();
    Click(axis, PixelOf(axis, Date(2024, 5, 15)), Qt::RightButton);
    Click(axis, PixelOf(axis, Date(2024, 5, 15)), Qt::MiddleButton);
    EXPECT_EQ(Doc().GetUndoText(), undo);
    EXPECT_EQ(Project().statusStartTime.Get(), Date(2024, 2, 1));
}

TEST_F(CalendarAxisTest, ADoubleClickZoomsToTheIntervalAndCommitsOnlyItsFirstClick)
{
    SetRows(Kind::Month, Kind::None, Kind::None);
    SetStatus(Date(2024, 2, 1), Date(2024, 9, 1));
    CalendarAxis& axis = ShowAxis(Date(2024, 1, 1), Date(2025, 1, 1));
    const QRectF before = m_view.GetSceneWidget().GetViewRect();
    const QPoint pos = PixelOf(axis, Date(2024, 5, 15));
    // Qt's order: press, release, double click, release.
    Click(axis, pos);
    SendMouse(axis, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    SendMouse(axis, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);

    const QRectF after = m_view.GetSceneWidget().GetViewRect();
    // The visible range becomes exactly the clicked month, while the vertical extent stays as it
    // was.
    EXPECT_NEAR(after.left(), axis.MapToScene(Date(2024, 5, 1)), 1e-12);
    EXPECT_NEAR(after.right(), axis.MapToScene(Date(2024, 6, 1)), 1e-12);
    EXPECT_EQ(after.top(), before.top());
    EXPECT_EQ(after.height(), before.height());
    EXPECT_EQ(Project().statusStartTime.Get(), Date(2024, 5, 1));
    // One step: undoing it restores the span from before the double click.
    Doc().Undo();
    EXPECT_EQ(Project().statusStartTime.Get(), Date(2024, 2, 1));
    EXPECT_EQ(Project().statusFinishTime.Get(), Date(2024, 9, 1));
}

class CalendarAxisGridTest : public CalendarAxisTest {
protected:
    QColor SceneColorAt(const CalendarAxis& axis, const Date& date)
    {
        // Grabbing paints the scene widget anew, so the colour reflects the current state. The
        // axis's x is used directly in the scene image, which relies on both starting at the same
        // left edge.
        const QImage image = m_view.GetSceneWidget().grab().toImage();
        return image.pixelColor(axis.ToPixel(date), image.height() / 2);
    }
};

TEST_F(CalendarAxisGridTest, StatusSpanIsShadedGreenUntilATaskMoves)
{
    SetRows(Kind::Year, Kind::None, Kind::None);
    SetStatus(Date(2024, 3, 1), Date(2024, 9, 1));
    CalendarAxis& axis = ShowAxis(Date(2024, 1, 1), Date(2025, 1, 1));
    const QColor inside = SceneColorAt(axis, Date(2024, 5, 15));
    const QColor outside = SceneColorAt(axis, Date(2024, 11, 15));
    // The margin of 20 asks for a clear green tint; outside the span green equals red, so there is
    // no such tint.
    EXPECT_GT(inside.green(), inside.red() + 20);
    EXPECT_EQ(outside.green(), outside.red());

    domain::Task* task = nullptr;
    InTransaction([&] {
        task = new domain::Task(*Project().rootTask());
        task->NotifyCreated();
    });
    // While a task's colours are set the span loses some of its green, and clearing them must
    // bring back exactly the former colour.
    axis.SetMovingTaskColors(*task);
    const QColor moving = SceneColorAt(axis, Date(2024, 5, 15));
    EXPECT_LT(moving.green(), inside.green());
    axis.ClearMovingTaskColors();
    EXPECT_EQ(SceneColorAt(axis, Date(2024, 5, 15)), inside);
}

TEST_F(CalendarAxisGridTest, NonWorkingTimeOfTheViewsCalendarIsShaded)
{
    domain::Calendar& calendar = MakeCalendar(8, 16, 8, 40, 160, 1920);
    InTransaction([&] { Settings().calendar.Set(&calendar); });
    SetRows(Kind::Day, Kind::None, Kind::None);
    // 2024-07-15 is a Monday.
    CalendarAxis& axis = ShowAxis(Date(2024, 7, 15), Date(2024, 7, 22));
    // Wednesday and Saturday are sampled at noon, about 57 pixels from either midnight, so lines
    // at the day boundaries do not affect the colour.
    const QColor weekday = SceneColorAt(axis, Date(2024, 7, 17, 12));
    const QColor saturday = SceneColorAt(axis, Date(2024, 7, 20, 12));
    EXPECT_LT(saturday.lightness(), weekday.lightness());
    // Without a calendar nothing is shaded, so Saturday must match the Wednesday colour taken
    // earlier. The refresh makes the view take up the changed setting.
    InTransaction([&] { Settings().calendar.Set(nullptr); });
    m_view.Refresh();
    EXPECT_EQ(SceneColorAt(axis, Date(2024, 7, 20, 12)), weekday);
}

}  // namespace
}  // namespace mw::gui

/*
 * Drives the widget that edits working times through its radio buttons and its table, then
 * compares the generator behind it with the expected spans. The fixture holds one work week, and
 * the tests define its days first, show a new widget on it, act, and read back both sides: the
 * days as spans, the widget as checked buttons and table rows. Three states of a day stay distinct
 * throughout: undefined, defined without spans, and defined with spans. Two tests stand apart from
 * the fixture, one on an exception generator and one on a generator type that the widget rejects.
 */
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/tables/KernelTableWidget.h"
#include "gui/tables/WorkTimesWidget.h"
#include "panels/PanelTableTest.h"

namespace mw::gui {
namespace {

using date::FRI;
using date::MON;
using date::SUN;
using date::TUE;
using test::Edit;
using test::Spin;

using Spans = std::vector<std::pair<int, int>>;
constexpr int H = 3600;

/// Undefined, or defined with the spans (none: a non-working day).
std::optional<Spans> ToSpans(const date::WorkWeekGenerator::OptionalWorkTimeSpans& spans)
{
    if (!spans) {
        return std::nullopt;
    }
    Spans result;
    for (const auto& span : *spans) {
        result.emplace_back(span.lower(), span.upper());
    }
    return result;
}

// Puts a day into one of three states whatever it held before: nullopt leaves it cleared, an empty
// list makes it a non-working day, and a filled list adds its spans to that. Clearing first
// matters because the table-driven tests reuse one week for all their cases.
void Define(date::WorkWeekGenerator& week, date::WeekDay day, const std::optional<Spans>& spans)
{
    week.ClearWorkTimeSpans(day);
    if (spans) {
        week.SetNonWorkDay(day);
        for (const auto& [begin, end] : *spans) {
            week.AddWorkTimeSpan(day, begin, end);
        }
    }
}

QVariant Time(int seconds)
{
    return QVariant::fromValue(TimeItem{date::Seconds(seconds)});
}

/// A work-times widget on a work week, with the days given to it.
class WorkTimesWidgetTest : public testing::Test {
protected:
    // Builds a new widget on the same week, so what is read afterwards comes from the days as they
    // are now and not from an earlier case. The days must be defined before this call.
    void Show(const std::set<date::WeekDay>& days)
    {
        m_widget = std::make_unique<WorkTimesWidget>(m_week, nullptr);
        m_widget->SetDays(days);
        Spin();
    }

    TableWidget& Table() const { return *m_widget->findChild<KernelTableWidget*>(); }
    QRadioButton& Button(const char* text) const
    {
        for (QRadioButton* button : m_widget->findChildren<QRadioButton*>()) {
            if (button->text() == QString::fromLatin1(text)) {
                return *button;
            }
        }
        // ADD_FAILURE records the failure without leaving the function, so a button still has to
        // be returned.
        ADD_FAILURE() << "no button " << text;
        return *m_widget->findChild<QRadioButton*>();
    }
    /// The names of the checked buttons.
    QStringList Checked() const
    {
        QStringList names;
        for (const QRadioButton* button : m_widget->findChildren<QRadioButton*>()) {
            if (button->isChecked()) {
                names.append(button->text());
            }
        }
        return names;
    }
    /// The rows as start and finish seconds; -1 for a cell without a time.
    Spans Rows() const
    {
        Spans rows;
        for (int row = 0; row < Table().GetRowCount(); ++row) {
            // The value -1 marks an empty cell because 0 is a real time, midnight.
            const auto cell = [&](int column) {
                const QVariant value = Table().GetData(row, column);
                return value.canConvert<TimeItem>() ? static_cast<int>(value.value<TimeItem>().time.GetTotalSeconds())
                                                    : -1;
            };
            rows.emplace_back(cell(0), cell(1));
        }
        return rows;
    }
    std::optional<Spans> Day(date::WeekDay day) const { return ToSpans(m_week.GetWorkTimeSpans(day)); }

    // Declared before the widget so that it is destroyed after it: the widget works on this week
    // by reference.
    date::WorkWeekGenerator m_week;
    std::unique_ptr<WorkTimesWidget> m_widget;
};

// Two spans with a gap from 12:00 to 13:00, so they stay separate rows until an edit closes the
// gap.
const Spans kOffice{{8 * H, 12 * H}, {13 * H, 17 * H}};
const Spans kNewRowOnly{{-1, -1}};

TEST_F(WorkTimesWidgetTest, TheButtonsAndTheTableShowWhatTheChosenDaysShare)
{
    struct Case {
        const char* name;
        std::optional<Spans> monday;
        std::optional<Spans> tuesday;
        std::set<date::WeekDay> days;
        QStringList checked;
        bool tableEnabled;
        Spans rows;
    };
    // A button is checked only if the chosen days are in the same state, and the table is enabled
    // only if that state is working time. Spans that differ, such as 8-16 and 7-15, still count as
    // the same state, but no row is listed for them. The final {-1, -1} row is the empty one for
    // new input.
    const Case cases[] = {
        {"same spans", kOffice, kOffice, {MON, TUE}, {"Working time"}, true,
         {{8 * H, 12 * H}, {13 * H, 17 * H}, {-1, -1}}},
        {"different spans", Spans{{8 * H, 16 * H}}, Spans{{7 * H, 15 * H}}, {MON, TUE}, {"Working time"}, true,
         kNewRowOnly},
        {"working and non-working", kOffice, Spans{}, {MON, TUE}, {}, false, kNewRowOnly},
        {"working and undefined", kOffice, std::nullopt, {MON, TUE}, {}, false, kNewRowOnly},
        {"both non-working", Spans{}, Spans{}, {MON, TUE}, {"Non-working time"}, false, kNewRowOnly},
        {"both undefined", std::nullopt, std::nullopt, {MON, TUE}, {"Unset"}, false, kNewRowOnly},
        {"no day", kOffice, kOffice, {}, {}, false, kNewRowOnly},
        {"one day", kOffice, Spans{}, {MON}, {"Working time"}, true, {{8 * H, 12 * H}, {13 * H, 17 * H}, {-1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Define(m_week, MON, c.monday);
        Define(m_week, TUE, c.tuesday);
        Show(c.days);
        EXPECT_EQ(Checked(), c.checked);
        EXPECT_EQ(Table().isEnabled(), c.tableEnabled);
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(WorkTimesWidgetTest, TheButtonsSetEveryChosenDayAndWorkingTimeIsTheWholeDay)
{
    Define(m_week, MON, Spans{{8 * H, 12 * H}});
    Define(m_week, TUE, Spans{});
    // Friday is defined but not chosen, which lets the end of the test show that the buttons leave
    // it alone.
    Define(m_week, FRI, kOffice);
    Show({MON, TUE});

    Button("Working time").click();
    Spin();
    // The generator holds the end of the day as 86400 seconds, while the table below reads 0 for
    // the same moment.
    EXPECT_EQ(Day(MON), (Spans{{0, 24 * H}}));
    EXPECT_EQ(Day(TUE), (Spans{{0, 24 * H}}));
    EXPECT_EQ(Checked(), QStringList{"Working time"});
    EXPECT_TRUE(Table().isEnabled());
    // The end of the day shows as 00:00.
    EXPECT_EQ(Rows(), (Spans{{0, 0}, {-1, -1}}));

    Button("Non-working time").click();
    Spin();
    EXPECT_EQ(Day(MON), Spans{});
    EXPECT_EQ(Day(TUE), Spans{});
    EXPECT_EQ(Checked(), QStringList{"Non-working time"});
    EXPECT_FALSE(Table().isEnabled());

    Button("Unset").click();
    Spin();
    // Unset gives nullopt, unlike the empty list that the non-working button leaves behind.
    EXPECT_EQ(Day(MON), std::nullopt);
    EXPECT_EQ(Day(TUE), std::nullopt);
    EXPECT_EQ(Checked(), QStringList{"Unset"});
    // Days not chosen keep their spans.
    EXPECT_EQ(Day(FRI), kOffice);
}

TEST_F(WorkTimesWidgetTest, AnEditGivesEveryChosenDayTheSpansOfTheTable)
{
    struct Case {
        const char* name;
        std::optional<Spans> monday;
        std::optional<Spans> tuesday;
        int row;
        int column;
        int seconds;
        std::optional<Spans> result;
    };
    // An edit replaces the spans of both days with the table's rows. A start alone gets a finish
    // one hour later, capped at midnight: 6:00 gives 6-7, and 23:30 gives 23:30-24. A finish alone
    // starts where the row above ends: 19:00 gives 17-19, which touches 13-17 and merges into
    // 13-19. Moving the second start to 12:00 likewise joins 8-12 and 12-17 into 8-17. A row whose
    // finish precedes its start vanishes, and if it was the only one the days become non-working,
    // not undefined.
    const Case cases[] = {
        {"a start in the new row, other spans apart", Spans{{8 * H, 16 * H}}, Spans{{7 * H, 15 * H}}, 0, 0, 6 * H,
         Spans{{6 * H, 7 * H}}},
        {"a start late in the day ends at midnight", Spans{}, Spans{}, 0, 0, 23 * H + 1800,
         Spans{{23 * H + 1800, 24 * H}}},
        {"a finish in the new row starts where the spans above end", kOffice, kOffice, 2, 1, 19 * H,
         Spans{{8 * H, 12 * H}, {13 * H, 19 * H}}},
        {"a finish of 00:00 in the new row is the end of the day", kOffice, kOffice, 2, 1, 0,
         Spans{{8 * H, 12 * H}, {13 * H, 24 * H}}},
        {"touching rows merge", kOffice, kOffice, 1, 0, 12 * H, Spans{{8 * H, 17 * H}}},
        {"a finish before the start drops the row", kOffice, kOffice, 1, 1, 7 * H, Spans{{8 * H, 12 * H}}},
        {"the only row ending before its start leaves non-working days", Spans{{8 * H, 12 * H}},
         Spans{{8 * H, 12 * H}}, 0, 1, 7 * H, Spans{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Define(m_week, MON, c.monday);
        Define(m_week, TUE, c.tuesday);
        Show({MON, TUE});
        Edit(Table(), c.row, c.column, Time(c.seconds));
        EXPECT_EQ(Day(MON), c.result);
        EXPECT_EQ(Day(TUE), c.result);
        // After the rebuild the table lists the spans as the days now hold them.
        Spans rows;
        for (const auto& [begin, end] : c.result.value_or(Spans{})) {
            // The remainder turns an end of 24:00 into the 0 that the table shows, 86400 % 86400,
            // and leaves earlier times unchanged.
            rows.emplace_back(begin, end % (24 * H));
        }
        rows.emplace_back(-1, -1);
        EXPECT_EQ(Rows(), rows);
    }
}

TEST_F(WorkTimesWidgetTest, DeletingRowsKeepsTheOthersAndNeverTheNewRow)
{
    Define(m_week, MON, kOffice);
    Define(m_week, TUE, kOffice);
    Show({MON, TUE});
    // The second span together with the empty new row.
    test::DeleteCells(Table(), {{1, 0}, {2, 1}});
    EXPECT_EQ(Day(MON), (Spans{{8 * H, 12 * H}}));
    EXPECT_EQ(Day(TUE), (Spans{{8 * H, 12 * H}}));
    EXPECT_EQ(Rows(), (Spans{{8 * H, 12 * H}, {-1, -1}}));

    // Without any row the days are left undefined; the buttons stay until the next choice.
    test::DeleteCells(Table(), {{0, 0}});
    EXPECT_EQ(Day(MON), std::nullopt);
    EXPECT_EQ(Day(TUE), std::nullopt);
    // The days now match the Unset state, yet the button still reads as before, because deleting
    // rows does not choose a button again.
    EXPECT_EQ(Checked(), QStringList{"Working time"});
    EXPECT_EQ(Rows(), kNewRowOnly);
}

TEST(WorkTimesWidgetExceptionTest, TheWidgetEditsTheExceptionsOneListWhateverTheDay)
{
    // Declared before the widget, which edits it in place and therefore must not outlive it.
    date::ExceptionGenerator exception;
    WorkTimesWidget widget(exception, nullptr);
    widget.SetWeekDays({SUN});
    Spin();
    auto* table = widget.findChild<KernelTableWidget*>();
    QRadioButton* nonWorking = widget.findChild<QRadioButton*>(QStringLiteral("nonworkingTime"));
    ASSERT_NE(nonWorking, nullptr);
    // A new exception is a holiday.
    EXPECT_TRUE(nonWorking->isChecked());
    EXPECT_FALSE(table->isEnabled());

    for (QRadioButton* button : widget.findChildren<QRadioButton*>()) {
        if (button->text() == QStringLiteral("Working time")) {
            button->click();
        }
    }
    Spin();
    EXPECT_TRUE(exception.IsFullDay());
    EXPECT_TRUE(table->isEnabled());
    // The table starts with the full day, so the first edit narrows it to 6-24 and the second to
    // 6-14. Each step keeps the start before the finish; otherwise the row would be dropped.
    Edit(*table, 0, 0, Time(6 * H));
    Edit(*table, 0, 1, Time(14 * H));
    EXPECT_EQ(ToSpans(exception.GetWorkTimeSpans()), (Spans{{6 * H, 14 * H}}));

    for (QRadioButton* button : widget.findChildren<QRadioButton*>()) {
        if (button->text() == QStringLiteral("Unset")) {
            button->click();
        }
    }
    // Read directly after the click, without another Spin, so the generator has to change during
    // the click itself.
    EXPECT_TRUE(exception.IsWorkingDefault());
}

/// A generator of a kind the widget does not know.
class OtherGenerator : public date::Generator {
public:
    std::unique_ptr<Generator> Clone() const override { return std::make_unique<OtherGenerator>(); }
    void GenerateIntervals(ASIntervals&, date::TimeType, date::TimeType) const override {}
    void SetName(const std::string&) override {}
    std::string GetName() const override { return {}; }
    void SetBegin(const date::Date&) override {}
    void SetEnd(const date::Date&) override {}
    date::Date GetBegin() const override { return {}; }
    date::Date GetEnd() const override { return {}; }
    bool IsEqual(const Generator&) const override { return false; }
};

TEST(WorkTimesWidgetOtherTest, AnUnknownGeneratorFailsTheCheck)
{
    OtherGenerator other;
    try {
        WorkTimesWidget widget(other, nullptr);
        // Reached only if the constructor returns normally, so a missing exception cannot pass
        // unnoticed.
        ADD_FAILURE() << "no check failed";
    } catch (const std::runtime_error& error) {
        // The text is compared character by character, so it must equal the thrown message
        // exactly, spelling included.
        EXPECT_STREQ(error.what(), "unknonwn generator type");
    }
}

}  // namespace
}  // namespace mw::gui

/*
 * Tests the page that edits a calendar's list of generators and its four hour lengths. The table
 * has one row for each generator in list order, and where two generators define the same day the
 * later one wins, so moving rows changes which days work. Tests set up the calendar, open the
 * page, act through the table, the buttons or the slots, and run the event loop so that the table
 * rebuilds. They then compare the calendar with the history head. Modal dialogs need an answerer
 * that is alive before they open; the last tests run the page inside an ObjectDialog, whose
 * cancellation undoes its steps.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/calendars/CalendarGeneratorsWidget.h"
#include "gui/panels/calendars/ExceptionGeneratorDialog.h"
#include "gui/panels/calendars/WorkWeekGeneratorDialog.h"
#include "gui/widgets/CalendarWidget.h"
#include "gui/widgets/NumberEdit.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

using date::Date;
using test::Edit;
using test::Spin;
using Names = std::vector<std::string>;

// The positions of the table's columns. The enum is unscoped, so its values pass as the int
// columns the table expects.
enum Column : int { Type = 0, Name = 1, Start = 2, Finish = 3 };

class CalendarGeneratorsWidgetTest : public test::GuiTest {
protected:
    // The last four numbers are the lengths that the hour fields show at first: 24, 168, 720 and
    // 8760.
    CalendarGeneratorsWidgetTest() : m_calendar(MakeCalendar(8, 16, 24, 168, 720, 8760)) {}
    // Closes message boxes that a test has left open, so that the next test does not find them.
    ~CalendarGeneratorsWidgetTest() override { test::TakeMessageBoxes(); }

    /// The calendar's generators become work weeks (true) or exceptions (false), named, each
    /// over a week from 2024-01-01 on.
    void SetGenerators(const std::vector<std::pair<std::string, bool>>& generators)
    {
        // The old list is cleared and the new one built in a single transaction, so the history
        // gets one step for the whole setup.
        InTransaction([&] {
            m_calendar.ClearGenerators();
            Date begin(2024, 1, 1);
            for (const auto& [name, workWeek] : generators) {
                std::unique_ptr<date::Generator> generator;
                if (workWeek) {
                    generator = std::make_unique<date::WorkWeekGenerator>();
                } else {
                    generator = std::make_unique<date::ExceptionGenerator>();
                }
                generator->SetName(name);
                generator->SetBegin(begin);
                // AddDays changes the date it is called on, hence the copy. The end is exclusive:
                // the first generator runs from 2024-01-01 to 2024-01-08 00:00, where the second
                // begins.
                generator->SetEnd(Date(begin).AddDays(7));
                // The index -1 appends, so the list keeps the order of the argument.
                m_calendar.SetGenerator(std::move(generator), -1);
                begin.AddDays(7);
            }
        });
    }
    // Builds a new page over the calendar as it is now, replacing the page of an earlier case, and
    // lets the table fill. Table, Button and HoursField need this to have run, as there is no page
    // before.
    void Open()
    {
        m_panel = std::make_unique<CalendarGeneratorsWidget>(m_calendar, nullptr);
        Spin();
    }
    GeneratorsTableWidget& Table() const { return m_panel->GetTable(); }
    void Select(const std::vector<int>& rows) const
    {
        // The ranges below are added to the selection, so the old one has to go first.
        Table().clearSelection();
        for (const int row : rows) {
            Table().SelectRange(row, Name, row, Name, true);
        }
    }
    // Reads the calendar and not the table, so a test sees what was really stored.
    Names GetNames() const
    {
        Names names;
        for (const auto& generator : m_calendar.GetGenerators()) {
            names.push_back(generator->GetName());
        }
        return names;
    }
    std::string Head() const { return History().GetHead().GetMessage(); }
    QPushButton& Button(const QString& text) const
    {
        for (QPushButton* button : m_panel->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                return *button;
            }
        }
        // The failure is recorded and the first button is returned in place of the missing one,
        // because the function has to give a reference.
        ADD_FAILURE() << "no button " << text.toStdString();
        return *m_panel->findChild<QPushButton*>();
    }
    // The fields are known by their order among the page's children: 0 is the day, 1 the week and
    // 3 the year. A field added in between would shift them.
    NumberEdit& HoursField(int index) const { return *m_panel->findChildren<NumberEdit*>().at(index); }
    QStringList HoursTexts() const
    {
        QStringList texts;
        for (int index = 0; index < 4; ++index) {
            texts.append(HoursField(index).GetText());
        }
        return texts;
    }

    domain::Calendar& m_calendar;
    std::unique_ptr<CalendarGeneratorsWidget> m_panel;
};

TEST_F(CalendarGeneratorsWidgetTest, TheRowsShowTheGeneratorsInListOrderAsWholeDays)
{
    SetGenerators({{"Base", true}, {"Holiday", false}});
    Open();
    ASSERT_EQ(Table().GetRowCount(), 2);
    EXPECT_EQ(Table().GetData(0, Type).toString(), "Work week");
    EXPECT_EQ(Table().GetData(1, Type).toString(), "Exception");
    EXPECT_EQ(Table().GetData(1, Name).toString(), "Holiday");
    // The second generator ends on 2024-01-15 00:00: its last day is the 14th.
    EXPECT_EQ(Table().GetData(1, Start).toDate(), QDate(2024, 1, 8));
    EXPECT_EQ(Table().GetData(1, Finish).toDate(), QDate(2024, 1, 14));
    EXPECT_FALSE(Table().IsEditable(0, Type));
    EXPECT_TRUE(Table().IsEditable(0, Finish));
}

TEST_F(CalendarGeneratorsWidgetTest, ADateEditReplacesTheGeneratorInItsPlace)
{
    // The typed finish is a last day and the stored end is exclusive, so 2024-01-10 gives
    // 2024-01-11. The two columns treat a crossing differently: a finish before the start pulls
    // the start along, leaving the one day 2023-12-20, while a start after the finish is held at
    // the last day, 2024-01-07.
    struct Case {
        const char* name;
        int column;
        QDate typed;
        Date begin;
        Date end;
    };
    // Row 0 covers 2024-01-01 to 2024-01-07.
    const Case cases[] = {
        {"a later finish", Finish, QDate(2024, 1, 10), Date(2024, 1, 1), Date(2024, 1, 11)},
        {"a finish before the start", Finish, QDate(2023, 12, 20), Date(2023, 12, 20), Date(2023, 12, 21)},
        {"a start after the finish", Start, QDate(2024, 1, 9), Date(2024, 1, 7), Date(2024, 1, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGenerators({{"Base", true}, {"Holiday", false}});
        Open();
        Edit(Table(), 0, c.column, c.typed);
        EXPECT_EQ(Head(), "Edit generator");
        EXPECT_EQ(GetNames(), (Names{"Base", "Holiday"}));
        const date::Generator& generator = *m_calendar.GetGenerators().front();
        // The edit keeps the kind of the generator, not just its name and place.
        EXPECT_NE(dynamic_cast<const date::WorkWeekGenerator*>(&generator), nullptr);
        EXPECT_EQ(generator.GetBegin(), c.begin);
        EXPECT_EQ(generator.GetEnd(), c.end);
        // With true as second argument ToQDate turns the exclusive end back into the last day,
        // such as 2024-01-11 into the 10th.
        EXPECT_EQ(Table().GetData(0, Finish).toDate(), ToQDate(c.end, true));
    }
}

TEST_F(CalendarGeneratorsWidgetTest, AnEmptyDateIsRefusedAndTheTableShowsTheCalendarAgain)
{
    SetGenerators({{"Base", true}});
    Open();
    const std::string head = Head();
    // A null QDate is what an emptied cell amounts to.
    Edit(Table(), 0, Start, QDate());
    // Edit has already returned here, so the box was opened without blocking and can be read and
    // closed.
    EXPECT_EQ(test::TakeMessageBoxes(), QStringList{"Invalid date"});
    EXPECT_EQ(Head(), head);
    EXPECT_EQ(m_calendar.GetGenerators().front()->GetBegin(), Date(2024, 1, 1));
    // Lets an update that is still queued run before the cell is read.
    Spin();
    EXPECT_EQ(Table().GetData(0, Start).toDate(), QDate(2024, 1, 1));
}

TEST_F(CalendarGeneratorsWidgetTest, APastedBlockIsOneStepThatOneUndoTakesBack)
{
    SetGenerators({{"A", true}, {"B", false}, {"C", true}});
    Open();
    QApplication::clipboard()->setText(QStringLiteral("First\nSecond"));
    Table().clearSelection();
    Table().SelectRange(0, Name, 1, Name, true);
    Table().SetCurrentCell(0, Name);
    // Setting the current cell can change the selection, so the two cells are selected once more
    // before the paste.
    Table().SelectRange(0, Name, 1, Name, true);
    Table().PasteFromClipboard();
    Spin();
    EXPECT_EQ(GetNames(), (Names{"First", "Second", "C"}));
    // One undo brings back both names, which would fail if each pasted cell had made a step of its
    // own.
    Doc().Undo();
    EXPECT_EQ(GetNames(), (Names{"A", "B", "C"}));
}

TEST_F(CalendarGeneratorsWidgetTest, SelectedRowsMoveAsABlockAndEveryMoveIsAStep)
{
    // A case names the rows to select, the button to press, the names that result and the step's
    // message, which is expected in the history only if the names have changed.
    struct Case {
        const char* name;
        std::vector<int> rows;
        const char* button;
        Names result;
        const char* message;
    };
    // The top row cannot rise, but the others still do: for rows 0 and 1, A stays and B passes it,
    // giving B, A, C, D. Downwards the result is that of moving the lowest selected row first: B
    // gives A, C, B, D and then A gives C, A, B, D. The other way round A would just swap with B.
    const Case cases[] = {
        {"two rows up", {2, 3}, "Move up", {"A", "C", "D", "B"}, "Move generator up"},
        {"the first two up", {0, 1}, "Move up", {"B", "A", "C", "D"}, "Move generator up"},
        {"the first alone up", {0}, "Move up", {"A", "B", "C", "D"}, "Move generator up"},
        {"two rows down", {0, 1}, "Move down", {"C", "A", "B", "D"}, "Move generator down"},
        {"the last down", {3}, "Move down", {"A", "B", "C", "D"}, "Move generator down"},
        {"nothing selected", {}, "Move down", {"A", "B", "C", "D"}, "Move generator down"},
        {"two removed", {1, 3}, "Remove", {"A", "C"}, "Delete generator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGenerators({{"A", true}, {"B", false}, {"C", true}, {"D", false}});
        Open();
        const Names before = GetNames();
        // The setup has made a step itself, so the head to compare with is taken after it.
        const std::string head = Head();
        Select(c.rows);
        Button(QString::fromLatin1(c.button)).click();
        Spin();
        EXPECT_EQ(GetNames(), c.result);
        // The history keeps no empty step.
        EXPECT_EQ(Head(), c.result == before ? head : std::string(c.message));
        ASSERT_EQ(Table().GetRowCount(), static_cast<int>(c.result.size()));
        // The first row shows that the table has followed the calendar.
        EXPECT_EQ(Table().GetData(0, Name).toString().toStdString(), c.result.front());
    }
}

TEST_F(CalendarGeneratorsWidgetTest, ARowWhoseGeneratorHasGoneIsLeftAlone)
{
    SetGenerators({{"A", true}, {"B", false}, {"C", true}});
    Open();
    Select({1, 2});
    // The pointer stays good after B is removed, as that leaves this generator itself in the list.
    const date::Generator* c = m_calendar.GetGenerators()[2].get();
    // The list changes before the table is rebuilt.
    InTransaction([&] { m_calendar.RemoveGenerator(m_calendar.GetGenerators()[1].get()); });
    // The table has not been rebuilt and still has three rows, two of them selected. B's row no
    // longer has a generator behind it and drops out.
    const auto selected = Table().GetSelectedGenerators();
    ASSERT_EQ(selected.size(), 1u);
    // The key is the row in the table. In the calendar's list the same generator has already moved
    // up to index 1.
    EXPECT_EQ(selected.begin()->first, 2);
    EXPECT_EQ(selected.begin()->second, c);
    Button(QStringLiteral("Remove")).click();
    EXPECT_EQ(GetNames(), Names{"A"});
}

TEST_F(CalendarGeneratorsWidgetTest, TheLowerOfTwoGeneratorsWinsOnTheDaysBothDefine)
{
    // Below the Monday-to-Friday week: a holiday over Wednesday 2024-05-15 and Thursday.
    InTransaction([&] {
        auto holiday = std::make_unique<date::ExceptionGenerator>();
        holiday->SetBegin(Date(2024, 5, 15));
        holiday->SetEnd(Date(2024, 5, 17));
        // Appended after the week that the calendar starts with, so the holiday is row 1 in the
        // table.
        m_calendar.SetGenerator(std::move(holiday), -1);
    });
    Open();
    EXPECT_FALSE(m_calendar.IsWorkDay(Date(2024, 5, 15, 12)));
    // The holiday's end is exclusive, so Friday the 17th is outside it and the week decides.
    EXPECT_TRUE(m_calendar.IsWorkDay(Date(2024, 5, 17, 12)));
    Select({1});
    Button(QStringLiteral("Move up")).click();
    // Now the week, whose Wednesdays work, lies below and wins.
    EXPECT_TRUE(m_calendar.IsWorkDay(Date(2024, 5, 15, 12)));
}

TEST_F(CalendarGeneratorsWidgetTest, EditOpensTheFirstSelectedGeneratorAndPutsTheResultInItsPlace)
{
    SetGenerators({{"A", true}, {"B", false}, {"C", true}, {"D", false}});
    Open();
    // Kept for comparing addresses only; it must not be dereferenced after the edit, which puts
    // another generator in its place.
    const date::Generator* old = m_calendar.GetGenerators()[1].get();
    // Two rows are selected, but just the upper one, B, is opened; D has to stay as it is.
    Select({1, 3});
    QString title;
    test::ModalAnswerer answerer([&title](QWidget& modal) {
        auto* dialog = qobject_cast<QDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
        name->setText(QStringLiteral("Edited"));
        // setText does not emit editingFinished, so the signal is sent by hand, as leaving the
        // field would do.
        Q_EMIT name->editingFinished();
        dialog->accept();
        return true;
    });
    Button(QStringLiteral("Edit")).click();
    Spin();
    EXPECT_EQ(title, "Exception Properties");
    EXPECT_EQ(GetNames(), (Names{"A", "Edited", "C", "D"}));
    EXPECT_NE(dynamic_cast<const date::ExceptionGenerator*>(m_calendar.GetGenerators()[1].get()), nullptr);
    EXPECT_EQ(Head(), "Modify generator");
    for (const auto& generator : m_calendar.GetGenerators()) {
        EXPECT_NE(generator.get(), old);
    }
}

TEST_F(CalendarGeneratorsWidgetTest, ACancelledDialogChangesNothing)
{
    SetGenerators({{"A", true}, {"B", false}});
    Open();
    const std::string head = Head();
    test::ModalAnswerer answerer([](QWidget& modal) {
        auto* dialog = qobject_cast<QDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
        name->setText(QStringLiteral("Edited"));
        Q_EMIT name->editingFinished();
        // The name was changed before this, so a dialog that wrote its fields straight into the
        // calendar would be noticed.
        dialog->reject();
        return true;
    });
    // OnEdit needs a selected row to open its dialog; the two add slots do without.
    Select({0});
    m_panel->OnEdit();
    m_panel->OnAddWorkWeek();
    m_panel->OnAddException();
    // The one answerer has served all three dialogs. Without this check the test would also pass
    // if none had opened.
    EXPECT_EQ(answerer.answered, 3);
    EXPECT_EQ(GetNames(), (Names{"A", "B"}));
    EXPECT_EQ(Head(), head);
}

/// Accepts the dialog that opens, keeping its title.
test::ModalAnswerer Accept(QString& title)
{
    // The title is held by reference, so it must outlive the answerer, and the caller must keep
    // the returned object until the dialog has been answered.
    return test::ModalAnswerer([&title](QWidget& modal) {
        auto* dialog = qobject_cast<QDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        dialog->accept();
        return true;
    });
}

TEST_F(CalendarGeneratorsWidgetTest, AddAppendsOverTheDraggedDaysOrTheCurrentWeek)
{
    // The week offered for a new generator starts on the project's first day of the week, which is
    // fixed here so that the check below can expect a Monday.
    InTransaction([&] { Project().firstDayOfWeek.Set(date::MON); });
    Open();
    QString title;
    {
        // The block ends this answerer before the next one is made.
        const test::ModalAnswerer answerer = Accept(title);
        m_panel->OnAddWorkWeek();
    }
    EXPECT_EQ(title, "Work Week Properties");
    EXPECT_EQ(Head(), "Add work week");
    // The unnamed first entry is the work week that the calendar starts with.
    ASSERT_EQ(GetNames(), (Names{"", "New work week"}));
    const date::Generator& week = *m_calendar.GetGenerators().back();
    EXPECT_NE(dynamic_cast<const date::WorkWeekGenerator*>(&week), nullptr);
    EXPECT_EQ(week.GetBegin().GetWeekDay(), date::MON);
    EXPECT_EQ(week.GetBegin().GetHour(), 0);
    // Nothing has been dragged yet, so the range is the week around today: it starts at midnight
    // on Monday, at or before now, and ends seven days later, after now.
    EXPECT_LE(week.GetBegin(), Date::Now());
    EXPECT_GT(week.GetEnd(), Date::Now());
    EXPECT_EQ(week.GetEnd(), Date(week.GetBegin()).AddDays(7));

    // Dragged from the 20th back to the 15th.
    CalendarWidget& preview = m_panel->GetPreview();
    preview.setCurrentPage(2024, 5);
    preview.resize(400, 300);
    // This is the object name that Qt gives to the table inside a QCalendarWidget; the mouse
    // events have to go to its viewport.
    auto* view = preview.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QWidget& viewport = *view->viewport();
    // Drawing the viewport once lays out the cells without showing the page, so that positions can
    // be matched to days.
    viewport.grab();
    // Scans the viewport in steps of two pixels for the first point that belongs to the day, and
    // goes three pixels further in to keep off the cell's edge.
    const auto cell = [&](int day) {
        for (int y = 0; y < viewport.height(); y += 2) {
            for (int x = 0; x < viewport.width(); x += 2) {
                if (preview.GetDayAt(QPoint(x, y)) == Date(2024, 5, day)) {
                    return QPoint(x + 3, y + 3);
                }
            }
        }
        ADD_FAILURE() << "no cell for day " << day;
        return QPoint();
    };
    // The drag runs backwards, so the page has to put the two days in order itself.
    QTest::mousePress(&viewport, Qt::LeftButton, {}, cell(20));
    QTest::mouseMove(&viewport, cell(15));
    QTest::mouseRelease(&viewport, Qt::LeftButton, {}, cell(15));
    {
        const test::ModalAnswerer answerer = Accept(title);
        m_panel->OnAddException();
    }
    EXPECT_EQ(title, "Exception Properties");
    EXPECT_EQ(Head(), "Add exception");
    ASSERT_EQ(GetNames(), (Names{"", "New work week", "New exception"}));
    const date::Generator& exception = *m_calendar.GetGenerators().back();
    EXPECT_NE(dynamic_cast<const date::ExceptionGenerator*>(&exception), nullptr);
    EXPECT_EQ(exception.GetBegin(), Date(2024, 5, 15));
    // Both ends of the drag belong to the range: the 15th to the 20th, with the exclusive end on
    // the 21st.
    EXPECT_EQ(exception.GetEnd(), Date(2024, 5, 21));
    // The new exception, a holiday, wins over the work week above it.
    EXPECT_FALSE(m_calendar.IsWorkDay(Date(2024, 5, 15, 12)));
    // The 22nd is the Wednesday after the range, where the week works again.
    EXPECT_TRUE(m_calendar.IsWorkDay(Date(2024, 5, 22, 12)));
}

TEST_F(CalendarGeneratorsWidgetTest, CalculateDerivesTheLengthsFromTheFirstWorkWeek)
{
    Open();
    EXPECT_EQ(HoursTexts(), (QStringList{"24", "168", "720", "8760"}));
    Button(QStringLiteral("Calculate")).click();
    EXPECT_EQ(Head(), "Calculate time periods");
    // The week has 8 hours on each of 5 days, which makes 40; the others are 4 weeks with 160 and
    // 52 weeks with 2080.
    EXPECT_EQ(HoursTexts(), (QStringList{"8", "40", "160", "2080"}));
    EXPECT_EQ(m_calendar.hoursPerWorkYear(), 2080.0);

    // A week without work gives the standard lengths.
    InTransaction([&] {
        auto week = std::make_unique<date::WorkWeekGenerator>();
        // The values 0 to 6 cover all seven days of the week.
        for (int day = 0; day < 7; ++day) {
            week->SetNonWorkDay(static_cast<date::WeekDay>(day));
        }
        m_calendar.ResetGenerators(std::move(week));
    });
    Button(QStringLiteral("Calculate")).click();
    // Full days are counted instead: 24 hours, 7 days with 168, 30 days with 720 and 365 days with
    // 8760.
    EXPECT_EQ(HoursTexts(), (QStringList{"24", "168", "720", "8760"}));
}

TEST_F(CalendarGeneratorsWidgetTest, AnHourFieldSetsItsLengthInTheOpenTransactionAndRefusesNoPositiveNumber)
{
    Open();
    // As in the object dialog, whose transaction is open meanwhile.
    Transaction transaction = StartTransaction(TransactionFlags::None);
    // Setting the text alone does not report a finished edit, so the slot is called directly after
    // it.
    HoursField(0).lineEdit()->setText(QStringLiteral("7.5"));
    m_panel->OnHoursPerWorkDayEdited();
    HoursField(3).lineEdit()->setText(QStringLiteral("1800"));
    m_panel->OnHoursPerWorkYearEdited();
    EXPECT_EQ(m_calendar.hoursPerWorkDay(), 7.5);
    EXPECT_EQ(m_calendar.hoursPerWorkYear(), 1800.0);
    EXPECT_EQ(HoursTexts(), (QStringList{"7.5", "168", "720", "1800"}));
    // Zero, a negative number and an empty field are refused alike: the slot throws and the week
    // keeps its 168 hours. The open transaction survives this and can still be committed with the
    // two earlier changes.
    for (const char* text : {"0", "-2", ""}) {
        SCOPED_TRACE(text);
        HoursField(1).lineEdit()->setText(QString::fromLatin1(text));
        EXPECT_THROW(m_panel->OnHoursPerWorkWeekEdited(), domain::Exception);
        EXPECT_EQ(m_calendar.hoursPerWorkWeek(), 168.0);
    }
    transaction.Commit(QStringLiteral("Calendar Properties"));
    // No step of their own: one undo takes both back.
    EXPECT_EQ(Head(), "Calendar Properties");
    Doc().Undo();
    EXPECT_EQ(m_calendar.hoursPerWorkDay(), 24.0);
    EXPECT_EQ(m_calendar.hoursPerWorkYear(), 8760.0);
}

TEST_F(CalendarGeneratorsWidgetTest, AnHourTypedIntoACancelledObjectDialogIsDropped)
{
    // Held by pointer so that the test can destroy the dialog at a chosen moment.
    auto dialog = std::make_unique<ObjectDialog>(m_calendar, nullptr);
    auto* panel = dialog->findChild<CalendarGeneratorsWidget*>();
    ASSERT_NE(panel, nullptr);
    auto* tabs = dialog->findChild<QTabWidget*>();
    // The field can take the focus only while its page is the current tab and the dialog is shown
    // and active.
    tabs->setCurrentIndex(tabs->indexOf(panel));
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    NumberEdit& day = *panel->findChildren<NumberEdit*>().at(0);
    day.setFocus();
    Spin();
    // The text is in the field, but no finished edit has been reported, so the calendar does not
    // know of it yet.
    day.lineEdit()->setText(QStringLiteral("7"));
    // Escape: the dialog goes without the field losing its focus first.
    dialog->reject();
    // Destroying the dialog and running the events that are left gives a late focus change the
    // chance to write the 7, which must not happen.
    dialog.reset();
    Spin();
    EXPECT_EQ(m_calendar.hoursPerWorkDay(), 24.0);
}

TEST_F(CalendarGeneratorsWidgetTest, CancellingTheObjectDialogTakesBackEveryStepOfThePage)
{
    SetGenerators({{"A", true}, {"B", false}});
    const std::string head = Head();
    {
        // The dialog is neither accepted nor rejected: leaving the block destroys it, and that has
        // to count as a cancellation.
        ObjectDialog dialog(m_calendar, nullptr);
        auto* panel = dialog.findChild<CalendarGeneratorsWidget*>();
        Spin();
        QString title;
        {
            const test::ModalAnswerer answerer = Accept(title);
            panel->OnAddWorkWeek();
        }
        panel->GetTable().SelectRange(0, Name, 0, Name, true);
        panel->OnMoveDown();
        panel->OnCalculate();
        // The added week, the move of A below B and the calculation have all reached the calendar,
        // so there is something to take back.
        EXPECT_EQ(GetNames(), (Names{"B", "A", "New work week"}));
    }
    // The order, the added week and the calculated lengths are undone together, and the history
    // ends where it stood before the dialog.
    EXPECT_EQ(GetNames(), (Names{"A", "B"}));
    EXPECT_EQ(m_calendar.hoursPerWorkDay(), 24.0);
    EXPECT_EQ(Head(), head);
}

}  // namespace
}  // namespace mw::gui

/*
 * Drives the two calendar dialogs through their child widgets and checks what reaches the date
 * generator each of them owns. A test builds a generator, moves it into a dialog, works fields
 * found by object name or label, and reads the generator back through GetGenerator or a pointer
 * kept from before the move. That pointer is good only while the dialog holds the generator. A
 * generator's end is exclusive while the finish field shows the last day covered, so the two
 * differ by one day in the expected values.
 */
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "date/Exception.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/calendars/ExceptionGeneratorDialog.h"
#include "gui/panels/calendars/WorkWeekGeneratorDialog.h"
#include "gui/tables/WorkTimesWidget.h"
#include "gui/widgets/DateTimeEdit.h"
#include "panels/PanelTableTest.h"

namespace mw::gui {
namespace {

using date::Date;
using test::Spin;

DateTimeEdit& Field(QWidget& dialog, const char* name)
{
    return *dialog.findChild<DateTimeEdit*>(QString::fromLatin1(name));
}

QRadioButton& Button(QWidget& parent, const QString& text)
{
    for (QRadioButton* button : parent.findChildren<QRadioButton*>()) {
        if (button->text() == text) {
            return *button;
        }
    }
    // ADD_FAILURE marks the test as failed without stopping it, and a reference must still be
    // returned, so the first radio button is used instead.
    ADD_FAILURE() << "no button " << text.toStdString();
    return *parent.findChild<QRadioButton*>();
}

// The end is the first day no longer covered: 2024-03-04 to 2024-03-11 is one week, from Monday to
// Sunday the 10th.
std::unique_ptr<date::WorkWeekGenerator> MakeWorkWeek(const Date& begin, const Date& end)
{
    auto week = std::make_unique<date::WorkWeekGenerator>();
    week->SetBegin(begin);
    week->SetEnd(end);
    return week;
}

std::unique_ptr<date::ExceptionGenerator> MakeException(const Date& begin, const Date& end)
{
    auto exception = std::make_unique<date::ExceptionGenerator>();
    exception->SetBegin(begin);
    exception->SetEnd(end);
    return exception;
}

class GeneratorDialogsTest : public test::GuiTest {
protected:
    ~GeneratorDialogsTest() override { test::TakeMessageBoxes(); }
};

// Each case sets one date and leaves the other field alone. If the new date crosses the other one,
// that one moves along so that a single day remains: a start of 20 March after the finish of the
// 10th gives begin 20 and end 21, and both fields then show the 20th.
TEST_F(GeneratorDialogsTest, TheDateFieldsShowWholeDaysAndKeepAtLeastOneDay)
{
    struct Case {
        const char* name;
        const char* field;
        QDate typed;
        Date begin;
        Date end;
    };
    // The generator covers 2024-03-04 to 2024-03-10.
    const Case cases[] = {
        {"a start within", "startDate", QDate(2024, 3, 6), Date(2024, 3, 6), Date(2024, 3, 11)},
        {"a start after the finish", "startDate", QDate(2024, 3, 20), Date(2024, 3, 20), Date(2024, 3, 21)},
        {"a finish within", "finishDate", QDate(2024, 3, 8), Date(2024, 3, 4), Date(2024, 3, 9)},
        {"a finish before the start", "finishDate", QDate(2024, 3, 1), Date(2024, 3, 1), Date(2024, 3, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both dialogs use the same object names for their date fields. A failed ASSERT leaves
        // only this lambda, so the second dialog is still checked after a null generator from the
        // first.
        const auto check = [&](QDialog& dialog, const std::function<std::unique_ptr<date::Generator>()>& take) {
            EXPECT_EQ(Field(dialog, "startDate").GetDate(), QDate(2024, 3, 4));
            EXPECT_EQ(Field(dialog, "finishDate").GetDate(), QDate(2024, 3, 10));
            Field(dialog, c.field).SetDate(c.typed);
            Spin();
            // The flag marks an exclusive end: an end of 2024-03-11 is expected as 10 March in the
            // field, while a begin is shown unchanged.
            EXPECT_EQ(Field(dialog, "startDate").GetDate(), ToQDate(c.begin, false));
            EXPECT_EQ(Field(dialog, "finishDate").GetDate(), ToQDate(c.end, true));
            const std::unique_ptr<date::Generator> generator = take();
            ASSERT_NE(generator, nullptr);
            EXPECT_EQ(generator->GetBegin(), c.begin);
            EXPECT_EQ(generator->GetEnd(), c.end);
            // The generator was handed over.
            EXPECT_EQ(take(), nullptr);
        };
        WorkWeekGeneratorDialog week(MakeWorkWeek(Date(2024, 3, 4), Date(2024, 3, 11)), nullptr);
        check(week, [&] { return week.GetGenerator(); });
        ExceptionGeneratorDialog exception(MakeException(Date(2024, 3, 4), Date(2024, 3, 11)), nullptr);
        check(exception, [&] { return exception.GetGenerator(); });
    }
}

TEST_F(GeneratorDialogsTest, ANameTakesEffectWhenTheFieldIsLeftAndAnUnreadableDateIsRefused)
{
    WorkWeekGeneratorDialog dialog(MakeWorkWeek(Date(2024, 3, 4), Date(2024, 3, 11)), nullptr);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
    name->setText(QStringLiteral("Summer"));
    Q_EMIT name->editingFinished();
    DateTimeEdit& start = Field(dialog, "startDate");
    start.lineEdit()->setText(QStringLiteral("no date"));
    // setText clears the line edit's modified flag; setting it again makes the text count as typed
    // by a user.
    start.lineEdit()->setModified(true);
    // The slot runs directly inside the emit, so its exception surfaces here. The begin checked
    // below must still be 4 March.
    EXPECT_THROW(Q_EMIT start.lineEdit()->editingFinished(), date::Exception);
    const std::unique_ptr<date::Generator> generator = dialog.GetGenerator();
    EXPECT_EQ(generator->GetName(), "Summer");
    EXPECT_EQ(generator->GetBegin(), Date(2024, 3, 4));
}

// There is no EXPECT here: the test passes when both dialogs can be destroyed in the middle of an
// edit without a crash. Each generator is destroyed with its dialog.
TEST_F(GeneratorDialogsTest, ClosingWithAFieldInEditLeavesTheGeneratorAlone)
{
    const auto close = [](std::unique_ptr<QDialog> dialog) {
        dialog->show();
        // A widget gets keyboard focus only in the active window, and without focus the line edit
        // would have no edit to end.
        QApplication::setActiveWindow(dialog.get());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
        name->setFocus();
        Spin();
        name->setText(QStringLiteral("typed"));
        // Hiding the dialog ends the edit after its members are gone.
        dialog.reset();
    };
    close(std::make_unique<WorkWeekGeneratorDialog>(MakeWorkWeek(Date(2024, 3, 4), Date(2024, 3, 11)), nullptr));
    close(std::make_unique<ExceptionGeneratorDialog>(MakeException(Date(2024, 3, 4), Date(2024, 3, 11)), nullptr));
}

TEST_F(GeneratorDialogsTest, TheWeekdaysStartAtTheProjectsFirstDayAndTheirSelectionIsEdited)
{
    for (const date::WeekDay first : {date::MON, date::SUN}) {
        SCOPED_TRACE(first);
        InTransaction([&] { Project().firstDayOfWeek.Set(first); });
        auto week = MakeWorkWeek(Date(2024, 3, 4), Date(2024, 3, 11));
        week->SetNonWorkDay(date::MON);
        // Moving the unique_ptr leaves the generator at its address, so this reference stays valid
        // as long as the dialog owns it.
        date::WorkWeekGenerator& edited = *week;
        WorkWeekGeneratorDialog dialog(std::move(week), nullptr);
        auto* days = dialog.findChild<QListWidget*>();
        ASSERT_EQ(days->count(), 7);
        for (int row = 0; row < 7; ++row) {
            const auto day = static_cast<date::WeekDay>((row + first) % 7);
            EXPECT_EQ(days->item(row)->data(Qt::UserRole).toInt(), day);
            EXPECT_EQ(days->item(row)->text(), GetDayName(day));
        }
        auto* workTimes = dialog.findChild<WorkTimesWidget*>();
        EXPECT_FALSE(workTimes->isEnabled());

        // Monday is defined, Tuesday is not: no choice is shared.
        const int monday = (date::MON - first + 7) % 7;
        // monday is 0 when the week starts on Monday and 1 when it starts on Sunday, so the next
        // row exists in both cases and is Tuesday.
        days->item(monday)->setSelected(true);
        days->item(monday + 1)->setSelected(true);
        Spin();
        EXPECT_TRUE(workTimes->isEnabled());
        for (const QRadioButton* button : workTimes->findChildren<QRadioButton*>()) {
            EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
        }
        // One click applies to both selected days: Tuesday becomes defined too, while the
        // unselected Wednesday stays undefined.
        Button(*workTimes, QStringLiteral("Non-working time")).click();
        EXPECT_TRUE(edited.IsNonWorkDay(date::MON));
        EXPECT_TRUE(edited.IsNonWorkDay(date::TUE));
        EXPECT_TRUE(edited.IsUndefinedDay(date::WED));
    }
}

// Keeps a dialog together with a view of the generator it owns. The members are public because
// lambdas in the test tables reach them through an ExceptionDialogTest reference, which protected
// access would refuse.
class ExceptionDialogTest : public GeneratorDialogsTest {
public:
    // Can be called repeatedly in one test. The pointer is taken before the move empties the
    // unique_ptr, and the new dialog is fully built before the assignment destroys the previous
    // one.
    void Open(std::unique_ptr<date::ExceptionGenerator> exception)
    {
        m_exception = exception.get();
        m_dialog = std::make_unique<ExceptionGeneratorDialog>(std::move(exception), nullptr);
        Spin();
    }
    QSpinBox& Occurrences() const { return *m_dialog->findChild<QSpinBox*>(QStringLiteral("occurrences")); }
    QWidget& Page(int type) const { return *m_dialog->findChild<QStackedWidget*>()->widget(type); }
    // Searches a single page, because names such as "step" and "day" occur on several pages and a
    // search of the whole dialog could find another rule's control.
    template <class T>
    T& Control(int type, const char* name) const
    {
        T* control = Page(type).findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }

    date::ExceptionGenerator* m_exception = nullptr;
    std::unique_ptr<ExceptionGeneratorDialog> m_dialog;
};

TEST_F(ExceptionDialogTest, EachRepeatTypeAppliesThePageControlsOfItsRule)
{
    struct Case {
        const char* button;
        int type;
        std::function<void(ExceptionDialogTest&)> set;
        std::function<void(const date::ExceptionGenerator&)> check;
    };
    const Case cases[] = {
        {"Daily", date::ExceptionGenerator::Daily,
         [](ExceptionDialogTest& t) { t.Control<QSpinBox>(0, "step").setValue(3); },
         [](const date::ExceptionGenerator& g) { EXPECT_EQ(g.GetStep(), 3); }},
        {"Weekly", date::ExceptionGenerator::Weekly,
         [](ExceptionDialogTest& t) {
             t.Control<QSpinBox>(1, "step").setValue(2);
             auto& days = t.Control<QListWidget>(1, "weekdays");
             for (int row = 0; row < days.count(); ++row) {
                 const int day = days.item(row)->data(Qt::UserRole).toInt();
                 // Sets both states, so a day that was checked when the dialog opened cannot
                 // survive. Flag 0 is Sunday, hence Monday and Friday at positions 1 and 5.
                 days.item(row)->setCheckState(day == date::MON || day == date::FRI ? Qt::Checked : Qt::Unchecked);
             }
         },
         [](const date::ExceptionGenerator& g) {
             EXPECT_EQ(g.GetStep(), 2);
             EXPECT_EQ(g.GetWeekDayFlags(), (date::WeekDayFlags{false, true, false, false, false, true, false}));
         }},
        {"Monthly (day)", date::ExceptionGenerator::MonthlyByDay,
         [](ExceptionDialogTest& t) {
             t.Control<QSpinBox>(2, "step").setValue(4);
             t.Control<QSpinBox>(2, "day").setValue(31);
         },
         [](const date::ExceptionGenerator& g) {
             EXPECT_EQ(g.GetStep(), 4);
             EXPECT_EQ(g.GetDay(), 31);
         }},
        {"Monthly (weekday)", date::ExceptionGenerator::MonthlyByWeekDay,
         [](ExceptionDialogTest& t) {
             t.Control<QSpinBox>(3, "step").setValue(2);
             // Index 4 is the entry for the last such weekday of the month. The entries before it
             // count from one, so index 2 in the yearly case gives ordinal 3.
             t.Control<QComboBox>(3, "ordinal").setCurrentIndex(4);
             auto& day = t.Control<QComboBox>(3, "weekday");
             // Looks the weekday up by its data, so the test does not depend on the order of the
             // list.
             day.setCurrentIndex(day.findData(static_cast<int>(date::FRI)));
         },
         [](const date::ExceptionGenerator& g) {
             EXPECT_EQ(g.GetStep(), 2);
             EXPECT_EQ(g.GetOrdinal(), date::ExceptionGenerator::LAST_ORDINAL);
             EXPECT_EQ(g.GetWeekDay(), date::FRI);
         }},
        {"Yearly (day)", date::ExceptionGenerator::YearlyByDay,
         [](ExceptionDialogTest& t) {
             t.Control<QSpinBox>(4, "day").setValue(29);
             t.Control<QComboBox>(4, "month").setCurrentIndex(1);
         },
         [](const date::ExceptionGenerator& g) {
             EXPECT_EQ(g.GetDay(), 29);
             EXPECT_EQ(g.GetMonth(), date::February);
         }},
        {"Yearly (weekday)", date::ExceptionGenerator::YearlyByWeekDay,
         [](ExceptionDialogTest& t) {
             t.Control<QComboBox>(5, "ordinal").setCurrentIndex(2);
             auto& day = t.Control<QComboBox>(5, "weekday");
             day.setCurrentIndex(day.findData(static_cast<int>(date::WED)));
             t.Control<QComboBox>(5, "month").setCurrentIndex(6);
         },
         [](const date::ExceptionGenerator& g) {
             EXPECT_EQ(g.GetOrdinal(), 3);
             EXPECT_EQ(g.GetWeekDay(), date::WED);
             EXPECT_EQ(g.GetMonth(), date::July);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Open(MakeException(Date(2024, 1, 1), Date(2025, 1, 1)));
        Button(*m_dialog, QString::fromLatin1(c.button)).click();
        Spin();
        EXPECT_EQ(m_exception->GetRepeatType(), c.type);
        EXPECT_EQ(m_dialog->findChild<QStackedWidget*>()->currentIndex(), c.type);
        // Edits of the shown page apply its rule at once.
        c.set(*this);
        Spin();
        EXPECT_EQ(m_exception->GetRepeatType(), c.type);
        c.check(*m_exception);
        EXPECT_TRUE(Button(*m_dialog, QString::fromLatin1(c.button)).isChecked());
    }
}

// Filling controls can fire their change signals, and a handler that wrote back at that moment
// would alter the generator. In the last two cases the box cannot show the count as a plain
// number.
TEST_F(ExceptionDialogTest, ShowingTheGeneratorNeverChangesIt)
{
    struct Case {
        const char* name;
        std::function<void(date::ExceptionGenerator&)> rule;
    };
    const Case cases[] = {
        {"yearly on a weekday", [](date::ExceptionGenerator& g) { g.SetYearly(date::July, 3, date::WED); }},
        {"monthly on a weekday", [](date::ExceptionGenerator& g) { g.SetMonthly(3, 2, date::THU); }},
        {"weekly", [](date::ExceptionGenerator& g) { g.SetWeekly(2, {true, false, false, true, false, false, true}); }},
        // More than the box can show: the count is not written back.
        {"daily over years", [](date::ExceptionGenerator& g) { g.SetDaily(1); }},
        // No occurrence at all.
        {"weekly without a day", [](date::ExceptionGenerator& g) { g.SetWeekly(1, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto exception = MakeException(Date(2024, 1, 1), Date(2030, 1, 1));
        // Every field away from its default, so that a stray apply shows.
        exception->SetMonthly(5, 17);
        exception->SetYearly(date::October, 4, date::SAT);
        exception->SetWeekly(6, {false, true, true, false, false, false, false});
        // The case's rule goes last so that nothing overwrites it, and the copy is taken before
        // the dialog gets the generator.
        c.rule(*exception);
        const std::unique_ptr<date::Generator> original = exception->Clone();
        Open(std::move(exception));
        Spin();
        EXPECT_TRUE(m_exception->IsEqual(*original));
    }
}

TEST_F(ExceptionDialogTest, TheBoxShowsTheTrueCountAndOnlyAUserEditMovesTheEnd)
{
    struct Case {
        const char* name;
        std::function<void(date::ExceptionGenerator&)> rule;
        Date end;
        QString text;
    };
    // Seven days run from 6 to 12 May. In the two-week case Monday 6 and Friday 10 May count, the
    // week of 12 May is skipped and the end on 20 May is exclusive, which leaves 2.
    const Case cases[] = {
        {"a week of days", [](date::ExceptionGenerator& g) { g.SetDaily(1); }, Date(2024, 5, 13), "7"},
        // Weeks run from Sunday; every second week from the one of the begin.
        {"every second week", [](date::ExceptionGenerator& g) { g.SetWeekly(2, {false, true, false, false, false, true}); },
         Date(2024, 5, 20), "2"},
        {"beyond the box", [](date::ExceptionGenerator& g) { g.SetDaily(1); }, Date(2030, 5, 6), "1000+"},
        {"no occurrence", [](date::ExceptionGenerator& g) { g.SetWeekly(1, {}); }, Date(2024, 5, 20), "<1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto exception = MakeException(Date(2024, 5, 6), c.end);
        c.rule(*exception);
        Open(std::move(exception));
        EXPECT_EQ(Occurrences().text(), c.text);
        // Daily until May 2030 gives 2191 occurrences; writing back a count of 1000 would have
        // moved the end to 2027-01-31.
        EXPECT_EQ(m_exception->GetEnd(), c.end);
    }

    // Three days from Monday end on Wednesday.
    Open(MakeException(Date(2024, 5, 6), Date(2024, 5, 13)));
    // setValue stands for the user's edit. The occurrences are 6, 7 and 8 May, so the exclusive
    // end is the 9th and the finish field shows the 8th.
    Occurrences().setValue(3);
    Spin();
    EXPECT_EQ(m_exception->GetEnd(), Date(2024, 5, 9));
    EXPECT_EQ(Field(*m_dialog, "finishDate").GetDate(), QDate(2024, 5, 8));
    EXPECT_EQ(Occurrences().text(), "3");
}

}  // namespace
}  // namespace mw::gui

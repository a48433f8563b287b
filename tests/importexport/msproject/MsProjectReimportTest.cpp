// File > Save as Microsoft Project XML, then File > Import of that file into the same project
// and into a new one, as a user brings a schedule back: the calendars of the file go to the
// project's own.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWizard>

#include <gtest/gtest.h>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "gui/dialogs/import/ImportWizard.h"
#include "gui/document/Document.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"

namespace mw::importexport::test {
namespace {

/// Offers each modal widget that opens to `answer` until it goes; counts those it took.
class ModalAnswers : public QObject {
public:
    // A dialog run modally blocks the code that opened it, so the answer has to come from within
    // its event loop. The timer fires there, which is why the object is made before the action is
    // triggered.
    explicit ModalAnswers(std::function<bool(QWidget&)> answer) : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // With no modal widget open the tick does nothing. A widget that the callback declines
            // is offered again at the next tick and is not counted.
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && m_answer(*modal)) {
                ++answered;
            }
        });
        m_timer.start(10);
    }

    // Callers compare this with the number of dialogs they expect, so one that never opened shows
    // up as a count too low.
    int answered = 0;

private:
    std::function<bool(QWidget&)> m_answer;
    // Declared after the callback and so destroyed before it; no tick can reach a callback that is
    // gone.
    QTimer m_timer;
};

/// Accepts `path` in the file dialog as typed into its name field.
void ChooseFileInDialog(QFileDialog& dialog, const QString& path)
{
    dialog.selectFile(path);
    // "fileNameEdit" is the name field of Qt's own file dialog. Where the dialog has no such
    // child, the selection made above has to do.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setText(path);
    }
    // QFileDialog declares accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog&>(dialog).accept();
}

/// A calendar as it stands: its name, whether that is generated, its hour counts and a copy
/// of its work time.
struct CalendarState {
    std::string name;
    bool autoname;
    // The order is day, week, month, year, and the comparisons below list the live values in the
    // same order.
    std::vector<double> hours;
    // A copy and not a pointer to the calendar, so that a later change to the live one shows up as
    // a difference. It also makes the state movable but not copyable.
    std::unique_ptr<date::Calendar> workTime;
};

CalendarState StateOf(const domain::Calendar& calendar)
{
    return {calendar.GetName(), calendar.autoname(),
            {calendar.hoursPerWorkDay(), calendar.hoursPerWorkWeek(), calendar.hoursPerWorkMonth(),
             calendar.hoursPerWorkYear()},
            std::make_unique<date::Calendar>(calendar)};
}

// The pointer identifies the calendar as long as the project stays the same. The name and the null
// calendar flag serve after an import into another project, whose calendars are other objects.
struct TaskState {
    const domain::Calendar* calendar;
    std::string calendarName;
    bool onNullCalendar;
    date::TimeDuration duration;
    date::Date start;
    date::Date finish;
};

class MsProjectReimportTest : public ::testing::Test {
protected:
    MsProjectReimportTest()
    {
        gui::StartOptions options;
        options.noDialog = true;
        options.noUpdate = true;
        options.noConfirm = true;
        m_window = std::make_unique<gui::MainWindow>(options);
        QApplication::setActiveWindow(m_window.get());
        // Each test starts with an open document, which Project() relies on.
        m_window->NewDocument();
    }
    // The order matters: the window goes first, then the objects it left to deleteLater, as no
    // event loop is running to delete them. The contexts belong to a singleton that outlives the
    // window, so they are removed by name before the next test.
    ~MsProjectReimportTest() override
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            gui::ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
    }

    // Looked up anew at each call, because NewDocument and Open change the window's document. A
    // reference kept from before still means the former project.
    domain::Project& Project() const { return *m_window->GetDocument()->GetProject(); }

    /// File > Save as, the Microsoft Project filter and the path chosen in its dialog.
    void ExportAs(const QString& path)
    {
        ModalAnswers save([path](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            // The filter is chosen before the dialog is accepted, as it selects the format to save
            // in.
            dialog->selectNameFilter(gui::FormatManager::GetFilter(gui::FormatManager::MsProjectXml));
            ChooseFileInDialog(*dialog, path);
            return true;
        });
        // The call comes back once the dialog is closed; the callback above runs in the meantime.
        gui::ActionManager::GetInstance()->GetAction(QStringLiteral("SaveAs"))->trigger();
        EXPECT_EQ(save.answered, 1);
    }

    /// File > Import, the file chosen in its dialog and the wizard finished as it proposes
    /// (policy Normal, the default mapping).
    void Import(const QString& path)
    {
        // One callback serves both dialogs in turn: first the file dialog, then the wizard. Other
        // modal widgets are declined and stay out of the count.
        ModalAnswers finish([this, path](QWidget& modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) {
                ChooseFileInDialog(*dialog, path);
                return true;
            }
            auto* wizard = dynamic_cast<gui::ImportWizard*>(&modal);
            if (wizard == nullptr) {
                return false;
            }
            // Pictures are taken just when the environment variable names a folder, and before the
            // click, while the wizard is still on screen.
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                const QString name = QStringLiteral("reimport-%1.png").arg(++m_imports);
                wizard->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
            }
            wizard->button(QWizard::FinishButton)->click();
            return true;
        });
        // Read before the import so that a failure below can name the history entry that was on
        // top until then.
        const std::string head = m_window->GetDocument()->GetStateManager().GetHistoryManager().GetHead().GetMessage();
        gui::ActionManager::GetInstance()->GetAction(QStringLiteral("Import"))->trigger();
        EXPECT_EQ(finish.answered, 2) << "the file dialog and the wizard";
        EXPECT_EQ(m_window->GetDocument()->GetStateManager().GetHistoryManager().GetHead().GetMessage(), "Import")
            << "after " << head;
    }

    /// File > Open, the file chosen in its dialog.
    void Open(const QString& path)
    {
        ModalAnswers open([path](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            ChooseFileInDialog(*dialog, path);
            return true;
        });
        gui::ActionManager::GetInstance()->GetAction(QStringLiteral("Open"))->trigger();
        EXPECT_EQ(open.answered, 1);
        // Asserted because the next line dereferences the document.
        ASSERT_NE(m_window->GetDocument(), nullptr);
        EXPECT_EQ(m_window->GetDocument()->GetFileName(), path);
    }

    // Names need not be unique, so the matches come back as a list: its size tells a missing
    // calendar from a duplicated one. The null calendar is left out even if its name fits.
    std::vector<const domain::Calendar*> CalendarsNamed(const std::string& name) const
    {
        std::vector<const domain::Calendar*> found;
        for (const domain::Calendar* calendar : Project().GetCalendars()) {
            if (calendar != Project().nullCalendar() && calendar->GetName() == name) {
                found.push_back(calendar);
            }
        }
        return found;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<gui::MainWindow> m_window;
    int m_imports = 0;
};

// Builds a week from Monday to Friday with one unbroken span a day. The hours are turned into
// seconds from midnight: 7 to 17 becomes 25200 to 61200, which is 36000 seconds or ten hours.
std::unique_ptr<date::WorkWeekGenerator> MakeWeek(int firstHour, int lastHour)
{
    auto week = std::make_unique<date::WorkWeekGenerator>();
    // The seven days are first marked as free, so Saturday and Sunday are stated as such and not
    // left undefined.
    for (int day = date::SUN; day <= date::SAT; ++day) {
        week->SetNonWorkDay(static_cast<date::WeekDay>(day));
    }
    for (const date::WeekDay day : {date::MON, date::TUE, date::WED, date::THU, date::FRI}) {
        week->AddWorkTimeSpan(day, firstHour * 3600, lastHour * 3600);
    }
    return week;
}

TEST_F(MsProjectReimportTest, TheProjectsOwnExportComesBackOntoItsOwnCalendars)
{
    domain::Project& project = Project();
    domain::Calendar* automatic = nullptr;
    domain::Calendar* office = nullptr;
    std::map<std::string, domain::Task*> tasks;
    {
        // The scope ends the transaction before the export, which is to see the committed project.
        gui::Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                gui::TransactionFlags::None);
        project.name.Set("Ring road");
        // Insert > Calendar: the name is generated; 07:00 to 17:00, a holiday, ten hours a day.
        automatic = domain::CreateCalendar(project);
        automatic->ResetGenerators(MakeWeek(7, 17));
        auto holiday = std::make_unique<date::ExceptionGenerator>();
        holiday->SetName("Shrove Monday");
        holiday->SetBegin(date::Date(2024, 2, 12));
        holiday->SetOccurrences(1);
        automatic->SetGenerator(std::move(holiday), -1);
        // Called after the week is set, since the counts are derived from it: 10 hours a day, 50 a
        // week.
        automatic->UpdateHoursFromWorkWeek();
        // One named by hand, with hour counts that no week of it gives.
        office = domain::CreateCalendar(project);
        office->name.Set("Office");
        office->ResetGenerators(date::WorkWeekGenerator::MakeOfficeWeek());
        // Set after the generators. The month and the year do not follow from the week, as 4 *
        // 37.5 would be 150 and 52 * 37.5 would be 1950, so counts worked out anew on import would
        // be noticed.
        office->SetHoursPerWorkDay(7.5);
        office->SetHoursPerWorkWeek(37.5);
        office->SetHoursPerWorkMonth(160.0);
        office->SetHoursPerWorkYear(1700.0);
        // A material and a resource, which the file gives calendars of their own.
        auto* earth = domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(project)));
        earth->name.Set("Earth");
        auto* digger = domain::AnnounceCreated(new domain::Resource(project, domain::ResourceUnitsMap{}));
        digger->name.Set("Digger");
        // The durations are six days of 10 hours, four of 7.5 and six of 24; the 10 hours of
        // "Survey" are no whole number of days. The casts give the null pointers the type that the
        // other tuples have, as one list needs.
        for (const auto& [name, calendar, hours] :
             {std::tuple{"Cut", automatic, 60.0}, std::tuple{"Fill", office, 30.0},
              std::tuple{"Haul", static_cast<domain::Calendar*>(nullptr), 144.0},
              std::tuple{"Survey", static_cast<domain::Calendar*>(nullptr), 10.0}}) {
            auto* task = domain::AnnounceCreated(new domain::Task(*project.rootTask(), earth, nullptr));
            task->name.Set(name);
            task->calendar.Set(calendar);
            task->startTime.Set(date::Date(2024, 2, 1, 8, 0, 0));
            task->duration.Set(date::Hours(hours));
            tasks[name] = task;
        }
        transaction.Commit(std::string("Build"));
    }
    // A task whose calendar is set to null reports the project's null calendar, which the two
    // tasks without one depend on.
    ASSERT_EQ(tasks["Haul"]->calendar(), project.nullCalendar());
    // Keyed by the live objects, so the later checks ask whether these very calendars are
    // unchanged and not whether some equal ones exist. The null calendar is among them.
    std::map<const domain::Calendar*, CalendarState> calendars;
    for (const domain::Calendar* calendar : project.GetCalendars()) {
        calendars.emplace(calendar, StateOf(*calendar));
    }
    ASSERT_EQ(calendars.size(), 3u) << "the null calendar and two of the project's own";
    ASSERT_EQ(automatic->GetName(), "Calendar 1");
    ASSERT_TRUE(automatic->autoname());
    // Recorded before the export, with the finish times that the calendars gave at that point.
    std::map<std::string, TaskState> before;
    for (const auto& [name, task] : tasks) {
        before[name] = {task->calendar(), task->calendar()->GetName(), task->calendar() == project.nullCalendar(),
                        task->duration(), task->startTime(), task->finishTime()};
    }

    const QString file = m_folder.filePath(QStringLiteral("ring.xml"));
    ExportAs(file);
    ASSERT_TRUE(gui::IsMsProjectXml(file));

    // Run after each import into the same project. It follows the pointers taken at the start, so
    // tasks and calendars have to be matched in place rather than replaced.
    const auto expectUnchanged = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const auto& [name, task] : tasks) {
            SCOPED_TRACE(name);
            EXPECT_EQ(task->calendar(), before[name].calendar);
            EXPECT_EQ(task->duration(), before[name].duration);
            EXPECT_EQ(task->startTime(), before[name].start);
            EXPECT_EQ(task->finishTime(), before[name].finish);
        }
        for (const auto& [calendar, state] : calendars) {
            SCOPED_TRACE(state.name);
            EXPECT_EQ(calendar->GetName(), state.name);
            EXPECT_EQ(calendar->autoname(), state.autoname);
            EXPECT_EQ(std::vector<double>({calendar->hoursPerWorkDay(), calendar->hoursPerWorkWeek(),
                                           calendar->hoursPerWorkMonth(), calendar->hoursPerWorkYear()}),
                      state.hours);
            // The stored copy includes the holiday, so the exception has to survive along with the
            // week.
            EXPECT_TRUE(calendar->HasSameWorkTime(*state.workTime));
        }
        EXPECT_TRUE(CalendarsNamed("24h").empty()) << "the export's name of the null calendar";
        // One match means that the file's calendar was joined to the existing one; a copy added
        // beside it would give two.
        EXPECT_EQ(CalendarsNamed("Calendar 1").size(), 1u);
        EXPECT_EQ(CalendarsNamed("Office").size(), 1u);
        // The material's and the resource's calendars come back as calendars that work all day.
        for (const char* derived : {"Earth", "Digger"}) {
            const std::vector<const domain::Calendar*> found = CalendarsNamed(derived);
            ASSERT_EQ(found.size(), 1u) << derived;
            EXPECT_TRUE(found.front()->HasSameWorkTime(*project.nullCalendar())) << derived;
        }
        // Three calendars from before and the two derived ones make five, after the second import
        // as after the first.
        EXPECT_EQ(project.GetCalendars().size(), calendars.size() + 2);
        EXPECT_EQ(project.GetTasks(true).size(), tasks.size());
    };
    Import(file);
    expectUnchanged("imported once");
    // The calendars the first import made are those of the second.
    Import(file);
    expectUnchanged("imported again");

    // Into a new project every calendar of the file is new, with the work time it had.
    const domain::Calendar* formerNull = project.nullCalendar();
    m_window->NewDocument();
    Import(file);
    for (const auto& [calendar, state] : calendars) {
        if (calendar == formerNull) {
            continue;
        }
        SCOPED_TRACE(state.name);
        // Objects of the two projects cannot be compared by address, so here the name links a
        // calendar to its former state.
        const std::vector<const domain::Calendar*> found = CalendarsNamed(state.name);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(found.front()->HasSameWorkTime(*state.workTime));
    }
    EXPECT_TRUE(CalendarsNamed("24h").empty());
    for (const domain::Task* task : Project().GetTasks(true)) {
        // at() throws for a name that was not recorded, so a task the import made up would fail
        // the test.
        const auto& was = before.at(task->GetName());
        SCOPED_TRACE(task->GetName());
        EXPECT_EQ(task->calendar()->GetName(), was.calendarName);
        EXPECT_EQ(task->calendar() == Project().nullCalendar(), was.onNullCalendar);
        EXPECT_EQ(task->duration(), was.duration);
    }
}

TEST_F(MsProjectReimportTest, TheOpenedExportKeepsTheDayLengthsAndTheNullCalendar)
{
    domain::Project& project = Project();
    domain::Calendar* dayShift = nullptr;
    {
        gui::Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                     gui::TransactionFlags::None);
        dayShift = domain::CreateCalendar(project);
        dayShift->name.Set("Day shift");
        dayShift->ResetGenerators(MakeWeek(7, 17));
        dayShift->UpdateHoursFromWorkWeek();
        for (const auto& [name, calendar, hours] :
             {std::tuple{"Cut", dayShift, 50.0}, std::tuple{"Haul", static_cast<domain::Calendar*>(nullptr), 30.0}}) {
            auto* task = domain::AnnounceCreated(new domain::Task(*project.rootTask()));
            task->name.Set(name);
            task->calendar.Set(calendar);
            // This is a Monday at the start of the shift, so the 50 hours of "Cut" fill that one
            // week of five ten-hour days.
            task->startTime.Set(date::Date(2024, 2, 5, 7, 0, 0));
            task->duration.Set(date::Hours(hours));
        }
        transaction.Commit(std::string("Build"));
    }
    // Ten hours a day, five days a week, then four weeks of 50 for the month and 52 for the year.
    const std::vector<double> dayShiftHours = {10.0, 50.0, 200.0, 2600.0};
    const auto hoursOf = [](const domain::Calendar& calendar) {
        return std::vector<double>{calendar.hoursPerWorkDay(), calendar.hoursPerWorkWeek(),
                                   calendar.hoursPerWorkMonth(), calendar.hoursPerWorkYear()};
    };
    // A precondition: if the counts were already different here, the comparison after opening
    // would say nothing about the file.
    ASSERT_EQ(hoursOf(*dayShift), dayShiftHours);

    const QString file = m_folder.filePath(QStringLiteral("day shift.xml"));
    ExportAs(file);
    Open(file);

    // Fetched after Open, which put another document into the window; the assertion below makes
    // sure of that.
    const domain::Project& opened = Project();
    ASSERT_NE(&opened, &project);
    std::map<std::string, const domain::Task*> tasks;
    for (const domain::Task* task : opened.GetTasks(true)) {
        tasks[task->GetName()] = task;
    }
    ASSERT_EQ(tasks.size(), 2u);
    const domain::Task& cut = *tasks.at("Cut");
    EXPECT_EQ(cut.calendar()->GetName(), "Day shift");
    EXPECT_EQ(hoursOf(*cut.calendar()), dayShiftHours);
    EXPECT_EQ(cut.duration(), date::Hours(50.0));
    // The text depends on the calendar's day length: 50 / 10 gives 5 days, while a day of 8 hours
    // would give 6.25.
    EXPECT_EQ(gui::ToString(cut.duration(), cut.calendar()).toStdString(), "5 days");
    // The export's all-day calendar is the opened project's null calendar, not one of its own.
    EXPECT_EQ(tasks.at("Haul")->calendar(), opened.nullCalendar());
    EXPECT_TRUE(CalendarsNamed("24h").empty());
    // Counts the whole list, so an all-day calendar brought in under any name would be noticed as
    // a third entry.
    EXPECT_EQ(opened.GetCalendars().size(), 2u) << "the null calendar and the day shift";
}

}  // namespace
}  // namespace mw::importexport::test

/*
 * Drives the haul calculation from its dialog and from the main window's command, and checks what
 * ends up in the project, in the messages and in the undo text. Because exec blocks, a test first
 * installs a ModalAnswerer whose callback is given the modals met while the run goes on: it fills
 * in the settings dialog, queues a click, and deals with progress and message boxes. The
 * calculation runs on a worker thread, and HoldWorkerAtFirstReport keeps it from passing its first
 * report until the GUI thread has acted. Rollback and refusal are judged against an earlier
 * successful run.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/hauls/HaulCalculationDialog.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/OptionComboBox.h"
#include "gui/views/DocumentView.h"
#include "gui/widgets/ProgressDialog.h"
#include "haulcalc/HaulCalculator.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "shell/ModalAnswerer.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::gui {
namespace {

using Hauls = std::vector<std::tuple<std::string, std::string, double>>;

class HaulCalculationDialogTest : public test::GuiTest {
protected:
    /// Two cuts of 50 on two roads joined at an intersection, and one fill of 100 that
    /// takes the cut sand 1:1: every cut must go to the fill, in two hauls.
    void MakeRoads()
    {
        InTransaction([this] {
            // Whole tasks, one haul each, as the totals worked out below assume.
            Project().stationResolution.Set(0.0);
            auto* sand = NewMaterial("sand");
            auto* fill = NewMaterial("fill");
            fill->AddOrUpdateSource(*sand, 1.0);
            auto* a = new domain::Location(Project());
            a->NotifyCreated();
            a->name.Set("A");
            auto* b = new domain::Location(Project());
            b->NotifyCreated();
            b->name.Set("B");
            (new domain::Intersection(*a, 100, *b, 0, 0, true))->NotifyCreated();
            // The quantities balance: 50 + 50 cut against 100 filled. Cut B reaches the fill
            // through the intersection, at station 100 of A and 0 of B; without it that cut would
            // have no route.
            NewTask("cut A", *sand, *a, 0, 100, 50);
            NewTask("cut B", *sand, *b, 100, 200, 50);
            NewTask("fill A", *fill, *a, 200, 300, 100);
        });
    }

    /// (source, destination, quantity) of every haul, in tree order of the sources.
    Hauls GetHauls() const
    {
        // Walking the outgoing hauls lists a haul once, under its source; adding the incoming ones
        // would count it twice.
        Hauls hauls;
        for (const domain::Task* task : Project().GetTasks(true)) {
            for (const domain::Haul* haul : task->GetOutgoingHauls()) {
                hauls.emplace_back(haul->GetSource()->name(), haul->destination()->name(), haul->quantity());
            }
        }
        return hauls;
    }

    // The caller's pointer owns the dialog, and the reference returned is good for as long as that
    // pointer holds it. The dialog is not executed, so a test can read and fill the fields and
    // call accept itself. Project settings that the fields should show have to be set before.
    static HaulCalculationDialog& Open(std::unique_ptr<HaulCalculationDialog>& dialog)
    {
        dialog = std::make_unique<HaulCalculationDialog>(nullptr);
        return *dialog;
    }
    static NumberEdit& Edit(HaulCalculationDialog& dialog, const char* name)
    {
        return *dialog.findChild<NumberEdit*>(QString::fromLatin1(name));
    }
    /// Clicked from the event loop, since the answerer's own call must not wait for the run;
    /// false while an earlier click is still to come.
    bool Click(HaulCalculationDialog& dialog, QDialogButtonBox::StandardButton button)
    {
        if (m_clickPending) {
            return false;
        }
        m_clickPending = true;
        // The button is the timer's context object, so the click is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, dialog.findChild<QDialogButtonBox*>()->button(button), [this, &dialog, button] {
            // Cleared before the click, because the click can run the whole calculation with its
            // message boxes before it returns, and the modals met meanwhile may need to queue the
            // next one.
            m_clickPending = false;
            dialog.findChild<QDialogButtonBox*>()->button(button)->click();
        });
        return true;
    }

    /// Calculate with the settings as they are, every message answered; exec's result.
    int RunToItsEnd()
    {
        // Installed before exec, which blocks until the dialog closes. Error boxes are accepted
        // just like the results, so a caller that needs success has to check the returned code.
        test::ModalAnswerer answerer([this](QWidget& modal) {
            if (auto* dialog = qobject_cast<HaulCalculationDialog*>(&modal)) {
                return Click(*dialog, QDialogButtonBox::Ok);
            }
            if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                box->accept();
            }
            // Other modals, such as the progress dialog, are left alone, so the run is not
            // cancelled.
            return true;
        });
        HaulCalculationDialog dialog(&Window());
        return dialog.exec();
    }

    // True from the moment Click queues a click until the timer delivers it. The answerers with
    // several steps read it too, so that a dialog met twice in between does not advance their
    // count.
    bool m_clickPending = false;

private:
    domain::Material* NewMaterial(const std::string& name)
    {
        auto* material = new domain::Material(Project());
        material->NotifyCreated();
        material->name.Set(name);
        return material;
    }
    void NewTask(const std::string& name, const domain::Material& material, domain::Location& location, double from,
                 double to, double amount)
    {
        auto* task = new domain::Task(*Project().rootTask(), &material, &location, from, to, amount);
        task->NotifyCreated();
        task->name.Set(name);
    }
};

struct SettingsCase {
    const char* name;
    QString maximumText;
    QString resolutionText;
    // In metres; empty means that the project has no limit.
    std::optional<double> maximum;
    // In metres as well, whatever unit was typed.
    double resolution;
};

class HaulCalculationDialogSettings : public HaulCalculationDialogTest,
                                      public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(HaulCalculationDialogSettings, AreWrittenInTheProjectsLengthUnitBeforeTheRun)
{
    // The maximum starts at 300 and the time resolution at Second, so that clearing, converting
    // and switching to Day can be seen as changes. The station resolution is left as the project
    // has it, 20 m.
    InTransaction([this] {
        Project().lengthUnit.Set("m");
        Project().maximumHaulDistance.Set(300.0);
        Project().timeResolution.Set(date::Interval::Second);
    });
    std::unique_ptr<HaulCalculationDialog> owner;
    HaulCalculationDialog& dialog = Open(owner);
    EXPECT_EQ(Edit(dialog, "stationResolution").GetText(), QStringLiteral("20 m"));
    EXPECT_EQ(Edit(dialog, "maximumHaulDistance").GetText(), QStringLiteral("300 m"));
    auto* timeBox = dialog.findChild<OptionComboBox*>(QStringLiteral("timeResolution"));
    EXPECT_FALSE(timeBox->isEnabled());
    // setText changes the line edit and nothing else; accept has to take the text as it stands.
    Edit(dialog, "maximumHaulDistance").lineEdit()->setText(GetParam().maximumText);
    Edit(dialog, "stationResolution").lineEdit()->setText(GetParam().resolutionText);
    // Disabled without scheduled hauls, the box is written all the same.
    timeBox->SetCurrentValue(static_cast<int>(date::Interval::Day));

    QString result;
    // accept runs the calculation at once, without exec, and shows the result box inside that
    // call, so the answerer has to be in place first.
    test::ModalAnswerer answerer(test::ClickInMessageBox(QStringLiteral("Results"), QStringLiteral("OK"), result));
    dialog.accept();
    // This test makes no tasks, so the run has nothing to create. That still counts as Accepted,
    // and the settings are kept.
    EXPECT_EQ(result, QStringLiteral("No hauls were created."));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Project().maximumHaulDistance(), GetParam().maximum);
    EXPECT_DOUBLE_EQ(Project().stationResolution(), GetParam().resolution);
    EXPECT_EQ(Project().timeResolution(), date::Interval::Day);
    EXPECT_FALSE(Project().useSchedule());
}

// A bare 150 is read in the project's unit, 0.01 km gives 10, 0.5 km gives 500 and 2 ft gives 2 x
// 0.3048 = 0.6096. Text that is no number leaves the resolution at 20, while an empty or zero
// maximum removes the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, HaulCalculationDialogSettings,
    ::testing::Values(SettingsCase{"EmptyClears", QString(), QStringLiteral("5"), std::nullopt, 5.0},
                      SettingsCase{"ZeroClears", QStringLiteral("0"), QStringLiteral("5 m"), std::nullopt, 5.0},
                      SettingsCase{"BareNumbersInMetres", QStringLiteral("150"), QStringLiteral("0.01 km"), 150.0, 10.0},
                      SettingsCase{"OtherUnitConverted", QStringLiteral("0.5 km"), QStringLiteral("2 ft"), 500.0, 0.6096},
                      SettingsCase{"UnreadableResolutionKept", QStringLiteral("300"), QStringLiteral("abc"), 300.0, 20.0}),
    [](const ::testing::TestParamInfo<SettingsCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The plain path: exec shows the dialog, the queued OK starts the run, the result box is answered,
// and exec returns Accepted.
TEST_F(HaulCalculationDialogTest, ARunReportsItsHaulsAndCommitsOneStep)
{
    MakeRoads();
    QString result;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        if (auto* dialog = qobject_cast<HaulCalculationDialog*>(&modal)) {
            return Click(*dialog, QDialogButtonBox::Ok);
        }
        return test::ClickInMessageBox(QStringLiteral("Results"), QStringLiteral("OK"), result)(modal);
    });
    HaulCalculationDialog dialog(&Window());
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(result, QStringLiteral("2 hauls were created.\n\nOpen mass haul view to see the results."));
    // The comparison depends on order: cut A was created before cut B and comes first in the tree.
    EXPECT_EQ(GetHauls(), (Hauls{{"cut A", "fill A", 50.0}, {"cut B", "fill A", 50.0}}));
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Calculate Hauls"));
}

/// The program's window on a cut of sand and a fill that takes it, as the user meets
/// Project > Calculate hauls.
class CalculateHaulsCommandTest : public ::testing::Test {
protected:
    // Makes one cut of 50 at 0 to 100 and one fill of 50 at 200 to 300 on the same road, so an
    // unscheduled run gives one haul. The window is then shown and made active, since the tests
    // press a ribbon button and a keyboard shortcut.
    CalculateHaulsCommandTest()
    {
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            // Zero keeps the tasks whole; divided into rows, they could give more hauls than the
            // one that the messages count.
            project.stationResolution.Set(0.0);
            auto* sand = domain::AnnounceCreated(new domain::Material(project));
            sand->name.Set("sand");
            auto* fill = domain::AnnounceCreated(new domain::Material(project));
            fill->name.Set("fill");
            fill->AddOrUpdateSource(*sand, 1.0);
            auto* road = domain::AnnounceCreated(new domain::Location(project));
            road->name.Set("A");
            for (const auto& [name, material, from] :
                 {std::tuple("cut A", sand, 0.0), std::tuple("fill A", fill, 200.0)}) {
                domain::AnnounceCreated(new domain::Task(*project.rootTask(), material, road, from, from + 100, 50))
                    ->name.Set(name);
            }
        });
        QApplication::setActiveWindow(m_window.get());
        m_window->resize(1200, 800);
        m_window->show();
        // GoogleTest's fatal assertions cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~CalculateHaulsCommandTest() override { test::CloseQuietMainWindow(m_window); }

    /// Project > Calculate hauls, by the ribbon's button or by its key, with "Created scheduled
    /// hauls" set as given, then Calculate; the text of the result.
    QString Calculate(bool scheduled, bool byButton)
    {
        QString result;
        // Belongs to one call of Calculate: the dialog may be met again before the queued click
        // has closed it, and a second click must not be queued.
        bool clicked = false;
        test::ModalAnswerer answerer([&](QWidget& modal) {
            if (auto* dialog = qobject_cast<HaulCalculationDialog*>(&modal)) {
                if (clicked) {
                    return false;
                }
                clicked = true;
                auto* schedule = dialog->findChild<QCheckBox*>(QStringLiteral("useSchedule"));
                // A click toggles the box, so it is made only when the state differs from the one
                // asked for.
                if (schedule->isChecked() != scheduled) {
                    // Aims near the left edge, where the box is drawn; the middle of the widget
                    // may lie past the end of the label.
                    QTest::mouseClick(schedule, Qt::LeftButton, Qt::NoModifier, QPoint(5, schedule->height() / 2));
                }
                QTimer::singleShot(0, dialog, [dialog] {
                    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                });
                return true;
            }
            return test::ClickInMessageBox(QStringLiteral("Results"), QStringLiteral("OK"), result)(modal);
        });
        // Either event runs the command, with its dialog and message box, to the end before it
        // returns, so result is filled by the time it is handed back.
        if (byButton) {
            QTest::mouseClick(test::ShowCommandButton(*m_window, QStringLiteral("CalculateHauls")), Qt::LeftButton);
        } else {
            QTest::keyClick(m_window.get(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        }
        return result;
    }

    // Made by the initializer, so it exists before the constructor's body opens a document in it.
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

// The cases share one window and depend on their order: the view opened for the second stays open,
// so the case without a view has to come first. The second run replaces the haul of the first,
// which is why the message again counts one.
TEST_F(CalculateHaulsCommandTest, TheResultSendsTheUserToTheMassHaulViewOnlyWhenNoneIsOpen)
{
    struct Case {
        const char* what;
        bool massHaulView;
        QString result;
    };
    for (const Case& c :
         {Case{"no view", false, QStringLiteral("1 haul was created.\n\nOpen mass haul view to see the results.")},
          Case{"the mass-haul view open", true, QStringLiteral("1 haul was created.")}}) {
        SCOPED_TRACE(c.what);
        if (c.massHaulView) {
            ASSERT_NE(m_window->NewView(presentation::MassHaulViewSettings::GetStaticClassId()), nullptr);
        }
        EXPECT_EQ(Calculate(false, true), c.result);
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(), QStringLiteral("Calculate Hauls"));
    }
}

TEST_F(CalculateHaulsCommandTest, AScheduledRunThatMakesNoHaulKeepsTheHaulsAndSaysWhy)
{
    // The tasks have quantities but no dates yet, as typed tasks do.
    ASSERT_EQ(Calculate(false, false),
              QStringLiteral("1 haul was created.\n\nOpen mass haul view to see the results."));
    // The cut was created first and is therefore the front of the task list.
    const domain::Task& cut = *m_window->GetDocument()->GetProject()->GetTasks(true).front();
    ASSERT_EQ(cut.GetOutgoingHauls().size(), 1U);
    // The id tells the kept haul from an equal one made afresh; source, destination and quantity
    // would be the same for both.
    const serialization::ObjectIdType haul = cut.GetOutgoingHauls().front()->GetObjectId();
    EXPECT_EQ(Calculate(true, true), QStringLiteral("No hauls were created.\n\nThese tasks cannot be hauled:\n"
                                                    "Task has no timing: cut A, fill A\n\n"
                                                    "The haul calculated before was kept."));
    // The setting is kept although the run made nothing, unlike after a cancelled dialog or a
    // refused run.
    EXPECT_TRUE(m_window->GetDocument()->GetProject()->useSchedule());
    ASSERT_EQ(cut.GetOutgoingHauls().size(), 1U);
    EXPECT_EQ(cut.GetOutgoingHauls().front()->GetObjectId(), haul);
    EXPECT_DOUBLE_EQ(cut.GetHauledQuantity().value_or(0.0), 50.0);
}

/// Holds the worker at the run's first progress report until `release` is set, so that the
/// GUI thread acts while the run goes on. Reports of the GUI thread (its history's) are not
/// the run's.
class HoldWorkerAtFirstReport : public utils::ProgressObserver {
public:
    void OnReport(double) override
    {
        // The thread is tested first so that a report from the GUI thread does not use up the
        // flag. exchange returns the old value, so one worker report waits and later ones, also
        // those of a second run, pass straight through.
        if (!IsGuiThread() && !reported.exchange(true)) {
            // Waits about 2000 x 5 ms = 10 seconds at least before giving up: if release is never
            // set, the run goes on and the test does not hang.
            for (int i = 0; i < 2000 && !release; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    // Set on the worker and read on the GUI thread; release goes the other way, which is why both
    // are atomic.
    std::atomic<bool> reported{false};
    std::atomic<bool> release{false};
};

/// A run that is cancelled, or that fails, leaves the dialog open with its transaction;
/// Cancel of the dialog then gives back the settings and the hauls.
TEST_F(HaulCalculationDialogTest, AStoppedRunKeepsTheDialogOpenAndCancelRestoresEverything)
{
    MakeRoads();
    // The hauls of this run are what the cancelled dialog must give back, and its undo step is the
    // text expected at the end.
    RunToItsEnd();
    const Hauls before = GetHauls();
    ASSERT_EQ(before.size(), 2U);

    HoldWorkerAtFirstReport observer;
    // Counts the visits to the settings dialog and picks the step: 1 starts a run that is
    // cancelled, 2 a run that fails, and 3 cancels the dialog itself.
    int calculateClicks = 0;
    int results = 0;
    std::vector<QString> errors;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        if (auto* progress = qobject_cast<ProgressDialog*>(&modal)) {
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                progress->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("calculating-hauls.png")));
            }
            // Cancel comes before release: the worker is held at its first report until then, so
            // the run does not finish before the cancellation is asked for.
            progress->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            observer.release = true;
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            // Told apart by title: a results box would mean that a stopped run was reported as
            // finished, and other boxes are taken as error messages.
            if (box->windowTitle() == QStringLiteral("Results")) {
                ++results;
            } else {
                errors.push_back(box->text());
            }
            box->close();
            return true;
        }
        auto* dialog = qobject_cast<HaulCalculationDialog*>(&modal);
        if (dialog == nullptr || m_clickPending) {
            return false;
        }
        ++calculateClicks;
        if (calculateClicks == 1) {
            // The schedule box and the maximum are both changed, so that the rollback at the end
            // has something to restore.
            dialog->findChild<QCheckBox*>(QStringLiteral("useSchedule"))->setChecked(true);
            Edit(*dialog, "maximumHaulDistance").lineEdit()->setText(QStringLiteral("1 km"));
            Click(*dialog, QDialogButtonBox::Ok);
        } else if (calculateClicks == 2) {
            // The second run fails: a negative station resolution has no meaning.
            Project().stationResolution.Set(-1.0);
            // An empty field leaves the project's value as it is, so the -1 set above reaches the
            // calculation; a number in the field would overwrite it.
            Edit(*dialog, "stationResolution").lineEdit()->clear();
            Click(*dialog, QDialogButtonBox::Ok);
        } else {
            Click(*dialog, QDialogButtonBox::Cancel);
        }
        return true;
    });
    {
        // The dialog is destroyed at the end of this block, before the project is read, so that
        // its transaction is over by then.
        HaulCalculationDialog dialog(&Window());
        // Cancelling the dialog leaves exec by an exception and not by a Rejected result.
        EXPECT_THROW(dialog.exec(), utils::UserCancelledException);
    }
    // Shows that a run got as far as the worker, so that more was cancelled than a run still
    // waiting to start.
    EXPECT_TRUE(observer.reported);
    EXPECT_EQ(calculateClicks, 3);
    EXPECT_EQ(results, 0);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("negative precision"))) << errors.front().toStdString();
    EXPECT_FALSE(Project().useSchedule());
    EXPECT_EQ(Project().maximumHaulDistance(), std::nullopt);
    // Zero is what MakeRoads set; the -1 must not stay.
    EXPECT_DOUBLE_EQ(Project().stationResolution(), 0.0);
    EXPECT_EQ(GetHauls(), before);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Calculate Hauls"));
}

/// A run whose candidate hauls would pass the preference's memory is refused before it
/// searches them, with a message naming a station resolution that fits, and changes nothing:
/// the settings typed and the hauls of the last run stay as they were. Calculate at the
/// resolution named then runs.
TEST_F(HaulCalculationDialogTest, ARunPastTheMemoryBudgetIsRefusedNamingAResolutionThatFits)
{
    // The destructor puts the saved copy back even when an ASSERT leaves the test early, so the
    // tiny memory limit does not reach later tests.
    struct RestorePreferences {
        Preferences saved = GetPreferences();
        ~RestorePreferences() { GetPreferences() = saved; }
    } restore;
    MakeRoads();
    // Metres, so that the typed 1 and 5 and the resolutions named in the message are in one unit.
    InTransaction([this] { Project().lengthUnit.Set("m"); });
    ASSERT_EQ(RunToItsEnd(), QDialog::Accepted);
    const Hauls before = GetHauls();
    ASSERT_EQ(before.size(), 2U);

    // 1 MiB takes 2,730 candidate hauls. The cuts and the fill are 100 m long: at 1 m,
    // 200 cut rows meet 100 fill rows, 20,000 candidates; at 2 m 5,000; at 5 m 800.
    GetPreferences().maxHaulCalculationMemory = 1;
    int calculateClicks = 0;
    std::vector<QString> errors;
    QString result;
    // No value that the test expects, so a second visit that never comes is noticed.
    double resolutionAfterRefusal = -1;
    Hauls haulsAfterRefusal;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            if (box->windowTitle() == QStringLiteral("Results")) {
                result = box->text();
            } else {
                errors.push_back(box->text());
                if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                    box->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("haul-budget.png")));
                }
            }
            box->accept();
            return true;
        }
        auto* dialog = qobject_cast<HaulCalculationDialog*>(&modal);
        // The dialog is met again between the end of the run and the refusal's message: the
        // second Calculate waits for the message.
        if (dialog == nullptr || m_clickPending || (calculateClicks == 1 && errors.empty()) || calculateClicks == 2) {
            return false;
        }
        ++calculateClicks;
        QLineEdit* resolution = Edit(*dialog, "stationResolution").lineEdit();
        if (calculateClicks == 1) {
            // Selects the old text so that the key replaces it; otherwise the digit would be added
            // to what is there.
            resolution->selectAll();
            QTest::keyClicks(resolution, QStringLiteral("1"));
        } else {
            // Read while the dialog is still open and before the next value is typed: the refusal
            // itself has to restore the project, not the closing of the dialog.
            resolutionAfterRefusal = Project().stationResolution();
            haulsAfterRefusal = GetHauls();
            resolution->selectAll();
            QTest::keyClicks(resolution, QStringLiteral("5"));
        }
        return Click(*dialog, QDialogButtonBox::Ok);
    });
    HaulCalculationDialog dialog(&Window());
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(calculateClicks, 2);
    ASSERT_EQ(errors.size(), 1U);
    // With 2,730 candidates to 1 MiB, one takes about 384 bytes and 20,000 take about 7.3 MiB. At
    // 2 m the 5,000 are still over the limit; at 5 m, 40 cut rows by 20 fill rows make 800, so 5 m
    // is the resolution named.
    EXPECT_EQ(errors.front(),
              QStringLiteral("At a station resolution of 1 m the haul calculation would consider about 20,000 candidate "
                             "hauls, which take about 7 MiB: more than the 1 MiB that the preference "
                             "\"maxHaulCalculationMemory\" allows. Nothing was changed.\n\n"
                             "A station resolution of 5 m fits."));
    EXPECT_DOUBLE_EQ(resolutionAfterRefusal, 0.0);
    EXPECT_EQ(haulsAfterRefusal, before);
    // The number of hauls is left open here; further down it has to be greater than the two that
    // whole tasks gave.
    EXPECT_TRUE(result.endsWith(QStringLiteral("hauls were created.\n\nOpen mass haul view to see the results.")))
        << result.toStdString();
    EXPECT_DOUBLE_EQ(Project().stationResolution(), 5.0);
    EXPECT_GT(GetHauls().size(), before.size());
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Calculate Hauls"));
}

/// The program's window with a Gantt view open and the panes on a task whose hauls the run
/// replaces, repainted while the run goes on: no GUI observer is called off
/// the GUI thread, and the run ends in one step.
TEST(HaulCalculationRunTest, OpenViewsAndPanesSeeNothingOfTheRunOnTheWorker)
{
    std::unique_ptr<MainWindow> window = test::MakeQuietMainWindow();
    window->NewDocument();
    QCoreApplication::processEvents();
    domain::Task* cut = nullptr;
    {
        // The block ends this transaction before the views and the dialog work on the project.
        Transaction transaction = StartTransaction(TransactionFlags::None);
        domain::Project& project = *GetProject();
        project.stationResolution.Set(0.0);
        auto* sand = new domain::Material(project);
        sand->NotifyCreated();
        auto* fill = new domain::Material(project);
        fill->NotifyCreated();
        fill->AddOrUpdateSource(*sand, 1.0);
        auto* road = new domain::Location(project);
        road->NotifyCreated();
        cut = new domain::Task(*project.rootTask(), sand, road, 0, 100, 50);
        cut->NotifyCreated();
        (new domain::Task(*project.rootTask(), fill, road, 200, 300, 50))->NotifyCreated();
        std::atomic<bool> cancel{false};
        // Called directly on this thread, without dialog or worker, to make the haul that the
        // later run replaces. Calculate needs a cancel flag, which stays false here.
        haulcalc::HaulCalculator(project, *project.rootTask()).Calculate(cancel);
        transaction.Commit(QStringLiteral("road"));
    }
    ASSERT_EQ(cut->GetOutgoingHauls().size(), 1U);
    // Kept for its address alone: the run replaces the haul, so the pointer is compared afterwards
    // and not dereferenced.
    const domain::Haul* replaced = cut->GetOutgoingHauls().front();
    ASSERT_NE(window->NewView(presentation::GanttViewSettings::GetStaticClassId()), nullptr);
    auto* gantt = dynamic_cast<DocumentView*>(window->FindViewDock(presentation::GanttViewSettings::GetStaticClassId()));
    ASSERT_NE(gantt, nullptr);
    // Puts the panes on the cut, whose hauls are about to change, so that they have something to
    // react to.
    gantt->SetSelection({cut});
    window->UpdateViews();
    QCoreApplication::processEvents();

    // Recording starts after the views have been updated and the waiting events handled, so that
    // what it holds belongs to the run and not to the set-up.
    const ModelCallbackRecorder recorder;
    HoldWorkerAtFirstReport observer;
    int repaints = 0;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        if (auto* dialog = qobject_cast<HaulCalculationDialog*>(&modal)) {
            QTimer::singleShot(0, dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                               &QPushButton::click);
            return true;
        }
        if (qobject_cast<ProgressDialog*>(&modal) != nullptr) {
            // repaint draws at once, inside this call, and release comes after it, so the window
            // is drawn while the worker is still kept from going past its first report.
            window->repaint();
            ++repaints;
            observer.release = true;
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            box->accept();
            return true;
        }
        return false;
    });
    {
        HaulCalculationDialog dialog(window.get());
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    }
    // Lets updates still waiting after the run take place, so that their callbacks are recorded
    // too.
    window->UpdateViews();
    QCoreApplication::processEvents();
    // Compared as a list, so that a failure prints the callbacks concerned and not just their
    // number.
    EXPECT_EQ(recorder.GetOffThreadCallbacks(), std::vector<std::string>());
    ASSERT_EQ(cut->GetOutgoingHauls().size(), 1U);
    EXPECT_NE(cut->GetOutgoingHauls().front(), replaced);
    EXPECT_EQ(window->GetDocument()->GetUndoText(), QStringLiteral("Calculate Hauls"));
    EXPECT_TRUE(observer.reported);
    // Without a repaint during the run, the empty list above would prove little.
    EXPECT_GT(repaints, 0);
    test::CloseQuietMainWindow(window);
}

}  // namespace
}  // namespace mw::gui

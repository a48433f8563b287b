/*
 * Tests the dialog that adds a haul between two tasks, from the proposal it opens with to the haul
 * in the project. A chosen source leads to a material, a destination, stations and amounts; these
 * lead to messages, and the messages decide whether OK is enabled. The first group builds the
 * dialog directly on a small project and edits its widgets. A second test starts it from the main
 * window's command with tasks selected, and the last group types and clicks as a user would. Modal
 * dialogs block the caller, so there the answering callback has to be in place before the command
 * is started.
 */
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QAbstractItemView>
#include <QTest>
#include <QToolButton>
#include <QGuiApplication>
#include <QApplication>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "HaulPanelTest.h"
#include "QuietMainWindow.h"
#include "panels/PanelTableTest.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/hauls/AddHaulDialog.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "presentation/views/GanttViewSettings.h"
#include "shell/ModalAnswerer.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

using Texts = std::vector<std::string>;

/// Road A carries a cut of sand (100 m3, 20 of them hauled already) and fills that take
/// sand at half its volume in tonnes; a plant refines sand into crushed stone for a base
/// course. Road B joins no other road.
class AddHaulDialogTest : public test::HaulPanelTest {
protected:
    // A coefficient turns source amounts into destination amounts: at 0.5, 20 m3 of sand are 10 t
    // of fill. The haul made last uses up those amounts, so the cut has 100 - 20 = 80 m3 left and
    // the fill 100 - 10 = 90 t. The centres of the cut and the fill are at 50 and 350, which makes
    // the distance 300 m.
    AddHaulDialogTest()
    {
        InTransaction([this] {
            Project().lengthUnit.Set("m");
            sand = NewMaterial("sand", "m3");
            fill = NewMaterial("fill", "t");
            fill->AddOrUpdateSource(*sand, 0.5);
            crushed = NewMaterial("crushed", "m3");
            plant = NewMaterial("plant", "m3");
            plant->AddOrUpdateSource(*sand, 1.0);
            plant->AddOrUpdateRefining(*sand, *crushed, 1.0);
            base = NewMaterial("base", "m3");
            base->AddOrUpdateSource(*crushed, 1.0);
            roadA = NewLocation("A");
            roadB = NewLocation("B");
            cut = &NewTask("cut", *sand, *roadA, 0, 100, 100);
            fillTask = &NewTask("fill", *fill, *roadA, 300, 400, 100);
            // The plant has the amount 0, which the dialog shows as "-" and treats as no limit.
            plantTask = &NewTask("plant", *plant, *roadA, 500, 600, 0);
            baseTask = &NewTask("base", *base, *roadA, 700, 800, 50);
            // This fill takes sand like the other one but lies on the road that is not connected,
            // so a haul to it finds no route.
            farFill = &NewTask("far fill", *fill, *roadB, 0, 100, 100);
            (new domain::Haul(*cut, 0, 50, 100, *fillTask, 300, 350, 400, 20, *sand, nullptr, 300, {}, date::Date(),
                              date::Date(), false))
                ->NotifyCreated();
        });
    }

    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    static std::string Text(const NumberEdit* edit) { return edit->lineEdit()->text().toStdString(); }
    // Null gives "-", so an expected list can state that nothing is chosen in a box.
    static std::string Name(const domain::Object* object) { return object != nullptr ? object->GetName() : "-"; }
    template <class Widgets>
    static Texts Texts3(const Widgets& widgets)
    {
        // The overload of Text is chosen by the widget's type, so the same loop serves labels and
        // number edits.
        Texts texts;
        for (const auto* widget : widgets) {
            texts.push_back(Text(widget));
        }
        return texts;
    }
    /// The texts of the message rows.
    static Texts Messages(const AddHaulDialog& dialog)
    {
        // The texts come in row order, and the tests compare the whole list, so an extra, missing
        // or reordered message fails them. Each row must have a label in its field column, as the
        // item is used unchecked.
        Texts texts;
        QFormLayout& layout = *dialog.GetMessageLayout();
        for (int row = 0; row < layout.rowCount(); ++row) {
            texts.push_back(Text(qobject_cast<QLabel*>(layout.itemAt(row, QFormLayout::FieldRole)->widget())));
        }
        return texts;
    }
    static bool OkEnabled(const AddHaulDialog& dialog)
    {
        return dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled();
    }
    // Replaces the whole text in one go, as if pasted. The line edit reports the change of text
    // but not the end of an edit, so what follows shows how the dialog reacts while the user is
    // still typing.
    static void Type(NumberEdit* edit, const char* text)
    {
        edit->lineEdit()->setText(QString::fromUtf8(text));
        QCoreApplication::processEvents();
    }

    // Filled by the constructor, so that every test can name the tasks and materials without
    // looking them up.
    domain::Material* sand = nullptr;
    domain::Material* fill = nullptr;
    domain::Material* crushed = nullptr;
    domain::Material* plant = nullptr;
    domain::Material* base = nullptr;
    domain::Location* roadA = nullptr;
    domain::Location* roadB = nullptr;
    domain::Task* cut = nullptr;
    domain::Task* fillTask = nullptr;
    domain::Task* plantTask = nullptr;
    domain::Task* baseTask = nullptr;
    domain::Task* farFill = nullptr;
};

TEST_F(AddHaulDialogTest, PresetsRunTheChainAndProposeWhatIsLeftToHaul)
{
    struct Case {
        const char* name;
        domain::Task* source;
        domain::Task* destination;
        /// Source, material, destination, refined type.
        Texts choices;
        // True just where the destination refines the material, as the plant does with sand.
        bool refinedEnabled;
        /// Source and destination amount.
        Texts amounts;
        // Three figures for each side, in the order total, hauled already and left; "-" stands for
        // a total or rest that does not exist.
        Texts sourceLabels;
        Texts destinationLabels;
    };
    const Case cases[] = {
        // 80 m3 are left; the fill takes 90 t more, 180 m3 of sand.
        {"cut to fill", cut, fillTask, {"cut", "sand", "fill", "-"}, false, {"80", "40"},
         {"100 m3", "20 m3", "80 m3"}, {"100 t", "10 t", "90 t"}},
        // The source is found on the fill's road.
        {"fill alone", nullptr, fillTask, {"cut", "sand", "fill", "-"}, false, {"80", "40"},
         {"100 m3", "20 m3", "80 m3"}, {"100 t", "10 t", "90 t"}},
        // A plant without a quantity of its own takes anything: what is left of the cut.
        {"cut to plant", cut, plantTask, {"cut", "sand", "plant", "crushed"}, true, {"80", "80"},
         {"100 m3", "20 m3", "80 m3"}, {"-", "0 m3", "-"}},
        // A plant sends its product; its own material is no source of the base, so 0.
        {"plant to base", plantTask, baseTask, {"plant", "crushed", "base", "-"}, false, {"0", "0"},
         {"-", "-", "-"}, {"50 m3", "0 m3", "50 m3"}},
    };
    // No dialog is accepted in the loop, so the project stays the same and the cases do not affect
    // each other.
    for (const Case& c : cases) {
        AddHaulDialog dialog(c.source, c.destination, nullptr);
        QCoreApplication::processEvents();
        // The additional parentheses keep the commas of the braced list from being read as
        // separate arguments of the macro.
        EXPECT_EQ((Texts{Name(dialog.GetSource()), Name(dialog.GetMaterial()), Name(dialog.GetDestination()),
                         Name(dialog.GetRefined())}),
                  c.choices)
            << c.name;
        EXPECT_EQ(dialog.GetRefinedBox()->isEnabled(), c.refinedEnabled) << c.name;
        // The proposal is the smaller of what is left and what is still taken. For the fill that
        // is 80 m3 against 90 / 0.5 = 180 m3, so 80, and 80 * 0.5 = 40 t on the other side.
        EXPECT_EQ((Texts{Text(dialog.GetSourceAmountEdit()), Text(dialog.GetDestinationAmountEdit())}), c.amounts)
            << c.name;
        EXPECT_EQ(Texts3(dialog.GetSourceAmountLabels()), c.sourceLabels) << c.name;
        EXPECT_EQ(Texts3(dialog.GetDestinationAmountLabels()), c.destinationLabels) << c.name;
    }
}

TEST_F(AddHaulDialogTest, WithoutAPresetEverythingBelowTheSourceIsEmptyAndOff)
{
    AddHaulDialog dialog(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.GetSource(), nullptr);
    EXPECT_EQ(dialog.GetSourceTaskBox()->count(), 2);  // the cut and the plant
    // Without a source there is nothing to choose a material from, and each control that depends
    // on the material is off with it.
    EXPECT_FALSE(dialog.GetMaterialBox()->isEnabled());
    EXPECT_EQ(dialog.GetMaterialBox()->count(), 0);
    EXPECT_FALSE(dialog.GetDestinationTaskBox()->isEnabled());
    EXPECT_FALSE(dialog.GetSourceAmountEdit()->isEnabled());
    EXPECT_FALSE(dialog.GetDestinationAmountEdit()->isEnabled());
    EXPECT_FALSE(OkEnabled(dialog));

    // Choosing a source runs the chain below it.
    dialog.GetSourceTaskBox()->SetCurrentObject(cut);
    // Qt sends activated when the user picks an entry, not when code sets the current one, so the
    // test sends it to stand for the user's choice.
    Q_EMIT dialog.GetSourceTaskBox()->activated(dialog.GetSourceTaskBox()->currentIndex());
    QCoreApplication::processEvents();
    EXPECT_EQ(Name(dialog.GetMaterial()), "sand");
    // The fills first by name, then the plant.
    EXPECT_EQ(Name(dialog.GetDestination()), "far fill");
    // Three tasks take sand: the two fills and the plant. The base is not among them, as it takes
    // crushed stone.
    EXPECT_EQ(dialog.GetDestinationTaskBox()->count(), 3);
    EXPECT_EQ(Messages(dialog), Texts{"No route"});
    // The destination proposed first lies on the unconnected road, so OK stays disabled until
    // another one is chosen.
    EXPECT_FALSE(OkEnabled(dialog));
}

TEST_F(AddHaulDialogTest, EachAmountConvertsIntoTheOtherWithoutEcho)
{
    AddHaulDialog dialog(cut, fillTask, nullptr);
    Type(dialog.GetDestinationAmountEdit(), "30");
    // 30 t / 0.5 = 60 m3. The typed box must keep its text: were the 60 converted back, the two
    // boxes could go on rewriting each other.
    EXPECT_EQ(Text(dialog.GetSourceAmountEdit()), "60");
    EXPECT_EQ(Text(dialog.GetDestinationAmountEdit()), "30");
    Type(dialog.GetSourceAmountEdit(), "10");
    // The other direction multiplies: 10 m3 * 0.5 = 5 t.
    EXPECT_EQ(Text(dialog.GetDestinationAmountEdit()), "5");
    EXPECT_EQ(Text(dialog.GetSourceAmountEdit()), "10");
    // Text that is no number converts nothing.
    Type(dialog.GetSourceAmountEdit(), "");
    // The 5 is left over from the 10 typed before; emptying one box does not empty the other.
    EXPECT_EQ(Text(dialog.GetDestinationAmountEdit()), "5");
}

TEST_F(AddHaulDialogTest, ConvertedAmountsShowTwelveDigitsAndTheTypedOneStaysAsTyped)
{
    // A coefficient of 0.1 has no exact double, so dividing by it brings out the rounding this
    // test is about. It is changed before the dialog opens.
    InTransaction([this] { fill->AddOrUpdateSource(*sand, 0.1); });
    AddHaulDialog dialog(cut, fillTask, nullptr);
    // 0.3 / 0.1 is 2.9999999999999996 in doubles.
    Type(dialog.GetDestinationAmountEdit(), "0.3");
    EXPECT_EQ(Text(dialog.GetSourceAmountEdit()), "3");
    // Converting the written source amount back would cut the typed digits short.
    Type(dialog.GetDestinationAmountEdit(), "0.123456789012345");
    // 0.123456789012345 / 0.1 is 1.23456789012345, shown with twelve significant digits as
    // 1.23456789012. Multiplied by 0.1 again that would give 0.123456789012, three digits fewer
    // than were typed.
    EXPECT_EQ(Text(dialog.GetSourceAmountEdit()), "1.23456789012");
    EXPECT_EQ(Text(dialog.GetDestinationAmountEdit()), "0.123456789012345");
}

TEST_F(AddHaulDialogTest, TheDestinationAmountOfAPairWithoutCoefficientLeavesTheSourceAlone)
{
    // The plant's product goes to the base; the dialog converts with the chosen material's
    // coefficient, but the plant takes sand, not crushed stone, at no coefficient at all.
    AddHaulDialog dialog(cut, plantTask, nullptr);
    QCoreApplication::processEvents();
    // The coefficient drops to 0 after the dialog has proposed its 80 m3, so there is a source
    // amount to preserve. Converting 30 back would mean dividing by 0, and the source box is
    // expected to keep its 80.
    InTransaction([this] { plant->AddOrUpdateSource(*sand, 0.0); });
    Type(dialog.GetDestinationAmountEdit(), "30");
    EXPECT_EQ(Text(dialog.GetSourceAmountEdit()), "80");
}

// One edit of a freshly proposed haul and what the dialog must say about it. A warning is listed
// like an error but leaves OK enabled, so messages and ok are stated separately.
struct ValidationCase {
    const char* name;
    // Gets the dialog with its proposal in place and changes as little as is needed to break a
    // single rule.
    std::function<void(AddHaulDialog&)> edit;
    // The complete list in the order shown; empty means that the dialog has no objection.
    Texts messages;
    bool ok;
};

// Takes the parameter through the interface class, because the project has to come from the
// existing fixture, which has no parameter of its own.
class AddHaulDialogValidation : public AddHaulDialogTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(AddHaulDialogValidation, ListsTheProblemsAndEnablesOkWithoutErrors)
{
    // Each case starts from 80 m3 and 40 t, stations 0, 50, 100 on the cut and 300, 350, 400 on
    // the fill.
    AddHaulDialog dialog(cut, fillTask, nullptr);
    GetParam().edit(dialog);
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages(dialog), GetParam().messages);
    EXPECT_EQ(OkEnabled(dialog), GetParam().ok);
}

// An invalid date means that its box is not touched, so a case can fill in one of the two and
// leave the other empty.
void SetDates(AddHaulDialog& dialog, const QDate& start, const QDate& finish)
{
    if (start.isValid()) {
        dialog.GetStartTimeEdit()->SetDate(start);
    }
    if (finish.isValid()) {
        dialog.GetFinishTimeEdit()->SetDate(finish);
    }
}

// The amounts trace through the coefficient 0.5. 85 m3 exceed the 80 left but make 42.5 t, below
// the 90 t still taken, so one warning appears. 95 t exceed the 90 and need 190 m3, so both sides
// warn. An amount of 0 converts to 0, which is why the same error stands there twice. The limits
// themselves are allowed: 80 m3 passes, and so does a centre equal to the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddHaulDialogValidation,
    ::testing::Values(
        ValidationCase{"AsProposed", [](AddHaulDialog&) {}, {}, true},
        ValidationCase{"CentreOnTheStart", [](AddHaulDialog& d) { d.GetSourceStationEdits()[1]->SetValue(0); }, {},
                       true},
        ValidationCase{"StartOnTheEnd",
                       [](AddHaulDialog& d) {
                           // Start and centre move together. With the centre left at 50 it would
                           // lie below the new start of 100, and a second rule would be broken;
                           // this way just the start equal to the end is at fault.
                           d.GetSourceStationEdits()[0]->SetValue(100);
                           d.GetSourceStationEdits()[1]->SetValue(100);
                       },
                       {"Start station cannot be greater than or equal to end station"}, false},
        ValidationCase{"CentreBelowTheStart",
                       [](AddHaulDialog& d) { d.GetDestinationStationEdits()[1]->SetValue(250); },
                       {"Center station cannot be less than start station"}, false},
        ValidationCase{"CentreBeyondTheEnd",
                       [](AddHaulDialog& d) { d.GetDestinationStationEdits()[1]->SetValue(450); },
                       {"Center station cannot be greater than end station"}, false},
        ValidationCase{"EmptyStation", [](AddHaulDialog& d) { d.GetSourceStationEdits()[2]->lineEdit()->clear(); },
                       {"Station cannot be empty"}, false},
        ValidationCase{"NoAmount", [](AddHaulDialog& d) { d.GetSourceAmountEdit()->lineEdit()->setText("0"); },
                       {"Amount must be positive", "Amount must be positive"}, false},
        ValidationCase{"ExactlyWhatIsLeft", [](AddHaulDialog& d) { d.GetSourceAmountEdit()->lineEdit()->setText("80"); },
                       {}, true},
        ValidationCase{"MoreThanIsLeft", [](AddHaulDialog& d) { d.GetSourceAmountEdit()->lineEdit()->setText("85"); },
                       {"Hauled source amount will exceed total amount"}, true},
        ValidationCase{"MoreThanTheFillTakes",
                       [](AddHaulDialog& d) { d.GetDestinationAmountEdit()->lineEdit()->setText("95"); },
                       {"Hauled source amount will exceed total amount",
                        "Hauled destination amount will exceed total amount"},
                       true},
        ValidationCase{"OneDate", [](AddHaulDialog& d) { SetDates(d, QDate(2030, 1, 2), QDate()); },
                       {"Both dates are required or neither"}, true},
        ValidationCase{"FinishBeforeStart",
                       [](AddHaulDialog& d) { SetDates(d, QDate(2030, 1, 2), QDate(2030, 1, 1)); },
                       {"Start time is later than finish time"}, false},
        ValidationCase{"SameDay", [](AddHaulDialog& d) { SetDates(d, QDate(2030, 1, 2), QDate(2030, 1, 2)); }, {},
                       true}),
    [](const ::testing::TestParamInfo<ValidationCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(AddHaulDialogTest, AnEmptiedCentreRoutesFromStationZero)
{
    AddHaulDialog dialog(cut, fillTask, nullptr);
    QCoreApplication::processEvents();
    // From the cut's centre to the fill's centre: 350 - 50 = 300.
    EXPECT_EQ(Text(dialog.GetDistanceLabel()), "300 m");
    dialog.GetSourceStationEdits()[1]->lineEdit()->clear();
    QCoreApplication::processEvents();
    // The emptied centre counts as 0 for the route, so the distance becomes 350 - 0 = 350. A
    // distance is still shown although the missing station is reported below as an error.
    EXPECT_EQ(Text(dialog.GetDistanceLabel()), "350 m");
    EXPECT_EQ(Messages(dialog), Texts{"Station cannot be empty"});
}

TEST_F(AddHaulDialogTest, HaulStatusesAreErrorsOrWarnings)
{
    struct Case {
        const char* name;
        // Runs in a transaction of its own just before the dialog opens, so the dialog meets the
        // changed project from the start.
        std::function<void()> change;
        domain::Task* destination;
        Texts messages;
        bool ok;
    };
    // The order matters, because the changes stay in the project from one case to the next. A
    // missing route is an error that disables OK; the other two are warnings.
    const Case cases[] = {
        {"no route", [] {}, farFill, {"No route"}, false},
        {"too far for the fill", [this] { fillTask->maximumHaulDistance.Set(100.0); }, fillTask,
         {"Distance exceeds destination task maximum haul distance"}, true},
        {"blocked by hand",
         [this] {
             // Takes back the limit of 100 m set by the case before. Otherwise the 300 m haul
             // would still exceed it, and its message would be listed as well as the manual block.
             fillTask->maximumHaulDistance.Set(std::nullopt);
             cut->SetHaulAllowed(fillTask, false);
         },
         fillTask,
         {"Haul has been manually blocked"}, true},
    };
    for (const Case& c : cases) {
        InTransaction(c.change);
        AddHaulDialog dialog(cut, c.destination, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(Messages(dialog), c.messages) << c.name;
        EXPECT_EQ(OkEnabled(dialog), c.ok) << c.name;
        // Without a route there is no distance, and the label is empty instead of showing 0.
        EXPECT_EQ(Text(dialog.GetDistanceLabel()), c.destination == farFill ? "" : "300 m") << c.name;
        // Pictures are saved when the environment variable names a folder; without it the test
        // writes no files.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty() && c.destination == farFill) {
            dialog.adjustSize();
            dialog.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("add-haul-no-route.png")));
        }
    }
}

TEST_F(AddHaulDialogTest, OkMakesTheHaulWithItsViewFlagInOneStep)
{
    AddHaulDialog dialog(cut, fillTask, nullptr);
    // 30 m3 become 15 t, which the finished haul must carry as its destination amount.
    Type(dialog.GetSourceAmountEdit(), "30");
    // Moves the start alone; the centre stays at 50 and the end at 100, as the six stations below
    // show.
    dialog.GetSourceStationEdits()[0]->SetValue(10);
    SetDates(dialog, QDate(2030, 1, 2), QDate(2030, 1, 5));
    QCoreApplication::processEvents();
    // Stops here if OK is off, because a click on a disabled button does nothing and the checks
    // below would fail for no visible reason.
    ASSERT_TRUE(OkEnabled(dialog));
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        dialog.adjustSize();
        dialog.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("add-haul-dialog.png")));
    }
    dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    // The dialog was not run with exec, but accepting it sets the result all the same.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("New haul"));
    // The fixture's haul and the new one.
    ASSERT_EQ(cut->GetOutgoingHauls().size(), 2U);
    const domain::Haul* haul = nullptr;
    for (const domain::Haul* made : cut->GetOutgoingHauls()) {
        // The amount tells them apart, since the fixture's haul carries 20. The pointer stays null
        // if no haul of 30 was made.
        if (made->quantity() == 30.0) {
            haul = made;
        }
    }
    ASSERT_NE(haul, nullptr);
    EXPECT_EQ(haul->destination(), fillTask);
    EXPECT_EQ(haul->sourceMaterial(), sand);
    EXPECT_EQ(haul->destinationQuantity(), 15.0);
    EXPECT_EQ((std::array<double, 6>{haul->sourceStartStation(), haul->sourceCenterStation(), haul->sourceEndStation(),
                                     haul->destinationStartStation(), haul->destinationCenterStation(),
                                     haul->destinationEndStation()}),
              (std::array<double, 6>{10, 50, 100, 300, 350, 400}));
    EXPECT_EQ(haul->distance(), 300.0);
    EXPECT_FALSE(haul->calculated());
    EXPECT_TRUE(haul->startTime().IsValid());
    EXPECT_LT(haul->startTime(), haul->finishTime());
    // The view flag is stored on the haul as a property. The fallback of false makes a missing
    // flag fail the check.
    EXPECT_TRUE(haul->GetPropertyValue<bool>("MassHaulView/visible", false));
    // One undo has to take back the haul with all its settings, leaving the fixture's haul alone
    // in the list.
    Doc().Undo();
    EXPECT_EQ(cut->GetOutgoingHauls().size(), 1U);
}

TEST_F(AddHaulDialogTest, AHaulWithOnlyOneDateGetsNoTimeSpan)
{
    AddHaulDialog dialog(cut, fillTask, nullptr);
    // The start is left empty. A single date is a warning and not an error, so the haul can still
    // be made.
    SetDates(dialog, QDate(), QDate(2030, 1, 5));
    QCoreApplication::processEvents();
    ASSERT_EQ(Messages(dialog), Texts{"Both dates are required or neither"});
    dialog.accept();
    ASSERT_EQ(cut->GetOutgoingHauls().size(), 2U);
    // The lone finish date is dropped. The loop can cover both hauls because the fixture's haul
    // was made without dates too.
    for (const domain::Haul* haul : cut->GetOutgoingHauls()) {
        EXPECT_FALSE(haul->startTime().IsValid());
        EXPECT_FALSE(haul->finishTime().IsValid());
    }
}

TEST_F(AddHaulDialogTest, AHaulTheDomainRefusesLeavesTheProjectAsItWas)
{
    AddHaulDialog dialog(cut, fillTask, nullptr);
    // A negative amount disables OK, so no click could get this far; accept is called directly to
    // reach the refusal while the haul is being made.
    Type(dialog.GetSourceAmountEdit(), "-5");
    ASSERT_FALSE(OkEnabled(dialog));
    // Read before the attempt, to show afterwards that no undo step was added under another name.
    const QString before = Doc().GetUndoText();
    EXPECT_ANY_THROW(dialog.accept());
    EXPECT_EQ(cut->GetOutgoingHauls().size(), 1U);
    EXPECT_EQ(Doc().GetUndoText(), before);
    // The exception must come before the dialog counts as accepted, or a caller would believe that
    // the haul exists.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

/// The program's own window: "New" for hauls opens the dialog on the view's selection.
TEST(AddHaulCommandTest, TheMainWindowsNewHaulTakesTheSelectionAndMakesTheHaul)
{
    std::unique_ptr<MainWindow> window = test::MakeQuietMainWindow();
    window->NewDocument();
    QCoreApplication::processEvents();
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    {
        // The block ends the transaction before the view and the command come into play, as the
        // command makes an undo step of its own.
        Transaction transaction = StartTransaction(TransactionFlags::None);
        domain::Project& project = *GetProject();
        auto* sand = new domain::Material(project);
        sand->NotifyCreated();
        auto* fillMaterial = new domain::Material(project);
        fillMaterial->NotifyCreated();
        fillMaterial->AddOrUpdateSource(*sand, 1.0);
        auto* road = new domain::Location(project);
        road->NotifyCreated();
        // The cut offers 10 and the fill takes 10 at the coefficient 1, so the proposal is the
        // whole 10 and can be accepted without typing.
        cut = new domain::Task(*project.rootTask(), sand, road, 0, 100, 10);
        cut->NotifyCreated();
        fill = new domain::Task(*project.rootTask(), fillMaterial, road, 200, 300, 10);
        fill->NotifyCreated();
        transaction.Commit(QStringLiteral("road"));
    }
    test::TestView view(presentation::GanttViewSettings::GetStaticClassId());
    window->SetCurrentView(&view);
    // The fill comes first in the selection, yet the haul is expected to run from the cut to the
    // fill, so the order of selecting must not decide which task is the source.
    view.SetSelection({fill, cut});
    // Has to exist before the action is triggered, since the dialog is answered while the trigger
    // call is still running.
    test::ModalAnswerer answerer([](QWidget& modal) {
        auto* dialog = qobject_cast<AddHaulDialog*>(&modal);
        // Another modal widget, or a dialog whose OK is off, is not answered, and then the count
        // checked below is not 1.
        if (dialog == nullptr || !dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled()) {
            return false;
        }
        dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    QAction* action = ActionManager::GetInstance()->GetAction(QStringLiteral("NewHaul"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(window->GetDocument()->GetUndoText(), QStringLiteral("New haul"));
    ASSERT_EQ(cut->GetOutgoingHauls().size(), 1U);
    EXPECT_EQ(cut->GetOutgoingHauls().front()->destination(), fill);
    EXPECT_EQ(cut->GetOutgoingHauls().front()->quantity(), 10.0);
    // Closed here explicitly. The window is declared before the view and would otherwise outlive
    // it while the view is still set as its current one.
    test::CloseQuietMainWindow(window);
}


/// The program's window on a road with a rock cut and two fills (stations in m), as the user
/// meets Insert > Haul with nothing selected and types the tasks' names.
class NewHaulTypedTest : public ::testing::TestWithParam<Qt::Key> {
protected:
    // The embankment takes rock at the coefficient 1, so amounts are equal on both sides. The
    // cut's 8000 m3 would serve both fills of 4000 m3, which leaves the choice of the destination
    // to names and clicks.
    NewHaulTypedTest()
    {
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            project.lengthUnit.Set("m");
            auto* rock = domain::AnnounceCreated(new domain::Material(project));
            rock->name.Set("Rock");
            rock->unit.Set("m3");
            auto* embankment = domain::AnnounceCreated(new domain::Material(project));
            embankment->name.Set("Embankment");
            embankment->unit.Set("m3");
            embankment->AddOrUpdateSource(*rock, 1.0);
            auto* road = domain::AnnounceCreated(new domain::Location(project));
            road->name.Set("Main road");
            const auto task = [&](const char* name, domain::Material* material, double from, double to, double amount) {
                auto* made = domain::AnnounceCreated(
                    new domain::Task(*project.rootTask(), material, road, from, to, amount));
                made->name.Set(name);
                return made;
            };
            m_cut = task("Rock cut A", rock, 500, 1000, 8000);
            m_fillC = task("Fill C", embankment, 1100, 1600, 4000);
            m_fillD = task("Fill D", embankment, 1700, 1900, 4000);
        });
        // The tests send their keys to the window that has the focus, so the main window must be
        // active, shown and exposed first; without a focus window there would be nothing to send
        // them to.
        QApplication::setActiveWindow(m_window.get());
        m_window->resize(1200, 800);
        m_window->show();
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~NewHaulTypedTest() override
    {
        test::TakeMessageBoxes();
        test::CloseQuietMainWindow(m_window);
    }

    /// Keys as the keyboard sends them: to the window that has the focus.
    static void Type(const QString& text)
    {
        // The focus window is asked for again at each character, so typing follows the focus if it
        // moves. The characters must exist in Latin-1.
        for (const QChar c : text) {
            QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
        }
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Events are processed after the key, so whatever it sets off, such as a box taking over
        // its text, has happened on return.
        QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
        QApplication::processEvents();
    }
    /// A click into the box's text, all of it selected with Shift+Home, then the name typed and `key`.
    static void TypeInto(ObjectComboBox& box, const QString& name, Qt::Key key)
    {
        // The click gives the box the focus but leaves the cursor wherever it hit. End and then
        // Shift+Home select the whole text from there, so the typed name replaces the old one
        // instead of being inserted into it.
        QTest::mouseClick(box.lineEdit(), Qt::LeftButton);
        Press(Qt::Key_End);
        Press(Qt::Key_Home, Qt::ShiftModifier);
        Type(name);
        // The key that ends the entry is the test's parameter, Tab or Return; both have to make
        // the box take the name.
        Press(key);
    }
    // Start, centre and end, read as text, so an empty or differently formatted box shows up in
    // the comparison.
    static Texts Stations(const std::array<NumberEdit*, 3>& edits)
    {
        Texts texts;
        for (const NumberEdit* edit : edits) {
            texts.push_back(edit->lineEdit()->text().toStdString());
        }
        return texts;
    }
    /// Name, material and stations of the source, then name, material label, stations and
    /// the distance of the destination, as the dialog shows them.
    static Texts Shown(const AddHaulDialog& dialog)
    {
        // Reads the texts on display and not the chosen objects, so a box that still showed a
        // refused name would be noticed. The amounts to haul are not included; tests that need
        // them read them separately.
        Texts shown{dialog.GetSourceTaskBox()->currentText().toStdString(),
                    dialog.GetMaterialBox()->currentText().toStdString()};
        for (const std::string& text : Stations(dialog.GetSourceStationEdits())) {
            shown.push_back(text);
        }
        shown.push_back(dialog.GetDestinationTaskBox()->currentText().toStdString());
        for (const std::string& text : Stations(dialog.GetDestinationStationEdits())) {
            shown.push_back(text);
        }
        // The label with the total follows the stations, and the distance closes the list.
        // Expected lists have to keep this order of eleven texts.
        shown.push_back(dialog.GetDestinationAmountLabels()[0]->text().toStdString());
        shown.push_back(dialog.GetDistanceLabel()->text().toStdString());
        return shown;
    }

    // Made by the initializer, so the window exists before the constructor's body opens a document
    // in it.
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    domain::Task* m_cut = nullptr;
    domain::Task* m_fillC = nullptr;
    domain::Task* m_fillD = nullptr;
};

TEST_P(NewHaulTypedTest, ATypedTaskNameIsTakenWithItsFiguresAndOkMakesItsHaul)
{
    const Qt::Key key = GetParam();
    // The centres lie halfway: (500 + 1000) / 2 = 750 and (1100 + 1600) / 2 = 1350, so the
    // distance to Fill C is 600 m. For Fill D it is 1800 - 750 = 1050 m.
    const Texts toFillC{"Rock cut A", "Rock", "500", "750", "1000", "Fill C", "1100", "1350", "1600", "4000 m3", "600 m"};
    const Texts toFillD{"Rock cut A", "Rock", "500", "750", "1000", "Fill D", "1700", "1800", "1900", "4000 m3", "1050 m"};
    // Copied out of the callback and compared once the dialog has closed, when its widgets can no
    // longer be counted on.
    Texts afterSource;
    Texts afterPartial;
    Texts afterDestination;
    QStringList warnings;
    bool okEnabled = false;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<AddHaulDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        TypeInto(*dialog->GetSourceTaskBox(), QStringLiteral("Rock cut A"), key);
        // Only the source was typed so far. Fill C and its figures are the dialog's own proposal.
        afterSource = Shown(*dialog);
        // A part of a name names no task: refused, and the box shows its task again.
        TypeInto(*dialog->GetDestinationTaskBox(), QStringLiteral("Fill"), key);
        QApplication::processEvents();
        // The warning is answered with Return, and the focus goes back to the dialog.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warnings.append(box->text());
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            QApplication::processEvents();
        }
        // Warnings met as a modal box and those collected by the helper end up in one list. The
        // test expects a single entry, so a warning given twice fails it.
        warnings.append(test::TakeMessageBoxes());
        // The next keys go to the focused window, so the dialog must have the focus back from the
        // message box before typing goes on.
        dialog->activateWindow();
        QApplication::processEvents();
        // The refused name must have changed nothing: the box, the stations and the distance are
        // still those of Fill C.
        afterPartial = Shown(*dialog);
        TypeInto(*dialog->GetDestinationTaskBox(), QStringLiteral("Fill D"), key);
        QApplication::processEvents();
        afterDestination = Shown(*dialog);
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            dialog->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("add-haul-typed.png")));
        }
        // Read before the click, as the dialog may be closed afterwards.
        okEnabled = dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled();
        QTest::mouseClick(dialog->GetButtonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // If OK did not close the dialog, it is rejected here, so that its modal loop ends and the
        // test fails on its checks instead of hanging.
        if (dialog->isVisible()) {
            dialog->reject();
        }
        return true;
    });
    // The click returns after the dialog has been answered and closed, so the copied texts are
    // filled in when the checks start.
    QTest::mouseClick(test::ShowCommandButton(*m_window, QStringLiteral("InsertHaul")), Qt::LeftButton);
    ASSERT_EQ(answerer.answered, 1);
    EXPECT_EQ(afterSource, toFillC);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("\"Fill\" is not in the list.")});
    EXPECT_EQ(afterPartial, toFillC);
    EXPECT_EQ(afterDestination, toFillD);
    EXPECT_TRUE(okEnabled);
    ASSERT_EQ(m_cut->GetOutgoingHauls().size(), 1U);
    const domain::Haul& haul = *m_cut->GetOutgoingHauls().front();
    EXPECT_EQ(haul.destination(), m_fillD);
    EXPECT_EQ((std::array<double, 3>{haul.destinationStartStation(), haul.destinationCenterStation(),
                                     haul.destinationEndStation()}),
              (std::array<double, 3>{1700, 1800, 1900}));
    EXPECT_EQ(haul.distance(), 1050.0);
    // A task without a hauled quantity counts as 0. Fill C was proposed first, and nothing may
    // have been hauled to it.
    EXPECT_EQ(m_fillC->GetHauledQuantity().value_or(0.0), 0.0);
    // The smaller of the cut's 8000 and the fill's 4000.
    EXPECT_EQ(m_fillD->GetHauledQuantity().value_or(0.0), 4000.0);
}

TEST_P(NewHaulTypedTest, EachBoxKeepsWhatTheUserChoseWhenAnotherChangesAndOkMakesThat)
{
    const Qt::Key key = GetParam();
    domain::Task* cutB = nullptr;
    test::InDocumentTransaction(*m_window, [&] {
        domain::Project& project = *m_window->GetDocument()->GetProject();
        // The second cut shares the first one's material and road, so the same fills can take from
        // it and a change of source need not change the destination. Its centre is at 2250.
        cutB = domain::AnnounceCreated(
            new domain::Task(*project.rootTask(), m_cut->GetMaterial(), m_cut->location(), 2000, 2500, 3000));
        cutB->name.Set("Rock cut B");
    });
    Texts typedAmount;
    Texts pickedDestination;
    Texts changedSource;
    std::string amountAfterDestination;
    std::string amountAfterSource;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<AddHaulDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        TypeInto(*dialog->GetSourceTaskBox(), QStringLiteral("Rock cut A"), key);
        // An amount typed before the destination is picked stays the user's amount.
        QLineEdit& amount = *dialog->GetSourceAmountEdit()->lineEdit();
        // The mouse and keys go straight to the amount's line edit. Tab ends the entry, so the
        // 1000 is a finished amount before the destination changes.
        QTest::mouseClick(&amount, Qt::LeftButton);
        QTest::keyClick(&amount, Qt::Key_End);
        QTest::keyClick(&amount, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(&amount, QStringLiteral("1000"));
        QTest::keyClick(&amount, Qt::Key_Tab);
        QApplication::processEvents();
        typedAmount = Shown(*dialog);
        TypeInto(*dialog->GetDestinationTaskBox(), QStringLiteral("Fill D"), key);
        QApplication::processEvents();
        pickedDestination = Shown(*dialog);
        // The new destination would by itself suggest 4000, so a text of 1000 shows that the typed
        // amount was kept.
        amountAfterDestination = amount.text().toStdString();
        // Another source, picked from the list: the destination keeps its task, stations and amount.
        ObjectComboBox& source = *dialog->GetSourceTaskBox();
        // The list must be open before the row's rectangle is asked for, because the click needs
        // the row's position on the screen.
        source.showPopup();
        QAbstractItemView& list = *source.view();
        const QModelIndex row = list.model()->index(source.findText(QStringLiteral("Rock cut B")), 0);
        // An item view receives its mouse events in the viewport, and visualRect is given in the
        // viewport's coordinates, so the click is sent there.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualRect(row).center());
        QApplication::processEvents();
        changedSource = Shown(*dialog);
        amountAfterSource = amount.text().toStdString();
        QTest::mouseClick(dialog->GetButtonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        if (dialog->isVisible()) {
            dialog->reject();
        }
        return true;
    });
    QTest::mouseClick(test::ShowCommandButton(*m_window, QStringLiteral("InsertHaul")), Qt::LeftButton);
    ASSERT_EQ(answerer.answered, 1);
    EXPECT_EQ(typedAmount,
              (Texts{"Rock cut A", "Rock", "500", "750", "1000", "Fill C", "1100", "1350", "1600", "4000 m3",
                     "600 m"}));
    EXPECT_EQ(pickedDestination,
              (Texts{"Rock cut A", "Rock", "500", "750", "1000", "Fill D", "1700", "1800", "1900", "4000 m3",
                     "1050 m"}));
    EXPECT_EQ(amountAfterDestination, "1000");
    // The source's figures are new while those of Fill D stay. The distance is now 2250 - 1800 =
    // 450 m; it is counted without a sign, although this haul runs towards lower stations.
    EXPECT_EQ(changedSource,
              (Texts{"Rock cut B", "Rock", "2000", "2250", "2500", "Fill D", "1700", "1800", "1900", "4000 m3",
                     "450 m"}));
    EXPECT_EQ(amountAfterSource, "1000");
    // The first cut was chosen for a while but must end up without a haul.
    EXPECT_TRUE(m_cut->GetOutgoingHauls().empty());
    ASSERT_EQ(cutB->GetOutgoingHauls().size(), 1U);
    const domain::Haul& haul = *cutB->GetOutgoingHauls().front();
    EXPECT_EQ(haul.destination(), m_fillD);
    // The typed amount, not the 3000 that the second cut could give.
    EXPECT_EQ(haul.quantity(), 1000.0);
    EXPECT_EQ((std::array<double, 3>{haul.destinationStartStation(), haul.destinationCenterStation(),
                                     haul.destinationEndStation()}),
              (std::array<double, 3>{1700, 1800, 1900}));
    EXPECT_EQ(m_fillC->GetHauledQuantity().value_or(0.0), 0.0);
}

// Runs each typed test once for each key that ends an entry in a box, as leaving it with Tab and
// confirming it with Return reach the dialog as different events.
INSTANTIATE_TEST_SUITE_P(Keys, NewHaulTypedTest, ::testing::Values(Qt::Key_Tab, Qt::Key_Return),
                         [](const ::testing::TestParamInfo<Qt::Key>& key) {
                             // The names become part of the test names, which may hold letters and
                             // digits but no spaces or punctuation.
                             return key.param == Qt::Key_Tab ? std::string("Tab") : std::string("Enter");
                         });

}  // namespace
}  // namespace mw::gui

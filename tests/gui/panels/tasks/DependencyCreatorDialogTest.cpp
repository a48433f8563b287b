/*
 * Checks the dialog that links each task of one group to each task of another, where a group is
 * the tasks of a picked material or location. A test picks both groups, sets the type, the
 * restriction and the minimum and hard boxes, reads the announced count and then accepts and
 * counts the links. IsPairAccepted and the count label must agree with the links made, except that
 * the label cannot foresee loops which the run's own links would close. The links made by accept()
 * can still be taken back when a dialog run with exec() is rejected.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "domain/tasks/Dependency.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/tasks/DependencyCreatorDialog.h"
#include "gui/widgets/DurationEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "panels/tasks/TaskDialogTest.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

using domain::DependencyType;

class DependencyCreatorDialogTest : public test::TaskDialogTest {
protected:
    // An unknown caption throws instead of giving null, so a renamed box fails the test by its
    // name and no caller has to check the result.
    static QCheckBox& Box(DependencyCreatorDialog& dialog, const QString& text)
    {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            if (box->text() == text) {
                return *box;
            }
        }
        throw std::runtime_error(text.toStdString());
    }
    // The box is known by its three entries and the text of the last one. A higher index is
    // stricter: 0 takes any location, 1 the same location only, 2 also asks for overlapping
    // stations.
    static QComboBox& RestrictionBox(DependencyCreatorDialog& dialog)
    {
        for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
            if (box->count() == 3 &&
                box->itemText(2) == QStringLiteral("Create dependencies on overlapping stations only")) {
                return *box;
            }
        }
        throw std::runtime_error("restriction box");
    }
    // The box is known by its four entries and the first caption. Tests choose a type through
    // findData, so they do not depend on the order of the other entries.
    static QComboBox& TypeBox(DependencyCreatorDialog& dialog)
    {
        for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
            if (box->count() == 4 && box->itemText(0) == QStringLiteral("Finish-Finish")) {
                return *box;
            }
        }
        throw std::runtime_error("type box");
    }
    static std::vector<std::string> Names(const QListWidget& list)
    {
        std::vector<std::string> names;
        for (int row = 0; row < list.count(); ++row) {
            names.push_back(ToObject(list.item(row)->data(Qt::UserRole))->GetName());
        }
        return names;
    }
    // The predecessors are set first, then the successors. Null clears a side, and its list
    // becomes empty.
    static void Pick(DependencyCreatorDialog& dialog, const domain::Object* predecessors,
                     const domain::Object* successors)
    {
        dialog.GetPredecessorPicker().SetCurrentObject(predecessors);
        dialog.GetSuccessorPicker().SetCurrentObject(successors);
    }
    // Only links that leave the task are counted. A link has one predecessor, so CountAllLinks,
    // which sums this over the tasks, counts each link once.
    static std::size_t CountLinks(const domain::Task& task) { return task.successors().size(); }
    std::size_t CountAllLinks() const
    {
        std::size_t count = 0;
        for (const domain::Task* task : Project().GetTasks(true)) {
            count += CountLinks(*task);
        }
        return count;
    }
};

TEST_F(DependencyCreatorDialogTest, ThePickersListTheTasksOfAMaterialOrOfTheirOwnLocation)
{
    domain::Material& earth = MakeMaterial("m3", "Earth");
    domain::Material& rock = MakeMaterial("m3", "Rock");
    domain::Location& road = MakeLocation("Road");
    domain::Location* lane = nullptr;
    InTransaction([&] {
        lane = domain::AnnounceCreated(new domain::Location(road));
        lane->name.Set("Lane");
    });
    MakeTask("cut 10", &earth, &road, 0, 100, 10);
    // Lane lies inside Road, but picking Road lists only tasks placed on Road itself, so Cut 9 is
    // missing from the successors.
    MakeTask("Cut 9", &earth, lane, 0, 100, 10);
    MakeTask("rock", &rock, &road, 0, 100, 10);
    DependencyCreatorDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetPredecessorList().count(), 0);
    // The label stays empty until something is picked. Once a pick has been made, an empty side
    // gives "0 dependencies" instead.
    EXPECT_EQ(dialog.GetCountLabel().text(), QString());
    Pick(dialog, &earth, &road);
    // The order ignores case and takes 9 as less than 10, where a plain string order would put
    // "Cut 9" before "cut 10" only because of its capital letter.
    EXPECT_EQ(Names(dialog.GetPredecessorList()), (std::vector<std::string>{"Cut 9", "cut 10"}));
    EXPECT_EQ(Names(dialog.GetSuccessorList()), (std::vector<std::string>{"cut 10", "rock"}));
    // Cut 9 -> cut 10, Cut 9 -> rock, cut 10 -> rock; never a task with itself.
    EXPECT_EQ(dialog.GetCountLabel().text(), QStringLiteral("3 dependencies will be created"));
    SaveShot(dialog, QStringLiteral("dependency-creator-lists.png"));
    Pick(dialog, &earth, nullptr);
    EXPECT_EQ(dialog.GetSuccessorList().count(), 0);
    EXPECT_EQ(dialog.GetCountLabel().text(), QStringLiteral("0 dependencies will be created"));
}

TEST_F(DependencyCreatorDialogTest, TheLocationRestrictionDecidesThePairs)
{
    domain::Material& material = MakeMaterial("m3");
    domain::Location& here = MakeLocation("Here");
    domain::Location& there = MakeLocation("There");
    domain::Task& base = MakeTask("base", &material, &here, 0, 100, 10);
    domain::Task& overlapping = MakeTask("overlapping", &material, &here, 50, 200, 10);
    // It shares just station 100 with base, and a common end point is no overlap.
    domain::Task& touching = MakeTask("touching", &material, &here, 100, 200, 10);
    domain::Task& elsewhere = MakeTask("elsewhere", &material, &there, 0, 100, 10);
    // A range from 0 to 0 overlaps nothing, even where it lies on the edge of base.
    domain::Task& empty = MakeTask("empty", &material, &here, 0, 0, 0);
    // The array is indexed by the entry of the restriction box. The last case pairs base with
    // itself, which no restriction accepts.
    const struct {
        domain::Task* successor;
        bool accepted[3];
    } cases[] = {
        {&overlapping, {true, true, true}},
        {&touching, {true, true, false}},
        {&elsewhere, {true, false, false}},
        {&empty, {true, true, false}},
        {&base, {false, false, false}},
    };
    // One dialog serves all cases. Nothing is picked yet, so IsPairAccepted judges two tasks by
    // the boxes alone.
    DependencyCreatorDialog dialog(nullptr);
    for (const auto& test : cases) {
        for (int restriction = 0; restriction < 3; ++restriction) {
            SCOPED_TRACE(test.successor->GetName() + " under restriction " + std::to_string(restriction));
            RestrictionBox(dialog).setCurrentIndex(restriction);
            EXPECT_EQ(dialog.IsPairAccepted(base, *test.successor), test.accepted[restriction]);
        }
    }
    // The count follows the restriction box: base, overlapping and touching pair with each
    // other both ways where their ranges overlap.
    Pick(dialog, &here, &here);
    RestrictionBox(dialog).setCurrentIndex(2);
    // Base (0 to 100) overlaps overlapping (50 to 200), which also overlaps touching (100 to 200).
    // Two such couples in both directions make 4, while base with touching and anything with empty
    // add none.
    EXPECT_EQ(dialog.GetCountLabel().text(), QStringLiteral("4 dependencies will be created"));
}

TEST_F(DependencyCreatorDialogTest, MinimumHardAndSoftPairs)
{
    // `count` is what the label says before the run, `made` what the run leaves. They differ in
    // the first case, where a -> b is made and the reverse, still free when it was counted, then
    // closes a loop.
    const struct {
        bool min;
        bool hard;
        int count;
        std::size_t made;
        bool madeHard;
    } cases[] = {
        // Hard: the reverse of a pair made first would close a loop.
        {true, true, 2, 1, true},
        {true, false, 2, 2, false},
        // Without minimum no loop test, and nothing is hard.
        {false, true, 2, 2, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.min) + std::to_string(test.hard));
        // The cases give 3, 1 and 2, so each has a material of its own and the tasks of an earlier
        // case are not listed again.
        domain::Material& material = MakeMaterial("m3", "Material " + std::to_string(test.min + 2 * test.hard));
        domain::Task& a = MakeTask("a", &material, nullptr, 0, 100, 10);
        domain::Task& b = MakeTask("b", &material, nullptr, 0, 100, 10);
        DependencyCreatorDialog dialog(nullptr);
        Pick(dialog, &material, &material);
        Box(dialog, QStringLiteral("Minimum")).setChecked(test.min);
        Box(dialog, QStringLiteral("Hard")).setChecked(test.hard);
        TypeBox(dialog).setCurrentIndex(TypeBox(dialog).findData(static_cast<int>(DependencyType::StartStart)));
        dialog.findChild<DurationEdit*>()->setText(QStringLiteral("3h"));
        EXPECT_EQ(dialog.GetCountLabel().text(), QStringLiteral("%1 dependencies will be created").arg(test.count));
        // The click waits in the event queue until exec() runs its loop. Clicked before exec(), OK
        // would not end that loop.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(Head(), "Dependency Creator");
        EXPECT_EQ(CountLinks(a) + CountLinks(b), test.made);
        // This must stop the test, because the next line reads the first successor.
        ASSERT_FALSE(a.successors().empty());
        const domain::Dependency& first = *a.successors().front();
        // The pairs are taken in list order, so a -> b comes first in every case and is the link
        // that survives the loop test.
        EXPECT_EQ(first.successor(), &b);
        EXPECT_EQ(first.hard(), test.madeHard);
        EXPECT_EQ(first.min(), test.min);
        EXPECT_EQ(first.type(), DependencyType::StartStart);
        // The text "3h" typed above must arrive as a delay of three hours.
        EXPECT_EQ(first.delay(), date::Hours(3));
    }
}

TEST_F(DependencyCreatorDialogTest, TheCountLeavesOutPairsThatWouldCloseALoop)
{
    domain::Material& material = MakeMaterial("m3");
    domain::Task& a = MakeTask("a", &material, nullptr, 0, 100, 10);
    domain::Task& b = MakeTask("b", &material, nullptr, 0, 100, 10);
    domain::Task& c = MakeTask("c", &material, nullptr, 0, 100, 10);
    // Of another type than the dialog's, so that no pair counts as linked already.
    InTransaction([&] {
        domain::AnnounceCreated(
            new domain::Dependency(a, b, DependencyType::StartStart, date::Seconds(0), true, true));
        domain::AnnounceCreated(
            new domain::Dependency(b, c, DependencyType::StartStart, date::Seconds(0), true, true));
    });
    DependencyCreatorDialog dialog(nullptr);
    Pick(dialog, &material, &material);
    // Of the six ordered pairs, b -> a, c -> b and c -> a close a loop.
    EXPECT_EQ(dialog.GetCountLabel().text(), QStringLiteral("3 dependencies will be created"));
    // No direct link joins a and c. The pair is refused because a already reaches c through b.
    EXPECT_FALSE(dialog.IsPairAccepted(c, a));
    Box(dialog, QStringLiteral("Minimum")).setChecked(false);
    // Three tasks make 3 * 2 = 6 ordered pairs, and without minimum a loop no longer rules any of
    // them out.
    EXPECT_EQ(dialog.GetCountLabel().text(), QStringLiteral("6 dependencies will be created"));
    EXPECT_TRUE(dialog.IsPairAccepted(c, a));
}

TEST_F(DependencyCreatorDialogTest, ACancelledRunMakesNothingAndASecondOkMakesEachLinkOnce)
{
    domain::Material& from = MakeMaterial("m3", "From");
    domain::Material& to = MakeMaterial("m3", "To");
    InTransaction([&] {
        // 210 predecessors and one target make 210 pairs, which must be enough for the run to
        // report progress that can be cancelled. Creating them in one transaction makes a single
        // step.
        for (int i = 0; i < 210; ++i) {
            domain::AnnounceCreated(new domain::Task(*Project().rootTask(), &from, nullptr, 0, 100, 10));
        }
    });
    domain::Task& target = MakeTask("target", &to, nullptr, 0, 100, 10);
    DependencyCreatorDialog dialog(nullptr);
    Pick(dialog, &from, &to);
    // Soft links are made pair by pair as the run goes.
    Box(dialog, QStringLiteral("Hard")).setChecked(false);
    AcceptCancelled(dialog);
    // Links that were made before the cancel must be gone too, not only those still to come.
    EXPECT_EQ(target.predecessors().size(), 0u);
    // The same dialog runs again. Exactly 210 links show that the cancelled run left none behind
    // that would be doubled or skipped.
    dialog.accept();
    EXPECT_EQ(target.predecessors().size(), 210u);
    for (const domain::Dependency* link : target.predecessors()) {
        EXPECT_FALSE(link->hard());
        EXPECT_TRUE(link->min());
    }
}

TEST_F(DependencyCreatorDialogTest, CancelTakesEverythingBack)
{
    domain::Material& material = MakeMaterial("m3");
    MakeTask("a", &material, nullptr, 0, 100, 10);
    MakeTask("b", &material, nullptr, 0, 100, 10);
    const std::string before = Head();
    {
        DependencyCreatorDialog dialog(nullptr);
        Pick(dialog, &material, &material);
        // Accepting before exec() makes the link while the dialog object stays alive, so the
        // reject below has something to take back.
        dialog.accept();
        // Only a -> b is made, since b -> a would close a loop with it.
        EXPECT_EQ(CountAllLinks(), 1u);
        // Queued before exec() blocks, so the reject arrives once its event loop is running.
        QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
        // A rejected dialog leaves exec() with an exception and not with a result code, so callers
        // have to be ready for it.
        EXPECT_THROW(dialog.exec(), utils::UserCancelledException);
    }
    EXPECT_EQ(CountAllLinks(), 0u);
    EXPECT_EQ(Head(), before);
}

TEST_F(DependencyCreatorDialogTest, APairLinkedWithTheTypeAlreadyIsNeitherCountedNorLinkedAgain)
{
    // Two cuts and two fills make four pairs, and no task is in both groups. A pair's reverse
    // therefore never comes up in a run.
    domain::Material& cut = MakeMaterial("m3", "Cut");
    domain::Material& fill = MakeMaterial("m3", "Fill");
    domain::Task& a = MakeTask("Cut A", &cut, nullptr, 0, 100, 10);
    domain::Task& b = MakeTask("Cut B", &cut, nullptr, 100, 200, 10);
    domain::Task& c = MakeTask("Fill C", &fill, nullptr, 200, 300, 10);
    domain::Task& d = MakeTask("Fill D", &fill, nullptr, 300, 400, 10);
    struct Link {
        domain::Task* predecessor;
        domain::Task* successor;
        DependencyType type;
        bool min;
    };
    // `before` holds the links made ahead of the dialog, and `count` is how many of the four pairs
    // remain. A pair drops out only for a link in the same direction and of the same type, be it
    // soft or hard. The case linked the other way runs without minimum, because the loop test
    // would otherwise refuse b -> c.
    const struct {
        const char* what;
        std::vector<Link> before;
        DependencyType type;
        bool min;
        int count;
    } cases[] = {
        {"nothing linked yet", {}, DependencyType::FinishStart, true, 4},
        {"one pair linked with the type", {{&b, &c, DependencyType::FinishStart, true}}, DependencyType::FinishStart,
         true, 3},
        {"linked soft, with the type", {{&b, &c, DependencyType::FinishStart, false}}, DependencyType::FinishStart,
         true, 3},
        {"linked with another type", {{&b, &c, DependencyType::StartStart, true}}, DependencyType::FinishStart, true,
         4},
        {"linked the other way", {{&c, &b, DependencyType::FinishStart, false}}, DependencyType::FinishStart, false,
         4},
        {"all but one pair linked",
         {{&a, &c, DependencyType::StartFinish, true},
          {&a, &d, DependencyType::StartFinish, true},
          {&b, &c, DependencyType::StartFinish, true}},
         DependencyType::StartFinish,
         true,
         1},
        {"every pair linked",
         {{&a, &c, DependencyType::StartFinish, true},
          {&a, &d, DependencyType::StartFinish, true},
          {&b, &c, DependencyType::StartFinish, true},
          {&b, &d, DependencyType::StartFinish, true}},
         DependencyType::StartFinish,
         true,
         0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The four tasks serve all cases, so the links of the case before are removed first.
        InTransaction([&] {
            for (domain::Task* task : {&a, &b, &c, &d}) {
                // Destroy takes the link out of this list, so the loop asks for the front again
                // each time. A range-based loop would walk over a list that changes under it.
                while (!task->successors().empty()) {
                    task->successors().front()->Destroy();
                }
            }
            for (const Link& link : test.before) {
                // `min` is passed for both flags: a link of the table is either minimum and hard
                // or neither.
                domain::AnnounceCreated(new domain::Dependency(*link.predecessor, *link.successor, link.type,
                                                               date::Seconds(0), link.min, link.min));
            }
        });
        const std::size_t before = CountAllLinks();
        DependencyCreatorDialog dialog(nullptr);
        Pick(dialog, &cut, &fill);
        Box(dialog, QStringLiteral("Minimum")).setChecked(test.min);
        // The count follows the type: with another type every pair is new.
        TypeBox(dialog).setCurrentIndex(TypeBox(dialog).findData(static_cast<int>(DependencyType::FinishFinish)));
        // No case links with Finish-Finish, so all four pairs are free here, whatever `before`
        // holds.
        EXPECT_EQ(dialog.GetCountLabel().text(), QStringLiteral("4 dependencies will be created"));
        TypeBox(dialog).setCurrentIndex(TypeBox(dialog).findData(static_cast<int>(test.type)));
        // Going back to the case's own type must count anew. With three of four pairs linked, 4 -
        // 3 = 1 is left, and the label uses the singular.
        EXPECT_EQ(dialog.GetCountLabel().text(),
                  test.count == 1 ? QStringLiteral("1 dependency will be created")
                                  : QStringLiteral("%1 dependencies will be created").arg(test.count));
        for (const Link& link : test.before) {
            // Only links from a cut to a fill with the chosen type block their pair. The reversed
            // link and the one of another type are passed over, as their pairs stay free.
            if (link.predecessor->GetMaterial() == &cut && link.type == test.type) {
                EXPECT_FALSE(dialog.IsPairAccepted(*link.predecessor, *link.successor));
            }
        }
        dialog.accept();
        // When all but one pair is linked, 3 links exist and 1 is added; when every pair is
        // linked, accepting adds none.
        EXPECT_EQ(CountAllLinks(), before + std::size_t(test.count));
        // Each pair of tasks is linked once per type.
        for (domain::Task* task : {&a, &b, &c, &d}) {
            std::vector<std::pair<const domain::Task*, DependencyType>> ends;
            for (const domain::Dependency* link : task->successors()) {
                ends.emplace_back(link->successor(), link->type());
            }
            // Sorting brings equal pairs of successor and type next to each other, so
            // adjacent_find finds any double link. The order of the pointers themselves does not
            // matter.
            std::sort(ends.begin(), ends.end());
            EXPECT_EQ(std::adjacent_find(ends.begin(), ends.end()), ends.end()) << task->GetName();
        }
        // A second run finds every pair linked.
        DependencyCreatorDialog again(nullptr);
        Pick(again, &cut, &fill);
        Box(again, QStringLiteral("Minimum")).setChecked(test.min);
        TypeBox(again).setCurrentIndex(TypeBox(again).findData(static_cast<int>(test.type)));
        EXPECT_EQ(again.GetCountLabel().text(), QStringLiteral("0 dependencies will be created"));
        again.accept();
        // Accepting with nothing left to link is allowed and leaves the total where the first run
        // put it.
        EXPECT_EQ(CountAllLinks(), before + std::size_t(test.count));
    }
}

}  // namespace
}  // namespace mw::gui

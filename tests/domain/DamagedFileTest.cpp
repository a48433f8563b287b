// Project files come from other people: a damaged or hostile file either opens with every
// repair noted for the user or fails with an error. It never crashes, and it never loses
// objects without a word.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "HaulTestUtils.h"
#include "domain/core/Repair.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "serialization/ObjectManager.h"
#include "serialization/Transaction.h"

namespace mw::domain::test {
namespace {

/// Two locations joined by an intersection; two cuts on A and a fill on B; three hauls from
/// the cuts to the fill, all on location A; a dependency from the first cut to the fill.
class DamagedFileTest : public HaulTestBase {
protected:
    // The model is built in one transaction and then saved once as text. Tests damage copies of
    // that text and open them as further projects, while the model here stays whole and supplies
    // the ids and the expected relations.
    DamagedFileTest()
    {
        InTransaction([&] {
            a = &NewLocation("A");
            b = &NewLocation("B");
            i = &NewIntersection(*a, 1000, *b, 0, 20, true);
            earth = &NewMaterial("Earth");
            cut1 = &NewTask(*earth, *a, 0, 100, 100);
            cut2 = &NewTask(*earth, *a, 100, 200, 100);
            fill = &NewTask(*earth, *b, 0, 100, 300);
            // All three hauls share this route through the one intersection, so losing the
            // intersection costs every haul.
            const Haul::Route route = {{i, true}, {i, false}};
            hauls.push_back(&NewHaul(*cut1, *fill, 10, route, 1000));
            hauls.push_back(&NewHaul(*cut1, *fill, 20, route, 1000));
            hauls.push_back(&NewHaul(*cut2, *fill, 30, route, 1000));
            // This link is a hard one, which the test of the closed loop relies on.
            auto* link = new Dependency(*cut1, *fill, DependencyType::FinishStart, date::Seconds(0), true, true);
            link->NotifyCreated();
            dependency = link;
        });
        // Saved after the transaction has ended. A test that adds objects later must call SaveXml
        // again, since this text does not have them.
        xml = SaveXml();
    }

    static std::string Id(const serialization::StateObject& object) { return boost::uuids::to_string(object.GetObjectId()); }
    // The string must match what SaveXml writes character for character, because the edits find a
    // field by searching for it.
    static std::string UuidField(const std::string& name, const std::string& id)
    {
        return "<" + name + " type=\"uuid\">" + id + "</" + name + ">";
    }

    /// Opens the damaged text, checks that the model is whole and saves again, and returns
    /// the project read back.
    Project& OpenDamaged(const std::string& damaged)
    {
        // The reference returned is to the project opened from the damaged text, so its notes are
        // those of that opening. The second opening shows only that the repaired model can be
        // saved and read; its project is not used further.
        Project& project = OpenXml(damaged);
        EXPECT_NO_THROW(project.GetManager().GetObjectManager().CheckObjects());
        std::string saved;
        EXPECT_NO_THROW(saved = SaveXml(project.GetManager()));
        EXPECT_NO_THROW(OpenXml(saved));
        return project;
    }

    // The notes belong to the object manager of the given project, so each opened project has its
    // own.
    static const std::vector<std::string>& Repairs(Project& project)
    {
        return project.GetManager().GetObjectManager().GetRepairs();
    }

    // Finds the counterpart of one of the fixture's objects by its id, which survives saving and
    // opening. The result is null when the object was dropped, and also when it has another class
    // than T.
    template <class T>
    static T* Find(Project& project, const serialization::StateObject& original)
    {
        return dynamic_cast<T*>(project.GetManager().GetObjectManager().GetObject(original.GetObjectId()));
    }

    // The text must occur within a single note; it is not put together from several.
    static bool Mentions(const std::vector<std::string>& notes, const std::string& text)
    {
        return std::any_of(notes.begin(), notes.end(),
                           [&](const std::string& note) { return note.find(text) != std::string::npos; });
    }

    // These point into the undamaged model, not into a project opened from text. Compare ids
    // across the two, or go through Find; the pointers themselves differ.
    Location* a = nullptr;
    Location* b = nullptr;
    Intersection* i = nullptr;
    Material* earth = nullptr;
    Task* cut1 = nullptr;
    Task* cut2 = nullptr;
    Task* fill = nullptr;
    std::vector<Haul*> hauls;
    Dependency* dependency = nullptr;
    std::string xml;

    /// `xml` with `from` replaced by `to` inside the element of `object`.
    std::string Edit(const serialization::StateObject& object, const std::string& from, const std::string& to) const
    {
        // The edit starts from the saved text each time, so two calls do not add up. For a second
        // change, pass the first result to ReplaceInObjectElement.
        return ReplaceInObjectElement(xml, object.GetObjectId(), from, to);
    }
    // Changes the object's own parent field and nothing else. The list of children of its former
    // parent still names it, so the file contradicts itself, which is the damage wanted. The
    // object must have a parent in the model.
    std::string EditParent(const serialization::StateObject& object, const std::string& parentId) const
    {
        const auto* owner = dynamic_cast<const Object&>(object).parent();
        return Edit(object, UuidField("parent", Id(*owner)), UuidField("parent", parentId));
    }

    // An id that no object of the saved model has, so a field set to it points nowhere.
    static constexpr const char* kMissing = "0badf11e-0000-4000-8000-00000000dead";

    std::string RouteThroughUnknownIntersection() const
    {
        const std::string opening = "objectId=\"" + Id(*i) + "\"";
        // The class id alone may occur in several elements, so it is matched together with the
        // object id that follows it. This relies on the two attributes being written next to each
        // other in this order.
        std::string damaged = ReplaceOnce(xml, "classId=\"" + boost::uuids::to_string(i->GetClassId()) + "\" " + opening,
                                          "classId=\"f00dcafe-0000-4000-8000-000000000002\" " + opening);
        // The first haul still names the fill as its destination, but the fill's list no longer
        // names the haul.
        const std::string listed = UuidField("incomingHauls", Id(*hauls[0]));
        return ReplaceInObjectElement(damaged, fill->GetObjectId(), listed, UuidField("incomingHauls", kMissing));
    }
    std::string MissingCalendar()
    {
        // The fill has the project's default calendar, so that is the id to look for.
        return Edit(*fill, UuidField("calendar", Id(*GetProject().defaultCalendar())), UuidField("calendar", kMissing));
    }
};

TEST_F(DamagedFileTest, HaulsWithoutAProperSourceTaskAreDroppedAndNoted)
{
    struct Case {
        const char* label;
        std::string parent;
    };
    // The parent of a haul is its source task. One case has a parent that does not exist, the
    // others have one that exists but is no task.
    const Case cases[] = {
        {"missing parent", kMissing},
        {"the project as parent", Id(GetProject())},
        {"a location as parent", Id(*a)},
        {"a material as parent", Id(*earth)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project& project = OpenDamaged(EditParent(*hauls[0], c.parent));
        EXPECT_EQ(Find<Haul>(project, *hauls[0]), nullptr);
        // The other two hauls must survive, one of them from the same cut as the dropped haul.
        ASSERT_NE(Find<Haul>(project, *hauls[1]), nullptr);
        ASSERT_NE(Find<Haul>(project, *hauls[2]), nullptr);
        Task* target = Find<Task>(project, *fill);
        ASSERT_NE(target, nullptr);
        // The fill had three hauls and the first cut two. One fewer in each shows that the dropped
        // haul is gone from both ends.
        EXPECT_EQ(target->incomingHauls().size(), 2u);
        EXPECT_EQ(Find<Task>(project, *cut1)->GetChildrenOfClass(Haul::GetStaticClassId()).size(), 1u);
        EXPECT_TRUE(Mentions(Repairs(project), Id(*hauls[0]))) << ::testing::PrintToString(Repairs(project));
    }
}

TEST_F(DamagedFileTest, ASourceTaskWithoutLocationKeepsItsTasksAndDropsWhatNoLongerFits)
{
    Project& project = OpenDamaged(Edit(*cut1, UuidField("location", Id(*a)), UuidField("location", kMissing)));
    Task* cut = Find<Task>(project, *cut1);
    ASSERT_NE(cut, nullptr);
    // The task is kept and falls back to the root location rather than being dropped with its
    // place.
    EXPECT_EQ(cut->location(), project.rootLocation());
    EXPECT_NE(Find<Task>(project, *cut2), nullptr);
    EXPECT_NE(Find<Haul>(project, *hauls[2]), nullptr);
    // The hauls of this cut no longer fit and must not remain in the fill's list. The haul checked
    // above comes from the other cut and is untouched.
    for (const Haul* haul : Find<Task>(project, *fill)->incomingHauls()) {
        EXPECT_NE(haul->GetSource(), cut);
    }
}

TEST_F(DamagedFileTest, ObjectsUnderAParentOfTheWrongKindMoveToWhereTheyBelong)
{
    struct Case {
        const char* label;
        const Object* object;
        std::string parent;
    };
    // The cases cover tasks, a location and a material, since each kind belongs in a different
    // place in the tree.
    const Case cases[] = {
        {"a task under a material", cut2, Id(*earth)},
        {"a task under the project", cut2, Id(GetProject())},
        {"a task with a missing parent", cut2, kMissing},
        {"a task under a haul", cut2, Id(*hauls[0])},
        {"a location under a task", b, Id(*cut1)},
        {"a material under a task", earth, Id(*cut1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project& project = OpenDamaged(EditParent(*c.object, c.parent));
        // The cast goes to the base class because the cases mix several kinds of object.
        const auto* moved =
            dynamic_cast<const Object*>(project.GetManager().GetObjectManager().GetObject(c.object->GetObjectId()));
        ASSERT_NE(moved, nullptr);
        ASSERT_NE(moved->parent(), nullptr);
        // The object must end up under the parent it has in the undamaged model. The two parents
        // live in different projects, so their ids are compared.
        EXPECT_EQ(moved->parent()->GetObjectId(), c.object->parent()->GetObjectId());
        EXPECT_TRUE(Mentions(Repairs(project), c.object->DescribeStored())) << ::testing::PrintToString(Repairs(project));
        // The count covers the two cuts and the fill but not the root task. It must hold for the
        // location and the material too, as moving them may not cost a task.
        EXPECT_EQ(project.GetTasks(true).size(), 3u);
    }
}

TEST_F(DamagedFileTest, ChildrenListsKeepOnlyTheirChildren)
{
    // The second cut has one child, its haul. Each case adds a second entry behind it.
    const std::string cutChildren = "<children type=\"uuid\">" + Id(*hauls[2]) + "</children>";
    struct Case {
        const char* label;
        std::string listed;
    };
    const Case cases[] = {
        {"a material", Id(*earth)},
        {"the project", Id(GetProject())},
        {"a haul of another task", Id(*hauls[0])},
        {"itself", Id(*cut2)},
        {"an object that is not in the file", kMissing},
        {"its own haul twice", Id(*hauls[2])},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project& project = OpenDamaged(
            Edit(*cut2, cutChildren, cutChildren + "<children type=\"uuid\">" + c.listed + "</children>"));
        Task* cut = Find<Task>(project, *cut2);
        ASSERT_NE(cut, nullptr);
        // Whatever the extra entry names, one child is left. The repeated haul is not counted
        // twice, and the haul itself is not lost with the bad entry.
        EXPECT_EQ(cut->children().size(), 1u);
        // An object's own parent field decides where it belongs: being listed by the cut does not
        // take the material from the project or the haul from its source.
        EXPECT_EQ(Find<Material>(project, *earth)->parent(), &project);
        EXPECT_EQ(Find<Haul>(project, *hauls[0])->GetSource(), Find<Task>(project, *cut1));
    }
}

TEST_F(DamagedFileTest, DependenciesWithoutAPredecessorTaskAreDropped)
{
    // The explicit string makes the three elements one type, without which the list could not be
    // deduced.
    for (const std::string& parent : {std::string(kMissing), Id(*a), Id(GetProject())}) {
        SCOPED_TRACE(parent);
        Project& project = OpenDamaged(EditParent(*dependency, parent));
        EXPECT_EQ(Find<Dependency>(project, *dependency), nullptr);
        // The dropped link must be gone from the lists at both ends, the fill's as well as the
        // cut's.
        EXPECT_TRUE(Find<Task>(project, *fill)->predecessors().empty());
        EXPECT_TRUE(Find<Task>(project, *cut1)->successors().empty());
        EXPECT_TRUE(Mentions(Repairs(project), Id(*dependency)));
    }
}

TEST_F(DamagedFileTest, AMissingRootTaskIsFoundAgainOrMadeAnew)
{
    const Task& root = *GetProject().rootTask();
    {
        SCOPED_TRACE("the project names a missing root task");
        // The root task is still in the file and only the project's reference to it is wrong, so
        // the same object, with the same id, must be taken up again.
        Project& project = OpenDamaged(ReplaceInProjectElement(xml, UuidField("rootTask", Id(root)),
                                                               UuidField("rootTask", kMissing)));
        EXPECT_EQ(project.rootTask()->GetObjectId(), root.GetObjectId());
        EXPECT_EQ(project.GetTasks(true).size(), 3u);
        EXPECT_FALSE(Repairs(project).empty());
    }
    {
        SCOPED_TRACE("the root task is gone from the file");
        std::string damaged = ReplaceInProjectElement(xml, UuidField("rootTask", Id(root)),
                                                      UuidField("rootTask", kMissing));
        // Three things name or hold the root task: the project's field, its list of children and
        // the element itself. All are taken out, so nothing of it can be found again.
        damaged = ReplaceInProjectElement(damaged, "<children type=\"uuid\">" + Id(root) + "</children>", "");
        // The search finds the object id first and goes back from there to the opening tag. The
        // cut ends with the next closing tag, which fits because a task's element holds no other
        // task's element.
        const std::size_t begin = damaged.rfind("<mw__domain__Task ", damaged.find("objectId=\"" + Id(root)));
        const std::string close = "</mw__domain__Task>";
        damaged.erase(begin, damaged.find(close, begin) + close.size() - begin);
        // The top-level tasks are still reached through their locations; they come back
        // under a new root.
        Project& project = OpenDamaged(damaged);
        // A different id proves that the root was made anew; the tasks below it must be the same
        // three.
        EXPECT_NE(project.rootTask()->GetObjectId(), root.GetObjectId());
        EXPECT_EQ(project.GetTasks(true).size(), 3u);
    }
}

TEST_F(DamagedFileTest, BothRootsLostKeepEveryTaskHaulAndLocation)
{
    std::string damaged = ReplaceInProjectElement(xml, UuidField("rootTask", Id(*GetProject().rootTask())),
                                                  UuidField("rootTask", kMissing));
    // The root location is lost in another way than the root task: its element stays, but its
    // parent does not exist.
    damaged = ReplaceInObjectElement(damaged, GetProject().rootLocation()->GetObjectId(),
                                     UuidField("parent", Id(GetProject())), UuidField("parent", kMissing));
    Project& project = OpenDamaged(damaged);
    EXPECT_EQ(project.GetTasks(true).size(), 3u);
    EXPECT_NE(Find<Location>(project, *a), nullptr);
    EXPECT_NE(Find<Location>(project, *b), nullptr);
    // The hauls hang on tasks and their routes on locations, so they survive only if both trees
    // are put together again.
    for (const Haul* haul : hauls) {
        EXPECT_NE(Find<Haul>(project, *haul), nullptr);
    }
}

TEST_F(DamagedFileTest, ParentCyclesAreBroken)
{
    // Each cut becomes the parent of the other. Neither can then be reached from the root task,
    // and a walk up from either would not end.
    std::string damaged = EditParent(*cut1, Id(*cut2));
    damaged = ReplaceInObjectElement(damaged, cut2->GetObjectId(), UuidField("parent", Id(*GetProject().rootTask())),
                              UuidField("parent", Id(*cut1)));
    Project& project = OpenDamaged(damaged);
    EXPECT_EQ(project.GetTasks(true).size(), 3u);
    EXPECT_FALSE(Repairs(project).empty());
}

// The checked edits never close a loop of hard links, but a file can hold one; the
// scheduler's order needs a graph without cycles, so one link of the loop goes soft.
TEST_F(DamagedFileTest, AHardLinkThatClosesALoopIsMadeSoft)
{
    Dependency* back = nullptr;
    InTransaction([&] {
        // As created, the link runs from the fill to the second cut, which has no links of its
        // own, so the model has no loop yet. The loop is made in the text below.
        back = new Dependency(*fill, *cut2, DependencyType::FinishStart, date::Seconds(0), true, true);
        back->NotifyCreated();
    });
    // fill -> cut2 becomes fill -> cut1, closing the loop cut1 -> fill -> cut1.
    const std::string damaged = ReplaceInObjectElement(SaveXml(), back->GetObjectId(),
                                                       UuidField("successor", Id(*cut2)),
                                                       UuidField("successor", Id(*cut1)));
    Project& project = OpenDamaged(damaged);
    const Dependency* first = Find<Dependency>(project, *dependency);
    const Dependency* second = Find<Dependency>(project, *back);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The redirected link is kept with its new end; softening it must not drop or turn it back.
    EXPECT_EQ(second->successor(), Find<Task>(project, *cut1));
    // The link met first in the tree's order stays hard.
    EXPECT_TRUE(first->hard());
    EXPECT_FALSE(second->hard());
    EXPECT_TRUE(Mentions(Repairs(project), "made soft")) << ::testing::PrintToString(Repairs(project));
    EXPECT_FALSE(CanAddDependency(project, *Find<Task>(project, *fill), *Find<Task>(project, *cut1)));
    {
        // Scheduling changes the tasks, so it runs in a transaction of the opened project, not of
        // the fixture's.
        serialization::Transaction transaction(project.GetManager().GetTransactionManager());
        EXPECT_NO_THROW(project.UpdateTimings(true));
        transaction.Commit("schedule");
    }

    // Without a loop nothing changes.
    Project& whole = OpenDamaged(SaveXml());
    EXPECT_TRUE(Find<Dependency>(whole, *back)->hard());
    EXPECT_TRUE(Repairs(whole).empty());
}

// A link or haul names its tasks itself; a task's list that misses it (an end edited by
// hand) gets it back, whichever is validated first.
TEST_F(DamagedFileTest, ListsGetTheLinksAndHaulsThatNameTheirTask)
{
    Task* otherFill = nullptr;
    InTransaction([&] { otherFill = &NewTask(*earth, *b, 0, 100, 300); });
    // The haul and the link are redirected in their own elements while the tasks' lists stay as
    // they were. The old fill thus lists both although they have left it, and the new one lists
    // neither.
    std::string damaged = ReplaceInObjectElement(SaveXml(), hauls[0]->GetObjectId(),
                                                 UuidField("destination", Id(*fill)),
                                                 UuidField("destination", Id(*otherFill)));
    damaged = ReplaceInObjectElement(damaged, dependency->GetObjectId(), UuidField("successor", Id(*fill)),
                                     UuidField("successor", Id(*otherFill)));
    Project& project = OpenDamaged(damaged);
    const Task* moved = Find<Task>(project, *otherFill);
    const Task* left = Find<Task>(project, *fill);
    const auto* haul = Find<Haul>(project, *hauls[0]);
    const auto* link = Find<Dependency>(project, *dependency);
    ASSERT_NE(haul, nullptr);
    ASSERT_NE(link, nullptr);
    // The lists hold plain pointers, hence the casts. Comparing whole vectors also proves that
    // nothing else was added and nothing is there twice.
    EXPECT_EQ(moved->incomingHauls(), std::vector<Haul*>{const_cast<Haul*>(haul)});
    EXPECT_EQ(moved->predecessors(), std::vector<Dependency*>{const_cast<Dependency*>(link)});
    EXPECT_TRUE(left->predecessors().empty());
    // Of the three hauls the two that still name this task remain.
    EXPECT_EQ(left->incomingHauls().size(), 2u);
    EXPECT_TRUE(Mentions(Repairs(project), "incoming haul")) << ::testing::PrintToString(Repairs(project));
}

// A task's list that names a link or haul more than once keeps it once, in its first place,
// be the list short or long.
TEST_F(DamagedFileTest, ListsThatNameALinkOrHaulAgainKeepItOnce)
{
    const std::string linked = UuidField("predecessors", Id(*dependency));
    const std::string hauled = UuidField("incomingHauls", Id(*hauls[0]));
    for (const int repeats : {1, 20}) {
        SCOPED_TRACE(std::to_string(repeats) + " repeats");
        std::string moreLinks;
        std::string moreHauls;
        // The repeats are gathered into one string and go in right behind the first entry, so for
        // the hauls they stand between the first haul and the second.
        for (int k = 0; k < repeats; ++k) {
            moreLinks += linked;
            moreHauls += hauled;
        }
        std::string damaged = Edit(*fill, linked, linked + moreLinks);
        damaged = ReplaceInObjectElement(damaged, fill->GetObjectId(), hauled, hauled + moreHauls);
        Project& project = OpenDamaged(damaged);
        const Task* target = Find<Task>(project, *fill);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->predecessors(), std::vector<Dependency*>{Find<Dependency>(project, *dependency)});
        std::vector<Haul*> incoming;
        // The expected list follows the order in which the hauls were made. The comparison thus
        // checks the places as well as the count: the first haul must stay in front of the other
        // two.
        for (const Haul* original : hauls) {
            incoming.push_back(Find<Haul>(project, *original));
        }
        EXPECT_EQ(target->incomingHauls(), incoming);
        // The note counts the entries removed, not those found: with 20 repeats the list of hauls
        // has 23 entries, and the note says 20.
        EXPECT_TRUE(Mentions(Repairs(project), std::to_string(repeats) + " predecessor links that are not its own"))
            << ::testing::PrintToString(Repairs(project));
        EXPECT_TRUE(Mentions(Repairs(project), std::to_string(repeats) + " incoming hauls that are not its own"))
            << ::testing::PrintToString(Repairs(project));
    }
}

TEST_F(DamagedFileTest, AnObjectOfAnUnknownClassIsSkippedWithANote)
{
    const std::string unknown = "f00dcafe-0000-4000-8000-000000000001";
    // The new element comes after the project's element, and the second cut lists its id as a
    // child. The id is therefore present in the file, but no object can be made for it, and the
    // list entry has to go as well.
    const std::string damaged =
        ReplaceOnce(Edit(*cut2, "<children type=\"uuid\">" + Id(*hauls[2]) + "</children>",
                         "<children type=\"uuid\">" + Id(*hauls[2]) + "</children><children type=\"uuid\">" +
                             std::string(kMissing) + "</children>"),
                    "</mw__domain__Project>",
                    "</mw__domain__Project>\n  <mw__later__Thing classId=\"" + unknown + "\" objectId=\"" +
                        kMissing + "\" version=\"1\" creationTime=\"2024-03-05T07:00:00\" "
                                   "modificationTime=\"2024-03-05T07:00:00\"></mw__later__Thing>");
    Project& project = OpenDamaged(damaged);
    EXPECT_EQ(Find<Task>(project, *cut2)->children().size(), 1u);
    // The note must name the class id, the one thing known about an object that could not be made.
    EXPECT_TRUE(Mentions(Repairs(project), unknown)) << ::testing::PrintToString(Repairs(project));
}

// Found by fuzzing: the intersection of the hauls' route is of a class this version does
// not know, and the destination lists a missing haul in place of one of them, so that no
// list check lays that haul out.
TEST_F(DamagedFileTest, HaulsRoutedThroughAnIntersectionThatIsGoneAreDropped)
{
    Project& project = OpenDamaged(RouteThroughUnknownIntersection());
    // The first haul is the critical one: the fill's list does not name it, so it must be found in
    // another way than through that list.
    for (const Haul* haul : hauls) {
        EXPECT_EQ(Find<Haul>(project, *haul), nullptr);
    }
    // Whole notes are compared and counted, so each of the three hauls must be reported exactly
    // once, including the one missing from the list.
    EXPECT_EQ(std::count(Repairs(project).begin(), Repairs(project).end(),
                         Describe(*Find<Task>(project, *fill)) +
                             ": incoming haul removed: the route names an intersection that is missing"),
              3)
        << ::testing::PrintToString(Repairs(project));
    EXPECT_TRUE(Find<Task>(project, *fill)->incomingHauls().empty());
    EXPECT_TRUE(Find<Task>(project, *cut1)->GetChildrenOfClass(Haul::GetStaticClassId()).empty());
}

// A parent chain that runs into itself is cut before anything walks up the tree; the root
// task the project names keeps its place.
TEST_F(DamagedFileTest, ALoopOfParentsThroughTheRootTaskIsCutAtTheRoot)
{
    const Task& root = *GetProject().rootTask();
    struct Case {
        const char* label;
        std::string damaged;
    };
    // The loop has one member in the first case and two in the second, where the root task hangs
    // below the cut that hangs below it.
    const Case cases[] = {
        {"the root task its own parent", EditParent(root, Id(root))},
        {"the root task under its own child", EditParent(root, Id(*cut1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project& project = OpenDamaged(c.damaged);
        ASSERT_NE(project.rootTask(), nullptr);
        EXPECT_EQ(project.rootTask()->GetObjectId(), root.GetObjectId());
        // The loop is cut at the root task, which returns to the project, and not at the first
        // cut, which stays below the root.
        EXPECT_EQ(project.rootTask()->parent(), &project);
        EXPECT_EQ(project.GetTasks(true).size(), 3u);
        EXPECT_EQ(Find<Task>(project, *cut1)->parent(), project.rootTask());
        EXPECT_TRUE(Mentions(Repairs(project), "its own ancestor")) << ::testing::PrintToString(Repairs(project));
    }
}

// The calendar repair of a task validated before the links it is part of must not schedule
// (a link not validated yet has no predecessor); the dates are fitted on the next schedule.
TEST_F(DamagedFileTest, ATaskWithAMissingCalendarGetsTheNullCalendarWithoutScheduling)
{
    Project& project = OpenDamaged(MissingCalendar());
    Task* target = Find<Task>(project, *fill);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->calendar(), project.nullCalendar());
    EXPECT_TRUE(Mentions(Repairs(project), "missing calendar")) << ::testing::PrintToString(Repairs(project));
    // The link to the repaired task must be intact once the file is open; the scheduling that
    // follows depends on it.
    EXPECT_EQ(Find<Dependency>(project, *dependency)->successor(), target);
    serialization::Transaction transaction(project.GetManager().GetTransactionManager());
    EXPECT_NO_THROW(project.UpdateTimings(true));
    transaction.Commit("schedule");
}

TEST_F(DamagedFileTest, AnUndamagedFileOpensWithoutNotes)
{
    // This is the counterpart to the tests above: the notes they look for come from the damage and
    // not from opening as such. The project is opened a second time only on failure, to print its
    // notes.
    EXPECT_TRUE(Repairs(OpenDamaged(xml)).empty()) << ::testing::PrintToString(Repairs(OpenDamaged(xml)));
}

// The seeds of the project fuzz target: this small project and its damaged forms. Run with
// MW_UPDATE_FUZZ_CORPUS=1 to write them again (object ids are new each time, so the files
// change); every run opens each committed seed, as the fuzz target does, which under the
// sanitizers proves them harmless.
TEST_F(DamagedFileTest, ProjectFuzzSeedsOpenOrFailWithAnError)
{
    const std::string corpus = MW_PROJECT_FUZZ_CORPUS_DIR;
    // The variable only has to be set; its value is not looked at.
    if (std::getenv("MW_UPDATE_FUZZ_CORPUS") != nullptr) {
        const Task& root = *GetProject().rootTask();
        // Kept apart because two seeds use it, the second adding the loss of the root location.
        const std::string noRoot = ReplaceInProjectElement(xml, UuidField("rootTask", Id(root)),
                                                           UuidField("rootTask", kMissing));
        const std::pair<const char*, std::string> seeds[] = {
            {"project.xml", xml},
            {"haul-parent-missing.xml", EditParent(*hauls[0], kMissing)},
            {"haul-parent-project.xml", EditParent(*hauls[0], Id(GetProject()))},
            {"task-location-missing.xml", Edit(*cut1, UuidField("location", Id(*a)), UuidField("location", kMissing))},
            {"task-parent-material.xml", EditParent(*cut2, Id(*earth))},
            {"children-material.xml",
             Edit(*cut2, "<children type=\"uuid\">" + Id(*hauls[2]) + "</children>",
                  "<children type=\"uuid\">" + Id(*hauls[2]) + "</children><children type=\"uuid\">" + Id(*earth) +
                      "</children>")},
            {"dependency-parent-location.xml", EditParent(*dependency, Id(*a))},
            {"root-task-missing.xml", noRoot},
            // Found by fuzzing: both roots made again, and intersections validated after
            // them destroy hauls that a task not yet validated still lists.
            {"both-roots-missing.xml", ReplaceInObjectElement(noRoot, GetProject().rootLocation()->GetObjectId(),
                                                              UuidField("parent", Id(GetProject())),
                                                              UuidField("parent", kMissing))},
            {"intersection-class-unknown.xml", RouteThroughUnknownIntersection()},
            {"root-task-own-parent.xml", EditParent(root, Id(root))},
            {"task-calendar-missing.xml", MissingCalendar()},
            {"parent-cycle.xml", ReplaceInObjectElement(EditParent(*cut1, Id(*cut2)), cut2->GetObjectId(),
                                                 UuidField("parent", Id(root)), UuidField("parent", Id(*cut1)))},
            {"enum-out-of-range.xml", Edit(*cut1, "<constraintType type=\"int32\">-1<",
                                           "<constraintType type=\"int32\">99<")},
            {"calendar-generators.xml",
             ReplaceOnce(xml, "<generators type=\"uint64\">1<", "<generators type=\"uint64\">9223372036854775807<")},
            {"nan-numbers.xml",
             ReplaceInProjectElement(
                 ReplaceInProjectElement(xml, "<maximumHaulDistance type=\"null\"></maximumHaulDistance>",
                                         "<maximumHaulDistance type=\"double\">nan</maximumHaulDistance>"),
                 "<stationResolution type=\"double\">20<", "<stationResolution type=\"double\">inf<")},
        };
        // The directory must exist before the files are written, as a stream does not create it.
        std::filesystem::create_directories(corpus);
        for (const auto& [name, content] : seeds) {
            // Binary mode keeps the bytes as they are on each platform. A file of the same name is
            // overwritten; seeds under other names stay where they are.
            std::ofstream(corpus + "/" + name, std::ios::binary) << content;
        }
    }
    std::size_t count = 0;
    // The loop takes each file in the directory, not just those of the table above, so a seed
    // added by hand is opened too.
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep the line from being read as the
        // declaration of a function.
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        try {
            Project& project = OpenXml(content);
            project.GetManager().GetObjectManager().CheckObjects();
            // Once a file has opened and passed the check, refusing is no longer allowed: the
            // saved form must open again. A throw here is reported by the macro and does not reach
            // the catch below.
            EXPECT_NO_THROW(OpenXml(SaveXml(project.GetManager())));
        } catch (const std::exception& error) {
            // Refused is fine, with a message; crashing is not.
            EXPECT_STRNE(error.what(), "");
        }
        ++count;
    }
    // With an empty directory the loop would pass without opening a file, so a minimum is asked
    // for. The table writes 16 seeds.
    EXPECT_GE(count, 10u) << "the seeds are missing; run the test with MW_UPDATE_FUZZ_CORPUS=1";
}

TEST_F(DamagedFileTest, DestroyingALocationWithSeveralHaulsOnItLeavesAWholeModel)
{
    // This works on the fixture's own model, without damaged text. Both cuts lie on this location
    // and the hauls start there, so one call removes several objects that refer to each other.
    InTransaction([&] { a->Destroy(); });
    // The fill lies on the other location and survives, but it must not keep pointers to the hauls
    // that went.
    EXPECT_TRUE(fill->incomingHauls().empty());
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
    EXPECT_NO_THROW(OpenXml(SaveXml()));
}

}  // namespace
}  // namespace mw::domain::test

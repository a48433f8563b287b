/*
 * Checks what a task looks like after its archive text is read back, and which rules CheckObject
 * enforces. Most tests save the fixture's project as XML, change the text inside a single object's
 * element, open the result and find the task again by its id, because the reopened project has
 * objects of its own. The text helpers depend on the exact form the archive is written in and
 * throw when a snippet is not found, so a changed format shows up as an error and not as an edit
 * without effect. The remaining tests damage live tasks directly or destroy the objects a task
 * refers to.
 */
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "domain/scheduling/Resource.h"
#include "serialization/ObjectManager.h"

namespace mw::domain::test {
namespace {

// The timing test below spells out this start, the one-hour duration and the resulting 09:00
// finish as archive text, so these constants and those strings have to change together.
const date::Date kValidationStart(2024, 1, 8, 8, 0, 0);
const date::TimeDuration kHour = date::Seconds(3600);

/// The archive text with `from` replaced by `to` inside the element of the object `id`.
std::string EditObjectElement(const std::string& xml, const serialization::ObjectIdType& id, const std::string& from,
                              const std::string& to)
{
    // The search starts at the object's id and must hit before the next closing tag of a domain
    // object. Without that limit an absent snippet could match in a later object and change the
    // wrong one. Only the first match is replaced.
    const std::size_t begin = xml.find("objectId=\"" + boost::uuids::to_string(id) + "\"");
    if (begin == std::string::npos) {
        throw std::invalid_argument("object not in the archive");
    }
    const std::size_t end = xml.find("</mw__domain__", begin);
    const std::size_t at = xml.find(from, begin);
    if (at == std::string::npos || at > end) {
        throw std::invalid_argument("not in the object's element: " + from);
    }
    return xml.substr(0, at) + to + xml.substr(at + from.size());
}

/// Every occurrence of `from` replaced inside the element of the object `id`.
std::string EditAllInObjectElement(std::string xml, const serialization::ObjectIdType& id, const std::string& from,
                                   const std::string& to)
{
    // The first replacement stands outside the loop, so a snippet that does not occur at all still
    // throws to the caller.
    xml = EditObjectElement(xml, id, from, to);
    // Runs until the helper finds nothing more, which it reports by throwing. `to` must not
    // contain `from`, or each pass would create a new match and the loop would not end.
    for (;;) {
        try {
            xml = EditObjectElement(xml, id, from, to);
        } catch (const std::invalid_argument&) {
            return xml;
        }
    }
}

std::string Field(const std::string& name, const std::string& type, const std::string& value)
{
    // The result must equal the archive's own text character for character, since it also serves
    // as a search pattern. An empty value gives an element without content, which is how a test
    // blanks a date or duration.
    return "<" + name + " type=\"" + type + "\">" + value + "</" + name + ">";
}

std::string Reference(const std::string& name, const Object* object)
{
    // A null object is written as a default-constructed id, so the same helper can clear a
    // reference.
    return Field(name, "uuid", boost::uuids::to_string(object ? object->GetObjectId() : serialization::ObjectIdType{}));
}

/// Fields added at the head of an element: every task writes an empty WBS first.
std::string AddFields(const std::string& xml, const serialization::ObjectIdType& id, const std::string& fields)
{
    // The anchor is put back in front of the new fields, so a second call on the same element
    // still finds it. The added fields therefore precede the current ones such as material.
    const std::string anchor = Field("WBS", "string", "");
    return EditObjectElement(xml, id, anchor, anchor + fields);
}

Task* FindTask(Project& project, const serialization::ObjectIdType& id)
{
    // The result is null both for an unknown id and for an object that is not a task, so callers
    // assert on it before use.
    return dynamic_cast<Task*>(project.GetManager().GetObjectManager().GetObject(id));
}

// Gives each test a committed task of one hour with a material and a location, plus a spare
// material to switch to. The pointers belong to the project in which they were created; after
// reopening, compare ids and not addresses.
class TaskValidationTest : public DomainTest {
protected:
    void SetUp() override
    {
        InTransaction([&] {
            first = &Create<Material>(GetProject());
            second = &Create<Material>(GetProject());
            location = &Create<Location>(GetProject());
            task = &Create<Task>(*GetProject().rootTask(), first, location);
            // The start is set before the duration, which completes the timing with a finish at
            // 09:00.
            task->startTime.Set(kValidationStart);
            task->duration.Set(kHour);
        });
    }

    Material* first = nullptr;
    Material* second = nullptr;
    Location* location = nullptr;
    Task* task = nullptr;
};

TEST_F(TaskValidationTest, OlderFieldNamesRestoreIntoTheirProperties)
{
    // `edit` turns the current archive text into an older form, and `check` looks at the restored
    // task.
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> edit;
        std::function<void(const Project&, const Task&)> check;
    };
    const auto id = task->GetObjectId();
    const Case cases[] = {
        {"materialType instead of material",
         [&](const std::string& xml) {
             // The current element is replaced, not supplemented, so the older name is the only
             // source of the material.
             return EditObjectElement(xml, id, Reference("material", first), Reference("materialType", second));
         },
         [&](const Project&, const Task& t) { EXPECT_EQ(t.material()->GetObjectId(), second->GetObjectId()); }},
        {"materialType wins over quantityType and material",
         [&](const std::string& xml) {
             // Three names compete here: quantityType and the untouched material both name
             // `first`, so only materialType can lead to `second`.
             return AddFields(xml, id, Reference("materialType", second) + Reference("quantityType", first));
         },
         [&](const Project&, const Task& t) { EXPECT_EQ(t.material()->GetObjectId(), second->GetObjectId()); }},
        {"materialTypeBasedId", [&](const std::string& xml) { return AddFields(xml, id, Field("materialTypeBasedId", "int32", "7")); },
         [](const Project&, const Task& t) { EXPECT_EQ(t.materialBasedId(), 7); }},
        {"resourcePriority", [&](const std::string& xml) { return AddFields(xml, id, Field("resourcePriority", "int32", "800")); },
         [](const Project&, const Task& t) { EXPECT_EQ(t.priority(), 800); }},
        {"maximizeUsage", [&](const std::string& xml) { return AddFields(xml, id, Field("maximizeUsage", "bool", "false")); },
         [](const Project&, const Task& t) { EXPECT_FALSE(t.mustHaul.GetStored()); }},
        {"isDurationCalculated",
         [&](const std::string& xml) {
             // The current field is set to false first; otherwise its stored true would satisfy
             // the check even if the older field were ignored.
             return AddFields(EditObjectElement(xml, id, Field("autoDuration", "bool", "true"),
                                                Field("autoDuration", "bool", "false")),
                              id, Field("isDurationCalculated", "bool", "true"));
         },
         [](const Project&, const Task& t) { EXPECT_TRUE(t.autoDuration.GetStored()); }},
        {"haulPriority", [&](const std::string& xml) { return AddFields(xml, id, Field("haulPriority", "int32", "1")); },
         [](const Project&, const Task& t) { EXPECT_EQ(t.haulConstraint.GetStored(), TaskHaulConstraint::Prevent); }},
        {"LSP1 and LSP2",
         [&](const std::string& xml) {
             // The two values differ, so a mix-up of before and after would be noticed: 2 hours
             // are 7200 seconds, 30 minutes are 1800.
             return AddFields(xml, id, Field("LSP1", "duration", "02:00:00") + Field("LSP2", "duration", "00:30:00"));
         },
         [](const Project&, const Task& t) {
             EXPECT_EQ(t.localStockPileBefore(), date::Seconds(7200));
             EXPECT_EQ(t.localStockPileAfter(), date::Seconds(1800));
         }},
        {"ASAP false",
         [&](const std::string& xml) {
             // The stored constraint type is changed from -1 to 1 beforehand, so the older flag
             // has a different value to override.
             return AddFields(EditObjectElement(xml, id, Field("constraintType", "int32", "-1"),
                                                Field("constraintType", "int32", "1")),
                              id, Field("ASAP", "bool", "false"));
         },
         [](const Project&, const Task& t) { EXPECT_EQ(t.constraintType(), Task::ConstraintType::NO_CONSTRAINT); }},
        {"ASAP true", [&](const std::string& xml) { return AddFields(xml, id, Field("ASAP", "bool", "true")); },
         [](const Project&, const Task& t) {
             EXPECT_EQ(t.constraintType(), Task::ConstraintType::AS_SOON_AS_POSSIBLE);
         }},
    };
    // Saved once; each case edits a copy of the same text, so edits do not add up.
    const std::string xml = SaveXml();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& reopened = OpenXml(c.edit(xml));
        const Task* restored = FindTask(reopened, id);
        ASSERT_NE(restored, nullptr);
        c.check(reopened, *restored);
    }
}

TEST_F(TaskValidationTest, OlderResourceFieldRestoresTheUnits)
{
    const Resource* resource = InTransaction([&] {
        Resource& r = Create<Resource>(GetProject());
        task->SetResourceUnits(&r, 2.0);
        return &r;
    });
    const std::string xml = SaveXml();
    // The container and each of its elements carry the field's name.
    const std::string older = EditAllInObjectElement(xml, task->GetObjectId(), "resourceUnits", "resourceTypes");
    Project& reopened = OpenXml(older);
    const Task* restored = FindTask(reopened, task->GetObjectId());
    ASSERT_NE(restored, nullptr);
    // An assertion, because the next lines dereference begin(), which an empty map does not allow.
    ASSERT_EQ(restored->resourceUnits().size(), 1u);
    EXPECT_EQ(restored->resourceUnits().begin()->first->GetObjectId(), resource->GetObjectId());
    EXPECT_EQ(restored->resourceUnits().begin()->second, 2.0);
}

TEST_F(TaskValidationTest, ValidationCompletesAMissingTimingValue)
{
    const auto id = task->GetObjectId();
    const std::string xml = SaveXml();
    const std::string duration = Field("duration", "duration", "01:00:00");
    const std::string finish = Field("finishTime", "date", "2024-01-08T09:00:00");
    const std::string start = Field("startTime", "date", "2024-01-08T08:00:00");
    struct Case {
        const char* name;
        std::string from;
        std::string to;
    };
    // Any two of the three values determine the third: 08:00 plus one hour is 09:00, the gap
    // between them is one hour, and 09:00 less one hour is 08:00. All rows therefore expect the
    // same result.
    const Case cases[] = {
        {"no duration", duration, Field("duration", "duration", "")},
        {"no finish", finish, Field("finishTime", "date", "")},
        {"no start", start, Field("startTime", "date", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& reopened = OpenXml(EditObjectElement(xml, id, c.from, c.to));
        const Task* restored = FindTask(reopened, id);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->startTime(), kValidationStart);
        EXPECT_EQ(restored->finishTime(), kValidationStart + kHour);
        EXPECT_EQ(restored->duration(), kHour);
    }
}

TEST_F(TaskValidationTest, ValidationGivesAMaterialAndALocation)
{
    const auto id = task->GetObjectId();
    // Read before saving, because restoring the task hands out a new number from this material and
    // raises its counter.
    const int numbered = GetProject().nullMaterial()->lastTaskId();
    std::string xml = SaveXml();
    xml = EditObjectElement(xml, id, Reference("material", first), Reference("material", nullptr));
    xml = EditObjectElement(xml, id, Reference("location", location), Reference("location", nullptr));
    Project& reopened = OpenXml(xml);
    Task* restored = FindTask(reopened, id);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->material(), reopened.nullMaterial());
    // The number given under the former material does not carry over; the task takes the next one,
    // so a counter at 3 would give 4 to both task and material.
    EXPECT_EQ(restored->materialBasedId(), numbered + 1);
    EXPECT_EQ(reopened.nullMaterial()->lastTaskId(), numbered + 1);
    EXPECT_EQ(restored->location(), reopened.rootLocation());
    // Setting the reference is not enough: the location must list the task among its objects as
    // well.
    EXPECT_EQ(reopened.rootLocation()->objects().count(restored), 1u);
}

TEST_F(TaskValidationTest, ValidationDropsIncomingHaulsThatCannotBeLaidOut)
{
    // Without a route a haul connects only tasks on one location.
    auto [kept, dropped, destination] = InTransaction([&] {
        Location& elsewhere = Create<Location>(GetProject());
        // CreateHaul dereferences the station range of both tasks, and the fixture's task was
        // created without one. This gives it stations 0 to 10.
        task->intervals.Set(QuantityIntervalMap{std::make_pair(QuantityInterval::right_open(0.0, 10.0), 1.0)});
        Task& near = Create<Task>(*GetProject().rootTask(), first, location, 20.0, 30.0, 10.0);
        Task& far = Create<Task>(*GetProject().rootTask(), first, &elsewhere, 20.0, 30.0, 10.0);
        Task& target = Create<Task>(*GetProject().rootTask(), second, location, 40.0, 50.0, 10.0);
        Haul* good = &CreateHaul(near, target, 2.0);
        // The only haul whose ends lie on different locations; the other two stay on the fixture's
        // location.
        Haul* bad = &CreateHaul(far, target, 3.0);
        CreateHaul(*task, target, 1.0);
        // Ids are returned and not pointers, as the tasks and hauls are looked up in the reopened
        // project.
        return std::make_tuple(good->GetObjectId(), bad->GetObjectId(), target.GetObjectId());
    });
    Project& reopened = RoundTrip();
    const Task* restored = FindTask(reopened, destination);
    ASSERT_NE(restored, nullptr);
    // Three hauls were stored and one is dropped. The size is asserted before the first entry is
    // read, and that entry shows that the good haul kept its place.
    ASSERT_EQ(restored->incomingHauls().size(), 2u);
    EXPECT_EQ(restored->incomingHauls()[0]->GetObjectId(), kept);
    EXPECT_EQ(reopened.GetManager().GetObjectManager().GetObject(dropped), nullptr);
}

TEST_F(TaskValidationTest, IntervalsRestoreByAddingTheStoredTriples)
{
    const Task* empty = InTransaction([&] { return &Create<Task>(*GetProject().rootTask(), first, location); });
    // One stored entry is a nested container with lower bound, upper bound and density, in that
    // order and all under the same name.
    const auto triple = [](const char* lower, const char* upper, const char* density) {
        return "<intervals type=\"container\">" + Field("intervals", "double", lower) +
               Field("intervals", "double", upper) + Field("intervals", "double", density) + "</intervals>";
    };
    // Densities add up where ranges overlap: 2 on 0 to 10 and 1 on 5 to 15 give 2, 3 and 1 on
    // three pieces of 5. The last triple has an empty range, so its density of 4 must leave no
    // trace.
    const std::string stored = "<intervals type=\"container\">" + triple("0", "10", "2") + triple("5", "15", "1") +
                               triple("10", "10", "4") + "</intervals>";
    Project& reopened = OpenXml(
        EditObjectElement(SaveXml(), empty->GetObjectId(), "<intervals type=\"container\"></intervals>", stored));
    const Task* restored = FindTask(reopened, empty->GetObjectId());
    ASSERT_NE(restored, nullptr);
    QuantityIntervalMap expected;
    expected.add(std::make_pair(QuantityInterval::right_open(0.0, 5.0), 2.0));
    expected.add(std::make_pair(QuantityInterval::right_open(5.0, 10.0), 3.0));
    expected.add(std::make_pair(QuantityInterval::right_open(10.0, 15.0), 1.0));
    EXPECT_EQ(restored->intervals(), expected);
}

TEST_F(TaskValidationTest, StoredSetsAreSortedByObjectId)
{
    InTransaction([&] {
        // Six entries can be arranged in 720 ways, so a sorted result is unlikely to come about by
        // chance.
        for (int i = 0; i < 6; ++i) {
            task->SetHaulAllowed(&CreateTopTask(GetProject()), false);
        }
    });
    const std::string xml = SaveXml();
    // Saving again without a change must give identical text.
    EXPECT_EQ(SaveXml(), xml);
    const std::size_t element = xml.find("objectId=\"" + boost::uuids::to_string(task->GetObjectId()) + "\"");
    const std::size_t begin = xml.find("<haulExceptions type=\"container\">", element);
    // The line break and indentation belong to the pattern because the entries' closing tags carry
    // the same name; without them the search would stop at the first entry.
    const std::size_t end = xml.find("\n    </haulExceptions>", begin);
    std::vector<std::string> ids;
    const std::string open = "<haulExceptions type=\"uuid\">";
    // When no entry is left, find returns npos, the largest value, which also ends the loop.
    for (std::size_t at = xml.find(open, begin); at < end; at = xml.find(open, at + 1)) {
        // An id in text form is 36 characters long. With fixed length and uniform digits,
        // comparing the texts orders the ids.
        ids.push_back(xml.substr(at + open.size(), 36));
    }
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

// The expected errors are the literal text of the failing conditions, so rewording a condition in
// CheckObject requires the same change here.
TEST_F(TaskValidationTest, CheckObjectNamesTheFirstBrokenRule)
{
    struct Case {
        const char* name;
        std::function<void(Task& leaf, Task& sum)> damage;
        const char* error;  // null: the checks pass
    };
    const date::TimeDuration day = date::Seconds(86400);
    const Case cases[] = {
        {"consistent", [](Task&, Task&) {}, nullptr},
        {"only a start",
         [](Task& leaf, Task&) {
             // Assign stores a value without adjusting the others, unlike Set, which would repair
             // the damage at once. Both values have to go, since a start with just one of them is
             // not an allowed combination.
             leaf.duration.Assign(date::TimeDuration());
             leaf.finishTime.Assign(date::Date());
         },
         nullptr},
        {"start and finish without duration", [](Task& leaf, Task&) { leaf.duration.Assign(date::TimeDuration()); },
         "(startTime().IsValid() && finishTime().IsValid() && duration().IsValid()) || (startTime().IsValid() && "
         "!finishTime().IsValid() && !duration().IsValid()) || (!startTime().IsValid() && finishTime().IsValid() "
         "&& !duration().IsValid()) || (!startTime().IsValid() && !finishTime().IsValid() && duration().IsValid()) "
         "|| (!startTime().IsValid() && !finishTime().IsValid() && !duration().IsValid())"},
        {"duration off the calendar", [](Task& leaf, Task&) { leaf.duration.Assign(date::Seconds(7200)); },
         "calendar()->GetWorkTimeBetween(startTime(), finishTime()) == duration()"},
        {"leaf a day before its parent",
         [&](Task& leaf, Task&) {
             // Both ends move, so the leaf still spans one hour. The sum keeps its start on 8
             // January and the leaf now begins on 7 January.
             leaf.startTime.Assign(leaf.startTime() - day);
             leaf.finishTime.Assign(leaf.finishTime() - day);
         },
         "!startTime().IsValid() || startTime() >= taskParent()->startTime()"},
        {"negative completion", [](Task& leaf, Task&) { leaf.completion.Assign(-0.5); }, "completion() >= 0"},
        {"not registered at its location",
         [](Task& leaf, Task&) { leaf.location()->objects.GetMutable().erase(&leaf); },
         "objects.find(const_cast<Task*>(this)) != objects.end()"},
        {"no calendar", [](Task& leaf, Task&) { leaf.calendar.Assign(nullptr); },
         "calendar() && GetInternal(calendar)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Never committed: the damage rolls back with the transaction.
        serialization::Transaction transaction(Transactions());
        Task* sum = &CreateTopTask(GetProject());
        Task* leaf = &Create<Task>(*sum, first, location);
        // Set is used here so that leaf and sum are consistent before the damage; otherwise
        // another rule might be reported first.
        leaf->startTime.Set(kValidationStart);
        leaf->duration.Set(kHour);
        c.damage(*leaf, *sum);
        if (c.error == nullptr) {
            EXPECT_NO_THROW(leaf->CheckObject());
        } else {
            try {
                leaf->CheckObject();
                // Unlike FAIL, this records the failure without leaving the function, so the
                // remaining cases still run.
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), c.error);
            }
        }
    }
}

TEST_F(TaskValidationTest, CheckObjectOfASumTaskWantsTheChildrensSpan)
{
    InTransaction([&] {
        Task& sum = CreateTopTask(GetProject());
        Task& leaf = Create<Task>(sum, first, location);
        leaf.startTime.Set(kValidationStart);
        leaf.duration.Set(kHour);
        EXPECT_NO_THROW(sum.CheckObject());
        // Wider than its child but consistent in itself: only the span check catches it.
        sum.startTime.Assign(kValidationStart - kHour);
        // The sum now runs from 07:00 for two hours to the unchanged 09:00, while its child starts
        // at 08:00.
        sum.duration.Assign(kHour + kHour);
        try {
            sum.CheckObject();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "startTime() == timing.first");
        }
        // This transaction is committed, unlike those in the test above, so the sum gets its
        // matching values back first.
        sum.startTime.Assign(kValidationStart);
        sum.duration.Assign(kHour);
    });
}

TEST_F(TaskValidationTest, TheTaskFollowsWhatItRefersTo)
{
    const auto id = task->GetObjectId();
    // Looks the task up by id, because its pointer must not be used once the task may have been
    // destroyed.
    auto alive = [&] { return Manager().GetObjectManager().GetObject(id) != nullptr; };

    Calendar* calendar = InTransaction([&] {
        Calendar* made = CreateCalendar(GetProject());
        task->calendar.Set(made);
        return made;
    });
    ASSERT_EQ(task->calendar(), calendar);
    // Losing the calendar does not end the task; it falls back to the project's null calendar, as
    // a task may not be without one.
    InTransaction([&] { calendar->Destroy(); });
    EXPECT_EQ(task->calendar(), GetProject().nullCalendar());

    const Resource* resource = InTransaction([&] {
        Resource& r = Create<Resource>(GetProject());
        task->SetResourceUnits(&r, 2.0);
        return &r;
    });
    ASSERT_EQ(task->resourceUnits().count(resource), 1u);
    // The object was created non-const and is only held through a const pointer, so casting the
    // const away is valid.
    InTransaction([&] { const_cast<Resource*>(resource)->Destroy(); });
    EXPECT_TRUE(task->resourceUnits().empty());

    // A location takes its tasks with it. This step follows the calendar and resource steps
    // because they still need the task.
    InTransaction([&] { location->Destroy(); });
    EXPECT_FALSE(alive());

    // The first task is gone, so a second one shows the same for materials. It is given no
    // location, so it does not depend on the destroyed one.
    Task* other = InTransaction([&] { return &Create<Task>(*GetProject().rootTask(), second, nullptr); });
    // The id is copied while the task still exists; afterwards it is the only way to ask for it.
    const auto otherId = other->GetObjectId();
    InTransaction([&] { second->Destroy(); });
    EXPECT_EQ(Manager().GetObjectManager().GetObject(otherId), nullptr);
}

}  // namespace
}  // namespace mw::domain::test

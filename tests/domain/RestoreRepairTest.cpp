/*
 * Damages one value at a time in a saved project, reopens it and checks that loading repairs the
 * value and notes the repair. The fixture builds a small project with named objects whose values
 * appear in the saved text. Each case names an object, the text to replace, a check of the
 * reopened project and the one note expected. Numbers that are not finite or out of range are
 * tested first, then unknown enumerators.
 */
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/locations/ActualHaul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectManager.h"
#include "DomainTestUtils.h"
#include "TaskTestUtils.h"

namespace mw::domain::test {
namespace {

class RestoreRepairTest : public DomainTest {
protected:
    RestoreRepairTest()
    {
        InTransaction([&] {
            Project& project = GetProject();
            // Names set here return in the expected notes, and numbers set here are the texts that
            // the cases replace, so a change has to be carried over to the tables below.
            project.SetName("Dam");
            project.maximumHaulDistance.Set(900.0);
            location = &Create<Location>(project);
            location->SetName("Road");
            location->SetCenterlinePoint(0.0, 0.0, 0.0);
            location->SetCenterlinePoint(200.0, 200.0, 0.0);
            Material& earth = Create<Material>(project);
            earth.SetName("Earth");
            resource = &Create<Resource>(project);
            resource->SetName("Digger");
            haulResource = &Create<HaulResource>(project);
            haulResource->SetName("Truck");
            calendar = &Create<Calendar>(project);
            calendar->SetName("Site");
            // A quantity of 500 spread over stations 0 to 100 is a density of 5, the number that
            // the density case replaces.
            task = &Create<Task>(*project.rootTask(), &earth, location, 0.0, 100.0, 500.0);
            task->SetName("Cut");
            // The offset is also 5, but it is saved under another field name, so replacing the
            // density does not touch it.
            task->offset.Set(5.0);
            task->completion.Set(0.5);
            task->SetResourceUnits(resource, 2.0);
            Task& other = Create<Task>(*project.rootTask(), &earth, location, 100.0, 200.0, 500.0);
            other.SetName("Fill");
            dependency = &CreateDependency(*task, other, false);
            dependency->SetName("Link");
            haul = &CreateHaul(*task, other, 100.0);
            usageBreak = &Create<UsageBreak>(*location);
            usageBreak->SetName("Closure");
            usageBreak->startStation.Set(10.0);
            usageBreak->endStation.Set(20.0);
            actualHaul = &Create<ActualHaul>(project, geometry::Point{0.0, 0.0}, geometry::Point{10.0, 0.0}, 8.0, earth,
                                             300.0, date::Date(), date::Date());
            actualHaul->SetName("Load");
        });
    }

    /// The object of the reopened project with the id of `original`.
    template <class T>
    static T& Find(Project& reopened, const T& original)
    {
        // Object ids survive saving and loading, so the id of the original finds its counterpart,
        // which is a different object in another project.
        auto* found = dynamic_cast<T*>(reopened.GetManager().GetObjectManager().GetObject(original.GetObjectId()));
        if (found == nullptr) {
            // Throwing names the missing object and ends the test, where a null reference would
            // crash it.
            throw std::runtime_error("not reopened: " + original.GetName());
        }
        return *found;
    }

    // Produces the text of one saved field. It has to match the saved form exactly, including the
    // type and the way a number is printed, or there is nothing to replace.
    static std::string Field(const std::string& name, const std::string& type, const std::string& value)
    {
        return "<" + name + " type=\"" + type + "\">" + value + "</" + name + ">";
    }

    static const std::vector<std::string>& Repairs(const Project& reopened)
    {
        return reopened.GetManager().GetObjectManager().GetRepairs();
    }

    // These point into the original project and stay useful after reopening, because their ids
    // lead to the reopened objects.
    Location* location = nullptr;
    Resource* resource = nullptr;
    HaulResource* haulResource = nullptr;
    Calendar* calendar = nullptr;
    Task* task = nullptr;
    Dependency* dependency = nullptr;
    UsageBreak* usageBreak = nullptr;
    ActualHaul* actualHaul = nullptr;
    Haul* haul = nullptr;
};

/// One damage of a saved file: `from` becomes `to` inside the element of `object`; `check`
/// looks at the reopened project, `note` is the one repair note expected.
struct DamageCase {
    const Object* object;
    std::string from;
    std::string to;
    // The project passed in is the reopened one; a check that read the pointers of the fixture
    // directly would see the undamaged originals.
    std::function<void(Project&)> check;
    std::string note;
};

TEST_F(RestoreRepairTest, NumbersOutOfTheirRangeAreRepairedAndNoted)
{
    const std::string xml = SaveXml();
    // The undamaged file must load without notes; otherwise a note found later could not be put
    // down to the damage.
    ASSERT_TRUE(Repairs(OpenXml(xml)).empty());
    const auto number = [](const std::string& name, const std::string& value) {
        return Field(name, "double", value);
    };
    // What happens depends on the kind of value. An optional number is removed, a required one
    // gets its default, and an interval or resource entry is dropped. The haul with an infinite
    // quantity disappears as a whole, and its note is given under the task that receives it. The
    // default speed is 100 / 9, about 11.11; the note prints it with one digit fewer than the file
    // does.
    const std::vector<DamageCase> cases{
        {&GetProject(), number("maximumHaulDistance", "900"), number("maximumHaulDistance", "nan"),
         [](Project& p) { EXPECT_EQ(p.maximumHaulDistance(), std::nullopt); },
         "Project \"Dam\": invalid maximumHaulDistance nan removed"},
        {&GetProject(), number("stationResolution", "20"), number("stationResolution", "inf"),
         [](Project& p) { EXPECT_EQ(p.stationResolution(), 20.0); },
         "Project \"Dam\": invalid stationResolution inf replaced by 20"},
        {haulResource, number("speed", "11.111111111111111"), number("speed", "-3"),
         [&](Project& p) { EXPECT_EQ(Find(p, *haulResource).speed(), 100.0 / 9.0); },
         "HaulResource \"Truck\": invalid speed -3 replaced by 11.11111111111111"},
        {haulResource, Field("maxDistance", "null", ""), number("maxDistance", "-inf"),
         [&](Project& p) { EXPECT_EQ(Find(p, *haulResource).maxDistance(), std::nullopt); },
         "HaulResource \"Truck\": invalid maxDistance -inf removed"},
        {task, number("offset", "5"), number("offset", "nan"), [&](Project& p) { EXPECT_EQ(Find(p, *task).offset(), 0.0); },
         "Task \"Cut\": invalid offset nan replaced by 0"},
        {task, number("completion", "0.5"), number("completion", "inf"),
         [&](Project& p) { EXPECT_EQ(Find(p, *task).completion(), 0.0); },
         "Task \"Cut\": invalid completion inf replaced by 0"},
        {task, Field("maximumHaulDistance", "null", ""), number("maximumHaulDistance", "-5"),
         [&](Project& p) { EXPECT_EQ(Find(p, *task).maximumHaulDistance(), std::nullopt); },
         "Task \"Cut\": invalid maximumHaulDistance -5 removed"},
        {task, Field("intervals", "double", "100"), Field("intervals", "double", "nan"),
         [&](Project& p) { EXPECT_TRUE(Find(p, *task).GetIntervals().empty()); },
         "Task \"Cut\": invalid interval [0, nan) dropped"},
        {task, Field("intervals", "double", "5"), Field("intervals", "double", "inf"),
         [&](Project& p) {
             const QuantityIntervalMap& read = Find(p, *task).GetIntervals();
             // A bad density costs only the density: the interval from 0 to 100 remains with 0,
             // while a bad limit in the case before drops the interval. The assertion leaves just
             // this lambda, so begin() is not read on an empty map.
             ASSERT_EQ(read.iterative_size(), 1u);
             EXPECT_EQ(boost::icl::upper(read.begin()->first), 100.0);
             EXPECT_EQ(read.begin()->second, 0.0);
         },
         "Task \"Cut\": invalid density of [0, 100) inf replaced by 0"},
        {task, Field("resourceUnits", "double", "2"), Field("resourceUnits", "double", "nan"),
         [&](Project& p) { EXPECT_TRUE(Find(p, *task).resourceUnits().empty()); },
         "Task \"Cut\": invalid resourceUnits nan of Resource \"Digger\" dropped"},
        {resource, Field("maxUnits", "null", ""), Field("maxUnits", "int32", "-2"),
         [&](Project& p) { EXPECT_EQ(Find(p, *resource).maxUnits(), std::nullopt); },
         "Resource \"Digger\": invalid maxUnits -2 removed"},
        {usageBreak, number("startStation", "10"), number("startStation", "nan"),
         [&](Project& p) { EXPECT_EQ(Find(p, *usageBreak).startStation(), 0.0); },
         "UsageBreak \"Closure\": invalid startStation nan replaced by 0"},
        {usageBreak, number("endStation", "20"), number("endStation", "-inf"),
         [&](Project& p) { EXPECT_EQ(Find(p, *usageBreak).endStation(), 0.0); },
         "UsageBreak \"Closure\": invalid endStation -inf replaced by 0"},
        {actualHaul, number("distance", "300"), number("distance", "nan"),
         [&](Project& p) { EXPECT_EQ(Find(p, *actualHaul).distance(), 0.0); },
         "ActualHaul \"Load\": invalid distance nan replaced by 0"},
        {haul, number("quantity", "100"), number("quantity", "inf"),
         [&](Project& p) { EXPECT_EQ(p.GetManager().GetObjectManager().GetObject(haul->GetObjectId()), nullptr); },
         "Task \"Fill\": incoming haul removed: the haul holds numbers that are not finite"},
        {calendar, number("hoursPerWorkDay", "24"), number("hoursPerWorkDay", "nan"),
         [&](Project& p) { EXPECT_EQ(Find(p, *calendar).hoursPerWorkDay(), 24.0); },
         "Calendar \"Site\": invalid hoursPerWorkDay nan replaced by 24"},
        {calendar, number("hoursPerWorkYear", "8760"), number("hoursPerWorkYear", "-1"),
         [&](Project& p) { EXPECT_EQ(Find(p, *calendar).hoursPerWorkYear(), 8760.0); },
         "Calendar \"Site\": invalid hoursPerWorkYear -1 replaced by 8760"},
    };
    // Matches nan or inf, with or without a sign, as the complete text of an element, so names
    // that contain these letters do not count.
    const std::regex special(">[-+]?(nan|inf)<");
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.note);
        // The replacement is confined to the element of one object because field names repeat:
        // both the project and the task have a maximumHaulDistance. Starting from the same
        // undamaged text keeps the damages from adding up.
        Project& reopened = OpenXml(ReplaceInObjectElement(xml, c.object->GetObjectId(), c.from, c.to));
        c.check(reopened);
        // Comparing the whole list proves that the damage caused this note and no further ones.
        EXPECT_EQ(Repairs(reopened), std::vector<std::string>{c.note});
        // Saving the repaired project again must not write the bad number back, which would happen
        // if it lingered anywhere in the saved data.
        EXPECT_FALSE(std::regex_search(SaveXml(reopened.GetManager()), special));
    }
}

TEST_F(RestoreRepairTest, EnumeratorsOutsideTheirEnumerationKeepTheDefaultAndAreNoted)
{
    const std::string xml = SaveXml();
    // The replacements lie outside the known enumerators on both sides, such as 99 and -7. The
    // notes say ignored, not replaced, because the value from the file is skipped and the property
    // keeps what it had before.
    const std::vector<DamageCase> cases{
        {task, Field("constraintType", "int32", "-1"), Field("constraintType", "int32", "99"),
         [&](Project& p) { EXPECT_EQ(Find(p, *task).constraintType(), TaskConstraintType::NO_CONSTRAINT); },
         "Task \"Cut\": unknown constraintType 99 ignored"},
        {task, Field("haulConstraint", "int32", "0"), Field("haulConstraint", "int32", "-7"),
         [&](Project& p) { EXPECT_EQ(Find(p, *task).haulConstraint(), TaskHaulConstraint::None); },
         "Task \"Cut\": unknown haulConstraint -7 ignored"},
        {dependency, Field("type", "int32", "2"), Field("type", "int32", "4"),
         [&](Project& p) { EXPECT_EQ(Find(p, *dependency).type(), DependencyType::StartFinish); },
         "Dependency \"Link\": unknown type 4 ignored"},
        {location, Field("haulDirection", "int32", "0"), Field("haulDirection", "int32", "3"),
         [&](Project& p) { EXPECT_EQ(Find(p, *location).haulDirection(), Location::Direction::TWO_WAY); },
         "Location \"Road\": unknown haulDirection 3 ignored"},
        {&GetProject(), Field("firstDayOfWeek", "uint8", "0"), Field("firstDayOfWeek", "uint8", "9"),
         [](Project& p) { EXPECT_EQ(p.firstDayOfWeek(), date::SUN); },
         "Project \"Dam\": unknown firstDayOfWeek 9 ignored"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.note);
        Project& reopened = OpenXml(ReplaceInObjectElement(xml, c.object->GetObjectId(), c.from, c.to));
        c.check(reopened);
        // One note per case also shows that ignoring the enumerator does not disturb the loading
        // of the other fields.
        EXPECT_EQ(Repairs(reopened), std::vector<std::string>{c.note});
    }
}

}  // namespace
}  // namespace mw::domain::test

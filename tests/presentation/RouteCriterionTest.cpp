/*
 * Checks which hauls a RouteCriterion lets through, and whether its fields survive undo, cloning
 * and saving. The fixture builds one small road network with four hauls and puts the criterion
 * under an object filter for the haul class. The tests change the criterion inside transactions
 * and then ask IsPresent directly, so the answers come from the criterion alone and not from the
 * filter around it.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "FilterTestUtils.h"

namespace mw::presentation::test {
namespace {

using domain::Haul;
using domain::Intersection;
using domain::Location;
using domain::Task;
using Direction = RouteCriterion::Direction;

/// main (motorway) and ramp (gravel), joined twice:
///   junction: main 10 -> ramp 0, loop: ramp 100 -> main 300.
/// Tasks on main: a [0, 80) centre 40, c [150, 250) centre 200, e [350, 450) centre 400.
/// Hauls: a->c and c->a along main only; a->e runs main 40->10, ramp 0->100, main 300->400;
/// e->a runs the same way back.
class RouteCriterionTest : public FilterTestBase {
protected:
    // The order follows the references: locations come before the intersections that join them,
    // tasks before the hauls between them, and the object filter before the criterion that hangs
    // under it.
    void SetUp() override
    {
        InTransaction([this] {
            const domain::Material& sand = NewMaterial("sand");
            m_main = &NewLocation("main");
            m_main->roadClass.Set("motorway");
            m_ramp = &NewLocation("ramp");
            m_ramp->roadClass.Set("gravel");
            m_junction = &Announce(new Intersection(*m_main, 10.0, *m_ramp, 0.0, 0.0, true));
            m_loop = &Announce(new Intersection(*m_ramp, 100.0, *m_main, 300.0, 0.0, true));
            Task& a = NewTask("a", sand, *m_main, 0.0, 80.0);
            Task& c = NewTask("c", sand, *m_main, 150.0, 250.0);
            Task& e = NewTask("e", sand, *m_main, 350.0, 450.0);
            m_ac = &NewHaul(a, c);
            m_ca = &NewHaul(c, a);
            // Each crossing is listed twice, once per side: true stands for the first location
            // given to the intersection, false for the second. So a->e reads main 10, ramp 0, ramp
            // 100, main 300, and e->a lists the same four entries in reverse.
            m_ae = &NewHaul(a, e, {{m_junction, true}, {m_junction, false}, {m_loop, true}, {m_loop, false}});
            m_ea = &NewHaul(e, a, {{m_loop, false}, {m_loop, true}, {m_junction, false}, {m_junction, true}});
            m_task = &a;
            Filter& filter = NewFilter();
            m_objectFilter = filter.MakeFilterForClass(Haul::GetStaticClassId());
            m_criterion = &Announce(new RouteCriterion(*m_objectFilter));
        });
    }

    // One complete set of criterion fields. The defaults name no object and leave road classes out
    // of play, and the constructor is not explicit so that a table row can write just {m_ramp}.
    struct Settings {
        Settings(const domain::Object* target = nullptr, std::optional<double> at = std::nullopt,
                 Direction way = Direction::ANY, bool byRoadClass = false, RouteCriterion::RoadClassSet classes = {},
                 bool allowed = true)
            : object(target), station(at), direction(way), useRoadClasses(byRoadClass),
              roadClasses(std::move(classes)), allow(allowed)
        {
        }
        const domain::Object* object;
        // Without a value, a pass anywhere on the location counts; with one, the haul has to run
        // over that station.
        std::optional<double> station;
        Direction direction;
        // When true, the road classes decide and the object, station and direction play no part:
        // the last table row names the ramp, yet a->c passes without touching it.
        bool useRoadClasses;
        RouteCriterion::RoadClassSet roadClasses;
        // True admits hauls that touch a listed class, false admits the others. An empty set
        // therefore admits no haul with true and all four with false.
        bool allow;
    };

    // Writes all six fields, defaults included, so that nothing set by an earlier case carries
    // over into the next one.
    void Apply(const Settings& settings)
    {
        InTransaction([&] {
            m_criterion->object.Set(settings.object);
            m_criterion->station.Set(settings.station);
            m_criterion->direction.Set(settings.direction);
            m_criterion->useRoadClasses.Set(settings.useRoadClasses);
            m_criterion->roadClasses.Set(settings.roadClasses);
            m_criterion->roadClassAllow.Set(settings.allow);
        });
    }

    // Plain pointers filled by SetUp; the fixture deletes none of them. They do not follow an
    // object that is destroyed and restored, so a test that does this has to look it up again by
    // id.
    Location* m_main = nullptr;
    Location* m_ramp = nullptr;
    Intersection* m_junction = nullptr;
    Intersection* m_loop = nullptr;
    Haul* m_ac = nullptr;
    Haul* m_ca = nullptr;
    Haul* m_ae = nullptr;
    Haul* m_ea = nullptr;
    Task* m_task = nullptr;
    ObjectFilter* m_objectFilter = nullptr;
    RouteCriterion* m_criterion = nullptr;
};

TEST_F(RouteCriterionTest, HaulsPassByTheirRoutes)
{
    struct Case {
        const char* name;
        Settings settings;
        // Expected for a->c, c->a, a->e, e->a.
        std::vector<bool> expected;
    };
    // Station 120 lies between the centres 40 and 200, so a->c passes it forward and c->a
    // backward, while a->e leaves main at 10 and returns at 300 and so misses it. Station 20 is
    // met only on the leg between 40 and 10, which a->e runs backward and e->a forward. The row
    // with 1e-12 sits just inside the end of that leg. For an intersection the station has no
    // effect: e->a still passes the junction with 5.0 set. Road class names must match in case.
    const std::vector<Case> cases{
        {"no object", Settings(), {true, true, true, true}},
        {"ramp, any direction", {m_ramp}, {false, false, true, true}},
        {"main at 120 forward", {m_main, 120.0, Direction::FORWARD}, {true, false, false, false}},
        {"main at 120 backward", {m_main, 120.0, Direction::BACKWARD}, {false, true, false, false}},
        {"main at 120 any", {m_main, 120.0, Direction::ANY}, {true, true, false, false}},
        // a->e first runs backward on main (40 -> 10), later forward (300 -> 400).
        {"main forward", {m_main, std::nullopt, Direction::FORWARD}, {true, false, true, true}},
        {"main at 20 forward", {m_main, 20.0, Direction::FORWARD}, {false, false, false, true}},
        {"main at 20 backward", {m_main, 20.0, Direction::BACKWARD}, {false, false, true, false}},
        {"main at a span end", {m_main, 10.0 + 1e-12, Direction::BACKWARD}, {false, false, true, false}},
        {"main beyond every span", {m_main, 1000.0, Direction::ANY}, {false, false, false, false}},
        {"junction any", {m_junction}, {false, false, true, true}},
        {"junction forward", {m_junction, std::nullopt, Direction::FORWARD}, {false, false, true, false}},
        {"junction backward", {m_junction, 5.0, Direction::BACKWARD}, {false, false, false, true}},
        {"loop forward", {m_loop, std::nullopt, Direction::FORWARD}, {false, false, true, false}},
        {"road class allowed", {nullptr, std::nullopt, Direction::ANY, true, {"gravel"}, true},
         {false, false, true, true}},
        {"road class refused", {nullptr, std::nullopt, Direction::ANY, true, {"gravel"}, false},
         {true, true, false, false}},
        {"road class case", {nullptr, std::nullopt, Direction::ANY, true, {"Gravel", "MOTORWAY"}, true},
         {false, false, false, false}},
        {"road class on the task location", {nullptr, std::nullopt, Direction::ANY, true, {"motorway"}, true},
         {true, true, true, true}},
        {"no road classes, allow", {m_ramp, 50.0, Direction::FORWARD, true, {}, true}, {false, false, false, false}},
        {"no road classes, refuse", {m_ramp, 50.0, Direction::FORWARD, true, {}, false}, {true, true, true, true}},
    };
    // The order here, in the names below and in each expected list must be the same, because one
    // index reads all three. Each row needs four results.
    const std::vector<const Haul*> hauls{m_ac, m_ca, m_ae, m_ea};
    const std::vector<const char*> names{"a->c", "c->a", "a->e", "e->a"};
    for (const Case& c : cases) {
        Apply(c.settings);
        for (std::size_t i = 0; i < hauls.size(); ++i) {
            EXPECT_EQ(m_criterion->IsPresent(*hauls[i]), c.expected[i]) << c.name << ", " << names[i];
        }
        // Checked for every case, because even settings that admit all four hauls must refuse
        // objects of another class.
        EXPECT_FALSE(m_criterion->IsPresent(*m_task)) << c.name << ": a task never passes";
        EXPECT_FALSE(m_criterion->IsPresent(*m_main)) << c.name << ": a location never passes";
    }
}

// The criterion stores one object, and location and intersection are typed views of it. A view
// returns null while the object is of the other kind, and clearing through a view takes effect
// only if the object is of that view's kind.
TEST_F(RouteCriterionTest, LocationAndIntersectionProxiesShareTheObject)
{
    InTransaction([&] { m_criterion->intersection.Set(m_junction); });
    EXPECT_EQ(m_criterion->object(), m_junction);
    EXPECT_EQ(m_criterion->location(), nullptr);
    InTransaction([&] { m_criterion->location.Set(nullptr); });
    EXPECT_EQ(m_criterion->object(), m_junction) << "clearing the location leaves an intersection";
    InTransaction([&] { m_criterion->location.Set(m_ramp); });
    EXPECT_EQ(m_criterion->object(), m_ramp);
    EXPECT_EQ(m_criterion->intersection(), nullptr);
    EXPECT_FALSE(m_criterion->IsPresent(*m_ac));
    // This time the object is a location, so clearing through the location view does empty it, and
    // a->c, which the ramp had excluded, passes again.
    InTransaction([&] { m_criterion->location.Set(nullptr); });
    EXPECT_EQ(m_criterion->object(), nullptr);
    EXPECT_TRUE(m_criterion->IsPresent(*m_ac));
}

TEST_F(RouteCriterionTest, DestroyingTheObjectDestroysTheCriterion)
{
    InTransaction([&] {
        // Moves the criterion below an OR node, so that the destruction is tested on a nested
        // criterion and not on one directly under the object filter.
        Criterion& node = Announce(new Criterion(*m_objectFilter, Criterion::Operator::OR));
        m_criterion->parent.Set(&node);
        m_criterion->object.Set(m_loop);
    });
    // Taken before the destruction, since the id is what finds the criterion again after the undo.
    const auto id = m_criterion->GetObjectId();
    InTransaction([&] { m_loop->Destroy(); });
    EXPECT_FALSE(IsAlive(id));
    Undo();
    auto* restored = Find<RouteCriterion>(id);
    ASSERT_NE(restored, nullptr);
    // The undo must bring back the reference to the loop as well as the criterion itself.
    EXPECT_NE(restored->intersection(), nullptr);
}

TEST_F(RouteCriterionTest, FieldsRoundTripAndCopy)
{
    // All six values differ from the defaults in Settings, so a field that falls back to such a
    // default shows up in the checks.
    Apply({m_main, 120.0, Direction::BACKWARD, true, {"gravel", "asphalt"}, false});
    EXPECT_EQ(m_criterion->op(), Criterion::Operator::MAX_OPERATORS);
    // The location is compared by id because the loaded project holds its own objects, at other
    // addresses. A failed ASSERT leaves only this lambda, so the test itself goes on.
    const auto check = [](const RouteCriterion& read, const serialization::ObjectIdType& mainId, const char* what) {
        ASSERT_NE(read.location(), nullptr) << what;
        EXPECT_EQ(read.location()->GetObjectId(), mainId) << what;
        EXPECT_EQ(read.station(), std::optional<double>(120.0)) << what;
        EXPECT_EQ(read.direction(), Direction::BACKWARD) << what;
        EXPECT_TRUE(read.useRoadClasses()) << what;
        EXPECT_FALSE(read.roadClassAllow()) << what;
        EXPECT_EQ(read.roadClasses(), (RouteCriterion::RoadClassSet{"gravel", "asphalt"})) << what;
        EXPECT_EQ(read.op(), Criterion::Operator::MAX_OPERATORS) << what;
        EXPECT_EQ(read.property(), "") << what;
    };
    const auto* copy = InTransaction([&] { return static_cast<RouteCriterion*>(m_criterion->Clone()); });
    check(*copy, m_main->GetObjectId(), "clone");

    const auto id = m_criterion->GetObjectId();
    const std::string xml = SaveXml();
    // The search for the road classes starts at this criterion's element, so that text earlier in
    // the document cannot match.
    const std::size_t element = xml.find("objectId=\"" + boost::uuids::to_string(id) + "\"");
    ASSERT_NE(element, std::string::npos);
    EXPECT_LT(xml.find(">asphalt<", element), xml.find(">gravel<", element)) << "road classes stored sorted";
    domain::Project& read = RoundTrip();
    auto* restored = dynamic_cast<RouteCriterion*>(read.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(restored, nullptr);
    check(*restored, m_main->GetObjectId(), "round trip");
}

}  // namespace
}  // namespace mw::presentation::test

/*
 * Tests the predecessor links between materials and what is derived from them. The links are built
 * with SetPredecessor or SetSuccessor inside a transaction; the tests then check that both ends
 * agree, that a circle is refused, that MaterialGraph sorts the linked materials, and that
 * MakeMaterialDependencies turns links plus overlapping tasks into task pairs. The last test
 * brings a circle in through a saved file, where no setter is called that could stop it.
 */
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "LocationTestUtils.h"
#include "date/TimeDuration.h"
#include "domain/locations/MaterialGraph.h"
#include "domain/tasks/Dependency.h"
#include "utils/Log.h"

namespace mw::domain::test {
namespace {

using date::Hours;

class MaterialGraphTest : public LocationTestBase {};

TEST_F(MaterialGraphTest, PredecessorLinksThatWouldCloseACycleAreRefused)
{
    Material* a = nullptr;
    Material* b = nullptr;
    Material* c = nullptr;
    InTransaction([&] {
        a = &NewMaterial("a");
        b = &NewMaterial("b");
        c = &NewMaterial("c");
        b->SetPredecessor(*a, Hours(1));
        c->SetPredecessor(*b, Hours(2));
    });
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    // With the chain a, b, c in place, the cases close circles of one, two and three materials;
    // the last makes the same link from c to a as the third, but through SetSuccessor.
    const std::vector<Case> cases{
        {"itself", [&] { a->SetPredecessor(*a, Hours(1)); }},
        {"directly back", [&] { a->SetPredecessor(*b, Hours(1)); }},
        {"through a third", [&] { a->SetPredecessor(*c, Hours(1)); }},
        {"seen from the other end", [&] { c->SetSuccessor(*a, Hours(1)); }},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(DomainErrorOf([&] { InTransaction(step.edit); }), ExceptionCode::CIRCULAR_DEPENDENCY);
        // A refused edit must leave nothing half done: a still has no predecessor and b as its
        // single successor, which is also the state the next case starts from.
        EXPECT_TRUE(a->predecessors().empty());
        EXPECT_EQ(a->successors().size(), 1u);
    }
    // The link from a to c is no circle, so here it is the default-constructed delay that is
    // refused, as an internal check and not as a domain exception.
    EXPECT_EQ(InternalErrorOf([&] { InTransaction([&] { c->SetPredecessor(*a, date::TimeDuration()); }); }),
              "Delay must be valid");
    // With true the chain through b counts; with false only a direct link does, and the refused
    // edit above has not made one.
    EXPECT_TRUE(c->HasPredecessor(*a, true));
    EXPECT_FALSE(c->HasPredecessor(*a, false));
    EXPECT_TRUE(a->HasSuccessor(*c, true));
}

TEST_F(MaterialGraphTest, DelaysAreKeptAtBothEnds)
{
    Material* a = nullptr;
    Material* b = nullptr;
    InTransaction([&] {
        a = &NewMaterial("a");
        b = &NewMaterial("b");
        b->SetPredecessor(*a, Hours(1));
    });
    EXPECT_FALSE(a->GetPredecessorDelay(*b).IsValid());
    // The link already exists from the other side, so this replaces its delay of one hour instead
    // of adding a second link.
    InTransaction([&] { a->SetSuccessor(*b, Hours(5)); });
    EXPECT_EQ(b->GetPredecessorDelay(*a), Hours(5));
    EXPECT_EQ(a->GetSuccessorDelay(*b), Hours(5));
    EXPECT_EQ(b->predecessors().size(), 1u);
    EXPECT_TRUE(a->HasDependencies());
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());

    InTransaction([&] { a->RemoveSuccessor(*b); });
    EXPECT_TRUE(b->predecessors().empty());
    EXPECT_TRUE(a->successors().empty());
    EXPECT_FALSE(a->HasDependencies());
    EXPECT_FALSE(b->HasDependencies());
    Undo();
    // Undo brings the link back with five hours, the delay it had when removed, not the one it was
    // made with.
    EXPECT_EQ(a->GetSuccessorDelay(*b), Hours(5));
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
}

TEST_F(MaterialGraphTest, TopologicalOrderPutsEveryMaterialAfterItsPredecessors)
{
    // a -> b -> d, a -> c -> d, e -> c; f is not linked.
    std::vector<Material*> m;
    InTransaction([&] {
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
            m.push_back(&NewMaterial(name));
        }
        m[1]->SetPredecessor(*m[0], Hours(1));
        m[2]->SetPredecessor(*m[0], Hours(1));
        m[3]->SetPredecessor(*m[1], Hours(1));
        m[3]->SetPredecessor(*m[2], Hours(1));
        m[2]->SetPredecessor(*m[4], Hours(1));
    });
    // Starting from d alone reaches every linked material through links in both directions.
    const MaterialGraph graph({m[3]});
    EXPECT_EQ(graph.GetTypes(), (std::unordered_set<const Material*>{m[0], m[1], m[2], m[3], m[4]}));
    const std::vector<const Material*> order = graph.GetTopologicalOrder();
    ASSERT_EQ(order.size(), 5u);
    const auto position = [&](const Material* material) {
        return std::find(order.begin(), order.end(), material) - order.begin();
    };
    // Several orders are valid, for instance a, e, c, b, d as well as a, b, e, c, d, so the test
    // compares positions pair by pair instead of expecting one list.
    for (const Material* material : order) {
        for (const auto& [predecessor, delay] : material->predecessors()) {
            EXPECT_LT(position(predecessor), position(material)) << material->GetName();
        }
    }
    EXPECT_EQ(InternalErrorOf([&] { graph.GetType(5); }), "MaterialGraph::GetType: Invalid type id");
}

TEST_F(MaterialGraphTest, MaterialDependenciesJoinOverlappingTasksOfLinkedMaterials)
{
    Material* a = nullptr;
    Material* b = nullptr;
    Material* c = nullptr;
    Task* a1 = nullptr;
    Task* b1 = nullptr;
    Task* b3 = nullptr;
    Task* c1 = nullptr;
    InTransaction([&] {
        a = &NewMaterial("a");
        b = &NewMaterial("b");
        c = &NewMaterial("c");
        Location& one = NewLocation("one");
        Location& two = NewLocation("two");
        a1 = &NewTask(*a, one, 0, 100);
        b1 = &NewTask(*b, one, 50, 150);   // overlaps a1
        NewTask(*b, two, 0, 100);          // other location
        b3 = &NewTask(*b, one, 100, 200);  // only touches a1, overlaps c1
        c1 = &NewTask(*c, one, 120, 180);  // overlaps b1 and b3, not a1
        Task& b4 = NewTask(*b, one, 0, 50);
        // A hard chain from b4 to a1 already exists: (a1, b4) would close a circle.
        auto* dependency =
            new Dependency(b4, *a1, DependencyType::FinishStart, date::Seconds(0),
                           true, true);
        dependency->NotifyCreated();
        Task& onRoot = NewTask(*a, one, 0, 200);
        // Moved to the root location, this task of a spans 0 to 200 yet appears in no expected
        // pair.
        onRoot.location.Set(GetProject().rootLocation.Get());
        EXPECT_EQ(onRoot.location.Get(), GetProject().rootLocation.Get());
    });
    // Overlap alone yields nothing: as long as the materials are not linked, there is no pair.
    EXPECT_TRUE(MakeMaterialDependencies(GetProject()).empty());

    InTransaction([&] {
        b->SetPredecessor(*a, Hours(1));
        c->SetPredecessor(*b, Hours(2));
    });
    const std::vector<MaterialDependency> pairs = MakeMaterialDependencies(GetProject());
    using Triple = std::tuple<const Task*, const Task*, long long>;
    std::vector<Triple> found;
    for (const MaterialDependency& pair : pairs) {
        found.emplace_back(pair.predecessor, pair.successor, pair.delay.GetTotalSeconds());
    }
    // The delays are those of the material links in seconds, 1 h = 3600 and 2 h = 7200. a1 and b1
    // share 50 to 100, b1 and c1 share 120 to 150, b3 and c1 share 120 to 180; b3 starts where a1
    // ends and is not paired with it.
    const std::set<Triple> expected{{a1, b1, 3600}, {b1, c1, 7200}, {b3, c1, 7200}};
    EXPECT_EQ(std::set<Triple>(found.begin(), found.end()), expected);
    // The set above would swallow a pair reported twice; the length of the list does not.
    ASSERT_EQ(found.size(), 3u);
    // Grouped by the successor's material in topological order: b's pairs before c's.
    EXPECT_EQ(std::get<1>(found.front()), b1);
}

TEST_F(MaterialGraphTest, AFileWithCircularMaterialDependenciesIsRefused)
{
    Material* p = nullptr;
    Material* a = nullptr;
    Material* b = nullptr;
    InTransaction([&] {
        p = &NewMaterial("p");
        a = &NewMaterial("a");
        b = &NewMaterial("b");
        a->SetPredecessor(*p, Hours(1));
        b->SetPredecessor(*a, Hours(1));
    });
    const std::string xml = SaveXml();
    // The untouched file has to open first, so that the refusal below can be put down to the
    // replaced link.
    EXPECT_NO_THROW(OpenXml(xml));

    // a's predecessor p becomes b: a after b after a.
    const auto field = [](const Material* material) {
        return "<predecessors type=\"uuid\">" + boost::uuids::to_string(material->GetObjectId()) + "</predecessors>";
    };
    const std::string crafted = ReplaceInObjectElement(xml, a->GetObjectId(), field(p), field(b));
    utils::LogCapture log;
    EXPECT_EQ(DomainErrorOf([&] { OpenXml(crafted); }), ExceptionCode::CIRCULAR_DEPENDENCY);
    EXPECT_NE(log.GetText().find("is its own predecessor"), std::string::npos) << log.GetText();
    const std::string text = log.GetText();
    // Either member of the circle may be the one reported, so the log has to name a or b, not a
    // particular one.
    EXPECT_TRUE(text.find(boost::uuids::to_string(a->GetObjectId())) != std::string::npos ||
                text.find(boost::uuids::to_string(b->GetObjectId())) != std::string::npos)
        << text;
}

}  // namespace
}  // namespace mw::domain::test

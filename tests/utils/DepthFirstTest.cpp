/*
 * Checks the grouping of key-value pairs and the depth-first walk that runs on it. Finish turns an
 * edge list into GroupedValues, with source vertices as keys and their targets as values, and
 * collects the vertices as VisitDepthFirst finishes them. Fixed graphs pin the exact order and the
 * cycle cases, then random graphs compare the result with Boost's topological sort.
 */
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/exception.hpp>
#include <boost/graph/topological_sort.hpp>
#include <gtest/gtest.h>

#include "utils/DepthFirst.h"

namespace mw::utils::test {
namespace {

using Edges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using Order = std::vector<std::size_t>;

/// The finishing order, or nothing when the edges close a cycle.
std::optional<Order> Finish(std::size_t count, const Edges& edges)
{
    // Some vertices may already be collected when a cycle turns up, so the partial order is
    // dropped rather than returned.
    Order order;
    if (!VisitDepthFirst(GroupedValues<std::uint32_t>(count, edges), count,
                         [&](std::size_t vertex) { order.push_back(vertex); })) {
        return std::nullopt;
    }
    return order;
}

TEST(GroupedValuesTest, EachKeyKeepsItsValuesInTheOrderOfThePairs)
{
    const GroupedValues<int> grouped(4, {{2, 20}, {0, 1}, {2, 21}, {0, 2}, {2, 22}});
    EXPECT_EQ(std::vector<int>(grouped[0].begin(), grouped[0].end()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(grouped[1].empty());
    EXPECT_EQ(std::vector<int>(grouped[2].begin(), grouped[2].end()), (std::vector<int>{20, 21, 22}));
    EXPECT_TRUE(grouped[3].empty());
    // Key 4 lies just past the four groups and still reads as an empty group, as does key 0 of a
    // default-built object.
    EXPECT_TRUE(grouped[4].empty());
    EXPECT_TRUE(GroupedValues<int>()[0].empty());
}

TEST(VisitDepthFirstTest, FinishesEachVertexAfterWhatItLeadsTo)
{
    // In the diamond, 0 goes to 1 and on to 3, so 3 and 1 finish before 0 turns to 2, whose edge
    // finds 3 done: 3, 1, 2, 0. An edge to a finished vertex is no cycle, but one to a vertex
    // still open is, as 3 to 1 in the last case.
    const struct {
        const char* name;
        std::size_t count;
        Edges edges;
        std::optional<Order> expected;
    } cases[] = {
        {"no vertices", 0, {}, Order{}},
        {"chain", 3, {{0, 1}, {1, 2}}, Order{2, 1, 0}},
        {"edges in the order made", 3, {{0, 2}, {0, 1}}, Order{2, 1, 0}},
        {"diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, Order{3, 1, 2, 0}},
        {"edge to a finished vertex", 3, {{0, 1}, {1, 2}, {0, 2}}, Order{2, 1, 0}},
        {"later start into what is done", 3, {{2, 0}}, Order{0, 1, 2}},
        {"self loop", 2, {{1, 1}}, std::nullopt},
        {"cycle", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 1}}, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(Finish(test.count, test.edges), test.expected) << test.name;
    }
}

TEST(VisitDepthFirstTest, AgreesWithBoostsTopologicalSortOnRandomGraphs)
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const std::size_t count = std::uniform_int_distribution<std::size_t>(1, 12)(random);
        const std::size_t edgeCount = std::uniform_int_distribution<std::size_t>(0, 2 * count)(random);
        // Every other round only forward edges, so that most graphs have no cycle.
        const bool acyclic = round % 2 == 0;
        std::uniform_int_distribution<std::uint32_t> vertex(0, std::uint32_t(count - 1));
        Edges edges;
        Graph graph(count);
        for (std::size_t i = 0; i < edgeCount; ++i) {
            std::uint32_t from = vertex(random);
            std::uint32_t to = vertex(random);
            if (acyclic && from >= to) {
                continue;
            }
            // Both sides get the edges in the same order, duplicates included; otherwise the two
            // walks could give different orders that are both valid.
            edges.emplace_back(from, to);
            boost::add_edge(from, to, graph);
        }
        std::optional<Order> sorted = Order{};
        try {
            boost::topological_sort(graph, std::back_inserter(*sorted));
        } catch (const boost::not_a_dag&) {
            // The sort writes vertices as they finish, so its output compares directly with
            // Finish, but it may have written some before it throws.
            sorted.reset();
        }
        EXPECT_EQ(Finish(count, edges), sorted) << "round " << round;
    }
}

}  // namespace
}  // namespace mw::utils::test

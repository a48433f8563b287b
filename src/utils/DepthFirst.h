#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace mw::utils {

/// The values of (key, value) pairs grouped by key, each group in the order of the pairs:
/// the edges of a graph by their start, say. Keys lie below the key count given.
template <class Value>
class GroupedValues {
public:
    GroupedValues() = default;
    GroupedValues(std::size_t keyCount, const std::vector<std::pair<std::uint32_t, Value>>& pairs)
        : m_first(keyCount + 1, 0), m_values(pairs.size())
    {
        for (const auto& pair : pairs) {
            ++m_first[pair.first + 1];
        }
        for (std::size_t key = 0; key < keyCount; ++key) {
            m_first[key + 1] += m_first[key];
        }
        std::vector<std::uint32_t> next(m_first.begin(), m_first.end() - 1);
        for (const auto& [key, value] : pairs) {
            m_values[next[key]++] = value;
        }
    }

    /// The key's values; empty for a key at or past the key count.
    std::span<const Value> operator[](std::size_t key) const
    {
        if (key + 1 >= m_first.size()) {
            return {};
        }
        return {m_values.data() + m_first[key], m_first[key + 1] - m_first[key]};
    }

private:
    std::vector<std::uint32_t> m_first;
    std::vector<Value> m_values;
};

/// Depth first from each of the vertices 0 to `count` - 1 in turn, as a topological sort
/// does. `appendEnds(vertex, ends)` appends the ends of the vertex's edges to `ends` in the
/// order they are followed; `finish(vertex)` is called once everything the vertex leads to
/// is finished, so sinks come first. Stops and returns false at an edge back to a vertex
/// still open: the edges close a cycle. Without recursion: the open vertices keep their
/// edge ends on one stack, each its own segment.
template <class AppendEnds, class Finish>
bool VisitDepthFirst(std::size_t count, AppendEnds&& appendEnds, Finish&& finish)
{
    enum class Mark : std::uint8_t { New, Open, Done };
    struct Frame {
        std::size_t vertex;
        std::size_t begin;
        std::size_t next;
    };
    std::vector<Mark> marks(count, Mark::New);
    std::vector<Frame> frames;
    std::vector<std::size_t> ends;
    const auto open = [&](std::size_t vertex) {
        marks[vertex] = Mark::Open;
        const std::size_t begin = ends.size();
        appendEnds(vertex, ends);
        frames.push_back({vertex, begin, begin});
    };
    for (std::size_t start = 0; start < count; ++start) {
        if (marks[start] != Mark::New) {
            continue;
        }
        open(start);
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (frame.next == ends.size()) {
                marks[frame.vertex] = Mark::Done;
                finish(frame.vertex);
                ends.resize(frame.begin);
                frames.pop_back();
                continue;
            }
            const std::size_t end = ends[frame.next++];
            if (marks[end] == Mark::Open) {
                return false;
            }
            if (marks[end] == Mark::New) {
                open(end);
            }
        }
    }
    return true;
}

/// VisitDepthFirst over edges grouped by their start.
template <class Finish>
bool VisitDepthFirst(const GroupedValues<std::uint32_t>& edges, std::size_t count, Finish&& finish)
{
    return VisitDepthFirst(
        count,
        [&](std::size_t vertex, std::vector<std::size_t>& ends) {
            for (const std::uint32_t end : edges[vertex]) {
                ends.push_back(end);
            }
        },
        finish);
}

}  // namespace mw::utils

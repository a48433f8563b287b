#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/property_tree/detail/rapidxml.hpp>

namespace mw::importexport::detail {

/// A node of the parsed document. The task section, by far the largest part of a file, is
/// read straight from the parser's nodes; what it holds converts exactly as the property
/// tree that the other sections are read from would convert it.
using XmlNode = boost::property_tree::detail::rapidxml::xml_node<char>;

inline std::string_view GetName(const XmlNode& node)
{
    return {node.name(), node.name_size()};
}

inline bool IsElement(const XmlNode& node)
{
    return node.type() == boost::property_tree::detail::rapidxml::node_element;
}

/// Calls `visit` with each element child of `node`, in document order.
template <class Visit>
void ForEachElement(const XmlNode& node, Visit visit)
{
    for (const XmlNode* child = node.first_node(); child != nullptr; child = child->next_sibling()) {
        if (IsElement(*child)) {
            visit(*child);
        }
    }
}

/// The number of element children, for the progress scopes of the readers.
std::size_t CountElements(const XmlNode& node);

/// The element's text as the property tree keeps it: its character data and CDATA
/// sections joined in order, comments and child elements left out. A view of the document
/// where there is one piece, else of `joined`.
std::string_view GetText(const XmlNode& element, std::string& joined);

/// The text as a number as the property tree's translator reads it; absent where that
/// fails.
std::optional<int> ToInt(std::string_view text);
/// The same, failing with the property tree's ptree_bad_data.
int ToRequiredInt(std::string_view text);
std::optional<bool> ToBool(std::string_view text);

/// A child element that the reader looks at (the first child of its name; null when the
/// element has none) and its text as GetText gives it.
struct XmlField {
    const XmlNode* node = nullptr;
    std::string_view text;

    explicit operator bool() const noexcept { return node != nullptr; }
    /// Read as `get_optional` and `get` of the property tree read them.
    std::optional<std::string> GetString() const;
    std::optional<int> GetInt() const;
    std::optional<bool> GetBool() const;
    /// Fails with ptree_bad_path ("No such node (name)") without the child.
    int GetRequiredInt(const char* name) const;
};

/// The children of each task element that the reader looks at, and those of its predecessor
/// links, with their texts: found in one pass over the task section, which a large file
/// splits into slices that threads read side by side. The reader's passes over the tasks
/// then take their values from here instead of walking the parsed document again. The
/// document must outlive the index.
class TaskIndex {
public:
    enum Slot {
        UID,
        OUTLINE_LEVEL,
        NAME,
        GUID,
        CALENDAR_UID,
        START,
        FINISH,
        START_TEXT,
        FINISH_TEXT,
        MANUAL,
        DURATION,
        ACTUAL_START,
        ACTUAL_FINISH,
        MILESTONE,
        WBS,
        CONSTRAINT_TYPE,
        CONSTRAINT_DATE,
        NOTES,
        SLOT_COUNT
    };
    enum LinkSlot { PREDECESSOR_UID, TYPE, LINK_LAG, LINK_SLOT_COUNT };

    /// One "PredecessorLink" child.
    struct Link {
        std::array<XmlField, LINK_SLOT_COUNT> fields;
    };
    /// One element child of the task section, with its links in document order.
    struct Task {
        std::array<XmlField, SLOT_COUNT> fields;
        const Link* links = nullptr;
        std::size_t linkCount = 0;
    };

    /// The element children of `tasks` (none for null).
    explicit TaskIndex(const XmlNode* tasks);
    TaskIndex(const TaskIndex&) = delete;
    TaskIndex& operator=(const TaskIndex&) = delete;
    ~TaskIndex();

    const std::vector<Task>& GetTasks() const noexcept { return m_tasks; }

private:
    struct Slice;

    std::vector<Task> m_tasks;
    std::vector<std::unique_ptr<Slice>> m_slices;
};

/// Calls `work(i)` for every i below `count` on threads side by side (this one among them),
/// each i once. The first failure by index is thrown here once every thread has ended.
void RunSideBySide(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace mw::importexport::detail

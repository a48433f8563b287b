#pragma once

#include <optional>
#include <string>
#include <string_view>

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

/// The element's values by child name, read as `get_optional` and `get` of the property
/// tree read them (the first child of the name counts).
class XmlElementValues {
public:
    explicit XmlElementValues(const XmlNode* element) : m_element(element) {}

    const XmlNode* Find(std::string_view name) const;
    std::optional<std::string> GetString(const XmlNode* child) const;
    std::optional<int> GetInt(const XmlNode* child) const;
    std::optional<bool> GetBool(const XmlNode* child) const;
    /// Fails with ptree_bad_path ("No such node (name)") without the child.
    int GetRequiredInt(const XmlNode* child, const char* name) const;

    std::optional<std::string> GetString(std::string_view name) const { return GetString(Find(name)); }
    std::optional<int> GetInt(std::string_view name) const { return GetInt(Find(name)); }
    int GetRequiredInt(const char* name) const { return GetRequiredInt(Find(name), name); }

private:
    const XmlNode* m_element;
    mutable std::string m_joined;
};

}  // namespace mw::importexport::detail

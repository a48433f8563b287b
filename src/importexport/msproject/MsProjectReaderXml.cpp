#include "importexport/msproject/MsProjectReaderXml.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <boost/property_tree/ptree.hpp>

namespace mw::importexport::detail {

namespace {

using boost::property_tree::ptree;
namespace rapidxml = boost::property_tree::detail::rapidxml;

bool IsText(const XmlNode& node)
{
    return node.type() == rapidxml::node_data || node.type() == rapidxml::node_cdata;
}

/// A plain whole number: an optional minus and up to ten digits, nothing around them. The
/// stream translator reads such a text in any locale as from_chars does; every other text
/// takes the translator's own way.
std::optional<int> ToPlainInt(std::string_view text)
{
    const std::size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= digits || text.size() > digits + 10 ||
        !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

template <class T>
std::optional<T> ToStd(const boost::optional<T>& value)
{
    return value ? std::optional<T>(*value) : std::nullopt;
}

}  // namespace

std::size_t CountElements(const XmlNode& node)
{
    std::size_t count = 0;
    ForEachElement(node, [&count](const XmlNode&) { ++count; });
    return count;
}

std::string_view GetText(const XmlNode& element, std::string& joined)
{
    const XmlNode* first = element.first_node();
    while (first != nullptr && !IsText(*first)) {
        first = first->next_sibling();
    }
    if (first == nullptr) {
        return {};
    }
    const XmlNode* second = first->next_sibling();
    while (second != nullptr && !IsText(*second)) {
        second = second->next_sibling();
    }
    if (second == nullptr) {
        return {first->value(), first->value_size()};
    }
    joined.clear();
    for (const XmlNode* child = first; child != nullptr; child = child->next_sibling()) {
        if (IsText(*child)) {
            joined.append(child->value(), child->value_size());
        }
    }
    return joined;
}

std::optional<int> ToInt(std::string_view text)
{
    if (const auto plain = ToPlainInt(text)) {
        return plain;
    }
    return ToStd(ptree(std::string(text)).get_value_optional<int>());
}

int ToRequiredInt(std::string_view text)
{
    if (const auto plain = ToPlainInt(text)) {
        return *plain;
    }
    return ptree(std::string(text)).get_value<int>();
}

std::optional<bool> ToBool(std::string_view text)
{
    if (text == "0" || text == "1") {
        return text == "1";
    }
    return ToStd(ptree(std::string(text)).get_value_optional<bool>());
}

const XmlNode* XmlElementValues::Find(std::string_view name) const
{
    for (const XmlNode* child = m_element->first_node(); child != nullptr; child = child->next_sibling()) {
        if (IsElement(*child) && GetName(*child) == name) {
            return child;
        }
    }
    return nullptr;
}

std::optional<std::string> XmlElementValues::GetString(const XmlNode* child) const
{
    if (child == nullptr) {
        return std::nullopt;
    }
    return std::string(GetText(*child, m_joined));
}

std::optional<int> XmlElementValues::GetInt(const XmlNode* child) const
{
    if (child == nullptr) {
        return std::nullopt;
    }
    return ToInt(GetText(*child, m_joined));
}

std::optional<bool> XmlElementValues::GetBool(const XmlNode* child) const
{
    if (child == nullptr) {
        return std::nullopt;
    }
    return ToBool(GetText(*child, m_joined));
}

int XmlElementValues::GetRequiredInt(const XmlNode* child, const char* name) const
{
    if (child == nullptr) {
        // The property tree's own failure, message and all.
        return ptree().get<int>(name);
    }
    return ToRequiredInt(GetText(*child, m_joined));
}

}  // namespace mw::importexport::detail

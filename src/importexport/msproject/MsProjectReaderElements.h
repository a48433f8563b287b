#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <typeinfo>

#include <boost/lexical_cast.hpp>
#include <boost/property_tree/ptree.hpp>

#include "serialization/StringConversion.h"
#include "serialization/Types.h"
#include "utils/Exception.h"

namespace mw::importexport::detail {

/// A child of the parsed tree that stands for an element of the file, not for the
/// attributes or a comment, which the parser stores as children of their own.
inline bool IsElement(const boost::property_tree::ptree::value_type& child)
{
    const std::string_view name = child.first;
    return name != "<xmlattr>" && name != "<xmlcomment>";
}

/// The number of element children, for the progress scopes of the readers.
inline std::size_t CountElements(const boost::property_tree::ptree& node)
{
    std::size_t count = 0;
    for (const auto& child : node) {
        count += IsElement(child) ? 1 : 0;
    }
    return count;
}

/// A "GUID": a UUID in its 8-4-4-4-12 form with hyphens, digits of either case. Anything
/// else (braces, no hyphens) throws boost::bad_lexical_cast.
inline serialization::ObjectIdType ReadGuid(const std::string& text)
{
    bool valid = text.size() == 36;
    for (std::size_t i = 0; valid && i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        valid = hyphen ? text[i] == '-' : std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
    }
    if (!valid) {
        MW_THROW(boost::bad_lexical_cast(typeid(std::string), typeid(serialization::ObjectIdType)));
    }
    return serialization::UuidFromString(text);
}

}  // namespace mw::importexport::detail

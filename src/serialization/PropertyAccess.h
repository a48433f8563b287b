#pragma once

#include <string>
#include <typeinfo>

#include "serialization/Types.h"

namespace mw::serialization {

/// The description of one property or property path of a class.
struct PropertyInfo {
    /// The whole path in GetPropertyPaths, the property's own name in GetPropertyInfo.
    std::string name;
    const std::type_info* type = &typeid(void);
    /// The class a reference property points to; nil for every other property.
    ClassIdType classId{};
    bool isEnum = false;
    bool isReadOnly = false;
};

/// Rewrites a property path component by component: each part between dots goes through
/// an ECMAScript regex replace, empty parts (".." or a dot at an end) are kept.
std::string ReplacePathComponents(const std::string& path, const std::string& pattern,
                                  const std::string& replacement);

/// The name the domain code uses for ReplacePathComponents.
inline std::string ReplaceInPropertyPath(const std::string& path, const std::string& pattern,
                                         const std::string& replacement)
{
    return ReplacePathComponents(path, pattern, replacement);
}

}  // namespace mw::serialization

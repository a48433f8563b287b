#pragma once

#include <typeinfo>
#include <utility>
#include <vector>

#include "domain/core/Object.h"

namespace mw::domain {

/// Whether the object is a T or of a class derived from it, as dynamic_cast tells. The
/// answer depends on the dynamic type alone, so it is worked out once per type on each
/// thread: walks over many objects of a few classes then cost no cast per object.
template <class T>
bool IsOfType(const Object& object)
{
    thread_local std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(object);
    for (const auto& [seen, answer] : known) {
        if (seen == type) {
            return answer;
        }
    }
    const bool answer = dynamic_cast<const T*>(&object) != nullptr;
    known.emplace_back(type, answer);
    return answer;
}

}  // namespace mw::domain

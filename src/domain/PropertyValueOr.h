#pragma once

#include <string>

#include "serialization/StateObject.h"

namespace mw::domain {

/// The value of the object's property `name` when it has one holding a T; the default when
/// the property is missing or holds another type.
template <class T>
T GetPropertyValueOr(const serialization::StateObject& object, const std::string& name, const T& defaultValue)
{
    return object.GetPropertyValue<T>(name, defaultValue);
}

}  // namespace mw::domain

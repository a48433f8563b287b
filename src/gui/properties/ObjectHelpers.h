#pragma once

#include <any>
#include <optional>

#include <QString>

#include "serialization/Types.h"

namespace mw::serialization {
class StateObject;
}
namespace mw::domain {
class Object;
class Project;
}

namespace mw::gui {

/// The live object with that id in the project's object manager (null: the current
/// project); null without a project or such an object.
domain::Object* FindObject(const serialization::ObjectIdType& id, const domain::Project* project = nullptr);

/// The value of the object's property of that name, else the presentation default that
/// the property editor registers for its class, else empty. A sensitive property (a
/// password) gives empty. `editable`, when given, tells whether the value can be edited.
std::any GetPropertyValue(const serialization::StateObject& object, const QString& name, bool* editable = nullptr);

/// The same value as T; none when the object has no such property and its class no default.
/// A value of another type is a programming error and throws std::bad_any_cast.
template <class T>
std::optional<T> GetPropertyValue(const serialization::StateObject& object, const QString& name)
{
    const std::any value = GetPropertyValue(object, name, nullptr);
    if (!value.has_value()) {
        return std::nullopt;
    }
    return std::any_cast<T>(value);
}

}  // namespace mw::gui

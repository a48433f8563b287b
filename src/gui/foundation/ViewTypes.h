#pragma once

#include <iosfwd>
#include <unordered_set>

#include "serialization/Types.h"

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// Objects a view refers to (its selection, its clipboard); the set does not own them.
using ObjectSet = std::unordered_set<domain::Object*>;
/// Objects that are only read, such as candidates to choose from; the set does not own them.
using ConstObjectSet = std::unordered_set<const domain::Object*>;
/// A view's identity: the class id of its view-settings class, or the id of the object it shows.
using ViewIdType = serialization::ObjectIdType;

/// The set in the value printer's set notation, for log records.
void WriteObjectSet(std::ostream& stream, const ObjectSet& objects);

}  // namespace mw::gui

#pragma once

#include <vector>

#include <QString>
#include <QVariant>

#include "serialization/PropertyAccess.h"
#include "serialization/Types.h"

namespace mw::serialization {
class StateManager;
class StateObject;
}

namespace mw::gui {

/// What GetObjectProperties lists beside the class's own properties.
enum ObjectPropertyFlags : unsigned {
    /// The class's presentation properties; without it their names are left out.
    kListPresentation = 1,
    /// A property with a "_u" twin only by the twin; without it no "_u" name.
    kListUnitTwins = 2,
    /// Also the paths one object reference deep.
    kListReferences = 4,
};

/// Sets the property `name` (a name or path) of `object` from an editor value, inside the
/// caller's transaction; false when nothing was stored. A name that does not resolve
/// creates a dynamic property, unless it holds '.' (a typo or a null reference on the way).
bool SetPropertyVariant(serialization::StateObject& object, const QString& name, const QVariant& value);
/// The properties that editors and grids offer for objects of a class, sorted by name in
/// byte order. `manager` contributes the dynamic properties of its live objects (may be null).
std::vector<serialization::PropertyInfo> GetObjectProperties(const serialization::ClassIdType& classId,
                                                             serialization::StateManager* manager, unsigned flags);
/// The display texts of the steps of a path joined by " > "; empty when a step has none.
QString GetPropertyPathText(const QString& path);

}  // namespace mw::gui

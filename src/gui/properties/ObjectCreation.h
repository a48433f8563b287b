#pragma once

#include "gui/views/ViewTypes.h"
#include "serialization/Types.h"

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// A new object of one of the classes that have object grids, announced in the caller's
/// transaction: under the first of `parents` that can hold it, else under the class's
/// root in the current project. A class without a grid fails the internal check "false".
domain::Object* CreateObjectFromClassId(const serialization::ClassIdType& classId, const ObjectSet& parents);

}  // namespace mw::gui

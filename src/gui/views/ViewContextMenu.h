#pragma once

#include <any>

#include <QString>

#include "gui/foundation/ViewTypes.h"
#include "serialization/Types.h"

class QAction;
class QMenu;

namespace mw::domain {
class Object;
}

namespace mw::gui {

class View;

/// "Open %1" for a mass curve, a chart or a report, opening the object's view; null (and
/// nothing added) for any other object.
QAction* AddOpenAction(QMenu& menu, domain::Object& object);
/// The main-window commands that the preferences list for the class, then a separator.
void AddClassActions(QMenu& menu, const serialization::ClassIdType& classId);
/// The property entries that the preferences list for the class, over the view's selection
/// and view settings: a toggle for a flag, a submenu of options for an enumeration, a
/// disabled line with the value otherwise; then a separator.
void AddPropertyActions(View& view, QMenu& menu, const serialization::ClassIdType& classId);
/// The value the objects of the class share, empty when they differ or none is of the
/// class; `editable` is true only when every one of them can be edited.
std::any GetCommonPropertyValue(const serialization::ClassIdType& classId, const QString& name,
                                const ObjectSet& objects, bool* editable);
/// Sets the property on every object of the class that has it, in one undoable step
/// "Changed: <display text>"; objects without it get no new property.
void SetPropertyOnObjects(const serialization::ClassIdType& classId, const QString& name, const std::any& value,
                          const ObjectSet& objects);

}  // namespace mw::gui

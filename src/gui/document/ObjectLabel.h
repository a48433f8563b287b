#pragma once

#include <QString>

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// The project's naming pattern for the object's kind: its string property
/// "defaultTaskName" (tasks), "defaultIntersectionName", "defaultHaulName",
/// "defaultDependencyName", "defaultBaselineName" or "defaultObjectName" (every other
/// class), else that setting's default. Empty outside a project.
QString GetDefaultNamePattern(const domain::Object& object);

/// "(None)" for an invisible object; otherwise `format` with each bracketed field
/// "[property]" replaced by the text of that property's cell ("[className]" the class's
/// display name); a field the object does not have stays as written.
QString GetObjectLabel(const domain::Object& object, const QString& format);
/// As GetObjectLabel, with "[name]" replaced by the object's name: the label a view shows.
QString ExpandObjectLabel(const domain::Object& object, const QString& format);

}  // namespace mw::gui

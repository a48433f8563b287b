#pragma once

#include <QString>

namespace mw::domain {
class Object;
}

namespace mw::gui {

class DocumentView;

/// How FormatTextEdit inserts the values of the fields: as they read, or escaped for a text
/// that is then shown as rich text (print headers and footers).
enum class FieldValues { Plain, Html };

/// The text with every bracketed field ("[page]", "[name]", "[material.name]") replaced by its
/// value. With a view, the document keys first ("[page]", "[pages]", "[view]", "[filter]",
/// "[file]", "[path]", "[date]", "[time]", "[savedate]", "[appName]", "[appVersion]", in any
/// letter case); then, from the object and else the current project, "[uuid]", "[classId]",
/// "[className]" and any property by its name or dotted path. A field that nothing fills
/// disappears; inserted values are not searched again. Calls nested more than six deep on a
/// thread (a name template that names itself) give an empty text.
QString FormatTextEdit(const QString& text, const DocumentView* view, int page, int pages,
                       const domain::Object* object, FieldValues values = FieldValues::Plain);

}  // namespace mw::gui

#pragma once

#include <QString>

namespace mw::domain {
class Object;
}

namespace mw::gui {

class DocumentView;

/// Stand-in until the text-field editor lands: the text with its bracketed fields filled.
/// With a view, "[page]", "[pages]" and "[view]" (in any case; the title escaped for rich text); then, from the object and
/// else the current project, "[className]" and any property by name or dotted path
/// ("[name]" with the memo sign of a commented object, a task's "[material]" with its
/// material name). A field nothing fills stays as written; inserted values are not searched
/// again. Calls nested more than six deep (a name template that names itself) give empty.
QString FormatTextEdit(const QString& text, const DocumentView* view, int page, int pages,
                       const domain::Object* object);

}  // namespace mw::gui

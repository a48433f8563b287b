#pragma once

#include <QString>

namespace mw::domain {
class Object;
}

namespace mw::gui {

class DocumentView;

/// Stand-in until the text-field editor lands: fills in "[page]", "[pages]" and "[view]"
/// (the view's window title) and leaves every other field as it is.
QString FormatTextEdit(const QString& text, const DocumentView* view, int page, int pages,
                       const domain::Object* object);

}  // namespace mw::gui

#pragma once

#include <QString>
#include <QTextCharFormat>

class QAction;

namespace mw::domain {
class Object;
}
namespace mw::presentation {
class TextBox;
}

namespace mw::gui {

/// Merges the format into every character of the text box's HTML text.
void ApplyCharFormatToTextBox(presentation::TextBox& textBox, const QTextCharFormat& format);
/// The character format of the whole text box text.
QTextCharFormat GetTextBoxCharFormat(const presentation::TextBox& textBox);
/// Enabled and checked by the object's bool property (or its class default); disabled without one.
void UpdateCheckableAction(QAction* action, const domain::Object* object, const QString& name);
/// Enabled with the object's colour property as data; disabled without one.
void UpdateColorAction(QAction* action, const domain::Object* object, const QString& name);

}  // namespace mw::gui

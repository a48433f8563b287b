/*
 * Applies and reads character formats of text boxes, and sets menu actions from an object's
 * properties. A text box stores HTML, so both format functions load it into a temporary
 * QTextDocument and select its whole text; applying writes the result back as HTML. The two action
 * functions disable the action when the property has no value.
 */
#include "gui/views/FontCommands.h"

#include <QAction>
#include <QColor>
#include <QTextCursor>
#include <QTextDocument>

#include "gui/foundation/ObjectValues.h"
#include "gui/services/ActionManager.h"
#include "presentation/graphics/TextBox.h"
#include "serialization/Color.h"

namespace mw::gui {

namespace {

void LoadTextBox(QTextDocument& document, const presentation::TextBox& textBox)
{
    document.setHtml(QString::fromStdString(textBox.text()));
}

}  // namespace

void ApplyCharFormatToTextBox(presentation::TextBox& textBox, const QTextCharFormat& format)
{
    QTextDocument document;
    LoadTextBox(document, textBox);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    // Merging overwrites just the properties that the format sets: a format with only a bold
    // weight leaves sizes and colours as they were.
    cursor.mergeCharFormat(format);
    textBox.text.Set(document.toHtml().toStdString());
}

QTextCharFormat GetTextBoxCharFormat(const presentation::TextBox& textBox)
{
    QTextDocument document;
    LoadTextBox(document, textBox);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    // The cursor stands at the end of the selection, so text of mixed formatting reports the
    // format of its last character.
    return cursor.charFormat();
}

void UpdateCheckableAction(QAction* action, const domain::Object* object, const QString& name)
{
    if (action == nullptr) {
        return;
    }
    const std::optional<bool> value = object != nullptr ? GetPropertyValue<bool>(*object, name) : std::nullopt;
    if (!value) {
        ActionManager::GetInstance()->SetEnabled(action, false);
        return;
    }
    // setChecked emits toggled but not triggered, so showing the state does not run a command
    // connected to triggered.
    ActionManager::GetInstance()->SetEnabled(action, true);
    action->setChecked(*value);
}

void UpdateColorAction(QAction* action, const domain::Object* object, const QString& name)
{
    if (action == nullptr) {
        return;
    }
    const std::optional<serialization::Color> value =
        object != nullptr ? GetPropertyValue<serialization::Color>(*object, name) : std::nullopt;
    if (!value) {
        ActionManager::GetInstance()->SetEnabled(action, false);
        return;
    }
    ActionManager::GetInstance()->SetEnabled(action, true);
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would drop:
    // 0x80FF0000 stays a half-transparent red.
    action->setData(QColor::fromRgba(value->GetValue()));
}

}  // namespace mw::gui

/*
 * Keeps a colour as the text of an editable combo box and replaces the usual drop-down list with a
 * colour palette. The text is the only store: SetColor writes it, GetColor parses it, and a colour
 * picked in the palette takes the same way in.
 */
#include "gui/widgets/ColorEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "gui/foundation/ValueText.h"
#include "gui/foundation/WidgetUtils.h"
#include "gui/widgets/ColorPickerWidget.h"

namespace mw::gui {

ColorEdit::ColorEdit(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setMinimumContentsLength(9);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &ColorEdit::ColorChanged);
}

void ColorEdit::SetColor(const QColor& color)
{
    const QString before = lineEdit()->text();
    setEditText(ToString(color));
    // Texts are compared, not colours, so setting a colour that is written the same way emits
    // nothing.
    if (lineEdit()->text() != before) {
        Q_EMIT ColorChanged();
    }
}

QColor ColorEdit::GetColor() const
{
    return ToQColor(currentText());
}

void ColorEdit::showPopup()
{
    auto* popup = new ColorPickerWidget(true, this);
    m_popup = popup;
    popup->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &ColorPickerWidget::Picked, this, [this](const QColor& color) {
        // The text is set before ColorPicked is emitted, so its receivers read the new colour.
        // Slots run by this call may clear m_popup through hidePopup(), hence the test that
        // follows.
        SetColor(color);
        if (m_popup != nullptr) {
            m_popup->close();
            m_popup = nullptr;
        }
        Q_EMIT ColorPicked();
    });
    // The size must be settled first, because the position is worked out from the pop-up as well
    // as from the box.
    popup->adjustSize();
    popup->move(GetPopupPosition(*this, *popup));
    popup->show();
}

void ColorEdit::keyPressEvent(QKeyEvent* event)
{
    // The line edit has handled Return already; the combo box would hand it over a second
    // time and so end the edit twice.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An ignored key goes on to the parent widget, so Return can still reach a dialog.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ColorEdit::hidePopup()
{
    QComboBox::hidePopup();
    m_popup = nullptr;
}

}  // namespace mw::gui

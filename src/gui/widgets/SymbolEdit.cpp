#include "gui/widgets/SymbolEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "gui/foundation/WidgetUtils.h"
#include "gui/widgets/SymbolPickerWidget.h"

namespace mw::gui {

SymbolEdit::SymbolEdit(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setMinimumContentsLength(1);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &SymbolEdit::SymbolChanged);
}

SymbolEdit::~SymbolEdit() = default;

void SymbolEdit::SetSymbol(const QString& symbol)
{
    const QString before = lineEdit()->text();
    setEditText(symbol);
    if (lineEdit()->text() != before) {
        Q_EMIT SymbolChanged();
    }
}

SymbolPickerWidget* SymbolEdit::GetPopup() const
{
    return m_popup;
}

QString SymbolEdit::GetSymbol() const
{
    return currentText();
}

void SymbolEdit::showPopup()
{
    // The box has no items, so the base shows nothing.
    QComboBox::showPopup();
    auto* popup = new SymbolPickerWidget(this);
    m_popup = popup;
    popup->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &SymbolPickerWidget::Clicked, this, [this](const QString& symbol) {
        SetSymbol(symbol);
        if (m_popup != nullptr) {
            m_popup->close();
            m_popup = nullptr;
        }
        Q_EMIT SymbolPicked();
    });
    popup->adjustSize();
    popup->move(GetPopupPosition(*this, *popup));
    popup->show();
}

void SymbolEdit::keyPressEvent(QKeyEvent* event)
{
    // The line edit has handled Return already; the combo box would hand it over a second
    // time and so signal the end of the edit twice.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void SymbolEdit::hidePopup()
{
    QComboBox::hidePopup();
    m_popup = nullptr;
}

}  // namespace mw::gui

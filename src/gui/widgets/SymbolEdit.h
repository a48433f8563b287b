#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>

namespace mw::gui {

class SymbolPickerWidget;

/// Editable box of a drawing symbol (normally one character): its edit text is the symbol,
/// and its drop-down button opens a symbol picker instead of a list.
class SymbolEdit : public QComboBox {
    Q_OBJECT

public:
    explicit SymbolEdit(QWidget* parent = nullptr);
    ~SymbolEdit() override;

    /// Emits SymbolChanged() when the text changes.
    void SetSymbol(const QString& symbol);
    QString GetSymbol() const;

    /// The open picker, or null.
    SymbolPickerWidget* GetPopup() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

Q_SIGNALS:
    /// The text changed through SetSymbol, or the user finished editing it.
    void SymbolChanged();
    /// A symbol was chosen in the picker (after SymbolChanged when it differs).
    void SymbolPicked();

private:
    /// The picker deletes itself when it closes, so a guarded pointer.
    QPointer<SymbolPickerWidget> m_popup;
};

}  // namespace mw::gui

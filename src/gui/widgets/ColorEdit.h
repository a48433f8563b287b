#pragma once

#include <QColor>
#include <QComboBox>
#include <QPointer>

namespace mw::gui {

/// Editable box of a colour as text (an SVG colour name or "#rrggbb") whose pop-up is a
/// colour palette.
class ColorEdit : public QComboBox {
    Q_OBJECT

public:
    explicit ColorEdit(QWidget* parent = nullptr);

    /// Emits ColorChanged() when the text changes.
    void SetColor(const QColor& color);
    /// Invalid for a text that names no colour.
    QColor GetColor() const;

    /// The open palette, or null.
    QWidget* GetPopup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

Q_SIGNALS:
    /// Also at the end of every edit of the text, changed or not.
    void ColorChanged();
    void ColorPicked();

private:
    /// The palette deletes itself when it closes, so a guarded pointer.
    QPointer<QWidget> m_popup;
};

}  // namespace mw::gui

#pragma once

#include <QColor>
#include <QToolButton>

namespace mw::gui {

class ColorPickerWidget;

/// Tool button whose menu holds a colour palette; its icon shows the current colour as a
/// bar under the icon's picture, or as a whole swatch when it has no icon of its own.
class ColorToolButton : public QToolButton {
    Q_OBJECT

public:
    explicit ColorToolButton(bool showNoColor, QWidget* parent = nullptr);

    /// Set an icon before the first call for the bar form. Nothing happens for the current colour.
    void SetColor(const QColor& color);
    QColor GetColor() const { return m_color; }
    ColorPickerWidget* GetPicker() const { return m_picker; }

Q_SIGNALS:
    /// After every pick, also of the current colour.
    void CurrentColorChanged(QColor color);

private:
    QColor m_color;
    bool m_swatchIcon = false;
    ColorPickerWidget* m_picker;
};

}  // namespace mw::gui

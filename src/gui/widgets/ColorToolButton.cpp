/*
 * Ties a palette in a drop-down menu to the button's icon. A pick hides the menu, goes through
 * SetColor, which redraws the icon, and is then announced; a direct call of SetColor emits
 * nothing. SetColor paints into an icon that is already there and otherwise makes a plain swatch,
 * and m_swatchIcon keeps later calls from taking that swatch for a picture.
 */
#include "gui/widgets/ColorToolButton.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

#include "gui/widgets/ColorPickerWidget.h"

namespace mw::gui {

ColorToolButton::ColorToolButton(bool showNoColor, QWidget* parent)
    : QToolButton(parent), m_picker(new ColorPickerWidget(showNoColor, this))
{
    auto* menu = new QMenu(this);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(m_picker);
    menu->addAction(action);
    setMenu(menu);
    setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_picker, &ColorPickerWidget::Picked, this, [this, menu](const QColor& color) {
        // A click inside a widget action's widget does not close the menu by itself.
        menu->hide();
        SetColor(color);
        Q_EMIT CurrentColorChanged(color);
    });
}

void ColorToolButton::SetColor(const QColor& color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    if (!icon().isNull() && !m_swatchIcon) {
        QPixmap pixmap = icon().pixmap(iconSize(), QIcon::Normal, QIcon::Off);
        {
            QPainter painter(&pixmap);
            const int width = pixmap.width();
            const int height = pixmap.height();
            // Both corners are inclusive: a pixmap 16 high gets rows 13 to 15.
            painter.fillRect(QRect(QPoint(0, height - 3), QPoint(width - 1, height - 1)), color);
        }
        setIcon(QIcon(pixmap));
        return;
    }
    QPixmap swatch(16, 16);
    swatch.fill(color);
    setIcon(QIcon(swatch));
    m_swatchIcon = true;
}

}  // namespace mw::gui

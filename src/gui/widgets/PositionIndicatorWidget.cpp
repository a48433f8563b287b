/*
 * Shows a fixed icon beside a label whose text the caller sets and reads back.
 */
#include "gui/widgets/PositionIndicatorWidget.h"

#include <QHBoxLayout>
#include <QLabel>

#include "gui/foundation/Icons.h"

namespace mw::gui {

PositionIndicatorWidget::PositionIndicatorWidget(QWidget* parent) : QWidget(parent), m_label(new QLabel(this))
{
    // The width comes from sizeHint, while the height is left to the surrounding layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* icon = new QLabel(this);
    icon->setPixmap(MakeIcon(QStringLiteral("ruler-triangle.png")).pixmap(16, 16));
    layout->addWidget(icon);
    // The stretch gives the label all the width the icon leaves.
    layout->addWidget(m_label, 1);
}

void PositionIndicatorWidget::SetText(const QString& text)
{
    m_label->setText(text);
}

QString PositionIndicatorWidget::GetText() const
{
    return m_label->text();
}

QSize PositionIndicatorWidget::sizeHint() const
{
    return {300, 16};
}

}  // namespace mw::gui

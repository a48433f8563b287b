#include "dock/TitleBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QToolButton>

#include "dock/DragManager.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"

static void InitDockImages()
{
    Q_INIT_RESOURCE(mw_dock_images);
}

namespace mw::dock {

void InitResources()
{
    InitDockImages();
}

QIcon InvertIcon(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) {
        return icon;
    }
    QImage image = icon.pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_ARGB32);
    image.invertPixels(QImage::InvertRgb);
    return QIcon(QPixmap::fromImage(image));
}

namespace {

QToolButton* MakeButton(const QString& image, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(image));
    button->setFixedSize(16, 16);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TitleBar::TitleBar(QWidget* parent) : QWidget(parent)
{
    InitResources();
    const int margin = style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, this);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setContentsMargins(0, 0, margin, 0);
    m_iconLabel->hide();
    m_titleLabel = new QLabel(this);
    m_menuButton = MakeButton(QStringLiteral(":/resources/menu.png"), this);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_pinButton = MakeButton(QStringLiteral(":/resources/pin.png"), this);
    connect(m_pinButton, &QToolButton::clicked, this, &TitleBar::AutoHideClicked);
    m_closeButton = MakeButton(QStringLiteral(":/resources/close.png"), this);
    connect(m_closeButton, &QToolButton::clicked, this, &TitleBar::CloseClicked);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_titleLabel);
    layout->addStretch();
    layout->addWidget(m_menuButton);
    layout->addWidget(m_pinButton);
    layout->addWidget(m_closeButton);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    installEventFilter(&DragManager::GetInstance());
}

void TitleBar::SetIcon(const QIcon& icon)
{
    m_iconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    m_iconLabel->setVisible(!icon.isNull());
}

void TitleBar::SetTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

void TitleBar::SetActive(bool active)
{
    if (active == m_active) {
        return;
    }
    m_active = active;
    QPalette colours = m_titleLabel->palette();
    const QColor colour =
        colours.color(colours.currentColorGroup(), active ? QPalette::HighlightedText : QPalette::Text);
    colours.setBrush(QPalette::All, m_titleLabel->foregroundRole(), QBrush(colour));
    m_titleLabel->setPalette(colours);
    for (QToolButton* button : {m_menuButton, m_pinButton, m_closeButton}) {
        button->setIcon(InvertIcon(button->icon()));
    }
    update();
}

void TitleBar::SetPinned(bool pinned)
{
    const QIcon icon(pinned ? QStringLiteral(":/resources/unpin.png") : QStringLiteral(":/resources/pin.png"));
    m_pinButton->setIcon(m_active ? InvertIcon(icon) : icon);
}

void TitleBar::SetPinButtonVisible(bool visible)
{
    m_pinButton->setVisible(visible);
}

void TitleBar::SetMenu(QMenu* menu)
{
    m_menuButton->setMenu(menu);
}

bool TitleBar::ExceedsDragThreshold(const QPoint& pressPos, const QPoint& pos) const
{
    return (pos - pressPos).manhattanLength() >= QApplication::startDragDistance();
}

QWidget* TitleBar::MakeFloatingWindow()
{
    for (QWidget* widget = this; widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<Frame*>(widget)) {
            return frame->Float();
        }
    }
    return nullptr;
}

QPoint TitleBar::MapFromGlobal(const QPoint& globalPos) const
{
    return mapFromGlobal(globalPos);
}

void TitleBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(event->rect(),
                     palette().brush(palette().currentColorGroup(), m_active ? QPalette::Highlight : QPalette::Window));
}

}  // namespace mw::dock

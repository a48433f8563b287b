#include "dock/ToolBar.h"

#include <QAction>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "dock/DockManager.h"
#include "dock/Frame.h"
#include "utils/Exception.h"

namespace mw::dock {

ToolBar::ToolBar(Qt::DockWidgetArea area, QWidget* parent) : QToolBar(parent), m_area(area)
{
    const bool vertical = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    setMovable(false);
    setFloatable(false);
    hide();
}

void ToolBar::AddWidget(QWidget* widget)
{
    if (m_actions.contains(widget)) {
        return;
    }
    connect(widget, &QObject::destroyed, this, [this, widget] { RemoveWidget(widget); });
    auto* button = new ToolButton(orientation(), nullptr);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setText(widget->windowTitle());
    button->setIcon(widget->windowIcon());
    connect(widget, &QWidget::windowTitleChanged, button, &QToolButton::setText);
    connect(widget, &QWidget::windowIconChanged, button, &QToolButton::setIcon);
    QAction* action = addWidget(button);
    action->setData(widget->objectName());
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::triggered, this, [this, widget] { ToggleWidget(widget); });
    m_actions.insert(widget, action);
    widget->setParent(parentWidget());
    show();
}

bool ToolBar::Contains(const QWidget* widget) const
{
    return m_actions.contains(const_cast<QWidget*>(widget));
}

QAction* ToolBar::GetAction(const QWidget* widget) const
{
    return m_actions.value(const_cast<QWidget*>(widget), nullptr);
}

void ToolBar::RemoveWidget(QWidget* widget)
{
    const auto it = m_actions.find(widget);
    if (it == m_actions.end()) {
        return;
    }
    // The frame may be half destroyed here; only its connections to this bar are cut.
    QObject::disconnect(widget, &QObject::destroyed, this, nullptr);
    QAction* action = it.value();
    m_actions.erase(it);
    removeAction(action);
    delete action;
    if (m_actions.isEmpty()) {
        hide();
    }
}

void ToolBar::ToggleWidget(QWidget* widget)
{
    if (widget->isVisible()) {
        widget->hide();
        return;
    }
    PlaceWidget(*widget);
    widget->show();
    widget->raise();
    widget->setFocus(Qt::OtherFocusReason);
}

void ToolBar::PlaceWidget(QWidget& widget) const
{
    const QRect bar = geometry();
    QRect rect(QPoint(0, 0), widget.size());
    switch (m_area) {
    case Qt::LeftDockWidgetArea:
        rect.setHeight(bar.height());
        rect.moveTopLeft(bar.topRight() + QPoint(1, 0));
        break;
    case Qt::RightDockWidgetArea:
        rect.setHeight(bar.height());
        rect.moveTopRight(bar.topLeft() - QPoint(1, 0));
        break;
    case Qt::TopDockWidgetArea:
        rect.setWidth(bar.width());
        rect.moveTopLeft(bar.bottomLeft() + QPoint(0, 1));
        break;
    default:
        rect.setWidth(bar.width());
        rect.moveBottomLeft(bar.topLeft() - QPoint(0, 1));
        break;
    }
    widget.setGeometry(rect);
}

void ToolBar::Clear()
{
    // Deleting a frame takes it off the bar through its destroyed signal: cut that first and
    // work on a copy.
    const QHash<QWidget*, QAction*> entries = m_actions;
    m_actions.clear();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QObject::disconnect(it.key(), &QObject::destroyed, this, nullptr);
        removeAction(it.value());
        delete it.value();
    }
    clear();
    qDeleteAll(entries.keys());
    hide();
}

void ToolBar::SaveState(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("ToolBar"));
    writer.writeAttribute(QStringLiteral("area"), QString::number(m_area));
    const QList<QAction*> barActions = actions();
    for (const QAction* action : barActions) {
        Frame* frame = DockManager::GetInstance().FindFrame(action->data().toString());
        ASSERT(frame);
        frame->SaveState(writer);
    }
    writer.writeEndElement();
}

void ToolBar::RestoreState(QXmlStreamReader& reader)
{
    Clear();
    QXmlStreamReader& xml = reader;
    ASSERT(xml.attributes().value("area").toInt() == m_area);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Frame")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            auto* frame = new Frame(attributes.value(QLatin1String("id")).toString(),
                                    attributes.value(QLatin1String("documentMode")).toInt() != 0, nullptr);
            frame->RestoreState(reader);
            AddWidget(frame);
        } else {
            reader.skipCurrentElement();
        }
    }
}

void ToolBar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    FollowBar();
}

void ToolBar::moveEvent(QMoveEvent* event)
{
    QToolBar::moveEvent(event);
    FollowBar();
}

void ToolBar::FollowBar()
{
    // A slid-out frame stays against the bar and as long as it when the layout moves the bar.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        QWidget* widget = it.key();
        if (widget->isVisible()) {
            PlaceWidget(*widget);
            widget->raise();
        }
    }
}

ToolButton::ToolButton(Qt::Orientation orientation, QWidget* parent) : QToolButton(parent), m_orientation(orientation) {}

QSize ToolButton::sizeHint() const
{
    const QSize size = QToolButton::sizeHint();
    return m_orientation == Qt::Horizontal ? size : size.transposed();
}

void ToolButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (m_orientation == Qt::Vertical) {
        painter.rotate(90);
        painter.translate(0, -width());
        option.rect.setSize(option.rect.size().transposed());
    }
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
}

}  // namespace mw::dock

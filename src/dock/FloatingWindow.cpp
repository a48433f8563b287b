#include "dock/FloatingWindow.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QCloseEvent>
#include <QMainWindow>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "dock/DragManager.h"
#include "dock/Frame.h"
#include "dock/WindowStack.h"

namespace mw::dock {

namespace {

/// A saved place may lie off every screen of this session (another monitor set-up): such a
/// window is moved into the primary screen, keeping its size where it fits.
QRect KeepOnScreen(const QRect& rect)
{
    if (QGuiApplication::screenAt(rect.topLeft()) || QGuiApplication::screenAt(rect.center())) {
        return rect;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return rect;
    }
    const QRect available = screen->availableGeometry();
    QRect moved(rect.topLeft(), rect.size().boundedTo(available.size()));
    moved.moveLeft(std::clamp(moved.left(), available.left(), available.right() - moved.width() + 1));
    moved.moveTop(std::clamp(moved.top(), available.top(), available.bottom() - moved.height() + 1));
    return moved;
}

}  // namespace

FloatingWindow::FloatingWindow() : DropArea(Qt::Horizontal, FindMainWindow())
{
    // A tool window is one that the window system gives its owner (the main window) and keeps
    // above it; a plain window of its own would fall behind the main window at its next click.
    setWindowFlags(Qt::Tool);
    installEventFilter(&DragManager::GetInstance());
}

void FloatingWindow::FrameAdded(Frame* frame)
{
    DropArea::FrameAdded(frame);
    UpdateTitle();
}

void FloatingWindow::FrameRemoved(Frame* frame)
{
    DropArea::FrameRemoved(frame);
    QObject::disconnect(frame, nullptr, this, nullptr);
    UpdateTitle();
    if (m_frames.isEmpty()) {
        deleteLater();
    }
}

void FloatingWindow::UpdateTitle()
{
    for (Frame* frame : std::as_const(m_frames)) {
        QObject::disconnect(frame, &QWidget::windowTitleChanged, this, nullptr);
        QObject::disconnect(frame, &QWidget::windowIconChanged, this, nullptr);
    }
    if (HasSingleFrame()) {
        Frame* frame = *m_frames.begin();
        setWindowTitle(frame->windowTitle());
        setWindowIcon(frame->windowIcon());
        connect(frame, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        connect(frame, &QWidget::windowIconChanged, this, &QWidget::setWindowIcon);
    } else {
        setWindowTitle(QString());
        setWindowIcon(QIcon());
    }
}

QWidget* FloatingWindow::TakeWidget()
{
    QWidget* widget = DropArea::TakeWidget();
    deleteLater();
    return widget;
}

void FloatingWindow::closeEvent(QCloseEvent* event)
{
    const QSet<Frame*> frames = m_frames;
    for (Frame* frame : frames) {
        QCloseEvent frameEvent;
        QCoreApplication::sendEvent(frame, &frameEvent);
        if (!frameEvent.isAccepted()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void FloatingWindow::SaveState(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("FloatingWindow"));
    const QRect rect = geometry();
    writer.writeAttribute(QStringLiteral("x"), QString::number(rect.x()));
    writer.writeAttribute(QStringLiteral("y"), QString::number(rect.y()));
    writer.writeAttribute(QStringLiteral("width"), QString::number(rect.width()));
    writer.writeAttribute(QStringLiteral("height"), QString::number(rect.height()));
    DropArea::SaveState(writer);
    writer.writeEndElement();
}

void FloatingWindow::RestoreState(QXmlStreamReader& reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const int height = attributes.value(QLatin1String("height")).toInt();
    const int width = attributes.value(QLatin1String("width")).toInt();
    const int y = attributes.value(QLatin1String("y")).toInt();
    const int x = attributes.value(QLatin1String("x")).toInt();
    setGeometry(KeepOnScreen(QRect(x, y, width, height)));
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("DropArea")) {
            DropArea::RestoreState(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
    QWidget* owner = parentWidget();
    if (owner != nullptr && !owner->isVisible()) {
        if (!m_showWithOwner) {
            m_showWithOwner = true;
            owner->installEventFilter(this);
        }
        return;
    }
    show();
}

bool FloatingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_showWithOwner && watched == parentWidget() && event->type() == QEvent::Show) {
        m_showWithOwner = false;
        watched->removeEventFilter(this);
        // The owner's show event comes before the owner is mapped: this window maps after it.
        QTimer::singleShot(0, this, [this] { show(); });
    }
    return DropArea::eventFilter(watched, event);
}

bool FloatingWindow::ExceedsDragThreshold(const QPoint& /*pressPos*/, const QPoint& /*pos*/) const
{
    return false;
}

QWidget* FloatingWindow::MakeFloatingWindow()
{
    return this;
}

QPoint FloatingWindow::MapFromGlobal(const QPoint& globalPos) const
{
    return mapFromGlobal(globalPos);
}

QMainWindow* FindMainWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
            return mainWindow;
        }
    }
    return nullptr;
}

QWidget* FindWindowBelow(QWidget& window, const QPoint& globalPos, const std::function<QWidget*(WId)>& match)
{
    const QList<QWidget*> windows = WindowStack::GetInstance().GetWindows();
    // A window the stack has not seen yet is taken as the topmost: it is the one being dragged.
    qsizetype index = windows.indexOf(&window);
    if (index < 0) {
        index = windows.size();
    }
    for (qsizetype i = index - 1; i >= 0; --i) {
        QWidget* below = windows.at(i);
        if (!below->isVisible() || !below->frameGeometry().contains(globalPos)) {
            continue;
        }
        if (QWidget* found = match(below->winId())) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace mw::dock

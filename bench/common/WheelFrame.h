#pragma once

#include <chrono>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include "gui/views/SceneWidget.h"

namespace mw::bench {

/// One wheel notch over the centre of the view's scene widget, then the frame: what the
/// event brings about and the whole view painted into the image. The scene's own queued
/// work (dirty items, change notices) runs; the window's paint requests stay queued, so that
/// the frame is painted once. Milliseconds.
inline double PaintWheelFrame(QWidget& view, gui::SceneWidget& scene, QImage& image, int delta,
                              Qt::KeyboardModifiers modifiers)
{
    const QPointF centre(scene.width() * 0.5, scene.height() * 0.5);
    const auto begin = std::chrono::steady_clock::now();
    QWheelEvent wheel(centre, scene.mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&scene, &wheel);
    QCoreApplication::sendPostedEvents(&scene.GetScene(), QEvent::MetaCall);
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace mw::bench

#include "gui/rendering/AsyncRenderer.h"

#include <algorithm>
#include <exception>

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "gui/foundation/Drawing.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/services/BackgroundTaskWatcher.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

/// Guards the caches and partial results of every renderer: a picture is never drawn
/// while a pool thread replaces it.
QMutex& RenderMutex()
{
    static QMutex mutex;
    return mutex;
}

}  // namespace

std::size_t hash_value(const AsyncRenderer::RenderOptions& options)
{
    std::size_t seed = 0;
    const QRectF& r = options.rect;
    const QTransform& t = options.transform;
    for (const double value : {r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), t.m11(), t.m12(),
                               t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()}) {
        boost::hash_combine(seed, value);
    }
    return seed;
}

AsyncRenderer::AsyncRenderer(std::size_t cacheCapacity)
    : m_cache(std::clamp(cacheCapacity, kMinCacheCapacity, kMaxCacheCapacity)),
      m_future(QtFuture::makeReadyFuture())
{
}

AsyncRenderer::~AsyncRenderer()
{
    if (!m_future.isFinished()) {
        // The owner should have waited while the derived part still lived.
        MW_LOG(utils::Severity::Error) << "AsyncRenderer: destroyed while rendering";
        WaitForRender();
    }
}

std::size_t AsyncRenderer::GetCacheCapacity() const
{
    return m_cache.GetCapacity();
}

void AsyncRenderer::RenderAsync(QPainter& painter, bool grayscale, double scale, bool wait) const
{
    const QRectF clip = painter.clipBoundingRect();
    QTransform transform = painter.transform();
    const QRectF deviceRect = transform.mapRect(clip);
    transform *= QTransform::fromTranslate(-deviceRect.x(), -deviceRect.y());
    if (scale > 0) {
        transform *= QTransform::fromScale(scale, scale);
    }
    const RenderOptions key{clip, transform};

    const auto drawCached = [&]() -> bool {
        QMutexLocker lock(&RenderMutex());
        if (!m_cache.Contains(key)) {
            return false;
        }
        const QImage& image = m_cache.Get(key);
        if (!image.isNull()) {
            painter.save();
            painter.resetTransform();
            painter.drawImage(QRectF(deviceRect.toRect()), image);
            painter.restore();
        }
        return true;
    };

    if (drawCached()) {
        return;
    }
    if (!wait) {
        QMutexLocker lock(&RenderMutex());
        DrawStale(painter);
    }
    if (m_rendering) {
        if (!wait) {
            return;
        }
        // A print needs this very view, not the one being rendered.
        Wait();
        if (drawCached()) {
            return;
        }
    }
    m_rendering = true;
    auto started = std::make_shared<QSemaphore>();
    m_started = started;
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [this, grayscale, key, started] {
        started->release();
        RunRender(grayscale, key);
    });
    m_watcher = std::make_unique<BackgroundTaskWatcher>(m_future, tr("Rendering..."));
    if (wait) {
        Wait();
        drawCached();
    }
}

void AsyncRenderer::DrawStale(QPainter& painter) const
{
    const QTransform current = painter.transform();
    const QRectF deviceClip = current.mapRect(painter.clipBoundingRect());
    const auto draw = [&](const QTransform& transform, const QImage& image) {
        if (image.isNull()) {
            return;
        }
        const QTransform placement = transform.inverted() * current;
        const QRectF target = placement.mapRect(QRectF(image.rect()));
        // Most of a large cache lies outside the view: skip those before any drawing.
        if (!target.intersects(deviceClip)) {
            return;
        }
        if (placement.type() <= QTransform::TxScale && placement.m11() > 0 && placement.m22() > 0) {
            // Zoom and pan only: the scaled blit is many times faster than a transformed one.
            painter.resetTransform();
            painter.drawImage(target, image);
        } else {
            painter.setTransform(placement);
            painter.drawImage(QPointF(0, 0), image);
        }
    };
    // From the least to the most recently used, so the most recent lies on top.
    for (auto it = m_cache.end(); it != m_cache.begin();) {
        --it;
        draw(it->first.transform, it->second);
    }
    draw(m_transform, m_partial);
    painter.setTransform(current);
}

void AsyncRenderer::Wait() const
{
    if (m_future.isFinished()) {
        return;
    }
    WaitCursor cursor;
    WaitForRender();
}

void AsyncRenderer::WaitForRender() const
{
    if (m_started) {
        m_started->acquire();
        // Given back for the next wait on the same render.
        m_started->release();
    }
    m_future.waitForFinished();
}

void AsyncRenderer::SetResult(const RenderOptions& options, const QImage& image) const
{
    {
        QMutexLocker lock(&RenderMutex());
        m_transform = options.transform;
        m_partial = image;
    }
    Q_EMIT const_cast<AsyncRenderer*>(this)->RenderFinished();
}

void AsyncRenderer::RunRender(bool grayscale, const RenderOptions& key) const
{
    QImage image;
    const QRect target = key.transform.mapRect(key.rect).toRect();
    if (key.rect.width() > 0 && key.rect.height() > 0 && target.isValid()) {
        // A failed render is cached as nothing, so that the paint does not try again at once.
        try {
            image = Render(key.rect, key.transform);
        } catch (const std::exception& error) {
            MW_LOG(utils::Severity::Error) << "AsyncRenderer: render failed: " << error.what();
            image = QImage();
        } catch (...) {
            MW_LOG(utils::Severity::Error) << "AsyncRenderer: render failed with an unknown exception";
            image = QImage();
        }
        if (!image.isNull() && grayscale) {
            image = ToGrayscale(image);
        }
    }
    {
        QMutexLocker lock(&RenderMutex());
        m_cache.Put(key, image);
        m_transform = QTransform();
        m_partial = QImage();
        // Cleared before the signal: the repaint it causes may start the next render
        // while this task only returns.
        m_rendering = false;
    }
    // Outside the mutex: a direct receiver may paint, which takes it.
    Q_EMIT const_cast<AsyncRenderer*>(this)->RenderFinished();
}

}  // namespace mw::gui

#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QTransform>

#include <boost/container_hash/hash.hpp>

#include "utils/LruCache.h"

class QPainter;
class QSemaphore;

namespace mw::gui {

class BackgroundTaskWatcher;

/// Base of the objects whose pictures are slow to draw (PDF pages, web maps). A paint
/// draws at once what is cached (the exact picture, or else earlier pictures stretched into
/// the view plus the latest partial result) and renders the exact picture on Qt's global
/// thread pool; RenderFinished() then asks for a repaint. GUI thread, except Render and
/// SetResult. Derived classes call Wait() first in their destructors, since a running
/// render uses them.
class AsyncRenderer : public QObject {
    Q_OBJECT

public:
    /// The cache key: the part to draw, in the painter's logical coordinates, and the
    /// transformation from there to the picture's pixels.
    struct RenderOptions {
        QRectF rect;
        QTransform transform;

        /// Exact, as the hash is: QRectF's fuzzy == could make two entries of one cache
        /// equal under different hashes.
        bool operator==(const RenderOptions& other) const
        {
            return rect.x() == other.rect.x() && rect.y() == other.rect.y() && rect.width() == other.rect.width() &&
                   rect.height() == other.rect.height() && transform == other.transform;
        }
    };

    /// The bounds of a cache's capacity: no view would stay cached below, and the
    /// preference offers no more.
    static constexpr std::size_t kMinCacheCapacity = 1;
    static constexpr std::size_t kMaxCacheCapacity = 1024;

    /// `cacheCapacity` is clamped to kMinCacheCapacity..kMaxCacheCapacity.
    explicit AsyncRenderer(std::size_t cacheCapacity);
    ~AsyncRenderer() override;

    /// Draws into the painter's clip. With `wait` (printing) it blocks until the exact
    /// picture, at `scale` times the device resolution when `scale` > 0, is drawn.
    void RenderAsync(QPainter& painter, bool grayscale, double scale, bool wait) const;
    /// Waits, with the wait cursor, for the running render. Never throws.
    void Wait() const;

    std::size_t GetCacheCapacity() const;

    /// Pool thread. The part of the thing in `rect`, its pixels given by `transform`. May
    /// throw: the render then caches a null picture and logs the error.
    virtual QImage Render(const QRectF& rect, const QTransform& transform) const = 0;
    /// Pool thread, from within Render: publishes a partial result to draw meanwhile.
    virtual void SetResult(const RenderOptions& options, const QImage& image) const;

Q_SIGNALS:
    /// From the pool thread; reaches GUI objects queued.
    void RenderFinished();

private:
    using Cache = utils::LruCache<RenderOptions, QImage, boost::hash<RenderOptions>>;

    void RunRender(bool grayscale, const RenderOptions& key) const;
    /// Draws the cached stale pictures and the partial result; under the render mutex.
    void DrawStale(QPainter& painter) const;
    /// Waits for the render once a pool thread has taken it up: a bare wait on the future
    /// would run a render still queued on the waiting thread, which renders must not use.
    void WaitForRender() const;

    /// Pictures are images: a pixmap made on a pool thread needs threaded pixmaps.
    mutable Cache m_cache;
    mutable QFuture<void> m_future;
    /// Released by the render's task as it starts.
    mutable std::shared_ptr<QSemaphore> m_started;
    /// A render runs: set by the GUI thread, cleared by the task once its picture is cached.
    mutable std::atomic<bool> m_rendering{false};
    mutable std::unique_ptr<BackgroundTaskWatcher> m_watcher;
    mutable QTransform m_transform;
    mutable QImage m_partial;
};

/// Combines the exact values of the rect's edges and the transformation's nine entries.
std::size_t hash_value(const AsyncRenderer::RenderOptions& options);

}  // namespace mw::gui

/*
 * Drives AsyncRenderer with renderers that paint plain colours, so a single pixel tells which
 * render a canvas came from. Paint calls RenderAsync on a fresh canvas, Render then runs on a pool
 * thread where a gate can hold it, and Settle waits for it and runs the event loop so that queued
 * signals arrive. Counting renders tells a cached picture from a new one. A test that closes a
 * gate has to open it before settling, or the wait lasts until the gate's time limit.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/foundation/Global.h"
#include "gui/rendering/AsyncRenderer.h"
#include "gui/shell/MainWindow.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

using namespace std::chrono_literals;

/// Holds renders back until the test lets them go (or a while passes, so that a fault
/// fails the test instead of hanging it).
class Gate {
public:
    void Close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void Open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // Notifies after the lock is released, so that a woken thread can take the mutex at once.
        m_condition.notify_all();
    }
    void Pass()
    {
        std::unique_lock lock(m_mutex);
        // The predicate lets a render through an open gate without waiting and ignores spurious
        // wakeups. The result is not looked at: after 10 s a render goes on even if the gate is
        // still closed.
        m_condition.wait_for(lock, 10s, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_open = true;
};

/// Paints its n-th picture in the n-th colour of the list, over the whole target.
class FakeRenderer : public AsyncRenderer {
public:
    explicit FakeRenderer(std::size_t capacity = 10) : AsyncRenderer(capacity) {}
    ~FakeRenderer() override
    {
        // Opens the gate first, since a render held there would keep Wait back for up to 10 s. The
        // wait has to be here and not be left to the base class, because a running render still
        // uses the gate, the mutex and the keys of this class.
        gate.Open();
        Wait();
    }

    QImage Render(const QRectF& rect, const QTransform& transform) const override
    {
        // The number is taken before the gate, so `renders` counts renders that have started, not
        // finished ones. Tests poll it to learn that a render has reached the pool.
        const int index = renders++;
        {
            // Render runs on a pool thread while the test thread may call Keys, so both take the
            // mutex.
            std::lock_guard lock(mutex);
            keys.push_back({rect, transform});
        }
        gate.Pass();
        // Throws only after the render was counted and its key noted, so a failed render shows up
        // in both.
        if (throwing) {
            throw std::runtime_error("page is damaged");
        }
        // The picture has the size of the mapped rectangle: 50 x 50 under a scale of 2 gives 100 x
        // 100 pixels.
        QImage image(transform.mapRect(rect).toRect().size(), QImage::Format_ARGB32);
        // The colours repeat: the fourth render has index 3, and 3 % 3 = 0 is red again.
        image.fill(kColours[index % 3]);
        return image;
    }

    std::vector<RenderOptions> Keys() const
    {
        std::lock_guard lock(mutex);
        return keys;
    }

    // Opaque red, blue and green as 0xAARRGGBB, the form in which QImage::pixel returns them.
    static constexpr QRgb kColours[3] = {0xffff0000, 0xff0000ff, 0xff00ff00};
    // Mutable because Render is const, and atomic because it is written on pool threads and read
    // by the test.
    mutable std::atomic<int> renders{0};
    mutable Gate gate;
    std::atomic<bool> throwing{false};

private:
    mutable std::mutex mutex;
    mutable std::vector<RenderOptions> keys;
};

/// A 100 x 100 canvas painted through the renderer; `zoom` scales the view.
QImage Paint(const AsyncRenderer& renderer, double zoom = 1.0, bool wait = false, QRectF clip = QRectF(0, 0, 100, 100))
{
    QImage canvas(100, 100, QImage::Format_ARGB32);
    // A pixel that nothing was drawn on stays 0, which the tests use as the sign of an empty
    // paint.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.scale(zoom, zoom);
    // The clip comes in canvas pixels, but the painter is already scaled, so it is divided by the
    // zoom. At zoom 2 the full clip becomes 50 x 50 logical units, which the scale turns back into
    // 100 x 100 pixels.
    painter.setClipRect(QRectF(clip.topLeft() / zoom, clip.size() / zoom));
    renderer.RenderAsync(painter, false, 0, wait);
    painter.end();
    return canvas;
}

void Settle(const AsyncRenderer& renderer)
{
    // The order matters: once the render is over, what it queued for this thread is there for
    // processEvents to deliver. The other way round it could arrive too late for the checks that
    // follow.
    renderer.Wait();
    QCoreApplication::processEvents();
}

TEST(AsyncRendererTest, ASecondPaintOfTheSameViewDrawsFromTheCache)
{
    FakeRenderer renderer;
    int finished = 0;
    // The renderer is also the context object, so the lambda runs in the renderer's thread, which
    // is the test's, and the counter needs no lock.
    QObject::connect(&renderer, &AsyncRenderer::RenderFinished, &renderer, [&finished] { ++finished; });
    EXPECT_EQ(Paint(renderer).pixel(50, 50), 0u) << "nothing cached yet";
    Settle(renderer);
    EXPECT_EQ(finished, 1);
    const QImage second = Paint(renderer);
    Settle(renderer);
    EXPECT_EQ(renderer.renders, 1);
    // Two opposite corners show that the cached picture covers the whole canvas.
    EXPECT_EQ(second.pixel(0, 0), FakeRenderer::kColours[0]);
    EXPECT_EQ(second.pixel(99, 99), FakeRenderer::kColours[0]);
}

TEST(AsyncRendererTest, StalePicturesFillAZoomedViewAndOnlyOneRenderRunsAtOnce)
{
    FakeRenderer renderer;
    Paint(renderer);
    Settle(renderer);

    renderer.gate.Close();
    // Zoomed in twice: the old picture's top-left quarter, stretched, fills the canvas.
    const QImage zoomed = Paint(renderer, 2.0);
    EXPECT_EQ(zoomed.pixel(99, 99), FakeRenderer::kColours[0]);
    // The render starts on the pool; give it a moment to get there.
    for (int i = 0; i < 2000 && renderer.renders < 2; ++i) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(renderer.renders, 2) << "the zoomed view renders";
    // Panned while that render runs: drawn from what there is, no second render.
    Paint(renderer, 3.0);
    renderer.gate.Open();
    Settle(renderer);
    // Still 2 after settling: the paint at zoom 3 was not queued for later either.
    EXPECT_EQ(renderer.renders, 2);
    // The running render's picture went in under its own key.
    EXPECT_EQ(Paint(renderer, 2.0).pixel(50, 50), FakeRenderer::kColours[1]);
    EXPECT_EQ(renderer.renders, 2);
    // The next paint of the panned view renders it.
    Paint(renderer, 3.0);
    Settle(renderer);
    EXPECT_EQ(renderer.renders, 3);
}

TEST(AsyncRendererTest, APrintWaitsForTheRunningRenderAndThenRendersItsOwnView)
{
    FakeRenderer renderer;
    renderer.gate.Close();
    Paint(renderer, 1.0);
    // The gate has to be opened from another thread, because this one blocks in the print below.
    // It opens only after the first render has started, so the print meets a render that is under
    // way.
    std::thread opener([&renderer] {
        while (renderer.renders == 0) {
            std::this_thread::sleep_for(1ms);
        }
        renderer.gate.Open();
    });
    const QImage printed = Paint(renderer, 2.0, true);
    opener.join();
    EXPECT_EQ(renderer.renders, 2);
    EXPECT_EQ(printed.pixel(50, 50), FakeRenderer::kColours[1]) << "the exact picture, not the other view's";
    const auto keys = renderer.Keys();
    // Stops the test here if a key is missing, as the next check reads the second one.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].transform.m11(), 2.0);
}

/// Notes the thread of each render.
class ThreadRecordingRenderer : public AsyncRenderer {
public:
    ThreadRecordingRenderer() : AsyncRenderer(10) {}
    ~ThreadRecordingRenderer() override { Wait(); }

    QImage Render(const QRectF& rect, const QTransform& transform) const override
    {
        // Noted on the thread that renders, so the value tells whether the last render ran on the
        // GUI thread.
        onGuiThread = IsGuiThread();
        QImage image(transform.mapRect(rect).toRect().size(), QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }

    mutable std::atomic<bool> onGuiThread{false};
};

TEST(AsyncRendererTest, APrintWhileThePoolIsBusyStillRendersOnAPoolThread)
{
    ThreadRecordingRenderer renderer;
    // Every pool thread is taken, so the print's render is still queued when it waits.
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore busy;
    QSemaphore running;
    const int threads = pool.maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        // Each task reports that it runs and then blocks. Acquiring as many permits as there are
        // threads therefore returns only when the whole pool is taken.
        pool.start([&] {
            running.release();
            busy.acquire();
        });
    }
    running.acquire(threads);
    // Frees the pool from outside after 200 ms, while this thread is waiting in the print.
    std::thread releaser([&] {
        std::this_thread::sleep_for(200ms);
        busy.release(threads);
    });
    const QImage printed = Paint(renderer, 1.0, true);
    releaser.join();
    // The tasks hold references to the semaphores, so they must be finished before these locals
    // go.
    pool.waitForDone();
    EXPECT_FALSE(renderer.onGuiThread);
    EXPECT_EQ(printed.pixel(50, 50), QColor(Qt::red).rgb());
}

TEST(AsyncRendererTest, AThrowingRenderCachesNothingToDrawAndIsLogged)
{
    // Declared before the renderer, so it is destroyed after it and captures for as long as
    // renders can run.
    utils::LogCapture log;
    FakeRenderer renderer;
    renderer.throwing = true;
    Paint(renderer);
    EXPECT_NO_THROW(Settle(renderer));
    EXPECT_NE(log.GetText().find("page is damaged"), std::string::npos) << log.GetText();
    EXPECT_EQ(Paint(renderer).pixel(50, 50), 0u);
    Settle(renderer);
    EXPECT_EQ(renderer.renders, 1) << "a failed view is not rendered at every paint";
}

TEST(AsyncRendererTest, AClipWithoutAreaRendersNothing)
{
    FakeRenderer renderer;
    Paint(renderer, 1.0, false, QRectF(10, 10, 0, 50));
    Settle(renderer);
    // Painted a second time to show that the first paint left nothing behind that would start a
    // render.
    Paint(renderer, 1.0, false, QRectF(10, 10, 0, 50));
    Settle(renderer);
    EXPECT_EQ(renderer.renders, 0);
}

TEST(AsyncRendererTest, CapacityIsClampedToWhatTheCacheCanServe)
{
    struct Case {
        std::size_t requested;
        std::size_t expected;
    };
    // 0 is raised to 1 and 5000 cut to 1024; values within 1 to 1024, both ends included, stay as
    // they are.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{10, 10}, Case{1024, 1024}, Case{5000, 1024}}) {
        FakeRenderer renderer(c.requested);
        EXPECT_EQ(renderer.GetCacheCapacity(), c.expected) << c.requested;
    }
    // With room for one picture each view replaces the other, and a print still works.
    FakeRenderer single(0);
    EXPECT_EQ(Paint(single, 1.0, true).pixel(50, 50), FakeRenderer::kColours[0]);
    EXPECT_EQ(Paint(single, 2.0, true).pixel(50, 50), FakeRenderer::kColours[1]);
    // The first view again, but its picture was displaced by the second, so it is rendered a third
    // time and comes out green.
    EXPECT_EQ(Paint(single, 1.0, true).pixel(50, 50), FakeRenderer::kColours[2]);
    EXPECT_EQ(single.renders, 3);
}

TEST(AsyncRendererTest, GreyPicturesWeighTheChannelsAndKeepAlpha)
{
    FakeRenderer renderer;
    QImage canvas(100, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setClipRect(QRect(0, 0, 100, 100));
    renderer.RenderAsync(painter, true, 0, true);
    // The integer division cuts 2805 / 32 = 87.66 to 87, and the alpha of 255 is kept.
    painter.end();
    // Pure red: (11 * 255) / 32.
    EXPECT_EQ(canvas.pixel(50, 50), qRgba(87, 87, 87, 255));
}

class AsyncRendererWindowTest : public test::GuiTest {};

TEST_F(AsyncRendererWindowTest, ARunningRenderIsABackgroundTaskOfTheMainWindow)
{
    Window().statusBar()->showMessage(QStringLiteral("Ready"));
    FakeRenderer renderer;
    renderer.gate.Close();
    Paint(renderer);
    // Checked with no event loop run since the paint, so the task must be counted during
    // RenderAsync itself.
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 1);
    EXPECT_EQ(Window().statusBar()->currentMessage(), QStringLiteral("Rendering..."));
    renderer.gate.Open();
    Settle(renderer);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window().GetBackgroundTaskCount() == 0; }, 5000));
    EXPECT_EQ(Window().statusBar()->currentMessage(), QStringLiteral("Ready"));

    // A render that follows a finished one, and one still running when the renderer goes,
    // each give their count back once.
    renderer.gate.Close();
    Paint(renderer, 2.0);
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 1);
    {
        FakeRenderer second;
        second.gate.Close();
        Paint(second);
        EXPECT_EQ(Window().GetBackgroundTaskCount(), 2);
    }
    // Leaving the block opens the second renderer's gate and waits for its render. Its count is
    // back without an event loop run, while the first renderer's render still counts.
    EXPECT_EQ(Window().GetBackgroundTaskCount(), 1);
    renderer.gate.Open();
    Settle(renderer);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window().GetBackgroundTaskCount() == 0; }, 5000));
}

TEST(AsyncRendererTest, EqualKeysHashAlike)
{
    const AsyncRenderer::RenderOptions a{QRectF(1, 2, 3, 4), QTransform::fromScale(2, 2)};
    const AsyncRenderer::RenderOptions b{QRectF(1, 2, 3, 4), QTransform(2, 0, 0, 2, 0, 0)};
    // Moves by 5 and then scales by 2, so it differs from `a` only in a horizontal shift of 10.
    const AsyncRenderer::RenderOptions moved{QRectF(1, 2, 3, 4), QTransform::fromTranslate(5, 0) * a.transform};
    EXPECT_EQ(a, b);
    EXPECT_EQ(hash_value(a), hash_value(b));
    EXPECT_FALSE(a == moved);
    EXPECT_NE(hash_value(a), hash_value(moved));
    // Keys that differ below QRectF's fuzziness still hash apart, so they must not be equal.
    const AsyncRenderer::RenderOptions nudged{QRectF(1, 2, 3, 4 + 1e-13), a.transform};
    EXPECT_NE(hash_value(a), hash_value(nudged));
    EXPECT_FALSE(a == nudged);
}

}  // namespace
}  // namespace mw::gui

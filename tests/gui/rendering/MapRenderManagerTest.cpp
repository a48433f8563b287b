/*
 * Checks that the render managers give map layers the right kind of renderer, and that a tile
 * layer's picture matches what a local server sent. Layers are created in transactions, and a
 * manager is then asked for the renderer by the layer's object id. The server gives each tile a
 * colour derived from its position, so a misplaced tile shows as a wrong pixel.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "LoopbackServer.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/rendering/RenderManager.h"
#include "gui/rendering/TileMapProvider.h"
#include "gui/rendering/WmsProvider.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"

namespace mw::gui {
namespace {

// Half the side of the Web Mercator world in metres; x and y both run from minus this to plus
// this.
constexpr double kHalfWorld = 20037508.342789244;

class MapRenderManagerTest : public test::GuiTest {
protected:
    presentation::ViewSettings& View()
    {
        // Created on first use. The tests call this from within a transaction of their own, so the
        // one here must be able to nest.
        if (!m_view) {
            InTransaction([this] {
                m_view = new presentation::ViewSettings(*GetSettings());
                m_view->NotifyCreated();
            });
        }
        return *m_view;
    }

    test::LoopbackServer m_server{test::ServeTile};

private:
    presentation::ViewSettings* m_view = nullptr;
};

TEST_F(MapRenderManagerTest, TileMapIsDrawnFromTheServerInTheProjectsSystem)
{
    presentation::TileMap* map = nullptr;
    InTransaction([&] {
        map = new presentation::TileMap(View());
        map->NotifyCreated();
        map->url.Set(m_server.GetUrl("/tiles/{z}/{x}/{y}.png").toStdString());
        map->maxZoom.Set(19);
    });
    // A new tile layer gives the project Web Mercator.
    ASSERT_EQ(Project().coordinateSystem(), "EPSG:3857");
    TileMapRenderManager manager;
    AsyncRenderer* renderer = manager.GetRenderer(map->GetObjectId());
    ASSERT_NE(dynamic_cast<TileMapProvider*>(renderer), nullptr);

    QImage canvas(512, 512, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        // Fits the world into 512 pixels. The negative y scale turns north up: x = -kHalfWorld
        // lands on column 0 and y = +kHalfWorld on row 0.
        const double s = 512 / (2 * kHalfWorld);
        painter.setTransform(QTransform(s, 0, 0, -s, kHalfWorld * s, kHalfWorld * s));
        painter.setClipRect(QRectF(-kHalfWorld, -kHalfWorld, 2 * kHalfWorld, 2 * kHalfWorld));
        // Waits for the picture, so the canvas is complete when the painter goes.
        renderer->RenderAsync(painter, false, 0, true);
    }
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            // At zoom 1 the world is 2 x 2 tiles of 256 pixels. The samples are the tile centres,
            // at 128 and 128 + 256 = 384.
            EXPECT_EQ(canvas.pixelColor(128 + 256 * x, 128 + 256 * y), test::TileColor(x, y, 1)) << x << ", " << y;
        }
    }

    // The project's system is part of every picture: changing it drops the renderers.
    InTransaction([&] { Project().coordinateSystem.Set("EPSG:4326"); });
    // The renderer fetched above is not used from here on; the next call has to make a new one.
    EXPECT_EQ(manager.GetRendererCount(), 0u);
    EXPECT_NE(manager.GetRenderer(map->GetObjectId()), nullptr);
}

TEST_F(MapRenderManagerTest, MapServiceLayersGetTheRendererOfTheirTiledFlag)
{
    presentation::WmsMap* tiled = nullptr;
    presentation::WmsMap* untiled = nullptr;
    InTransaction([&] {
        tiled = new presentation::WmsMap(View());
        tiled->NotifyCreated();
        tiled->url.Set(m_server.GetUrl("/wms?layers=a").toStdString());
        untiled = new presentation::WmsMap(View());
        untiled->NotifyCreated();
        untiled->url.Set(m_server.GetUrl("/wms?layers=a").toStdString());
        // The flag is set only on this layer; the other shows that a new layer is tiled by
        // default.
        untiled->tiled.Set(false);
    });
    WmsRenderManager manager;
    EXPECT_NE(dynamic_cast<TileMapProvider*>(manager.GetRenderer(tiled->GetObjectId())), nullptr);
    EXPECT_NE(dynamic_cast<WmsProvider*>(manager.GetRenderer(untiled->GetObjectId())), nullptr);
}

}  // namespace
}  // namespace mw::gui

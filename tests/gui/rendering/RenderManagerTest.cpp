#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <boost/uuid/random_generator.hpp>
#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/foundation/Global.h"
#include "gui/rendering/PdfDocument.h"
#include "gui/rendering/RenderManager.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "gui/document/Document.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

presentation::Image::Data MakePdfImage(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
        QPainter painter(&writer);
        for (int page = 1; page < pages; ++page) {
            writer.newPage();
        }
    }
    return presentation::Image::Data(bytes.begin(), bytes.end());
}

class RenderManagerTest : public test::GuiTest {
protected:
    presentation::ViewSettings& View()
    {
        if (!m_view) {
            InTransaction([this] {
                m_view = new presentation::ViewSettings(*GetSettings());
                m_view->NotifyCreated();
            });
        }
        return *m_view;
    }

    presentation::Image& AddImage(int pages = 1)
    {
        presentation::Image* image = nullptr;
        const presentation::Image::Data bytes = MakePdfImage(pages);
        presentation::ViewSettings& view = View();
        InTransaction([&] {
            image = new presentation::Image(bytes.data(), bytes.size(), view);
            image->NotifyCreated();
        });
        return *image;
    }

    /// An undo or redo step as the document takes it, outside any transaction.
    template <class F>
    void Step(F&& step)
    {
        serialization::StateManager& manager = Doc().GetStateManager();
        manager.SetTransactionRequired(false);
        step();
        manager.SetTransactionRequired(true);
    }

    static int ErrorOf(AsyncRenderer* renderer)
    {
        auto* document = dynamic_cast<PdfDocument*>(renderer);
        return document ? document->GetError() : -100;
    }

private:
    presentation::ViewSettings* m_view = nullptr;
};

TEST_F(RenderManagerTest, AnObjectKeepsItsRendererAndTheManagerFollowsTheHistoryOnce)
{
    presentation::Image& first = AddImage();
    presentation::Image& second = AddImage();
    PdfRenderManager manager;
    AsyncRenderer* renderer = manager.GetRenderer(first.GetObjectId());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(manager.GetRenderer(first.GetObjectId()), renderer);
    EXPECT_NE(manager.GetRenderer(second.GetObjectId()), nullptr);
    EXPECT_EQ(manager.GetRendererCount(), 2u);
    EXPECT_EQ(manager.GetSignalCount(), 1u);
    EXPECT_TRUE(History().GetChangesSignal().IsConnected(manager));
}

TEST_F(RenderManagerTest, CommitsUndoAndRedoDropTheRenderersOfTouchedObjectsOnly)
{
    presentation::Image& touched = AddImage(2);
    presentation::Image& other = AddImage();
    PdfRenderManager manager;
    AsyncRenderer* otherRenderer = manager.GetRenderer(other.GetObjectId());
    ASSERT_EQ(ErrorOf(manager.GetRenderer(touched.GetObjectId())), 0);

    InTransaction([&] { touched.pageNumber.Set(3); });
    EXPECT_EQ(manager.GetRendererCount(), 1u);
    EXPECT_EQ(manager.GetRenderer(other.GetObjectId()), otherRenderer);
    EXPECT_EQ(ErrorOf(manager.GetRenderer(touched.GetObjectId())), 6) << "made over the new state";

    Step([this] { History().Undo(); });
    EXPECT_EQ(ErrorOf(manager.GetRenderer(touched.GetObjectId())), 0);

    Step([this] { History().Redo(); });
    EXPECT_EQ(ErrorOf(manager.GetRenderer(touched.GetObjectId())), 6);
}

TEST_F(RenderManagerTest, ARendererIsDroppedOnlyAfterItsRender)
{
    presentation::Image& image = AddImage();
    PdfRenderManager manager;
    std::vector<serialization::ObjectIdType> finished;
    QObject::connect(&manager, &PdfRenderManager::RenderFinished, &manager,
                     [&finished](const serialization::ObjectIdType& id) { finished.push_back(id); });
    AsyncRenderer* renderer = manager.GetRenderer(image.GetObjectId());
    QImage canvas(400, 200, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    painter.setClipRect(canvas.rect());
    renderer->RenderAsync(painter, false, 0, false);
    painter.end();
    // Touching the image while its page renders waits for the render before the renderer goes.
    InTransaction([&] { image.invertX.Set(true); });
    EXPECT_EQ(manager.GetRendererCount(), 0u);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, std::vector<serialization::ObjectIdType>{image.GetObjectId()});
}

TEST_F(RenderManagerTest, IdsOfOtherTypesOrUnknownIdsGiveNoRenderer)
{
    presentation::Image& image = AddImage();
    TileMapRenderManager tiles;
    PdfRenderManager pdfs;
    EXPECT_EQ(tiles.GetRenderer(image.GetObjectId()), nullptr);
    EXPECT_EQ(pdfs.GetRenderer(boost::uuids::random_generator()()), nullptr);
    EXPECT_EQ(pdfs.GetRenderer(View().GetObjectId()), nullptr);
    EXPECT_EQ(tiles.GetRendererCount() + pdfs.GetRendererCount(), 0u);
}

TEST(RenderManagerWithoutDocumentTest, GivesNoRenderer)
{
    PdfRenderManager manager;
    EXPECT_EQ(manager.GetRenderer(boost::uuids::random_generator()()), nullptr);
}

TEST_F(RenderManagerTest, OnlyWebAddressesReachARendererAndRefusalsHideSecrets)
{
    struct Case {
        std::string tileUrl;
        std::string wmsUrl;
        bool refused;
    };
    const std::vector<Case> cases{
        {"file:///home/user/.ssh/id_rsa?key=filekey", "file:///home/user/.ssh/id_rsa?key=filekey", true},
        {"ftp://user:hunter2@tiles.example.org/{z}/{x}/{y}.png?token=abc123",
         "ftp://user:hunter2@maps.example.org/wms?token=abc123", true},
        {"javascript:alert(1)", "javascript:alert(1)", true},
        {"https://tiles.example.org/{z}/{x}/{y}.png?apikey=abc123", "https://maps.example.org/wms?apikey=abc123", false},
        {"http://{s}.tiles.example.org/{z}/{x}/{y}.png", "http://maps.example.org/wms", false},
    };
    TileMapRenderManager tiles;
    WmsRenderManager services;
    presentation::ViewSettings& view = View();
    for (const Case& c : cases) {
        presentation::TileMap* tileMap = nullptr;
        presentation::WmsMap* wmsMap = nullptr;
        InTransaction([&] {
            tileMap = new presentation::TileMap(view);
            tileMap->NotifyCreated();
            tileMap->url.Set(c.tileUrl);
            tileMap->subdomains.Set(std::vector<std::string>{"a", "b"});
            wmsMap = new presentation::WmsMap(view);
            wmsMap->NotifyCreated();
            wmsMap->url.Set(c.wmsUrl);
        });
        utils::LogCapture log;
        EXPECT_EQ(tiles.GetRenderer(tileMap->GetObjectId()) == nullptr, c.refused) << c.tileUrl;
        EXPECT_EQ(services.GetRenderer(wmsMap->GetObjectId()) == nullptr, c.refused) << c.tileUrl;
        const std::string text = log.GetText();
        EXPECT_EQ(text.find("TileMapRenderManager: refused") != std::string::npos, c.refused) << c.tileUrl << text;
        EXPECT_EQ(text.find("WmsRenderManager: refused") != std::string::npos, c.refused) << c.tileUrl << text;
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        EXPECT_EQ(text.find("abc123"), std::string::npos) << text;
        EXPECT_EQ(text.find("filekey"), std::string::npos) << text;
    }
    EXPECT_NE(tiles.GetSignalCount() + services.GetSignalCount(), 0u);
}

}  // namespace
}  // namespace mw::gui

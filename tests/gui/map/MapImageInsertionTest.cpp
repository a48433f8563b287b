#include <memory>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/map/MapView.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Image.h"
#include "presentation/views/MapViewSettings.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

/// The main window with a map of a road, as the planner lays a picture under it.
class MapImageInsertionTest : public ::testing::Test {
protected:
    MapImageInsertionTest()
    {
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        domain::Project& project = *m_window->GetDocument()->GetProject();
        test::InDocumentTransaction(*m_window, [&] {
            domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        });
        m_window->resize(1200, 800);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        dock::DockWidget* pane = m_window->NewView(presentation::MapViewSettings::GetStaticClassId());
        m_view = pane != nullptr ? dynamic_cast<MapView*>(pane->GetWidget()) : nullptr;
        EXPECT_NE(m_view, nullptr);
        QApplication::processEvents();
        // A picture whose upper half is red and lower half blue, to tell which way up it lies.
        m_fileName = m_folder.filePath(QStringLiteral("borrow pit.png"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QPainter(&picture).fillRect(0, 0, 64, 24, Qt::red);
        EXPECT_TRUE(picture.save(m_fileName));
    }
    ~MapImageInsertionTest() override { test::CloseQuietMainWindow(m_window); }

    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    MapView* m_view = nullptr;
    QTemporaryDir m_folder;
    QString m_fileName;
};

TEST_F(MapImageInsertionTest, AnImageLandsWhereClickedUprightWithItsPlaceInPropertiesAndTheZoomKept)
{
    ASSERT_NE(m_view, nullptr);
    SceneWidget& scene = m_view->GetSceneWidget();
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    // A dialog of the image, should one come, is cancelled as the planner would.
    test::ModalAnswerer cancel([](QWidget& modal) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
        if (dialog != nullptr) {
            dialog->reject();
        }
        return dialog != nullptr;
    });

    // Insert > Image, the file chosen, then a click in the map.
    QToolButton* insert = test::ShowCommandButton(*m_window, QStringLiteral("InsertImage"));
    ASSERT_NE(insert, nullptr);
    test::AnswerNextFileDialog([this](QFileDialog& dialog) { test::ChooseFile(dialog, m_fileName); });
    QTest::mouseClick(insert, Qt::LeftButton);
    QApplication::processEvents();
    const QPoint click = scene.rect().center() - QPoint(120, 80);
    // Where the click and the picture's far corner lie in the map as the planner clicks.
    const QPointF clicked = scene.MapToScene(click);
    const QPointF corner = scene.MapToScene(click + QPoint(64, 48));
    const double zoom = scene.GetZoom();
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, click);
    QTest::qWait(50);

    presentation::Image* image = nullptr;
    for (domain::Object* object : m_view->GetViewSettings()->graphicsObjects()) {
        if (auto* found = dynamic_cast<presentation::Image*>(object)) {
            image = found;
        }
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name(), "borrow pit.png");
    // Its top-left corner at the click, one picture pixel per screen pixel; the map's zoom kept
    // as the status bar shows it, to a percent (the pane beside the map widens a little for
    // the image's properties).
    EXPECT_NEAR(image->worldX1(), clicked.x(), 1e-9);
    EXPECT_NEAR(image->worldY1(), clicked.y(), 1e-9);
    EXPECT_NEAR(image->worldX2(), corner.x(), 1e-9);
    EXPECT_NEAR(image->worldY2(), corner.y(), 1e-9);
    EXPECT_NEAR(scene.GetZoom(), zoom, zoom * 0.01);
    // The Properties pane reads its place.
    ASSERT_EQ(m_view->GetSelection(), ObjectSet{image});
    const auto shown = [](const char* key) {
        bool ok = false;
        const double value = QLocale().toDouble(test::PropertiesPaneText(QString::fromLatin1(key)), &ok);
        return ok ? value : -1.0;
    };
    EXPECT_NEAR(shown("worldX1"), image->worldX1(), 1e-3);
    EXPECT_NEAR(shown("worldY1"), image->worldY1(), 1e-3);
    EXPECT_NEAR(shown("worldX2"), image->worldX2(), 1e-3);
    EXPECT_NEAR(shown("worldY2"), image->worldY2(), 1e-3);
    EXPECT_NE(image->worldX1(), image->worldX2());

    // The map draws it there, the right way up.
    const QImage picture = scene.grab().toImage();
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("map-image.png")));
    }
    const QPoint topLeft = scene.MapFromScene(clicked);
    const QPoint bottomRight = scene.MapFromScene(corner);
    const auto reddish = [&](const QPoint& pixel) {
        const QColor colour = picture.pixel(pixel);
        return colour.red() > 2 * colour.blue();
    };
    const auto bluish = [&](const QPoint& pixel) {
        const QColor colour = picture.pixel(pixel);
        return colour.blue() > 2 * colour.red();
    };
    const int middle = (topLeft.x() + bottomRight.x()) / 2;
    EXPECT_TRUE(reddish(QPoint(middle, topLeft.y() + 5)));
    EXPECT_TRUE(bluish(QPoint(middle, bottomRight.y() - 5)));
}

}  // namespace
}  // namespace mw::gui

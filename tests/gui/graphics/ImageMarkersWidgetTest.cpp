/*
 * Exercises the widget that sets the red and blue markers of an image, and its file dialogs for
 * opening and exporting pictures. The fixture stores a generated PNG in a presentation image
 * inside a transaction, shows the widget on it, and sends mouse events at pixels converted from
 * scene points. Results are read back from the image, from the widget's own marker and view state,
 * and from the document's undo text. The answer to a file dialog is registered before the call
 * that opens the dialog, because that call returns only with the result.
 */
#include <functional>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QGroupBox>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/ImageMarkersWidget.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Image.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"

namespace mw::gui {
namespace {

class OpenImageTest : public test::GuiTest {};

TEST_F(OpenImageTest, ChosenFileComesBackOpenForReadingAndCancelGivesNoBytes)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("plan.png"));
    {
        // The inner scope destroys the QFile, which flushes and closes it, so the bytes are on
        // disk before the dialog's result is opened.
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture bytes");
    }
    QStringList filters;
    QString title;
    // The lambda runs while the dialog is up, so `filters` and `title` are filled by the time
    // OpenImage returns.
    test::AnswerNextFileDialog([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        title = dialog.windowTitle();
        test::ChooseFile(dialog, fileName);
    });
    const std::unique_ptr<QFile> chosen = ImageMarkersWidget::OpenImage(nullptr);
    ASSERT_TRUE(chosen->isOpen());
    EXPECT_EQ(chosen->readAll(), QByteArray("picture bytes"));
    EXPECT_EQ(title, QStringLiteral("Open Image"));
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All images"))) << filters[0].toStdString();
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.pdf")) && filters[0].contains(QStringLiteral("*.png")));

    test::AnswerNextFileDialog([](QFileDialog& dialog) { dialog.reject(); });
    const std::unique_ptr<QFile> none = ImageMarkersWidget::OpenImage(nullptr);
    // A cancelled dialog still yields a QFile object, not a null pointer; it is closed and has no
    // name.
    EXPECT_FALSE(none->isOpen());
    EXPECT_TRUE(none->fileName().isEmpty());
    EXPECT_TRUE(none->readAll().isEmpty());
}

// Draws and encodes the same picture on each call, which lets the export test call it again and
// compare bytes with what the fixture stored.
QByteArray MakeMarkersPng()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    // The temporary painter ends at the semicolon, so painting is finished before the image is
    // saved.
    QPainter(&image).fillRect(0, 0, 100, 50, Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageMarkersWidgetTest : public test::GuiTest {
protected:
    ImageMarkersWidgetTest()
    {
        const QByteArray png = MakeMarkersPng();
        InTransaction([&] {
            auto* view = new presentation::ViewSettings(*GetSettings());
            view->NotifyCreated();
            m_image = new presentation::Image(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                              static_cast<std::size_t>(png.size()), *view);
            m_image->NotifyCreated();
            m_image->name.Set("site plan");
        });
        m_page = std::make_unique<ImageMarkersWidget>(*m_image, nullptr);
        m_page->resize(640, 420);
        m_page->show();
        // gtest's ASSERT macros cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    SceneWidget& Markers() { return m_page->GetMarkerSceneWidget(); }
    // A QPoint holds whole pixels, so mapping it back need not give exactly (x, y). Tests
    // therefore take their expected values from MapToScene of the pixel.
    QPoint Pixel(double x, double y) { return Markers().MapFromScene(QPointF(x, y)); }

    void Drag(Qt::MouseButton button, const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(&Markers(), button, Qt::NoModifier, from);
        // Built by hand because QTest::mouseMove has no parameter for a held button. A move is
        // caused by no button, while `button` is reported as down.
        QMouseEvent move(QEvent::MouseMove, to, Markers().mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(&Markers(), &move);
        QTest::mouseRelease(&Markers(), button, Qt::NoModifier, to);
    }

    presentation::Image* m_image = nullptr;
    std::unique_ptr<ImageMarkersWidget> m_page;
};

TEST_F(ImageMarkersWidgetTest, RedClickSetsTheRedMarkerInOneStep)
{
    m_page->GetRedAction()->trigger();
    const QPoint click = Pixel(50, 25);
    const QPointF expected = Markers().MapToScene(click);
    QTest::mouseClick(&Markers(), Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_DOUBLE_EQ(m_image->imageX1(), expected.x());
    EXPECT_DOUBLE_EQ(m_image->imageY1(), expected.y());
    // The mode picks the marker that a click writes, so the blue one keeps its initial 0.
    EXPECT_EQ(m_image->imageX2(), 0.0);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Set red marker"));
}

TEST_F(ImageMarkersWidgetTest, BlueDragFollowsTheMouseAndWritesTheReleasePosition)
{
    m_page->GetBlueAction()->trigger();
    const QPoint from = Pixel(20, 20);
    const QPoint to = Pixel(150, 80);
    QTest::mousePress(&Markers(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, Markers().mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Markers(), &move);
    // In mid-drag the widget's own marker has moved but the image still holds 0; the value reaches
    // the image on release.
    EXPECT_EQ(m_page->GetBlueMarker(), Markers().MapToScene(to));
    EXPECT_EQ(m_image->imageX2(), 0.0);
    QTest::mouseRelease(&Markers(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_DOUBLE_EQ(m_image->imageX2(), Markers().MapToScene(to).x());
    EXPECT_EQ(m_image->imageX1(), 0.0);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Set blue marker"));
}

TEST_F(ImageMarkersWidgetTest, PanningWritesNothing)
{
    const QString before = Doc().GetUndoText();
    struct Case {
        QAction* mode;
        Qt::MouseButton button;
        bool pans;
    };
    // The middle button pans even while a marker mode is on, the left one pans in pan mode, and
    // the right one leaves the view alone.
    const Case cases[] = {
        {m_page->GetRedAction(), Qt::MiddleButton, true},
        {m_page->GetPanAction(), Qt::LeftButton, true},
        {m_page->GetPanAction(), Qt::RightButton, false},
    };
    for (const Case& c : cases) {
        c.mode->trigger();
        // Taken anew in each pass, since a case that pans leaves the view shifted for the next.
        const QRectF viewRect = Markers().GetViewRect();
        Drag(c.button, QPoint(200, 200), QPoint(240, 220));
        EXPECT_EQ(Markers().GetViewRect() != viewRect, c.pans) << c.mode->text().toStdString();
    }
    EXPECT_EQ(Doc().GetUndoText(), before);
    EXPECT_EQ(m_image->imageX1(), 0.0);
}

TEST_F(ImageMarkersWidgetTest, WithoutAnActiveViewTheMarkerBoxesHaveNoRows)
{
    for (QGroupBox* group : m_page->findChildren<QGroupBox*>()) {
        EXPECT_EQ(group->layout(), nullptr) << group->title().toStdString();
    }
    // Runs only when the variable names a folder, and checks nothing: it places a red marker and
    // saves a picture of the page.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_page->GetRedAction()->trigger();
        QTest::mouseClick(&Markers(), Qt::LeftButton, Qt::NoModifier, Pixel(100, 50));
        m_page->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/imagemarkers.png"));
    }
}

TEST_F(ImageMarkersWidgetTest, ExportWritesTheStoredBytesUnderTheirOwnFilter)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("out.png"));
    QStringList filters;
    test::AnswerNextFileDialog([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        test::ChooseFile(dialog, fileName);
    });
    m_page->ExportImage();
    EXPECT_EQ(filters, QStringList{QStringLiteral("(*.png)")});
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares bytes, so a file that merely shows the same picture would not pass.
    EXPECT_EQ(file.readAll(), MakeMarkersPng());
}

}  // namespace
}  // namespace mw::gui

/*
 * Drives the insertion of drawing objects through the mouse and keyboard events a user would
 * cause. Insert makes the view install an input handler for a class, events sent to the scene
 * widget feed that handler, and when the gesture ends the view goes back to its selecting handler.
 * Tests then look at three results: the objects in the view settings, the newest message in the
 * undo history and the current handler. Positions are chosen in scene coordinates but sent as
 * whole pixels, so exact checks convert the same pixel back. Image insertion also passes through a
 * file dialog, whose answer must be prepared before Insert.
 */
#include <cstdlib>
#include <functional>
#include <string>

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "domain/locations/Haul.h"
#include "gui/document/Document.h"
#include "gui/graphics/BasicInputHandlers.h"
#include "gui/graphics/DrawingInputHandlers.h"
#include "gui/graphics/LineGraphicsItem.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/graphics/Ellipse.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/graphics/TextBox.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

using test::TestGraphicalView;

using test::SendMouse;

/// Chooses the file (or cancels, for an empty name) in the next file dialog that opens.
void AnswerFileDialog(const QString& fileName)
{
    // The answer is prepared ahead because the dialog opens while Insert is still running. The
    // name is captured by value, since the callback runs after this function has returned.
    test::AnswerNextFileDialog([fileName](QFileDialog& dialog) {
        if (fileName.isEmpty()) {
            dialog.reject();
        } else {
            test::ChooseFile(dialog, fileName);
        }
    });
}

class PointInputHandlersTest : public test::GuiTest {
public:
    // Public: the tables of gestures drive the fixture through a reference.
    PointInputHandlersTest()
    {
        m_view.resize(420, 420);
        m_view.show();
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
        // Gives the tests a scene area from 0 to 100 both ways to click in. The maximum rect set
        // before it is far larger, so it does not get in the way.
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }
    // Rounds to a whole pixel, so going back through ScenePoint gives a position close to x and y
    // but seldom equal to it.
    QPoint Pixel(double x, double y) { return Scene().MapFromScene(QPointF(x, y)); }
    QPointF ScenePoint(const QPoint& pixel) { return Scene().MapToScene(pixel); }
    void Click(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
    {
        // Follows Qt's convention: the first button is the one that changed, the second argument
        // the buttons held after the event. A release therefore carries NoButton.
        SendMouse(Scene(), QEvent::MouseButtonPress, pos, button, button);
        SendMouse(Scene(), QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    }
    // Sends the sequence Qt delivers for a real double click: press, release, double click,
    // release. The leading click reaches the handler as an ordinary one and adds its own point.
    void DoubleClick(const QPoint& pos)
    {
        Click(pos);
        SendMouse(Scene(), QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
        SendMouse(Scene(), QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
    void MoveTo(const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // A move changes no button; a drag is told apart only by the buttons passed as held.
        SendMouse(Scene(), QEvent::MouseMove, pos, Qt::NoButton, buttons);
    }
    void Key(int key) { QTest::keyClick(&Scene(), static_cast<Qt::Key>(key)); }
    // A failed ASSERT leaves only this helper, so the calling test carries on after the failure is
    // recorded.
    void Insert(const ClassIdType& classId) { ASSERT_TRUE(m_view.InsertObject(classId)); }

    // Collects the view's graphics objects that are a T or derive from it, in the order the view
    // settings list them. The result is a snapshot, so call it again after an insertion or an
    // undo.
    template <class T>
    std::vector<T*> Objects()
    {
        std::vector<T*> found;
        for (domain::Object* object : m_view.GetViewSettings()->graphicsObjects()) {
            if (auto* typed = dynamic_cast<T*>(object)) {
                found.push_back(typed);
            }
        }
        return found;
    }
    // Tests compare this text before and after a gesture to show that a cancelled one left no undo
    // step.
    std::string LastStep() const { return History().GetHead().GetMessage(); }
    // Looks the handler up afresh and gives null once the view has switched to another kind, so
    // check it before use after any event that may end the insertion.
    MultiPointInputHandler* MultiPoint() { return dynamic_cast<MultiPointInputHandler*>(m_view.GetInputHandler()); }
    // The sign that an insertion has ended, whether it created an object or not.
    bool IsSelecting() { return dynamic_cast<SelectInputHandler*>(m_view.GetInputHandler()) != nullptr; }

    TestGraphicalView m_view{1};
};

TEST_F(PointInputHandlersTest, PolygonClosedOnItsFirstPointKeepsThatPointOnce)
{
    Insert(presentation::Polygon::GetStaticClassId());
    EXPECT_EQ(m_view.GetMode(), GraphicalView::InputMode::None);
    Click(Pixel(10.0, 10.0));
    Click(Pixel(50.0, 10.0));
    Click(Pixel(50.0, 50.0));
    // Within 5 pixels (|dx| + |dy|) of the first point the click closes the figure.
    Click(Pixel(10.0, 10.0) + QPoint(3, 2));

    const std::vector<presentation::Polygon*> polygons = Objects<presentation::Polygon>();
    ASSERT_EQ(polygons.size(), 1U);
    const presentation::Polygon::Points& points = polygons[0]->points();
    // Four clicks but three points: the closing click lies 3 + 2 = 5 pixels from the first point,
    // which just counts as near, and adds no point of its own.
    ASSERT_EQ(points.size(), 3U);
    // The tolerance covers the rounding to whole pixels in Pixel.
    EXPECT_NEAR(points[0].x, 10.0, 0.5);
    EXPECT_NEAR(points[2].y, 50.0, 0.5);
    EXPECT_EQ(LastStep(), "New Polygon");
    EXPECT_EQ(m_view.GetSelection(), (ObjectSet{polygons[0]}));
    EXPECT_TRUE(IsSelecting());

    // A single undo removes the polygon, so all the clicks together made one step.
    Doc().Undo();
    EXPECT_TRUE(Objects<presentation::Polygon>().empty());
}

// A polygon needs three points. A double click adds one through its leading click, so after one
// point it ends with two and creates nothing, while after two points it ends with three.
TEST_F(PointInputHandlersTest, PolygonGesturesThatCreateNothingOrTheClickedPoints)
{
    struct Case {
        const char* name;
        int clicks;
        std::function<void(PointInputHandlersTest&)> finish;
        std::size_t expectedPoints;  // 0: no polygon
    };
    const Case cases[] = {
        {"closing after two points", 2, [](auto& t) { t.Click(t.Pixel(10.0, 10.0)); }, 0},
        {"double click after one point", 1, [](auto& t) { t.DoubleClick(t.Pixel(70.0, 70.0)); }, 0},
        {"double click after two points", 2, [](auto& t) { t.DoubleClick(t.Pixel(70.0, 70.0)); }, 3},
        {"Enter after three points", 3, [](auto& t) { t.Key(Qt::Key_Return); }, 3},
        {"Escape after three points", 3, [](auto& t) { t.Key(Qt::Key_Escape); }, 0},
        {"right click after three points", 3, [](auto& t) { t.Click(t.Pixel(70.0, 70.0), Qt::RightButton); }, 0},
    };
    // Clicks index into this array, so a case can ask for three at most.
    const QPointF corners[] = {{10.0, 10.0}, {50.0, 10.0}, {50.0, 50.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = LastStep();
        Insert(presentation::Polygon::GetStaticClassId());
        for (int i = 0; i < c.clicks; ++i) {
            Click(Pixel(corners[i].x(), corners[i].y()));
        }
        c.finish(*this);
        EXPECT_TRUE(IsSelecting());
        const std::vector<presentation::Polygon*> polygons = Objects<presentation::Polygon>();
        if (c.expectedPoints == 0) {
            EXPECT_TRUE(polygons.empty());
            EXPECT_EQ(LastStep(), before);
            // Nothing was created, so an undo here would take back an earlier step instead.
            continue;
        }
        ASSERT_EQ(polygons.size(), 1U);
        EXPECT_EQ(polygons[0]->points().size(), c.expectedPoints);
        // Leaves the view without polygons, which the next case's check for exactly one, or none,
        // relies on.
        Doc().Undo();
    }
}

TEST_F(PointInputHandlersTest, BackspaceTakesThePreviousPointBackAndCancelsAtTheFirst)
{
    Insert(presentation::Polygon::GetStaticClassId());
    Click(Pixel(10.0, 10.0));
    Click(Pixel(50.0, 10.0));
    Click(Pixel(50.0, 50.0));
    ASSERT_NE(MultiPoint(), nullptr);
    // Three points become two here, and Delete below acts the same way and leaves one. The last
    // Backspace finds only the first point and cancels the whole insertion.
    Key(Qt::Key_Backspace);
    ASSERT_NE(MultiPoint(), nullptr);
    EXPECT_EQ(MultiPoint()->GetPoints().size(), 2U);
    // The preview has to shrink together with the stored points.
    EXPECT_EQ(MultiPoint()->GetItem()->m_polygon.size(), 2);
    Key(Qt::Key_Delete);
    ASSERT_NE(MultiPoint(), nullptr);
    EXPECT_EQ(MultiPoint()->GetPoints().size(), 1U);
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(IsSelecting());
    EXPECT_TRUE(Objects<presentation::Polygon>().empty());
}

TEST_F(PointInputHandlersTest, PreviewClosesBackToTheFirstPointWhileThePointerIsNear)
{
    Insert(presentation::Polygon::GetStaticClassId());
    Click(Pixel(10.0, 10.0));
    Click(Pixel(50.0, 10.0));
    Click(Pixel(50.0, 50.0));
    // The same preview item is kept and updated while the pointer moves, so one pointer serves the
    // whole test.
    MultiPointInputHandler::Item* item = MultiPoint()->GetItem();
    ASSERT_NE(item, nullptr);
    const QPoint first = Pixel(10.0, 10.0);

    MoveTo(first + QPoint(3, 2));
    EXPECT_TRUE(item->m_closing);
    // The three clicked points plus the first one repeated to close the outline.
    ASSERT_EQ(item->m_polygon.size(), 4);
    EXPECT_EQ(item->m_polygon.last(), item->m_polygon.first());

    // 3 + 3 = 6 pixels is one too far, so the preview's last point follows the pointer again.
    MoveTo(first + QPoint(3, 3));
    EXPECT_FALSE(item->m_closing);
    EXPECT_EQ(item->m_polygon.last(), ScenePoint(first + QPoint(3, 3)));
    // The marker is a 9-pixel square at the first point.
    EXPECT_EQ(item->m_marker.size(), QSizeF(9.0, 9.0));
}

TEST_F(PointInputHandlersTest, LineFromPressToReleaseIsTheOnlySelectionAndOneUndoStep)
{
    Insert(presentation::Line::GetStaticClassId());
    const QPoint from = Pixel(10.0, 20.0);
    const QPoint to = Pixel(70.0, 40.0);
    SendMouse(Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Fetched while the button is down, because the release ends the insertion and the view then
    // has another handler.
    auto* handler = dynamic_cast<DualPointInputHandler*>(m_view.GetInputHandler());
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->GetItem(), nullptr);
    // A disabled item gets no mouse events in Qt, so the preview cannot take the ones meant for
    // the drag.
    EXPECT_FALSE(handler->GetItem()->isEnabled());
    MoveTo(to, Qt::LeftButton);
    // The cast relies on a Line insertion previewing with a LineGraphicsItem. Both ends go through
    // the same pixel conversion as in the handler, so no tolerance is needed.
    EXPECT_EQ(static_cast<LineGraphicsItem*>(handler->GetItem())->GetLine(), QLineF(ScenePoint(from), ScenePoint(to)));
    SendMouse(Scene(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

    const std::vector<presentation::Line*> lines = Objects<presentation::Line>();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0]->x1(), ScenePoint(from).x());
    EXPECT_EQ(lines[0]->y2(), ScenePoint(to).y());
    EXPECT_EQ(LastStep(), "New Line");
    EXPECT_EQ(m_view.GetSelection(), (ObjectSet{lines[0]}));
    EXPECT_TRUE(IsSelecting());
    Doc().Undo();
    EXPECT_TRUE(Objects<presentation::Line>().empty());
}

TEST_F(PointInputHandlersTest, TwoPointGesturesEndingWithoutOrWithAnObject)
{
    const QPoint from = Pixel(10.0, 20.0);
    const QPoint to = Pixel(70.0, 40.0);
    struct Case {
        const char* name;
        // The gestures capture the two pixels by reference and get the fixture as an argument.
        // None of them releases the left button: a right press, Escape or Return has to end the
        // drag by itself.
        std::function<void(PointInputHandlersTest&)> gesture;
        bool creates;
    };
    const Case cases[] = {
        {"right press while dragging",
         [&](auto& t) {
             SendMouse(t.Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
             t.MoveTo(to, Qt::LeftButton);
             // The left button is still held, so both appear in the set of pressed buttons.
             SendMouse(t.Scene(), QEvent::MouseButtonPress, to, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
         },
         false},
        {"Escape while dragging",
         [&](auto& t) {
             SendMouse(t.Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
             t.MoveTo(to, Qt::LeftButton);
             t.Key(Qt::Key_Escape);
         },
         false},
        {"Return before the press", [&](auto& t) { t.Key(Qt::Key_Return); }, false},
        {"Return while dragging",
         [&](auto& t) {
             SendMouse(t.Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
             t.MoveTo(to, Qt::LeftButton);
             t.Key(Qt::Key_Return);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = LastStep();
        Insert(presentation::Rectangle::GetStaticClassId());
        c.gesture(*this);
        EXPECT_TRUE(IsSelecting());
        const std::vector<presentation::Rectangle*> rectangles = Objects<presentation::Rectangle>();
        if (!c.creates) {
            EXPECT_TRUE(rectangles.empty());
            // An unchanged message shows that the abandoned gesture recorded no step.
            EXPECT_EQ(LastStep(), before);
            continue;
        }
        ASSERT_EQ(rectangles.size(), 1U);
        // Finished at the last pointer position.
        EXPECT_EQ(rectangles[0]->x2(), ScenePoint(to).x());
        EXPECT_EQ(rectangles[0]->y2(), ScenePoint(to).y());
        // Removes the rectangle so that the next case starts from an empty view.
        Doc().Undo();
    }
}

TEST_F(PointInputHandlersTest, ClickWithoutMovementMakesAFigureOfSizeZero)
{
    Insert(presentation::Ellipse::GetStaticClassId());
    // Press and release fall on one pixel, so both corners get the same scene position. Even so
    // the ellipse is created and recorded.
    Click(Pixel(30.0, 30.0));
    const std::vector<presentation::Ellipse*> ellipses = Objects<presentation::Ellipse>();
    ASSERT_EQ(ellipses.size(), 1U);
    EXPECT_EQ(ellipses[0]->x1(), ellipses[0]->x2());
    EXPECT_EQ(ellipses[0]->y1(), ellipses[0]->y2());
    EXPECT_EQ(LastStep(), "New Ellipse");
}

TEST_F(PointInputHandlersTest, TextBoxKeepsTheDraggedSizeInPixelsAroundItsCentre)
{
    Insert(presentation::TextBox::GetStaticClassId());
    const QPoint from = Pixel(10.0, 20.0);
    const QPoint to = from + QPoint(80, 30);
    SendMouse(Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    MoveTo(to, Qt::LeftButton);
    SendMouse(Scene(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const std::vector<presentation::TextBox*> boxes = Objects<presentation::TextBox>();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0]->text(), "<empty>");
    // Both ends count: 81 by 31 pixels.
    EXPECT_EQ(boxes[0]->width(), 81);
    EXPECT_EQ(boxes[0]->height(), 31);
    // The box is stored by its centre in scene coordinates, while its width and height are in
    // pixels.
    const QPointF centre = QRectF(ScenePoint(from), ScenePoint(to)).center();
    EXPECT_DOUBLE_EQ(boxes[0]->x(), centre.x());
    EXPECT_DOUBLE_EQ(boxes[0]->y(), centre.y());
    EXPECT_EQ(LastStep(), "New Text box");
    // Clears the first box, since the second half again expects to find exactly one.
    Doc().Undo();

    // A flat drag keeps its width but is as high as a line of text.
    Insert(presentation::TextBox::GetStaticClassId());
    SendMouse(Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Counting both ends, the drag is 121 by 4 pixels. Four are too few for a line of text, so the
    // height is raised while the width is kept.
    MoveTo(from + QPoint(120, 3), Qt::LeftButton);
    SendMouse(Scene(), QEvent::MouseButtonRelease, from + QPoint(120, 3), Qt::LeftButton, Qt::NoButton);
    const std::vector<presentation::TextBox*> flat = Objects<presentation::TextBox>();
    ASSERT_EQ(flat.size(), 1U);
    EXPECT_EQ(flat[0]->width(), 121);
    // Measured with the widget's own font, because the line height differs between platforms.
    EXPECT_GT(flat[0]->height(), QFontMetrics(Scene().font()).lineSpacing());
}

TEST_F(PointInputHandlersTest, UnknownClassesAreLeftToTheMainWindow)
{
    // A false result means the view did not take the class on, and its selecting handler must stay
    // in place.
    EXPECT_FALSE(m_view.InsertObject(presentation::ViewSettings::GetStaticClassId()));
    EXPECT_TRUE(IsSelecting());
    // A haul needs task items to run between; this view shows none.
    EXPECT_FALSE(m_view.InsertObject(domain::Haul::GetStaticClassId()));
    EXPECT_TRUE(IsSelecting());
    Insert(presentation::Line::GetStaticClassId());
    // Cancelling with the class being inserted ends the insertion before any click.
    EXPECT_TRUE(m_view.CancelInsertObject(presentation::Line::GetStaticClassId()));
    EXPECT_TRUE(IsSelecting());
}

/// A 40 x 20 picture in a folder of its own.
class ImageInsertionTest : public PointInputHandlersTest {
public:
    // Keeps a copy of the shared dialog hooks before a test can replace them.
    ImageInsertionTest() : m_savedDialogs(GetViewDialogs())
    {
        m_fileName = m_folder.filePath(QStringLiteral("borrow pit.png"));
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        EXPECT_TRUE(picture.save(m_fileName));
    }
    // Runs even when an ASSERT has left the test early. One test installs a hook that refers to a
    // local counter, which must not stay behind for later tests.
    ~ImageInsertionTest() override { GetViewDialogs() = m_savedDialogs; }

    ViewDialogs m_savedDialogs;
    // Deletes the folder and the picture in it when the fixture goes.
    QTemporaryDir m_folder;
    QString m_fileName;
};

TEST_F(ImageInsertionTest, DraggedImageIsStretchedOverTheRectAndAClickKeepsItsPixels)
{
    AnswerFileDialog(m_fileName);
    Insert(presentation::Image::GetStaticClassId());
    ASSERT_NE(dynamic_cast<ImageInputHandler*>(m_view.GetInputHandler()), nullptr);
    const QPoint from = Pixel(10.0, 10.0);
    const QPoint to = Pixel(60.0, 40.0);
    SendMouse(Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    MoveTo(to, Qt::LeftButton);
    SendMouse(Scene(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    std::vector<presentation::Image*> images = Objects<presentation::Image>();
    ASSERT_EQ(images.size(), 1U);
    // The name is the file's name without its folder.
    EXPECT_EQ(images[0]->name(), "borrow pit.png");
    // The image rect stays at the picture's 40 by 20 pixels however large the drag is; only the
    // world rect takes the dragged corners.
    EXPECT_EQ(images[0]->imageX2() - images[0]->imageX1(), 40.0);
    EXPECT_EQ(images[0]->imageY2() - images[0]->imageY1(), 20.0);
    EXPECT_EQ(images[0]->worldX1(), ScenePoint(from).x());
    EXPECT_EQ(images[0]->worldY2(), ScenePoint(to).y());
    EXPECT_FALSE(images[0]->locked());
    EXPECT_EQ(LastStep(), "New Image");
    // The second part looks for exactly one image again.
    Doc().Undo();

    // A click places one picture pixel on each screen pixel.
    AnswerFileDialog(m_fileName);
    Insert(presentation::Image::GetStaticClassId());
    Click(from);
    images = Objects<presentation::Image>();
    ASSERT_EQ(images.size(), 1U);
    // The far corner is turned back into pixels, since the expected size of 40 by 20 holds on the
    // screen and not in scene units.
    const QPoint corner = Scene().MapFromScene(QPointF(images[0]->worldX2(), images[0]->worldY2()));
    EXPECT_EQ(corner - from, QPoint(40, 20));
}

TEST_F(ImageInsertionTest, ViewKeepingItsAspectRatioWithItsYAxisUpPlacesTheImageWhereDraggedAsPreviewed)
{
    // A map's axes: the same scale both ways, y running up the screen.
    Scene().SetKeepAspectRatio(true);
    // Both settings change how scene positions map to pixels, so they come before the first call
    // to Pixel.
    Scene().SetVerticallyFlipped(true);
    int dialogs = 0;
    // Replaces the object dialog with a counter, so that the test can show the insertion finishes
    // without opening it.
    GetViewDialogs().objectDialog = [&](domain::Object&, QWidget*) { ++dialogs; };
    AnswerFileDialog(m_fileName);
    Insert(presentation::Image::GetStaticClassId());
    ASSERT_NE(dynamic_cast<ImageInputHandler*>(m_view.GetInputHandler()), nullptr);
    // With y running up, 80 lies near the top of the screen and leaves room for the 40 pixels
    // dragged downwards. The drag of 80 by 40 has the picture's own 2:1 ratio.
    const QPoint from = Pixel(10.0, 80.0);
    const QPoint to = from + QPoint(80, 40);
    SendMouse(Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    MoveTo(to, Qt::LeftButton);
    SendMouse(Scene(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dialogs, 0);
    const std::vector<presentation::Image*> images = Objects<presentation::Image>();
    ASSERT_EQ(images.size(), 1U);
    // The y axis points up while picture rows run down, so the image has to be stored as inverted
    // to appear upright.
    EXPECT_TRUE(images[0]->invertY());
    EXPECT_EQ(LastStep(), "New Image");
    // The rebuilt item covers the dragged rect the way the preview did: the picture's top-left
    // pixel at the press, its bottom-right one at the release.
    m_view.Refresh();
    // Looked up after the refresh, which rebuilds the items, so this is the finished image and not
    // the preview.
    QGraphicsItem* item = m_view.GetObjectItem(images[0]);
    ASSERT_NE(item, nullptr);
    // Qt applies the left transform first: picture pixels go to the scene, then to the screen.
    // Pixel (0, 0) must land on the press and (40, 20) on the release.
    const QTransform toDevice = item->sceneTransform() * Scene().GetTransform();
    EXPECT_EQ(toDevice.map(QPointF(0.0, 0.0)).toPoint(), from);
    EXPECT_EQ(toDevice.map(QPointF(40.0, 20.0)).toPoint(), to);
}

TEST_F(ImageInsertionTest, CancelledFileDialogInsertsNothing)
{
    const std::string before = LastStep();
    AnswerFileDialog(QString());
    // Insert still expects success here: cancelling the dialog counts as a handled insertion that
    // creates nothing, unlike the refused classes tested above.
    Insert(presentation::Image::GetStaticClassId());
    EXPECT_TRUE(IsSelecting());
    EXPECT_TRUE(Objects<presentation::Image>().empty());
    EXPECT_EQ(LastStep(), before);
}

}  // namespace
}  // namespace mw::gui

/*
 * Checks text boxes at two levels: the graphics item inside a small test view, and the whole main
 * window with a time-location view. The item tests create boxes in transactions, refresh the view
 * to get their items, and then look at geometry, rendered pixels or the last history step. The
 * window tests click and type as a planner would, then read the text back from the box, the
 * Properties pane or a dialog. Modal boxes block the code that opens them, so their answers are
 * always arranged before the click. Writing or undoing can replace objects, so tests fetch boxes
 * again by id or from the view afterwards.
 */
#include <cmath>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QFocusEvent>
#include <QGraphicsScene>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QToolButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "shell/ModalAnswerer.h"
#include "TestGraphicalView.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/graphics/PolygonGraphicsItem.h"
#include "gui/graphics/TextBoxGraphicsItem.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/services/ActionManager.h"
#include "gui/widgets/ObjectTextEdit.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using test::TestGraphicalView;

/// Takes the addresses that the desktop services would hand to the browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so `Open` must stay a slot with a `QUrl` parameter. Both
    // schemes are taken over: https to see what is opened, file to notice a local address that
    // gets through.
    UrlRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
    }
    ~UrlRecorder() override
    {
        // The handlers are registered for the whole process, so they are taken back before later
        // tests run.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    QList<QUrl> urls;

public Q_SLOTS:
    void Open(const QUrl& url) { urls.append(url); }
};

/// Answers the next message box that opens with the button; counts the boxes answered.
void AnswerNextMessageBox(QMessageBox::StandardButton button, int* asked, QString* text)
{
    // The timer fires in the next event loop to run, which is the one the message box starts for
    // itself. Call this before the click that opens the box. The pointers are copied into the
    // lambda, so what they point to must still exist by then.
    QTimer::singleShot(0, [=] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                ++*asked;
                *text = box->text();
                // The click ends the box's own loop, and control goes back to the code that asked.
                // The text is copied first, while the box is still open.
                box->button(button)->click();
                return;
            }
        }
        // Reached when the timer runs with no visible message box, so a missing question fails the
        // test instead of passing unnoticed.
        ADD_FAILURE() << "no question was asked";
    });
}

using test::SendMouse;

// Each test gets its own shown view of the scene square 0 to 100, so positions in the tests read
// like percentages.
class TextBoxGraphicsItemTest : public test::GuiTest {
protected:
    TextBoxGraphicsItemTest()
    {
        m_view.resize(420, 420);
        m_view.show();
        // The conversions between pixels and scene coordinates depend on the widget's real size,
        // so the window has to be on the screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        // The refresh takes away the selector boxes the test view does not use: the scene
        // takes their room before the clicks are placed.
        QApplication::processEvents();
        // The limits are far wider than the visible square, because a test later zooms out to a
        // range 400 units wide, from -150 to 250.
        Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }
    // Mouse events and rendered images need widget pixels, whereas the tests place things in scene
    // units.
    QPoint Pixel(double x, double y) { return Scene().MapFromScene(QPointF(x, y)); }
    // Rounded to whole pixels. Comparisons that need fractions map the box rectangle themselves.
    QRect DeviceBox(const TextBoxGraphicsItem& item)
    {
        return Scene().GetTransform().mapRect(item.GetBoxRect()).toRect();
    }
    // `x` and `y` are the centre of the box in scene units, while `width` and `height` are pixels;
    // a width of -1 fits the box to its text. The box is created in a transaction of its own, so
    // it is a separate step in the history.
    presentation::TextBox* MakeTextBox(const std::string& text, double x, double y, int width, int height)
    {
        presentation::TextBox* box = nullptr;
        InTransaction([&] {
            box = domain::AnnounceCreated(
                new presentation::TextBox(text, x, y, width, height, *m_view.GetViewSettings()));
        });
        return box;
    }
    /// Rebuilds the view; the item of the box.
    TextBoxGraphicsItem& ItemOf(const presentation::TextBox* box)
    {
        // Each call rebuilds the items, so a reference from an earlier call should be fetched
        // again before use.
        m_view.Refresh();
        auto* item = dynamic_cast<TextBoxGraphicsItem*>(m_view.GetObjectItem(box));
        EXPECT_NE(item, nullptr);
        return *item;
    }
    QImage Render()
    {
        // The image is as large as the widget, so a position from `Pixel` can be used directly to
        // read a colour. The white fill gives every picture the same ground, which lets two of
        // them be compared whole.
        QImage image(Scene().size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(QTransform());
        Scene().render(&painter);
        return image;
    }
    // The message of the newest history step tells which command wrote last, and so whether a
    // gesture was stored at all.
    std::string LastStep() const { return History().GetHead().GetMessage(); }

    TestGraphicalView m_view{1};
};

TEST_F(TextBoxGraphicsItemTest, BoxKeepsItsPixelSizeAtEveryZoomWithHandlesOnItsCorners)
{
    presentation::TextBox* box = MakeTextBox("<p>Text</p>", 50.0, 50.0, 80, 40);
    TextBoxGraphicsItem& item = ItemOf(box);
    // The first width is the fixture's own, then twice as close, then four times as far. On a
    // widget 400 pixels wide, the 80 pixel box would span 20, 10 and 80 scene units, so its scene
    // rectangle must change for the pixel size to stay.
    for (double width : {100.0, 50.0, 400.0}) {
        Scene().SetViewRect(QRectF(50.0 - width / 2.0, 50.0 - width / 2.0, width, width));
        const QRect device = DeviceBox(item);
        EXPECT_EQ(device.size(), QSize(80, 40));
        // The unrounded rectangle is used here, since rounding could move the centre by up to half
        // a pixel and the tolerance is far smaller.
        const QPointF centre = Scene().GetTransform().mapRect(item.GetBoxRect()).center();
        const QPointF anchor = Scene().GetTransform().map(QPointF(50.0, 50.0));
        EXPECT_NEAR(centre.x(), anchor.x(), 1e-6);
        EXPECT_NEAR(centre.y(), anchor.y(), 1e-6);
        const QPointF corner = Scene().GetTransform().map(item.GetPoint(2));
        EXPECT_NEAR(corner.x(), QRectF(Scene().GetTransform().mapRect(item.GetBoxRect())).right(), 1e-6);
        // Stops the test on a wrong count, because the next line reads the first element.
        ASSERT_EQ(item.GetHandles().size(), 4U);
        EXPECT_EQ(Scene().GetTransform().mapRect(item.GetHandles()[0]).toRect().size(), QSize(9, 9));
    }
    // A box of fixed pixel size has no fixed extent in scene units, so it reports none.
    EXPECT_TRUE(item.GetSceneRect().isNull());
}

TEST_F(TextBoxGraphicsItemTest, DraggingACornerResizesInWholePixelsAroundTheOppositeCorner)
{
    presentation::TextBox* box = MakeTextBox("<p>Text</p>", 50.0, 50.0, 80, 40);
    // The id outlives the edit and the undo below, after which the box is looked up again.
    const ObjectIdType id = box->GetObjectId();
    TextBoxGraphicsItem& item = ItemOf(box);
    m_view.SetSelection({box});
    const QRect before = DeviceBox(item);
    // Point 2 is the bottom-right corner, so the top-left one has to stay where it is.
    const QPoint from = Scene().GetTransform().map(item.GetPoint(2)).toPoint();
    const QPoint to = from + QPoint(30, 17);
    SendMouse(Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(Scene(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // Checked while the button is still down: the box being dragged already keeps the opposite
    // corner, before anything is stored.
    EXPECT_EQ(DeviceBox(item).topLeft(), before.topLeft());
    SendMouse(Scene(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

    EXPECT_EQ(LastStep(), "Move objects");
    box = dynamic_cast<presentation::TextBox*>(FindObject(id));
    // 80 + 30 = 110 here, and 40 + 17 = 57 for the height: the drag distance in pixels is added as
    // it is.
    EXPECT_EQ(box->width(), 110);
    EXPECT_EQ(box->height(), 57);
    // The anchor moved by half the growth, so the top-left corner stayed.
    const QPointF topLeft = Scene().MapToScene(before.topLeft());
    // 55 is half the new width in pixels, and 100 / width is the number of scene units in a pixel.
    // Taking that half from the stored centre gives the left edge. The tolerance of 0.3 units
    // allows for about a pixel of rounding on a widget some 400 pixels wide.
    EXPECT_NEAR(box->x() - 55.0 * (100.0 / Scene().width()), topLeft.x(), 0.3);
    Doc().Undo();
    // One undo restores the old size, so the whole drag was a single step.
    EXPECT_EQ(dynamic_cast<presentation::TextBox*>(FindObject(id))->width(), 80);
}

TEST_F(TextBoxGraphicsItemTest, SizeMinusOneFitsTheLaidOutText)
{
    // Only the width is -1. The checks below show that the given height of 30 is then not used
    // either.
    presentation::TextBox* box = MakeTextBox("<p>A few words</p><p>on two lines</p>", 50.0, 50.0, -1, 30);
    TextBoxGraphicsItem& item = ItemOf(box);
    // A separate document lays out the same markup and gives the expected size. Its size can be
    // fractional, so it is rounded up; rounding down would cut off the edge of the text.
    QTextDocument reference;
    reference.setHtml(QString::fromStdString(box->MakeSafeHtml()));
    reference.adjustSize();
    EXPECT_EQ(item.GetSize(), QSize(static_cast<int>(std::ceil(reference.size().width())),
                                    static_cast<int>(std::ceil(reference.size().height()))));
    // Two paragraphs need more than 30 pixels, which proves that the height came from the text.
    EXPECT_GT(item.GetSize().height(), 30);
}

TEST_F(TextBoxGraphicsItemTest, CalloutsAimAtTheLinkedItemAndOnlyOutsideTheBoxDrawATip)
{
    presentation::TextBox* unlinked = MakeTextBox("<p>x</p>", 20.0, 20.0, 40, 20);
    presentation::TextBox* linked = MakeTextBox("<p>y</p>", 20.0, 70.0, 40, 20);
    // The linked object's item is one of the view's own, which come first in the layer list
    // and so exist when the boxes are built; the other box links to an object without an item.
    InTransaction([&] {
        linked->link.Set(m_view.GetViewSettings());
        unlinked->link.Set(unlinked);
    });
    // The view builds a rectangle from 70 to 90 in x and 60 to 80 in y for this entry, so its
    // centre, where the callout should point, is (80, 70).
    m_view.items.emplace_back(m_view.GetViewSettings(), QRectF(70.0, 60.0, 20.0, 20.0));
    EXPECT_TRUE(ItemOf(unlinked).GetCalloutPoints().empty());
    TextBoxGraphicsItem& item = ItemOf(linked);
    ASSERT_EQ(item.GetCalloutPoints().size(), 1U);
    EXPECT_NEAR(item.GetCalloutPoints()[0].x(), 80.0, 0.5);
    EXPECT_NEAR(item.GetCalloutPoints()[0].y(), 70.0, 0.5);
    // The item's own rectangle has to stretch as far as the tip, well beyond the 40 pixel box.
    EXPECT_GE(item.GetRect().right(), 80.0);

    // A tip is drawn towards a point outside the box, none for a point inside it.
    InTransaction([&] { linked->color.Set(serialization::Color(0xFFFF0000u)); });
    TextBoxGraphicsItem& red = ItemOf(linked);
    // Dropping the automatic callout gives a picture of the box alone, against which the next two
    // are judged.
    red.ClearCalloutPoints();
    const QImage plain = Render();
    // (55, 70) lies on the line from the box centre at 20 to the tip at 80, clear of the box on
    // the left and the linked rectangle that starts at 70. Only a tip can colour it red.
    const QPoint halfway = Pixel(55.0, 70.0);
    EXPECT_NE(plain.pixelColor(halfway), QColor(Qt::red));
    red.SetCalloutPoint(QPointF(80.0, 70.0));
    EXPECT_EQ(Render().pixelColor(halfway), QColor(Qt::red));
    // Two units right of the centre and one below it is still inside the box, so the whole picture
    // must equal the one without a callout.
    red.SetCalloutPoint(QPointF(22.0, 71.0));
    EXPECT_EQ(Render(), plain);
}

TEST_F(TextBoxGraphicsItemTest, StationMarkerAimsAtThatStationOfALinkedLocationItem)
{
    domain::Location* location = nullptr;
    InTransaction([&] {
        location = domain::AnnounceCreated(new domain::Location(Project()));
        // Station 1000 lies at (10, 90) and station 1500 at (90, 90), so the positions between
        // them can be worked out by proportion.
        location->SetCenterlinePoints({{1000.0, {10.0, 90.0}}, {1500.0, {90.0, 90.0}}});
    });
    const auto makeBox = [&](const std::string& text) {
        presentation::TextBox* box = MakeTextBox(text, 50.0, 30.0, 40, 20);
        InTransaction([&] { box->link.Set(location); });
        return box;
    };
    // 1250 is halfway between the two stations: 10 + 250 / 500 * 80 = 50, with y staying at 90.
    presentation::TextBox* atStation = makeBox("<p>Culvert @1250</p>");
    // The text after the @ is no number, so this box has to fall back on the centre of the linked
    // item.
    presentation::TextBox* withoutNumber = makeBox("<p>Culvert @here</p>");
    // The test view makes no item for a location by itself, so one is added by hand and registered
    // under the location for the boxes to find.
    auto* locationItem = new PolygonGraphicsItem(QPolygonF({QPointF(10.0, 85.0), QPointF(90.0, 85.0),
                                                            QPointF(90.0, 95.0), QPointF(10.0, 95.0)}),
                                                 &Scene(), nullptr);
    m_view.GetScene().addItem(locationItem);
    m_view.AddObjectItem(locationItem, location);

    // Built directly rather than through `ItemOf`, whose refresh would rebuild the scene around
    // the item just added.
    TextBoxGraphicsItem station(atStation, m_view, nullptr);
    ASSERT_EQ(station.GetCalloutPoints().size(), 1U);
    EXPECT_NEAR(station.GetCalloutPoints()[0].x(), 50.0, 1e-9);
    EXPECT_NEAR(station.GetCalloutPoints()[0].y(), 90.0, 1e-9);
    TextBoxGraphicsItem centre(withoutNumber, m_view, nullptr);
    ASSERT_EQ(centre.GetCalloutPoints().size(), 1U);
    EXPECT_EQ(centre.GetCalloutPoints()[0], locationItem->GetCenter());
}

TEST_F(TextBoxGraphicsItemTest, LinksOpenOnlyForTheWebAndOnlyAfterAsking)
{
    // Installed before any click, so that no address can reach a real browser.
    UrlRecorder recorder;
    presentation::TextBox* box = MakeTextBox(
        "<p><a href=\"https://example.org/plan\">plan</a> <a href=\"file:///etc/passwd\">local</a></p>", 50.0, 50.0,
        200, 40);
    TextBoxGraphicsItem& item = ItemOf(box);
    const QTextDocument& document = item.GetDocument();
    // Where the two words are laid out, relative to the box.
    const QTextBlock block = document.firstBlock();
    const QRectF blockRect = document.documentLayout()->blockBoundingRect(block);
    const QPoint boxTopLeft = DeviceBox(item).topLeft();
    // The anchor lookup and the clicks need a position on the first word. 8 pixels into the first
    // text block is within "plan", and 40 pixels further right is over "local".
    const QPoint onPlan = boxTopLeft + blockRect.topLeft().toPoint() + QPoint(8, 8);
    const QPoint onLocal = onPlan + QPoint(40, 0);
    EXPECT_EQ(item.GetAnchorAt(Scene().mapToGlobal(onPlan)), "https://example.org/plan");
    // The local address never reached the document.
    EXPECT_EQ(item.GetAnchorAt(Scene().mapToGlobal(onLocal)), "");

    int asked = 0;
    QString question;
    // Has to come before the mouse events, since the question blocks the call that raises it until
    // it is answered.
    AnswerNextMessageBox(QMessageBox::No, &asked, &question);
    SendMouse(Scene(), QEvent::MouseButtonPress, onPlan, Qt::LeftButton, Qt::LeftButton);
    SendMouse(Scene(), QEvent::MouseButtonRelease, onPlan, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(asked, 1);
    // The question names the full address, so the user can see where the link leads and not just
    // the word it is written on.
    EXPECT_TRUE(question.contains(QStringLiteral("https://example.org/plan")));
    // Answering No opens nothing. The count above shows that the question really was asked.
    EXPECT_TRUE(recorder.urls.isEmpty());

    AnswerNextMessageBox(QMessageBox::Yes, &asked, &question);
    SendMouse(Scene(), QEvent::MouseButtonPress, onPlan, Qt::LeftButton, Qt::LeftButton);
    SendMouse(Scene(), QEvent::MouseButtonRelease, onPlan, Qt::LeftButton, Qt::NoButton);
    // The count carries on from the first question, so 2 means exactly one more. Comparing the
    // whole list also shows that the address was opened only once.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/plan"))});
}

TEST_F(TextBoxGraphicsItemTest, EditorStartsEmptyOnANewBoxAndWritesOnFocusLoss)
{
    // "<empty>" is the text of a box nobody has written in yet. Building the item for such a box
    // opens the editor at once, without a call to `StartEditing`, and shows it blank rather than
    // with that marker.
    presentation::TextBox* box = MakeTextBox("<empty>", 50.0, 50.0, 120, 40);
    const ObjectIdType id = box->GetObjectId();
    TextBoxGraphicsItem& item = ItemOf(box);
    QTextEdit* editor = item.GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    EXPECT_EQ(editor->size(), QSize(120, 40));
    editor->insertPlainText(QStringLiteral("Borrow pit"));
    // Sent straight to the editor, so the result does not depend on which window the desktop has
    // made active. The event is handled before `sendEvent` returns, and the editor must be gone by
    // the next line.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(editor, &focusOut);
    EXPECT_EQ(item.GetEditor(), nullptr);
    EXPECT_EQ(LastStep(), "Edit text box");
    box = dynamic_cast<presentation::TextBox*>(FindObject(id));
    // The text is stored as HTML, so the typed words are looked for in its plain form.
    EXPECT_NE(box->text(), "<empty>");
    EXPECT_EQ(presentation::HtmlToPlainText(box->text()).find("Borrow pit") != std::string::npos, true);
    // The stored text no longer opens the editor by itself.
    EXPECT_EQ(ItemOf(box).GetEditor(), nullptr);
}

TEST_F(TextBoxGraphicsItemTest, EditorLoadsTheSafeFormOfTheText)
{
    presentation::TextBox* box =
        MakeTextBox("<p>Pit <img src=\"file:///etc/hostname\"> <a href=\"qrc:/x\">x</a></p>", 50.0, 50.0, 120, 40);
    TextBoxGraphicsItem& item = ItemOf(box);
    // This box already has a text, so its editor has to be opened by an explicit call.
    item.StartEditing();
    ASSERT_NE(item.GetEditor(), nullptr);
    // The markup is read back from the editor itself, since whatever it holds is what it would
    // write on leaving. The image and link addresses must be missing, while the ordinary word
    // "Pit" is kept.
    const QString html = item.GetEditor()->toHtml();
    EXPECT_FALSE(html.contains(QStringLiteral("file:")));
    EXPECT_FALSE(html.contains(QStringLiteral("qrc:")));
    EXPECT_TRUE(item.GetEditor()->toPlainText().contains(QStringLiteral("Pit")));
}

TEST(TextBoxWindowTest, ThePropertiesShowTheTypedTextAndThePlaceOfABoxDrawnInTheView)
{
    auto window = test::MakeQuietMainWindow();
    // `QApplication::focusWidget()` answers only for the active window, and the test relies on it
    // to find the editor.
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    domain::Project& project = *window->GetDocument()->GetProject();
    test::InDocumentTransaction(*window, [&] {
        project.startTime.Set(date::Date(2027, 5, 3));
        domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
    });
    TimeLocationView* view = test::ShowWithTimeLocationView(*window);
    ASSERT_NE(view, nullptr);
    SceneWidget& scene = view->GetSceneWidget();
    QApplication::processEvents();
    // A click in an empty corner makes the view the active one, as checked below, before the
    // insert command is used.
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    ASSERT_EQ(window->GetActiveDocumentView(), view);

    // Insert > Text box, a rectangle dragged in the middle of the view, "Hello road" typed.
    QToolButton* insert = test::ShowCommandButton(*window, QStringLiteral("InsertTextBox"));
    ASSERT_NE(insert, nullptr);
    QTest::mouseClick(insert, Qt::LeftButton);
    const QPoint middle = scene.rect().center();
    // The dragged rectangle is 140 by 40 pixels around the middle of the view.
    const QPoint from = middle - QPoint(70, 20);
    const QPoint to = middle + QPoint(70, 20);
    test::SendMouse(scene, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    test::SendMouse(scene, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    test::SendMouse(scene, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    // The editor is found through the focus, which also proves that typing can begin without
    // another click.
    auto* editor = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Hello road"));
    // Kept in scene units, because the same pixel may show another place once the view's width has
    // changed. It is turned back into a pixel just before the click on the box.
    const QPointF centre = (scene.MapToScene(from) + scene.MapToScene(to)) / 2.0;
    // A click beside the box ends the editing; one on the box selects it. The view may have
    // narrowed meanwhile, as the Properties pane took the new box.
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(100);
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, scene.MapFromScene(centre));
    QTest::qWait(100);

    // Exactly one selected object, so that the pane shows this box and its first element can be
    // taken.
    ASSERT_EQ(view->GetSelection().size(), 1U);
    auto* box = dynamic_cast<presentation::TextBox*>(*view->GetSelection().begin());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(QString::fromStdString(presentation::HtmlToPlainText(box->text())).trimmed(), QStringLiteral("Hello road"));
    EXPECT_EQ(test::PropertiesPaneText(QStringLiteral("text")), QStringLiteral("Hello road"));
    // The centre of the dragged rectangle, read back from what the pane shows.
    const auto shown = [](const char* key) {
        // The pane writes numbers in the user's locale, so they are read with the same one. Text
        // that is no number gives -1.
        bool ok = false;
        const double value = QLocale().toDouble(test::PropertiesPaneText(QString::fromLatin1(key)), &ok);
        return ok ? value : -1.0;
    };
    // The tolerance is relative, one part in ten thousand: 0.05 at a coordinate of 500.
    EXPECT_NEAR(shown("x"), centre.x(), std::abs(centre.x()) * 1e-4);
    EXPECT_NEAR(shown("y"), centre.y(), std::abs(centre.y()) * 1e-4);
    // Far stricter than the check above: the number shown in the pane must read back as the stored
    // value, with no digits lost.
    EXPECT_DOUBLE_EQ(shown("x"), box->x());
    EXPECT_DOUBLE_EQ(shown("y"), box->y());
    // Writes a picture only when the variable names a folder, so ordinary runs leave no files
    // behind.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("textbox-properties.png")));
    }

    // A text typed into the pane's Text row is what the box shows.
    auto& properties = dynamic_cast<PropertyWidget&>(
        *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget());
    QTreeWidget& tree = *properties.findChild<QTreeWidget*>();
    QTreeWidgetItem* row = nullptr;
    // Goes through the rows at every depth and finds the wanted one by the property key stored
    // with its first column, which does not depend on the label shown.
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        row = (*it)->data(0, Qt::UserRole + 1).toString() == QStringLiteral("text") ? *it : row;
    }
    ASSERT_NE(row, nullptr);
    tree.setCurrentItem(row, 1);
    // The value is in column 1. Once editing has started, the input field is available as that
    // cell's widget.
    tree.editItem(row, 1);
    auto* field = qobject_cast<QLineEdit*>(tree.indexWidget(tree.indexFromItem(row, 1)));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Hello road"));
    field->selectAll();
    // The angle brackets and the ampersand would be markup in HTML. They must reach the box as
    // typed characters, so "<road>" may neither vanish nor be read as a tag.
    QTest::keyClicks(field, QStringLiteral("Ring <road> & bridge"));
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    // Read again from the selection, because the edit may have replaced the object.
    box = dynamic_cast<presentation::TextBox*>(*view->GetSelection().begin());
    ASSERT_NE(box, nullptr);
    auto* item = dynamic_cast<TextBoxGraphicsItem*>(view->GetObjectItem(box));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetDocument().toPlainText(), QStringLiteral("Ring <road> & bridge"));
    EXPECT_EQ(test::PropertiesPaneText(QStringLiteral("text")), QStringLiteral("Ring <road> & bridge"));
    test::CloseQuietMainWindow(window);
}

/// The main window with a time-location view over a road, where the planner writes notes in
/// text boxes made by Insert > Text box.
class TextBoxEditorWindowTest : public ::testing::Test {
public:
    // Public: the table of what comes next drives the fixture through a reference.
    TextBoxEditorWindowTest()
    {
        // Needed here too, as the editor is found through the focus widget of the active window.
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        domain::Project& project = *m_window->GetDocument()->GetProject();
        test::InDocumentTransaction(*m_window, [&] {
            project.startTime.Set(date::Date(2027, 5, 3));
            domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        });
        m_view = test::ShowWithTimeLocationView(*m_window);
        EXPECT_NE(m_view, nullptr);
        QApplication::processEvents();
        // Makes the new view the active one before a test uses the insert command.
        QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QApplication::processEvents();
    }
    ~TextBoxEditorWindowTest() override { test::CloseQuietMainWindow(m_window); }

    SceneWidget& Scene() { return m_view->GetSceneWidget(); }
    /// Insert > Text box by its ribbon button, then a click at `pos` of the view: the editor
    /// that holds the focus then.
    QTextEdit* ClickNewBox(const QPoint& pos)
    {
        // Back in the window, as after a dialog.
        QApplication::setActiveWindow(m_window.get());
        QToolButton* insert = test::ShowCommandButton(*m_window, QStringLiteral("InsertTextBox"));
        EXPECT_NE(insert, nullptr);
        if (insert == nullptr) {
            return nullptr;
        }
        // The button only starts the command. The click in the scene then places the box, and as
        // nothing is dragged, the box takes its default size.
        QTest::mouseClick(insert, Qt::LeftButton);
        QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, pos);
        QApplication::processEvents();
        // Null when the focus is anywhere but in a text editor, so callers assert on the result.
        return qobject_cast<QTextEdit*>(QApplication::focusWidget());
    }
    /// The view's text box drawn last; null without one.
    presentation::TextBox* Box() const
    {
        // The loop runs to the end and keeps the last match, passing over graphics objects of
        // other kinds.
        presentation::TextBox* found = nullptr;
        for (domain::Object* object : m_view->GetViewSettings()->graphicsObjects()) {
            if (auto* box = dynamic_cast<presentation::TextBox*>(object)) {
                found = box;
            }
        }
        return found;
    }
    QString BoxText() const
    {
        // A missing box reads as "no box", so a failed comparison tells it apart from a box with
        // no text.
        const presentation::TextBox* box = Box();
        return box == nullptr ? QStringLiteral("no box")
                              : QString::fromStdString(presentation::HtmlToPlainText(box->text())).trimmed();
    }
    std::string HeadStep() const
    {
        return m_window->GetDocument()->GetStateManager().GetHistoryManager().GetHead().GetMessage();
    }
    void Trigger(const char* id)
    {
        // Runs the command by its id, without going through a button. The events are processed so
        // that the views have caught up when this returns.
        ActionManager::GetInstance()->GetAction(QString::fromLatin1(id))->trigger();
        QApplication::processEvents();
    }

    // Declared before the window, so the hooks are in place while it is built and are removed only
    // after it is destroyed.
    test::ScopedDialogHooks m_hooks;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    // Not owned. It must not be used after a test has closed the view, until it is set again.
    TimeLocationView* m_view = nullptr;
};

TEST_F(TextBoxEditorWindowTest, TypedTextIsKeptWhateverComesNextAndOneUndoTakesItBack)
{
    ASSERT_NE(m_view, nullptr);
    QTemporaryDir folder;
    // Each case is something a planner might do with the editor still open. The loop below types
    // the text, runs the case, and then makes the same checks for all of them.
    struct Case {
        const char* name;
        std::function<void(TextBoxEditorWindowTest&)> next;
    };
    // Starts with a text that no dialog can give, so a failure shows whether the dialog opened at
    // all.
    QString dialogText = QStringLiteral("no dialog");
    const Case cases[] = {
        {"Home > Properties",
         [&](TextBoxEditorWindowTest& t) {
             QToolButton* properties = test::ShowCommandButton(*t.m_window, QStringLiteral("Properties"));
             ASSERT_NE(properties, nullptr);
             // Set up before the button is clicked, because the dialog blocks until it is closed.
             // Returning false leaves any window of another kind unanswered.
             test::ModalAnswerer look([&](QWidget& modal) {
                 auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
                 if (dialog == nullptr) {
                     return false;
                 }
                 // The Text tab, clicked as the planner turns to it.
                 QTabWidget& tabs = *dialog->GetTabWidget();
                 ObjectTextEdit* text = nullptr;
                 // The tab is found by its title and must also hold the expected editor type,
                 // otherwise `text` stays null.
                 for (int i = 0; i < tabs.count(); ++i) {
                     text = tabs.tabText(i) == QStringLiteral("Text") ? qobject_cast<ObjectTextEdit*>(tabs.widget(i))
                                                                      : text;
                 }
                 if (text != nullptr) {
                     QTabBar& bar = *tabs.tabBar();
                     QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(tabs.indexOf(text)).center());
                     QApplication::processEvents();
                 }
                 // The text counts only if the click really brought its tab to the front.
                 dialogText = text != nullptr && tabs.currentWidget() == text
                                  ? text->GetTextEdit()->toPlainText().trimmed()
                                  : QStringLiteral("no Text tab");
                 // Leaving by reject keeps the dialog from writing, so the last step is still the
                 // one made by the editor in the view.
                 dialog->reject();
                 return true;
             });
             QTest::mouseClick(properties, Qt::LeftButton);
             QApplication::processEvents();
             EXPECT_EQ(look.answered, 1);
             // The dialog already shows the typed words, so they were written before it read the
             // box.
             EXPECT_EQ(dialogText, QStringLiteral("Haul road"));
         }},
        {"a refresh of the view", [](TextBoxEditorWindowTest& t) { t.m_view->Refresh(); }},
        {"Insert > Text box again, a click later",
         [](TextBoxEditorWindowTest& t) {
             QTest::mouseClick(test::ShowCommandButton(*t.m_window, QStringLiteral("InsertTextBox")), Qt::LeftButton);
             QTest::qWait(100);
             // 100 pixels below the middle keeps this click off the first box, which was placed at
             // the centre.
             QTest::mouseClick(&t.Scene(), Qt::LeftButton, Qt::NoModifier, t.Scene().rect().center() + QPoint(0, 100));
             QTest::qWait(100);
             // The second box is made and edited; Undo takes it away again.
             int boxes = 0;
             for (domain::Object* object : t.m_view->GetViewSettings()->graphicsObjects()) {
                 boxes += dynamic_cast<presentation::TextBox*>(object) != nullptr ? 1 : 0;
             }
             EXPECT_EQ(boxes, 2);
             EXPECT_NE(qobject_cast<QTextEdit*>(QApplication::focusWidget()), nullptr);
             // The second box's step now lies on top of the first box's "Edit text box" step.
             EXPECT_EQ(t.HeadStep(), "New Text box");
             // Takes away the second box alone, which puts the first box's text step back on top,
             // where the common checks expect it.
             t.Trigger("Undo");
         }},
        {"Save by its key",
         [](TextBoxEditorWindowTest& t) {
             // The key goes to the widget that has the focus, which is the open editor, so it has
             // to work from there too.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
             QApplication::processEvents();
             // Saved with the text: nothing was written into the project after the save.
             EXPECT_FALSE(t.m_window->GetDocument()->IsModified());
         }},
        {"closing the view",
         [](TextBoxEditorWindowTest& t) {
             // This case has to stay last: `m_view` is of no use afterwards, and the loop would
             // need it to place the next box.
             t.m_view->close();
             QApplication::processEvents();
         }},
    };
    // A project with a name, which Save writes without asking.
    m_window->Save(folder.filePath(QStringLiteral("notes.mwproj")), QString());
    ASSERT_FALSE(m_window->GetDocument()->IsModified());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextEdit* editor = ClickNewBox(Scene().rect().center());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(HeadStep(), "New Text box");
        // The id is kept because the box is looked up again after the case and once more after the
        // undo.
        const ObjectIdType id = Box()->GetObjectId();
        QTest::keyClicks(editor, QStringLiteral("Haul road"));
        c.next(*this);
        QApplication::processEvents();
        auto* box = dynamic_cast<presentation::TextBox*>(FindObject(id));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(QString::fromStdString(presentation::HtmlToPlainText(box->text())).trimmed(),
                  QStringLiteral("Haul road"));
        // The text is in a step of its own, on top of the one that created the box.
        EXPECT_EQ(HeadStep(), "Edit text box");
        // One step takes the text back and leaves the box.
        Trigger("Undo");
        box = dynamic_cast<presentation::TextBox*>(FindObject(id));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "<empty>");
        EXPECT_EQ(HeadStep(), "New Text box");
        // The second undo removes the box too, so each case starts from the same project.
        Trigger("Undo");
    }
    // With nothing typed, the command hands nothing back: Undo takes the new box away.
    m_view = test::ShowWithTimeLocationView(*m_window);
    // The last case closed the view, so a new one is opened for this part.
    ASSERT_NE(m_view, nullptr);
    QApplication::processEvents();
    ASSERT_NE(ClickNewBox(Scene().rect().center()), nullptr);
    const ObjectIdType id = Box()->GetObjectId();
    // Without typing there is no text step, so a single undo reaches the creation of the box.
    Trigger("Undo");
    EXPECT_EQ(FindObject(id), nullptr);
}

TEST_F(TextBoxEditorWindowTest, AClickMakesABoxThatShowsALineOfTextAndItsEditor)
{
    ASSERT_NE(m_view, nullptr);
    const QPoint click = Scene().rect().center();
    QTextEdit* editor = ClickNewBox(click);
    ASSERT_NE(editor, nullptr);
    presentation::TextBox* box = Box();
    ASSERT_NE(box, nullptr);
    // The editor lies over the box and shows a typed line whole, without scrolling.
    EXPECT_EQ(editor->size(), QSize(box->width(), box->height()));
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("Haul road"));
    // The viewport is the part of the editor inside its frame and scroll bars, so it is compared
    // with the size that the laid-out text needs.
    EXPECT_GE(editor->viewport()->height(), editor->document()->size().height());
    EXPECT_GE(editor->viewport()->width(), editor->document()->idealWidth());
    EXPECT_FALSE(editor->verticalScrollBar()->isVisible());
    // The box is centred on the click.
    EXPECT_EQ(Scene().MapFromScene(QPointF(box->x(), box->y())), click);
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("textbox-click-editor.png")));
    }

    // Left, the box draws the line it holds.
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    box = Box();
    ASSERT_EQ(BoxText(), QStringLiteral("Haul road"));
    auto* item = dynamic_cast<TextBoxGraphicsItem*>(m_view->GetObjectItem(box));
    ASSERT_NE(item, nullptr);
    QTextDocument& document = item->GetDocument();
    // The same demand as for the editor: the document drawn by the item must fit in the box in
    // both directions, or part of the line would be cut off.
    EXPECT_LE(document.size().height(), box->height());
    EXPECT_LE(document.idealWidth(), box->width());
    const QImage picture = Scene().grab().toImage();
    const QRect device = Scene().GetTransform().mapRect(item->GetBoxRect()).toRect();
    int dark = 0;
    // Two pixels are left out on every side, so that the frame is not counted as text. With the
    // top at 10 and a height of 40, `bottom()` is 49 and rows 12 to 47 are read.
    for (int y = device.top() + 2; y < device.bottom() - 1; ++y) {
        for (int x = device.left() + 2; x < device.right() - 1; ++x) {
            // Counts clearly dark pixels only, as smoothed letter edges come in many greys. More
            // than 20 of them are taken as drawn text.
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20) << "no text drawn in the box";
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        picture.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("textbox-click.png")));
    }
}

TEST_F(TextBoxGraphicsItemTest, PointIndexAndObjectChecks)
{
    // This constructor takes a text, a place and a size but no text box object, so there is
    // nothing that a move or an edit could be written to.
    TextBoxGraphicsItem preview(QString(), QPointF(10.0, 10.0), 10, 10, &Scene(), nullptr);
    // Turns the outcome into a text to compare: the message of the error, or "no error".
    // Exceptions not derived from `std::runtime_error` pass through and fail the test.
    const auto check = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // Corners are numbered 0 to 3, so 4 is the first index past the end and -1 below the last one
    // before the start. The messages name the condition that failed.
    EXPECT_EQ(check([&] { preview.GetPoint(4); }), "false");
    EXPECT_EQ(check([&] { preview.MovePoint(-1, QPointF(), QPoint()); }), "index >= 0 && index <= 3");
    // Committing needs the text box that a preview does not have, and the message names that
    // member.
    EXPECT_EQ(check([&] { preview.CommitMove(); }), "m_textBox");
    // A preview never opens an editor.
    preview.StartEditing();
    EXPECT_EQ(preview.GetEditor(), nullptr);
}

}  // namespace
}  // namespace mw::gui

#include "TextBoxGraphicsItemTest.moc"

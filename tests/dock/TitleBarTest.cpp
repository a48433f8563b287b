/*
 * Checks title bars and tab bars, some on their own and some inside frames of a main window.
 * Button images are compared pixel by pixel with the compiled-in resources, plain or inverted, to
 * tell the active look from the normal one. The focus tests need an active window, because the
 * highlight and the hiding of a pinned frame follow the keyboard focus. The tab tests set the
 * central frame, whose tabs can be closed, against tool frames, whose tabs cannot.
 */
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "DockFixture.h"
#include "dock/Frame.h"
#include "dock/TabBar.h"
#include "dock/TitleBar.h"
#include "dock/ToolBar.h"

namespace mw::dock::test {
namespace {

using TitleBarTest = DockTest;

// Compared premultiplied, where every fully transparent pixel is the same.
QImage ImageOf(const QToolButton& button)
{
    return button.icon().pixmap(11, 11).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Resource(const char* name)
{
    // Goes through QIcon and an 11 x 11 pixmap just as ImageOf does, so both sides of a comparison
    // take the same path. The result has straight alpha, ready for Inverted.
    return QIcon(QStringLiteral(":/resources/%1.png").arg(QLatin1String(name)))
        .pixmap(11, 11)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

QImage Inverted(QImage image)
{
    // InvertRgb turns each colour value c into 255 - c and leaves alpha alone. The conversion to
    // premultiplied comes afterwards, to match ImageOf.
    image.invertPixels(QImage::InvertRgb);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Plain(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(TitleBarTest, ButtonImagesAreCompiledIn)
{
    InitResources();
    for (const char* name : {"close", "pin", "unpin", "menu"}) {
        const QImage image(QStringLiteral(":/resources/%1.png").arg(QLatin1String(name)));
        // An image that cannot be found loads as a null image of size 0 x 0, so a missing resource
        // fails here under its name.
        EXPECT_EQ(image.size(), QSize(11, 11)) << name;
        EXPECT_TRUE(image.hasAlphaChannel()) << name;
    }
    // If these two were alike, the checks of the pin button's image could not tell its states
    // apart.
    EXPECT_NE(Resource("pin"), Resource("unpin"));
}

TEST_F(TitleBarTest, IconLabelShowsOnlyForAnIcon)
{
    TitleBar& bar = Own(new TitleBar());
    // isVisible() is true only when the parent is shown too, so without this the label could never
    // count as visible.
    bar.show();
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::blue);
    bar.SetIcon(QIcon(pixmap));
    EXPECT_TRUE(bar.GetIconLabel()->isVisible());
    // The 32 x 32 source is scaled down to the 16 x 16 of the label.
    EXPECT_EQ(bar.GetIconLabel()->pixmap().size(), QSize(16, 16));
    bar.SetIcon(QIcon());
    EXPECT_FALSE(bar.GetIconLabel()->isVisible());
}

TEST_F(TitleBarTest, ActiveLookInvertsTheImagesOnce)
{
    TitleBar& bar = Own(new TitleBar());
    bar.resize(200, 24);
    const QImage close = Plain(Resource("close"));
    const QImage inverted = Inverted(Resource("close"));
    bar.SetActive(true);
    EXPECT_EQ(ImageOf(*bar.GetCloseButton()), inverted);
    // Reads the inactive colour group, which Qt uses while the window is not the active one; the
    // title has to have the highlight's text colour there as well.
    EXPECT_EQ(bar.GetTitleLabel()->palette().color(QPalette::Inactive, bar.GetTitleLabel()->foregroundRole()),
              bar.palette().color(QPalette::HighlightedText));
    // The same state again changes nothing.
    bar.SetActive(true);
    // Inverting twice would give the plain image back, so a second SetActive(true) that worked on
    // the current icon would fail here.
    EXPECT_EQ(ImageOf(*bar.GetCloseButton()), inverted);
    const QImage painted = bar.grab().toImage();
    EXPECT_EQ(painted.pixelColor(100, 1), bar.palette().color(QPalette::Highlight));
    // The pin image changes while the bar is active, so the new one has to arrive inverted. Once
    // the bar is inactive, the same image has to appear plain.
    bar.SetPinned(true);
    EXPECT_EQ(ImageOf(*bar.GetPinButton()), Inverted(Resource("unpin")));
    bar.SetActive(false);
    EXPECT_EQ(ImageOf(*bar.GetCloseButton()), close);
    EXPECT_EQ(ImageOf(*bar.GetPinButton()), Plain(Resource("unpin")));
}

TEST_F(TitleBarTest, FocusMovesTheHighlightBetweenFrames)
{
    MakeMainWindow();
    QApplication::setActiveWindow(m_mainWindow);
    // Focus changes take effect only in an active window, so a failure to activate ends the test
    // here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_mainWindow));
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    m_central->Split(a, Qt::LeftDockWidgetArea, nullptr);
    m_central->Split(b, Qt::RightDockWidgetArea, nullptr);
    for (DockWidget* pane : {&a, &b}) {
        pane->GetWidget()->setFocusPolicy(Qt::StrongFocus);
    }
    a.GetWidget()->setFocus();
    EXPECT_TRUE(a.GetFrame()->GetTitleBar()->IsActive());
    EXPECT_FALSE(b.GetFrame()->GetTitleBar()->IsActive());
    b.GetWidget()->setFocus();
    EXPECT_FALSE(a.GetFrame()->GetTitleBar()->IsActive());
    EXPECT_TRUE(b.GetFrame()->GetTitleBar()->IsActive());
    // Losing the focus has to bring back the plain image as well as clear the flag.
    EXPECT_EQ(ImageOf(*a.GetFrame()->GetTitleBar()->GetCloseButton()), Plain(Resource("close")));
}

TEST_F(TitleBarTest, PinnedFrameHidesWhenTheFocusLeavesIt)
{
    MakeMainWindow();
    QApplication::setActiveWindow(m_mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_mainWindow));
    DockWidget& pinned = MakeDockWidget(QStringLiteral("pinned"));
    DockWidget& other = MakeDockWidget(QStringLiteral("other"));
    m_central->Split(pinned, Qt::LeftDockWidgetArea, nullptr);
    m_central->Split(other, Qt::RightDockWidgetArea, nullptr);
    other.GetWidget()->setFocusPolicy(Qt::StrongFocus);
    pinned.GetWidget()->setFocusPolicy(Qt::StrongFocus);
    pinned.Pin(Qt::LeftDockWidgetArea);
    Frame* frame = pinned.GetFrame();
    // Opening the frame from its side bar also moves the focus into it, as the check of
    // focusWidget() confirms. The frame has to hold the focus first, or there would be none to
    // leave it.
    m_central->GetToolBar(Qt::LeftDockWidgetArea)->ToggleWidget(frame);
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), pinned.GetWidget());
    other.GetWidget()->setFocus();
    EXPECT_FALSE(frame->isVisible());
    // Hiding only closes the slid-out frame; the dock widget stays pinned in its side bar.
    EXPECT_TRUE(pinned.IsPinned());
}

TEST_F(TitleBarTest, TitleBarButtonsSignal)
{
    TitleBar& bar = Own(new TitleBar());
    QSignalSpy closes(&bar, &TitleBar::CloseClicked);
    QSignalSpy pins(&bar, &TitleBar::AutoHideClicked);
    bar.GetCloseButton()->click();
    bar.GetPinButton()->click();
    // A second click has to signal again: the button reports every click, not a change of state.
    bar.GetPinButton()->click();
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(pins.count(), 2);
}

using TabBarTest = DockTest;

TEST_F(TabBarTest, DocumentTabsShowTheirCloseButtonOnTheCurrentTabOnly)
{
    MakeMainWindow();
    Frame* central = m_central->GetCentralFrame();
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    m_central->AddDockWidgetAsTab(a);
    m_central->AddDockWidgetAsTab(b);
    TabBar& bar = central->GetTabWidget().GetTabBar();
    EXPECT_EQ(bar.objectName(), QStringLiteral("tabBar"));
    ASSERT_NE(bar.GetCloseButton(0), nullptr);
    ASSERT_NE(bar.GetCloseButton(1), nullptr);
    // The tab added last becomes the current one, so `b` starts with the visible button and `a`
    // with a hidden one. Both buttons exist all the time; only their visibility moves with the
    // current tab.
    EXPECT_FALSE(bar.GetCloseButton(0)->isVisible());
    EXPECT_TRUE(bar.GetCloseButton(1)->isVisible());
    central->SetCurrentDockWidget(a);
    EXPECT_TRUE(bar.GetCloseButton(0)->isVisible());
    EXPECT_FALSE(bar.GetCloseButton(1)->isVisible());
    bar.GetCloseButton(0)->click();
    // Closing takes the dock widget out of the frame but does not delete it, so `a` can still be
    // asked for its state.
    EXPECT_TRUE(a.IsClosed());
    EXPECT_EQ(central->GetDockWidgetCount(), 1);

    // Tool frames have no close buttons on their tabs.
    DockWidget& c = MakeDockWidget(QStringLiteral("c"));
    DockWidget& d = MakeDockWidget(QStringLiteral("d"));
    m_central->Split(c, Qt::RightDockWidgetArea, nullptr);
    c.AddTab(d);
    EXPECT_EQ(c.GetFrame()->GetTabWidget().GetTabBar().GetCloseButton(0), nullptr);
    EXPECT_EQ(c.GetFrame()->GetTabWidget().tabPosition(), QTabWidget::South);
}

TEST_F(TabBarTest, MiddleClickAsksToCloseADocumentTab)
{
    MakeMainWindow();
    Frame* central = m_central->GetCentralFrame();
    DockWidget& a = MakeDockWidget(QStringLiteral("a"));
    DockWidget& b = MakeDockWidget(QStringLiteral("b"));
    m_central->AddDockWidgetAsTab(a);
    m_central->AddDockWidgetAsTab(b);
    TabBar& bar = central->GetTabWidget().GetTabBar();
    // The content of `a` turns the request down, so the click is counted but the tab stays. That
    // keeps `b` at index 1 for the second click.
    GetContent(a).refuseClose = true;
    QTest::mouseClick(&bar, Qt::MiddleButton, Qt::NoModifier, bar.tabRect(0).center());
    EXPECT_EQ(GetContent(a).closeRequests, 1);
    EXPECT_FALSE(a.IsClosed());
    QTest::mouseClick(&bar, Qt::MiddleButton, Qt::NoModifier, bar.tabRect(1).center());
    EXPECT_TRUE(b.IsClosed());

    // In a tool frame a middle click closes nothing.
    DockWidget& c = MakeDockWidget(QStringLiteral("c"));
    DockWidget& d = MakeDockWidget(QStringLiteral("d"));
    m_central->Split(c, Qt::RightDockWidgetArea, nullptr);
    c.AddTab(d);
    TabBar& toolBar = c.GetFrame()->GetTabWidget().GetTabBar();
    QTest::mouseClick(&toolBar, Qt::MiddleButton, Qt::NoModifier, toolBar.tabRect(0).center());
    // The content is not even asked: the click is ignored before any close request is made.
    EXPECT_EQ(GetContent(c).closeRequests, 0);
}

TEST_F(TitleBarTest, InvertIconKeepsAlpha)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 100));
    const QIcon inverted = InvertIcon(QIcon(QPixmap::fromImage(image)));
    const QColor pixel = inverted.pixmap(4, 4).toImage().pixelColor(1, 1);
    EXPECT_EQ(pixel.alpha(), 100);
    // Red 10 becomes 245 and blue 30 becomes 225. The tolerance of 3 allows for premultiplied
    // storage: at alpha 100, 245 is kept as 96, and 96 * 255 / 100 gives about 244.8.
    EXPECT_NEAR(pixel.red(), 245, 3);
    EXPECT_NEAR(pixel.blue(), 225, 3);
}

}  // namespace
}  // namespace mw::dock::test

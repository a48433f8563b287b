// A printout keeps the view laid out for printing from its first page to its last: the pages
// must come out as the same pixels as pages printed one by one, each from the screen's state.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "PlannedTask.h"
#include "domain/project/Project.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/schedule/GanttView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui::test {
namespace {

/// How a printout is cut: the scalings, the page's content rect in device pixels, the pages
/// printed (0 for the last) and the resolution of the device.
struct Layout {
    const char* name;
    int horizontal;
    int vertical;
    QSizeF page;
    int first;
    int last;
    int dotsPerInch;
};

/// 48 sections of work over eight weeks of 2024: bars a week long, some two months long so
/// they run across page columns, and a stretch of rows without dates, so some pages show no
/// bar at all.
class GanttViewPrintingTest : public GuiTest {
protected:
    GanttViewPrintingTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_manager, nullptr);
        InTransaction([this] {
            presentation::FindSettings(Project())->ganttViewSettings()->columns.Set({"name"});
            const date::Date start(2024, 3, 4);
            domain::Task* section = nullptr;
            for (int i = 0; i < 48; ++i) {
                if (i % 12 == 0) {
                    section = NewPlannedTask(*Project().rootTask(), "Section " + std::to_string(i / 12 + 1), {}, {});
                }
                const std::string name = "Task " + std::to_string(i + 1);
                if (i >= 24 && i < 36) {
                    NewPlannedTask(*section, name, {}, {});
                } else if (i % 5 == 0) {
                    NewPlannedTask(*section, name, date::Date(start).AddDays(i), date::Date(start).AddDays(i + 60));
                } else {
                    NewPlannedTask(*section, name, date::Date(start).AddDays(i), date::Date(start).AddDays(i + 7));
                }
            }
        });
        m_view = std::make_unique<GanttView>(m_manager);
        m_view->resize(900, 400);
        m_view->show();
        m_view->Refresh();
        // Three months across the screen: a page column holds about one, which the long bars
        // run across.
        SceneWidget& scene = m_view->GetSceneWidget();
        const double left = m_view->GetDateCoordinate(date::Date(2024, 3, 1));
        const QRectF shown = scene.GetViewRect();
        scene.SetViewRect(QRectF(left, shown.top(), m_view->GetDateCoordinate(date::Date(2024, 6, 1)) - left,
                                 shown.height()));
    }
    ~GanttViewPrintingTest() override { m_view.reset(); }

    void SetScaling(int horizontal, int vertical)
    {
        InTransaction([&] {
            presentation::PrintSettings& print = *presentation::FindSettings(Project())->printSettings();
            print.horizontalScaling.Set(horizontal);
            print.verticalScaling.Set(vertical);
        });
    }

    /// The pages of the layout, inside one printout or each on its own.
    std::vector<QImage> PrintPages(const Layout& layout, bool oneRun)
    {
        QImage probe = MakePage(layout);
        QPainter probePainter(&probe);
        const QRectF page(QPointF(0.0, 0.0), layout.page);
        const int count = m_view->CountPages(probePainter, page);
        const int last = layout.last > 0 ? std::min(layout.last, count) : count;
        std::vector<QImage> pages;
        if (oneRun) {
            m_view->BeginPrinting();
        }
        for (int number = layout.first; number <= last; ++number) {
            QImage image = MakePage(layout);
            QPainter painter(&image);
            m_view->PrintContents(painter, page, number);
            painter.end();
            pages.push_back(image);
        }
        if (oneRun) {
            m_view->EndPrinting();
        }
        return pages;
    }

    static QImage MakePage(const Layout& layout)
    {
        QImage image(layout.page.toSize(), QImage::Format_RGB32);
        const int dotsPerMeter = qRound(layout.dotsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        return image;
    }

    /// What printing must give back to the screen.
    struct ScreenState {
        QRect geometry;
        QRectF viewRect;
        QTransform transform;
        bool horizontalBar;
        bool verticalBar;
        bool operator==(const ScreenState&) const = default;
    };
    ScreenState GetScreenState() const
    {
        const AxisSceneWidget& frame = m_view->GetAxisSceneWidget();
        const SceneWidget& scene = m_view->GetSceneWidget();
        return {frame.geometry(), scene.GetViewRect(), scene.GetTransform(),
                !frame.GetHorizontalScrollBar()->isHidden(), !frame.GetVerticalScrollBar()->isHidden()};
    }

    GanttView& View() { return *m_view; }

private:
    DocumentViewManager m_manager{nullptr};
    std::unique_ptr<GanttView> m_view;
};

TEST_F(GanttViewPrintingTest, APrintoutPrintsThePagesOfPagesPrintedOneByOne)
{
    const Layout layouts[] = {
        {"one page across", 1, 1, QSizeF(500, 400), 1, 0, 96},
        {"three by three", 3, 3, QSizeF(400, 300), 1, 0, 96},
        {"three by three at twice the resolution", 3, 3, QSizeF(800, 600), 1, 0, 192},
        {"a range from the middle", 3, 3, QSizeF(400, 300), 5, 10, 96},
        {"narrow pages", 2, 1, QSizeF(260, 520), 1, 0, 96},
    };
    const ScreenState screen = GetScreenState();
    for (const Layout& layout : layouts) {
        SetScaling(layout.horizontal, layout.vertical);
        const std::vector<QImage> single = PrintPages(layout, false);
        ASSERT_EQ(GetScreenState(), screen) << layout.name;
        const std::vector<QImage> printout = PrintPages(layout, true);
        EXPECT_EQ(GetScreenState(), screen) << layout.name;
        ASSERT_EQ(printout.size(), single.size()) << layout.name;
        ASSERT_GT(single.size(), 2u) << layout.name;
        int changes = 0;
        for (std::size_t i = 0; i < single.size(); ++i) {
            EXPECT_TRUE(printout[i] == single[i]) << layout.name << ", page " << layout.first + i;
            changes += i > 0 && !(single[i] == single[i - 1]) ? 1 : 0;
        }
        // Pages that all looked alike would hide a page printed for the wrong part.
        EXPECT_GE(changes, static_cast<int>(single.size()) / 2) << layout.name;
    }
}

TEST_F(GanttViewPrintingTest, PrintingToAFileGivesTheScreenItsStateBack)
{
    SetScaling(3, 3);
    const ScreenState screen = GetScreenState();
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("plan.pdf")));
    EXPECT_GT(View().Print(printer), 3);
    EXPECT_EQ(GetScreenState(), screen);
    // The next printout starts from it as well.
    EXPECT_GT(View().Print(printer), 3);
    EXPECT_EQ(GetScreenState(), screen);
}

}  // namespace
}  // namespace mw::gui::test

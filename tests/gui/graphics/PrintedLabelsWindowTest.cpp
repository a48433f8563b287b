// What a graphical view draws in pixels beside its items (the Gantt bars' labels, a text box
// about its anchor) is printed whole, in portrait as in landscape: File > Print of the program's
// window into a PDF, read back with Qt PDF.

#include <initializer_list>
#include <memory>
#include <string>

#include <QApplication>
#include <QHeaderView>
#include <QDir>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "dialogs/print/PrintCommand.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::gui {
namespace {

/// The shown main window on a road of 1000 m with the cut "Cut A" (100 to 300) and the fills
/// "Fill C" (400 to 700) and "Fill D" (800 to 1000) one week after another, the last ending the
/// plan; A4 paper with margins of half an inch.
class PrintedLabelsWindowTest : public ::testing::Test {
protected:
    PrintedLabelsWindowTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("PrintDialog"));
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            auto& road = domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 0.0, 0.0});
            domain::Material& earth = domain::test::Create<domain::Material>(project);
            earth.SetName("Earth");
            earth.SetUnit("m3");
            const auto task = [&](const char* name, double from, double to, int week) {
                auto& made = domain::test::CreateTopTask(project);
                made.SetName(name);
                made.location.Set(&road);
                made.material.Set(&earth);
                made.Add(from, to, 1000.0, true);
                made.startTime.Set(date::Date(2027, 3, 1 + 7 * week));
                made.finishTime.Set(date::Date(2027, 3, 5 + 7 * week));
                m_last = &made;
            };
            task("Cut A", 100.0, 300.0, 0);
            task("Fill C", 400.0, 700.0, 1);
            task("Fill D", 800.0, 1000.0, 2);
            presentation::Settings& settings = *presentation::FindSettings(project);
            settings.massHaulViewSettings()->activeLocation.Set(&road);
            presentation::PrintSettings& print = *settings.printSettings();
            print.layoutPageSizeWidth.Set(595);
            print.layoutPageSizeHeight.Set(842);
        });
        m_window->resize(1400, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~PrintedLabelsWindowTest() override { test::CloseQuietMainWindow(m_window); }

    GraphicalView* OpenView(const ClassIdType& kind) { return test::OpenViewAndClickScene(*m_window, kind); }

    /// Prints the current view in each orientation and checks that every text is printed, each
    /// time inside the page's margins.
    void ExpectPrintedWhole(const QString& name, const QStringList& texts,
                            std::initializer_list<int> orientations = {0, 1})
    {
        const presentation::PrintSettings& print =
            *presentation::FindSettings(*m_window->GetDocument()->GetProject())->printSettings();
        for (const int orientation : orientations) {
            SCOPED_TRACE(orientation == 0 ? "portrait" : "landscape");
            const QString path = m_folder.filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(orientation));
            test::PrintCurrentViewToPdf(orientation, path);
            QPdfDocument pdf;
            ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
            ASSERT_GE(pdf.pageCount(), 1);
            for (const QString& text : texts) {
                SCOPED_TRACE(text.toStdString());
                int found = 0;
                for (int page = 0; page < pdf.pageCount(); ++page) {
                    const QString all = pdf.getAllText(page).text();
                    for (qsizetype at = all.indexOf(text); at >= 0; at = all.indexOf(text, at + 1)) {
                        ++found;
                        const QRectF bounds =
                            pdf.getSelectionAtIndex(page, static_cast<int>(at), static_cast<int>(text.size()))
                                .boundingRectangle();
                        const QSizeF paper = pdf.pagePointSize(page);
                        EXPECT_GE(bounds.left(), print.layoutPageMarginsLeft() - 0.5) << "page " << page;
                        EXPECT_LE(bounds.right(), paper.width() - print.layoutPageMarginsRight() + 0.5)
                            << "page " << page;
                    }
                }
                EXPECT_GE(found, 1);
            }
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                const QSizeF paper = pdf.pagePointSize(0);
                pdf.render(0, (paper * 1.5).toSize())
                    .save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("%1-%2.png").arg(name).arg(orientation)));
            }
        }
    }

    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    test::ScopedDialogHooks m_hooks;
    QTemporaryDir m_folder;
    domain::Task* m_last = nullptr;
};

TEST_F(PrintedLabelsWindowTest, TheGanttBarsLabelsArePrintedWhole)
{
    GraphicalView* view = OpenView(presentation::GanttViewSettings::GetStaticClassId());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(m_window->GetCurrentView(), view);
    ExpectPrintedWhole(QStringLiteral("gantt"), {QStringLiteral("Fill C"), QStringLiteral("Fill D")});
}

TEST_F(PrintedLabelsWindowTest, ATextBoxNearTheStartOfTheMassHaulIsPrintedWhole)
{
    GraphicalView* view = OpenView(presentation::MassHaulViewSettings::GetStaticClassId());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(m_window->GetCurrentView(), view);
    // At station 50 of the 1000 m that the scene's width stands for.
    presentation::TextBox* box = nullptr;
    test::InDocumentTransaction(*m_window, [view, &box] {
        box = domain::AnnounceCreated(
            new presentation::TextBox("<p>H note beside the start</p>", 0.05, 0.0, 180, 30, *view->GetViewSettings()));
    });
    ASSERT_TRUE(QTest::qWaitFor([view, box] { return view->GetObjectItem(box) != nullptr; }));
    ExpectPrintedWhole(QStringLiteral("masshaul"), {QStringLiteral("H note beside the start")});
}

TEST_F(PrintedLabelsWindowTest, ATextBoxBelowTheLastTaskRowOfTheGanttIsPrinted)
{
    GraphicalView* view = OpenView(presentation::GanttViewSettings::GetStaticClassId());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(m_window->GetCurrentView(), view);
    // In the empty part of the chart under the rows, in the middle of the plan's time.
    const QRectF contents = view->GetSceneWidget().GetSceneRect();
    const double rowsBottom = view->GetGrid()->verticalHeader()->length();
    ASSERT_GT(contents.bottom(), rowsBottom + 120.0);
    presentation::TextBox* box = nullptr;
    test::InDocumentTransaction(*m_window, [view, &box, &contents, rowsBottom] {
        box = domain::AnnounceCreated(new presentation::TextBox("<p>H note below the rows</p>", contents.center().x(),
                                                                rowsBottom + 80.0, 180, 30, *view->GetViewSettings()));
    });
    ASSERT_TRUE(QTest::qWaitFor([view, box] { return view->GetObjectItem(box) != nullptr; }));
    ExpectPrintedWhole(QStringLiteral("gantt-below"), {QStringLiteral("H note below the rows"), QStringLiteral("Fill D")});
}

TEST_F(PrintedLabelsWindowTest, ATaskLabelAtTheEndOfTheTimeLocationLineIsPrintedWhole)
{
    GraphicalView* view = OpenView(presentation::TimeLocationViewSettings::GetStaticClassId());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(m_window->GetCurrentView(), view);
    // Moved to the end of the last task's line, at the corner of the road and the plan, under a
    // name of one word: the PDF keeps a sloping label's words apart (in landscape its glyphs too,
    // so only portrait is read back).
    const std::string key = view->MakeSettingsKey(QStringLiteral("labelPosition")).toStdString();
    test::InDocumentTransaction(*m_window, [this, &key] {
        m_last->SetName("Topsoiling");
        m_last->SetProperty(key, 1.0);
    });
    ExpectPrintedWhole(QStringLiteral("timelocation"), {QStringLiteral("Topsoiling")}, {0});
}

}  // namespace
}  // namespace mw::gui

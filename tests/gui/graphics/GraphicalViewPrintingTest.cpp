/*
 * Checks how a graphical view is divided into printed pages, what lands on them, and how its grid
 * is exported to a workbook. Scene tests paint a page into an image and look at one pixel, while
 * grid tests use fixed row and column sizes so that page counts can be worked out by hand. The
 * print settings live in the project and are changed in transactions before pages are counted or
 * painted. Export tests answer the file dialog in advance and catch the request to open the result
 * with a URL handler.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/views/SceneWidget.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/Settings.h"
#include "tables/WorkbookReader.h"
#include <QDir>

namespace mw::gui {
namespace {

using test::TestGraphicalView;

// The colour in which the test view's items appear; pixels are compared with it exactly.
const QColor kBlue(100, 150, 220);

using test::CheckText;

// QDesktopServices calls its handler by method name through the meta-object, so this must be a
// QObject with an invokable method. Because Q_OBJECT stands in a .cpp, the generated .moc is
// included at the end.
class Opener : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;
    Q_INVOKABLE void Open(const QUrl& url) { urls.append(url); }
};

/// A combined or grid-only view whose grid has `rows` rows of 20 pixels and `columns`
/// columns of 100 pixels, plus the new row and the trailing column, neither printed.
class PrintGridView : public TestGraphicalView {
public:
    PrintGridView(int features, int rows, int columns)
        : TestGraphicalView(features), m_rows(rows), m_columns(columns)
    {
    }

    void UpdateGridContents() override
    {
        // One more than the printed columns, for the trailing one.
        GetGrid()->SetColumnCount(m_columns + 1);
        GetGrid()->SetHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
        for (int row = 0; row < m_rows; ++row) {
            GetGrid()->SetData(row, 0, QStringLiteral("row %1").arg(row));
            // Row 2 holds 3, which the export test reads back. With a single printed column this
            // value falls in the trailing column.
            GetGrid()->SetData(row, 1, row * 1.5);
        }
        GetGrid()->InsertRow(-1);
    }
    void UpdateGridHeaders() override
    {
        GetGrid()->verticalHeader()->setDefaultSectionSize(20);
        // The bound is inclusive, so the trailing column gets its width too.
        for (int column = 0; column <= m_columns; ++column) {
            GetGrid()->setColumnWidth(column, 100);
        }
    }

private:
    int m_rows;
    int m_columns;
};

class GraphicalViewPrintingTest : public test::GuiTest {
protected:
    GraphicalViewPrintingTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Takes over opening of local files, so an export starts no program on the desktop and the
        // URL can be checked.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "Open");
    }
    // The handler is registered by pointer and must be removed before m_opener is destroyed.
    ~GraphicalViewPrintingTest() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    presentation::PrintSettings& Print() const { return *presentation::FindSettings(Project())->printSettings(); }

    void SetScaling(int horizontal, int vertical, const QRectF& custom = QRectF())
    {
        InTransaction([&] {
            Print().horizontalScaling.Set(horizontal);
            Print().verticalScaling.Set(vertical);
            // A default QRectF has no size and is not valid, so leaving out the argument switches
            // the custom area off and leaves its stored corners as they were.
            Print().useCustomViewRect.Set(custom.isValid());
            if (custom.isValid()) {
                Print().customViewRectLeft.Set(custom.left());
                Print().customViewRectTop.Set(custom.top());
                Print().customViewRectRight.Set(custom.right());
                Print().customViewRectBottom.Set(custom.bottom());
            }
        });
    }

    domain::Task& MakeTask()
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask());
            task->NotifyCreated();
        });
        return *task;
    }

    /// A scene-only view without axes whose one blue item covers `rect`.
    std::unique_ptr<TestGraphicalView> MakeSceneView(const QRectF& rect, int features = 1)
    {
        auto view = std::make_unique<TestGraphicalView>(features);
        view->items.emplace_back(&MakeTask(), rect);
        view->resize(400, 300);
        view->show();
        view->Refresh();
        return view;
    }

    static QImage PrintPage(const GraphicalView& view, int page)
    {
        QImage image(200, 300, QImage::Format_RGB32);
        // A new QImage has undefined contents; white marks the places where nothing was printed.
        image.fill(Qt::white);
        QPainter painter(&image);
        // Page numbers start at 1, and the page fills the whole image.
        view.PrintContents(painter, QRectF(0, 0, 200, 300), page);
        return image;
    }

    Opener m_opener;
    QTemporaryDir m_folder;
};

TEST_F(GraphicalViewPrintingTest, SceneViewSpreadsTheAreaOverPagesAcrossThenDown)
{
    // The item lies in the left half of the middle third of the printed area.
    auto view = MakeSceneView(QRectF(10, 40, 20, 10));
    // Two pages across and three down split the 100 by 90 area into parts of 50 by 30. Page 3
    // shows x 0 to 50 and y 30 to 60, so its pixel (80, 150) is scene point (20, 45), the centre
    // of the item.
    SetScaling(2, 3, QRectF(QPointF(0, 0), QPointF(100, 90)));
    QImage probe(10, 10, QImage::Format_RGB32);
    QPainter painter(&probe);
    EXPECT_EQ(view->CountPages(painter, QRectF(0, 0, 200, 300)), 6);
    EXPECT_EQ(PrintPage(*view, 3).pixelColor(80, 150), kBlue);
    for (int page : {1, 2, 4, 5, 6}) {
        EXPECT_EQ(PrintPage(*view, page).pixelColor(80, 150), QColor(Qt::white)) << page;
    }
    // The custom area does not follow the zoom.
    view->GetSceneWidget().SetViewRect(QRectF(500, 500, 10, 10));
    EXPECT_EQ(PrintPage(*view, 3).pixelColor(80, 150), kBlue);
}

TEST_F(GraphicalViewPrintingTest, AnInvertedSceneStartsAtTheTopOfTheScene)
{
    // In the right half of the last third: the top of a scene whose y grows upwards.
    auto view = MakeSceneView(QRectF(60, 70, 20, 10));
    view->GetSceneWidget().SetVerticallyFlipped(true);
    SetScaling(2, 3, QRectF(QPointF(0, 0), QPointF(100, 90)));
    // Flipped, the first row of pages shows y 90 down to 60. On page 2, the right one, pixel (80,
    // 150) is scene point (70, 75), the item's centre. Unflipped, the same part is in the last
    // row, on page 6.
    EXPECT_EQ(PrintPage(*view, 2).pixelColor(80, 150), kBlue);
    EXPECT_EQ(PrintPage(*view, 6).pixelColor(80, 150), QColor(Qt::white));
    view->GetSceneWidget().SetVerticallyFlipped(false);
    EXPECT_EQ(PrintPage(*view, 6).pixelColor(80, 150), kBlue);
}

TEST_F(GraphicalViewPrintingTest, GridColumnPagesComeFirstAndTheSceneContinuesOnTheLast)
{
    PrintGridView view(3, 30, 4);
    view.resize(900, 400);
    view.show();
    view.Refresh();
    view.GetSplitter()->setSizes({700, 200});
    SetScaling(1, 1);
    GraphicalView::Table& grid = *view.GetGrid();
    // Two columns across a page, ten rows down one.
    const QRectF page(0, 0, grid.verticalHeader()->width() + 250, grid.horizontalHeader()->height() + 205);
    QImage probe(10, 10, QImage::Format_RGB32);
    QPainter painter(&probe);
    ASSERT_EQ(grid.GetColumnPages(page.width()).size(), 2u);
    // Four columns make two pages across and thirty rows make three down, so 6. The scene shares
    // the last page across, so a horizontal scaling of 3 adds only two more: 4 times 3 is 12.
    EXPECT_EQ(view.CountPages(painter, page), 6);
    SetScaling(3, 1);
    EXPECT_EQ(view.CountPages(painter, page), 12);
    SetScaling(1, 1);
    QImage image(static_cast<int>(page.width()), static_cast<int>(page.height()), QImage::Format_RGB32);
    QPainter pagePainter(&image);
    for (int number = 1; number <= 6; ++number) {
        EXPECT_NO_THROW(view.PrintContents(pagePainter, page, number));
    }
    // With two pages across, page 7 would begin a fourth row of pages, but there are only three.
    EXPECT_EQ(CheckText([&] { view.PrintContents(pagePainter, page, 7); }), "verticalPage < pageRows.size()");
}

TEST_F(GraphicalViewPrintingTest, AGridOnlyViewIgnoresTheScenesScaling)
{
    PrintGridView view(2, 5, 1);
    view.resize(600, 400);
    view.show();
    view.Refresh();
    SetScaling(3, 2);
    QImage probe(10, 10, QImage::Format_RGB32);
    QPainter painter(&probe);
    // Scaling 3 by 2 would mean six pages for a scene. The grid needs one, as its five rows and
    // one column fit easily.
    EXPECT_EQ(view.CountPages(painter, QRectF(0, 0, 600, 800)), 1);
}

TEST_F(GraphicalViewPrintingTest, LegendPageOnlyWhenAskedFor)
{
    // Feature 4 adds the legend to the scene, hence 5.
    auto withLegend = MakeSceneView(QRectF(0, 0, 1, 1), 5);
    EXPECT_EQ(withLegend->CountAdditionalPages(), 0);
    InTransaction([&] { Print().printLegendPage.Set(true); });
    EXPECT_EQ(withLegend->CountAdditionalPages(), 1);
    TestGraphicalView plain(1);
    // The setting is still on here, so it is the missing legend that keeps the count at 0.
    EXPECT_EQ(plain.CountAdditionalPages(), 0);
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    EXPECT_EQ(CheckText([&] { plain.PrintAdditionalPage(painter, QRectF(0, 0, 100, 100), 1); }), "m_legend");
}

TEST_F(GraphicalViewPrintingTest, ExportWritesAnXlsxAndOpensIt)
{
    PrintGridView view(2, 3, 2);
    view.Refresh();
    // The name already has another suffix, which must be kept with .xlsx added after it, not
    // replaced.
    const QString typed = m_folder.filePath(QStringLiteral("rows.desktop"));
    // Set up before the export, because the dialog opens and has to be answered inside that call.
    test::AnswerNextFileDialog([typed](QFileDialog& dialog) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        test::ChooseFile(dialog, typed);
    });
    view.OnExportToExcel();
    const QString written = typed + QStringLiteral(".xlsx");
    // Stops the test here if no file was written, since the checks below read it.
    ASSERT_TRUE(QFileInfo::exists(written));
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_EQ(m_opener.urls, QList<QUrl>{QUrl::fromLocalFile(written)});
    const test::Workbook workbook = test::ReadWorkbook(written);
    EXPECT_EQ(workbook.Find(QStringLiteral("A1"))->value, QStringLiteral("Name"));
    // The sheet's first row holds the headers, so grid row 2 is sheet row 4, and its second cell
    // is 2 times 1.5.
    EXPECT_EQ(workbook.Find(QStringLiteral("A4"))->value, QStringLiteral("row 2"));
    EXPECT_EQ(workbook.Find(QStringLiteral("B4"))->value, QStringLiteral("3"));
}

TEST_F(GraphicalViewPrintingTest, ExportWithoutAFileWritesAndOpensNothing)
{
    PrintGridView view(2, 3, 2);
    view.Refresh();
    // Cancelling the dialog must leave no trace: no URL to open and no file in the folder.
    test::AnswerNextFileDialog([](QFileDialog& dialog) { dialog.reject(); });
    view.OnExportToExcel();
    EXPECT_TRUE(m_opener.urls.isEmpty());
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty());
}

}  // namespace
}  // namespace mw::gui

#include "GraphicalViewPrintingTest.moc"

/*
 * Checks document views together with their manager: titles, export names, printing, activation
 * and closing. TestDocumentView replaces the hooks for counting and drawing pages with ones that
 * record their calls, so a print run can be compared with the pages found in the resulting PDF. A
 * view registers with its manager under its id when it is constructed, so two views of one manager
 * need different ids. The fixture puts views into dock widgets and closes them through the manager
 * before it deletes the dock widgets that are left. Tests about order pass in a log that must
 * outlive the views writing to it.
 */
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QUrl>
#include <QMainWindow>
#include <QPdfDocument>
#include <QPointer>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "dock/DockWidget.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentView.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/filters/Filter.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

/// A Gantt-like document view with a chosen number of content pages that records what it prints.
class TestDocumentView : public DocumentView {
public:
    explicit TestDocumentView(DocumentViewManager& manager, std::vector<std::string>* log = nullptr,
                              const ViewIdType& id = presentation::GanttViewSettings::GetStaticClassId())
        : DocumentView(manager, id), m_log(log)
    {
        // View and DocumentView each have a signal named Closed. Both are recorded under their
        // full names, so that a test can check their order.
        connect(this, &View::Closed, this, [this] { Record("View::Closed"); });
        connect(this, &DocumentView::Closed, this, [this] { Record("DocumentView::Closed"); });
    }
    // Closes while this class is still whole. In a base destructor, virtual calls would no longer
    // reach the overrides here.
    ~TestDocumentView() override { Close(); }

    const presentation::ViewSettings* GetViewSettings() const override
    {
        // Without settings the result is null, so the view can be asked at a time when no project
        // settings exist.
        return GetSettings() != nullptr ? GetSettings()->ganttViewSettings() : nullptr;
    }
    presentation::ViewSettings* GetViewSettings() override
    {
        return GetSettings() != nullptr ? GetSettings()->ganttViewSettings() : nullptr;
    }
    ObjectSet GetSelectableObjects() const override { return ObjectSet(); }
    std::unordered_set<const domain::Object*> GetShownObjects() const override { return {}; }
    // Both axes use plain numbers, and the two conversions below are inverse to each other: the
    // value 5 lies at the coordinate 5.
    CoordinateType GetAxisCoordinateType(Qt::Orientation) const override { return NUMBER; }
    double GetAxisCoordinate(Qt::Orientation, const QVariant& value) const override { return value.toDouble(); }
    QVariant GetAxisValue(Qt::Orientation, double coordinate) const override { return coordinate; }
    bool CanSetActiveLocation() const override { return true; }
    bool CanSetActiveFilter() const override { return true; }
    int CountPages(QPainter&, const QRectF& pageRect) const override
    {
        // Keeps the rectangle of the latest count. It stays a default, invalid rectangle as long
        // as no page count was asked for.
        countedRect = pageRect;
        return pages;
    }
    // Page numbers arrive counted from 1, and the list grows over several print runs until a test
    // clears it.
    void PrintContents(QPainter&, const QRectF&, int page) const override { printed.push_back(page); }
    void UpdateContents() override
    {
        ++contentUpdates;
        DocumentView::UpdateContents();
    }
    void OnActivated() override
    {
        // Recorded before the base class acts, so whatever the base triggers is logged after this
        // entry. OnDeactivated does the same.
        Record("Activated");
        DocumentView::OnActivated();
    }
    void OnDeactivated() override
    {
        Record("Deactivated");
        DocumentView::OnDeactivated();
    }

    using DocumentView::SetObjectId;

    // What CountPages reports; 0 stands for a view without content.
    int pages = 1;
    int contentUpdates = 0;
    // Mutable because the printing hooks that fill these two fields are const.
    mutable std::vector<int> printed;
    mutable QRectF countedRect;

private:
    void Record(const char* step)
    {
        if (m_log != nullptr) {
            m_log->push_back(step);
        }
    }
    // Borrowed and possibly null. A log that is given must live until the view is closed, since
    // closing still writes to it.
    std::vector<std::string>* m_log;
};

class DocumentViewTest : public test::GuiTest {
protected:
    DocumentViewTest() : manager(&Window()) {}

    /// The view in its own dock widget in a shown window.
    TestDocumentView& MakeDockedView(const QString& name, std::vector<std::string>* log = nullptr,
                                     const ViewIdType& id = presentation::GanttViewSettings::GetStaticClassId())
    {
        // The view is handed to the dock widget, and the dock widget is only tracked, not owned,
        // by the list. Both are freed by closing through the manager or by TearDown.
        auto* view = new TestDocumentView(manager, log, id);
        auto* dockWidget = new dock::DockWidget(name);
        dockWidget->SetWidget(view);
        dockWidgets.emplace_back(dockWidget);
        return *view;
    }

    // The pointer is filled inside the lambda, so the dereference at the end relies on
    // InTransaction having run it by the time it returns.
    domain::Location& MakeLocation(const std::string& name)
    {
        domain::Location* location = nullptr;
        InTransaction([&] {
            location = new domain::Location(Project());
            location->NotifyCreated();
            location->name.Set(name);
        });
        return *location;
    }
    presentation::Filter& MakeFilter(const std::string& name)
    {
        presentation::Filter* filter = nullptr;
        InTransaction([&] {
            filter = new presentation::Filter(*GetSettings());
            filter->NotifyCreated();
            filter->name.Set(name);
        });
        return *filter;
    }

    /// Prints into a PDF file and reads back its page count.
    int PrintedPdfPages(const TestDocumentView& view, QPrinter::PrintRange range, int from, int to, int* result)
    {
        // Returns the pages found in the file, while result receives what Print itself returned.
        // The two differ for a partial range: pages 2 to 10 of a view with 3 pages give 2 in the
        // file and a result of 3. The counter gives each run its own file, so an earlier print
        // cannot be read by mistake.
        const QString file = m_dir.filePath(QStringLiteral("print%1.pdf").arg(++m_prints));
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(range);
        if (range == QPrinter::PageRange) {
            printer.setFromTo(from, to);
        }
        *result = view.Print(printer);
        QPdfDocument pdf;
        if (pdf.load(file) != QPdfDocument::Error::None) {
            // Matches no expected page count, so an unreadable file fails the comparison in the
            // test.
            return -1;
        }
        return pdf.pageCount();
    }

    void TearDown() override
    {
        // Views go first, while the manager and the dock widgets still exist. This may already
        // delete dock widgets, which turns their QPointers null, and deleting null does nothing.
        manager.CloseAllViews();
        for (const QPointer<dock::DockWidget>& dockWidget : dockWidgets) {
            delete dockWidget.data();
        }
    }

    DocumentViewManager manager;
    // Guarded pointers, because closing a view can delete its dock widget before TearDown gets to
    // it.
    std::vector<QPointer<dock::DockWidget>> dockWidgets;

private:
    QTemporaryDir m_dir;
    int m_prints = 0;
};

TEST_F(DocumentViewTest, TheTitleShowsLocationAndFilterAndEachChangeIsOneStep)
{
    TestDocumentView& view = MakeDockedView(QStringLiteral("gantt"));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Gantt View"));
    domain::Location& location = MakeLocation("Cut A");
    presentation::Filter& filter = MakeFilter("Mine");
    view.SetActiveLocation(&location);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Gantt View: Cut A"));
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Set active location"));
    view.SetActiveFilter(&filter);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Gantt View: Cut A [Mine]"));
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Set active filter"));
    view.SetActiveHighlight(&filter);
    EXPECT_EQ(view.GetHighlight(), &filter);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Set active highlight"));
    // The two undos take back the highlight and then the filter, so the location set before them
    // must remain in the title.
    Doc().Undo();
    Doc().Undo();
    // Called directly, so the check does not depend on a refresh following the undo.
    view.UpdateWindowTitle();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Gantt View: Cut A"));
    // The default filter and the root location are not named in the title.
    view.SetActiveLocation(nullptr);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Gantt View"));
}

TEST_F(DocumentViewTest, ExportNamesCannotLeaveTheChosenFolder)
{
    TestDocumentView& view = MakeDockedView(QStringLiteral("gantt"));
    // The name holds both kinds of slash and a colon, so it covers each separator that the loop
    // below looks for.
    view.SetActiveLocation(&MakeLocation("../../etc/passwd\\x:y"));
    const QString name = view.MakeExportFileName(QStringLiteral("pdf"));
    // Each separator becomes an underscore, including the colon that the title puts before the
    // location. The dots may stay: without separators around them they cannot name a parent
    // folder.
    EXPECT_TRUE(name.startsWith(QStringLiteral("Unnamed project - Gantt View_ .._.._etc_passwd_x_y - ")))
        << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".pdf")));
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')}) {
        EXPECT_FALSE(name.contains(c)) << name.toStdString();
    }
    // In the first case the slash turns into an underscore and the leading dots are dropped, so
    // "../secret" ends as "_secret". Leading spaces and dots go together in the second, and the
    // last one is cut to its limit of 3 characters.
    struct Case {
        const char* name;
        int length;
        const char* expected;
    };
    const Case cases[] = {
        {"../secret", 50, "_secret"},
        {"  ..hidden", 50, "hidden"},
        {"a/b\tc*d?e|f<g>h\"i", 50, "a_b_c_d_e_f_g_h_i"},
        {"Välilä (2) - v1.0", 50, "Välilä (2) - v1.0"},
        {"abcdefgh", 3, "abc"},
    };
    for (const Case& c : cases) {
        // The texts are converted from UTF-8 because one case has letters outside ASCII, which
        // must come through unchanged.
        EXPECT_EQ(MakeSafeFileName(QString::fromUtf8(c.name), c.length), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(DocumentViewTest, PrintRangesAreCutToThePages)
{
    TestDocumentView& view = MakeDockedView(QStringLiteral("gantt"));
    view.pages = 3;
    // The pages that must be printed for a range requested from a view with 3 pages. A range from
    // 0 to 0 gives page 1, 2 to 10 is cut to 2 and 3, and 5 to 6, wholly past the end, gives the
    // last page instead of nothing.
    struct Case {
        QPrinter::PrintRange range;
        int from;
        int to;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {QPrinter::AllPages, 0, 0, {1, 2, 3}},
        {QPrinter::PageRange, 0, 0, {1}},
        {QPrinter::PageRange, 2, 10, {2, 3}},
        {QPrinter::PageRange, 5, 6, {3}},
    };
    for (const Case& c : cases) {
        // The view is reused for each case and its list only grows, so the pages of the case
        // before have to go first.
        view.printed.clear();
        int total = 0;
        EXPECT_EQ(PrintedPdfPages(view, c.range, c.from, c.to, &total), static_cast<int>(c.pages.size()));
        // Print returns the number of pages the view has, whatever part of them was requested.
        EXPECT_EQ(total, 3);
        EXPECT_EQ(view.printed, c.pages) << c.from << "-" << c.to;
    }
    EXPECT_FALSE(view.IsPrinting());
}

TEST_F(DocumentViewTest, NoContentPrintsOneNoticePage)
{
    TestDocumentView& view = MakeDockedView(QStringLiteral("gantt"));
    view.pages = 0;
    int total = 0;
    EXPECT_EQ(PrintedPdfPages(view, QPrinter::AllPages, 0, 0, &total), 1);
    EXPECT_EQ(total, 1);
    // The single page in the file is the notice, written without asking the view to print any
    // contents.
    EXPECT_TRUE(view.printed.empty());
}

TEST_F(DocumentViewTest, APrinterThatCannotStartGetsNothingAndCountsNoPages)
{
    TestDocumentView& view = MakeDockedView(QStringLiteral("gantt"));
    view.pages = 2;
    const QTemporaryDir folder;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The subfolder does not exist in the new temporary folder, so the printer cannot open its
    // output file.
    printer.setOutputFileName(folder.filePath(QStringLiteral("no folder/print.pdf")));
    EXPECT_EQ(view.Print(printer), 0);
    EXPECT_TRUE(view.printed.empty());
    // The rectangle is still the default one, so Print gave up before it even counted the pages.
    EXPECT_FALSE(view.countedRect.isValid());
}

TEST_F(DocumentViewTest, AMagnificationOfZeroPrintsAtOne)
{
    TestDocumentView& view = MakeDockedView(QStringLiteral("gantt"));
    int total = 0;
    // A larger magnification leaves less room for content: a rectangle 1000 wide at 1 would be 500
    // wide at 2. The later run with 0 must therefore give exactly twice this size, as 1 would.
    InTransaction([&] { DocumentView::GetPrintSettings()->magnification.Set(2.0); });
    PrintedPdfPages(view, QPrinter::AllPages, 0, 0, &total);
    // Copied, because the next print overwrites the rectangle in the view.
    const QRectF magnified = view.countedRect;
    InTransaction([&] { DocumentView::GetPrintSettings()->magnification.Set(0.0); });
    PrintedPdfPages(view, QPrinter::AllPages, 0, 0, &total);
    const QRectF unmagnified = view.countedRect;
    // Two empty rectangles would also satisfy the comparison of sizes, so an empty one is ruled
    // out first.
    ASSERT_GT(unmagnified.width(), 0.0);
    EXPECT_NEAR(unmagnified.width(), magnified.width() * 2.0, 1e-6);
    EXPECT_NEAR(unmagnified.height(), magnified.height() * 2.0, 1e-6);
}

TEST_F(DocumentViewTest, AViewWhoseObjectIsGoneClosesAtItsNextRefresh)
{
    domain::Task* task = nullptr;
    InTransaction([&] {
        task = new domain::Task(*Project().rootTask());
        task->NotifyCreated();
    });
    TestDocumentView& view = MakeDockedView(QStringLiteral("report"));
    view.SetObjectId(task->GetObjectId());
    QPointer<TestDocumentView> guard(&view);
    // The task still exists, so this refresh updates the contents once and leaves the view open.
    view.Refresh();
    EXPECT_FALSE(view.IsClosing());
    EXPECT_EQ(view.contentUpdates, 1);
    InTransaction([&] { task->Destroy(); });
    view.Refresh();
    EXPECT_TRUE(view.IsClosing());
    // The count remains 1: the second refresh closes the view instead of updating it. The
    // reference is still usable here because the deletion is only scheduled.
    EXPECT_EQ(view.contentUpdates, 1);
    // No event loop is running in the test, so the scheduled deletion is carried out by hand. From
    // here on only the guard may be looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(manager.GetViews().empty());
}

TEST_F(DocumentViewTest, TheManagerChecksItsViews)
{
    TestDocumentView& view = MakeDockedView(QStringLiteral("gantt"));
    EXPECT_EQ(manager.FindView(view.GetId()), &view);
    try {
        // The manager refuses the id during construction, so the twin never becomes a complete
        // object and its destructor does not run. The view registered first must remain the one
        // that is found.
        TestDocumentView twin(manager);
        FAIL() << "a second view of the same id was registered";
    } catch (const std::runtime_error& error) {
        // The message is the text of the failed condition, so rewording that condition in the
        // manager also means changing this line.
        EXPECT_STREQ(error.what(), "m_views.find(view.GetId()) == m_views.end()");
    }
    EXPECT_EQ(manager.FindView(view.GetId()), &view);
    // A view outside a dock widget cannot become active.
    DocumentViewManager other(nullptr);
    // A second manager keeps its own views, so the same id is accepted here.
    TestDocumentView loose(other);
    try {
        other.SetActiveView(&loose);
        FAIL() << "a loose view became active";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "dockWidget");
    }
    EXPECT_EQ(other.GetActiveView(), nullptr);
}

TEST_F(DocumentViewTest, FocusMakesTheViewActiveAndRemovalDeactivatesItFirst)
{
    // Declared before the window, so it is destroyed after the window and the dock widgets placed
    // in it.
    std::vector<std::string> log;
    QMainWindow host;
    TestDocumentView& first = MakeDockedView(QStringLiteral("first"), &log);
    MakeDockedView(QStringLiteral("second"), &log, presentation::MapViewSettings::GetStaticClassId());
    auto* central = new QWidget;
    host.setCentralWidget(central);
    // Both dock widgets move into the shown window, where the view can really receive the focus.
    for (dock::DockWidget* dockWidget : {dockWidgets[0].data(), dockWidgets[1].data()}) {
        dockWidget->setParent(central);
    }
    // Can take the focus but belongs to no view, so it shows what happens when the focus leaves
    // the views altogether.
    auto* outside = new QWidget(central);
    outside->setFocusPolicy(Qt::StrongFocus);
    first.setFocusPolicy(Qt::StrongFocus);
    host.show();
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before setFocus is called.
    QApplication::setActiveWindow(&host);
    QSignalSpy changed(&manager, &DocumentViewManager::ActiveViewChanged);
    first.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(manager.GetActiveView(), &first);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ContextManager::Instance().GetActiveContexts().count(QStringLiteral("DocumentView")), 1u);
    outside->setFocus();
    QApplication::processEvents();
    // Losing the focus to a widget outside the views does not deactivate the view, and no further
    // change is signalled.
    EXPECT_EQ(manager.GetActiveView(), &first);
    EXPECT_EQ(changed.count(), 1);
    // Drops the entries from the activation, so that the log holds only what closing the view
    // causes.
    log.clear();
    QObject::connect(&manager, &DocumentViewManager::ActiveViewChanged, &manager, [&log] { log.push_back("Changed"); });
    first.Close();
    EXPECT_EQ(manager.GetActiveView(), nullptr);
    EXPECT_EQ(changed.count(), 2);
    // The view learns of its deactivation before the manager signals the change. Neither Closed
    // signal has been logged when Close returns.
    EXPECT_EQ(log, (std::vector<std::string>{"Deactivated", "Changed"}));
    EXPECT_EQ(ContextManager::Instance().GetActiveContexts().count(QStringLiteral("DocumentView")), 0u);
    // Closes what is left while the log still exists. Left to TearDown, the views would write to
    // it after the end of the test body.
    manager.CloseAllViews();
}

TEST_F(DocumentViewTest, CloseAllViewsDeletesViewsWithTheirDockWidgets)
{
    std::vector<std::string> log;
    QPointer<TestDocumentView> view = &MakeDockedView(QStringLiteral("gantt"), &log);
    QPointer<dock::DockWidget> dockWidget = dockWidgets.back();
    manager.CloseAllViews();
    EXPECT_TRUE(manager.GetViews().empty());
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(dockWidget.isNull());
    // The view was never active, so closing it logs no deactivation, only the two signals in this
    // order.
    EXPECT_EQ(log, (std::vector<std::string>{"View::Closed", "DocumentView::Closed"}));
}

TEST_F(DocumentViewTest, PrintedHeadersLoadNoLocalFile)
{
    // A received project names a large picture of the local disk in a header.
    const QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("large.png"));
    // The picture is 400 pixels tall, so loading it would push the header well above the limit of
    // 100 checked below.
    QImage(40, 400, QImage::Format_RGB32).save(picture);
    // The path is written as a file URL, the form in which an image tag can point to the local
    // disk.
    const std::string html = "<img src=\"" + QUrl::fromLocalFile(picture).toString().toStdString() + "\">";
    InTransaction([&] { GetSettings()->printSettings()->SetHeader(presentation::PrintSettings::HEADER,
                                                                  presentation::PrintSettings::LEFT, html); });
    EXPECT_LT(DocumentView::GetHeaderHeight(*GetSettings()->printSettings(), presentation::PrintSettings::HEADER),
              100.0);
}

}  // namespace
}  // namespace mw::gui

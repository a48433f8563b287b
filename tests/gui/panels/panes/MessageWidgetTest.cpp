#include <algorithm>
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/core/Message.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/ActionManager.h"
#include "gui/panels/panes/MessageWidget.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/shell/ViewFactories.h"
#include "gui/widgets/ProgressDialog.h"
#include "presentation/views/GanttViewSettings.h"
#include "tables/WorkbookReader.h"
#include "views/TestDocumentView.h"

namespace mw::gui {
namespace {

/// Receives the URLs handed to the desktop, so that nothing is launched.
class Opener : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;
    // Must be invokable, because QDesktopServices calls its handler by method name through the
    // meta-object system.
    Q_INVOKABLE void Open(const QUrl& url) { urls.append(url); }
};

/// A document view that records what it was asked to show.
class ShowingView : public test::TestDocumentView {
public:
    using TestDocumentView::TestDocumentView;
    // Keeps one entry per call, so tests can check the number of calls as well as the objects.
    void ShowObjects(const ObjectSet& objects) override { shown.push_back(objects); }
    std::vector<ObjectSet> shown;
};

// One line of the pane in comparable form, built either from the domain's messages or from the
// tree, so that both sides can be compared as vectors.
struct Row {
    int number;
    int severity;
    int code;
    QString description;
    // Compared by address; null when the row's object no longer exists.
    const domain::Object* object;

    bool operator==(const Row&) const = default;
};

// GoogleTest finds this through the namespace of Row and uses it to print readable rows when a
// comparison fails.
void PrintTo(const Row& row, std::ostream* stream)
{
    *stream << '{' << row.number << ", " << row.severity << ", " << row.code << ", \""
            << row.description.toStdString() << "\", " << row.object << '}';
}

class MessageWidgetTest : public test::GuiTest {
protected:
    MessageWidgetTest()
    {
        // The handler is global to the application and takes over file URLs, which is why the
        // destructor has to remove it.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "Open");
        InTransaction([this] {
            // An unused calendar (information) and a task above its resource's limit (warning).
            m_calendar = domain::CreateCalendar(Project());
            m_calendar->SetName("Spare calendar");
            auto& resource = domain::test::Create<domain::Resource>(Project());
            resource.SetName("Digger");
            resource.maxUnits.Set(2);
            m_task = &domain::test::CreateTopTask(Project());
            m_task->SetName("Cut 1");
            // Three units against a limit of two is what raises the warning.
            m_task->resourceUnits.Set(domain::ResourceUnitsMap{{&resource, 3.0}});
        });
    }
    // The handler goes first, while m_opener still exists, as members are destroyed after this
    // body. The preferences are switched back on and saved because the toggles change the stored
    // ones, which would otherwise carry over into later tests.
    ~MessageWidgetTest() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        GetPreferences().showWarnings = true;
        GetPreferences().showInfos = true;
        GetPreferences().Save();
    }

    /// The rows the analysis of the project must give: its messages in their order.
    std::vector<Row> ExpectedRows() const
    {
        std::vector<domain::Message> messages = domain::MakeMessages(Project());
        // Uses the messages' own ordering; the pane must arrive at the same sequence by itself.
        std::sort(messages.begin(), messages.end());
        std::vector<Row> rows;
        for (const domain::Message& message : messages) {
            // Numbers start at 1 and follow the sorted order: the size is taken before the row is
            // added, so the first row gets 0 + 1.
            rows.push_back({static_cast<int>(rows.size()) + 1, static_cast<int>(message.GetSeverity()),
                            message.GetCode(), MessageWidget::GetMessageText(message.GetCode()),
                            &message.GetObject()});
        }
        return rows;
    }
    // Reads the rows in their present order in the tree and includes hidden ones, so filtering by
    // severity does not change the result.
    static std::vector<Row> ShownRows(const MessageWidget& widget)
    {
        std::vector<Row> rows;
        const QTreeWidget& tree = widget.GetTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem& item = *tree.topLevelItem(i);
            rows.push_back({item.data(MessageWidget::NumberColumn, Qt::EditRole).toInt(),
                            item.data(MessageWidget::SeverityColumn, Qt::UserRole).toInt(),
                            item.data(MessageWidget::CodeColumn, Qt::EditRole).toInt(),
                            item.text(MessageWidget::DescriptionColumn),
                            ToObject(item.data(MessageWidget::ObjectColumn, Qt::EditRole))});
        }
        return rows;
    }
    // Finds an action by its position among those that are not separators, since its text contains
    // a changing count. The text is only checked to contain the given word, and null is returned
    // when the index is too high.
    static QAction* FindAction(const MessageWidget& widget, const QString& prefix, int index)
    {
        int seen = 0;
        for (QAction* action : widget.findChild<QToolBar*>()->actions()) {
            // The counter advances only for real actions, because && skips the second operand for
            // a separator.
            if (!action->isSeparator() && seen++ == index) {
                EXPECT_TRUE(action->text().contains(prefix)) << action->text().toStdString();
                return action;
            }
        }
        return nullptr;
    }
    static QAction& WarningsToggle(const MessageWidget& widget) { return *FindAction(widget, "Warnings", 1); }
    static QAction& InfosToggle(const MessageWidget& widget) { return *FindAction(widget, "Messages", 2); }
    /// The texts of the status bar's two count buttons.
    QStringList StatusCounts()
    {
        QStringList counts;
        for (const QToolButton* button : Window().statusBar()->findChildren<QToolButton*>()) {
            bool number = false;
            button->text().toInt(&number);
            if (number) {
                counts.append(button->text());
            }
        }
        return counts;
    }
    // Gives one entry per hidden row and not per distinct severity, so its size can be compared
    // with the number of warnings.
    std::vector<int> HiddenSeverities(const MessageWidget& widget) const
    {
        std::vector<int> severities;
        const QTreeWidget& tree = widget.GetTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            if (tree.topLevelItem(i)->isHidden()) {
                severities.push_back(tree.topLevelItem(i)->data(MessageWidget::SeverityColumn, Qt::UserRole).toInt());
            }
        }
        return severities;
    }

    Opener m_opener;
    domain::Calendar* m_calendar = nullptr;
    domain::Task* m_task = nullptr;
};

TEST_F(MessageWidgetTest, AnalyzeListsTheMessagesInOrderAndCountsThemInThePaneAndTheStatusBar)
{
    MessageWidget widget(nullptr);
    // A new pane is empty until Analyze() is called, and both counts start at 0.
    EXPECT_EQ(widget.GetTree().topLevelItemCount(), 0);
    EXPECT_EQ(WarningsToggle(widget).text(), QStringLiteral("0 Warnings"));
    EXPECT_EQ(InfosToggle(widget).text(), QStringLiteral("0 Messages"));

    widget.Analyze();
    const std::vector<Row> expected = ExpectedRows();
    EXPECT_EQ(ShownRows(widget), expected);
    // Severity 0 is a warning; everything else counts as a message.
    const auto warnings = std::count_if(expected.begin(), expected.end(), [](const Row& row) { return row.severity == 0; });
    const auto infos = static_cast<long>(expected.size()) - warnings;
    // Both kinds must occur, or the counts below could agree at zero without proving anything.
    ASSERT_GT(warnings, 0);
    ASSERT_GT(infos, 0);
    EXPECT_EQ(WarningsToggle(widget).text(), QStringLiteral("%1 Warnings").arg(warnings));
    EXPECT_EQ(InfosToggle(widget).text(), QStringLiteral("%1 Messages").arg(infos));
    // The warnings' count comes before that of the messages.
    EXPECT_EQ(StatusCounts(), (QStringList{QString::number(warnings), QString::number(infos)}));

    // The findings this fixture was made for, with their texts.
    const auto has = [&expected](const domain::Object* object, int code, const char* text) {
        return std::any_of(expected.begin(), expected.end(), [&](const Row& row) {
            return row.object == object && row.code == code && row.description == QLatin1String(text);
        });
    };
    EXPECT_TRUE(has(m_calendar, 2000, "Object is unused"));
    EXPECT_TRUE(has(m_task, 1017, "Task allocates more resources than resource constraint allows"));
}

TEST_F(MessageWidgetTest, EachCodeHasItsTextAndCodesWithoutOneAnEmptyText)
{
    // Besides codes with a text, the list has gaps between them (1013, 1033, 2003) and a code
    // below them (999), which must give an empty text and not that of a neighbour.
    const std::pair<int, const char*> cases[] = {
        {1000, "Task start station is outside its location centerline coordinates"},
        {1012, "Task with quantities has no location"},
        {1013, ""},
        {1017, "Task allocates more resources than resource constraint allows"},
        {1018, "Task has no amount"},
        {1027, "No route"},
        {1032, "Haul has been manually blocked"},
        {1033, ""},
        {2000, "Object is unused"},
        {2002, "Project has unreachable locations"},
        {2003, ""},
        {999, ""},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(MessageWidget::GetMessageText(code), QString::fromUtf8(text)) << code;
    }
}

TEST_F(MessageWidgetTest, TheSeverityTogglesHideTheirRowsAndAreKeptInThePreferences)
{
    {
        MessageWidget widget(nullptr);
        widget.Analyze();
        ASSERT_TRUE(WarningsToggle(widget).isChecked());
        WarningsToggle(widget).trigger();
        EXPECT_FALSE(GetPreferences().showWarnings);
        const std::vector<int> hidden = HiddenSeverities(widget);
        ASSERT_FALSE(hidden.empty());
        // Together the two checks mean that exactly the warnings are hidden: all hidden rows are
        // warnings, and there are as many as the pane counts.
        EXPECT_TRUE(std::all_of(hidden.begin(), hidden.end(), [](int severity) { return severity == 0; }));
        EXPECT_EQ(static_cast<int>(hidden.size()), widget.GetWarningCount());

        InfosToggle(widget).trigger();
        EXPECT_FALSE(GetPreferences().showInfos);
        // With both toggles off, no row may remain visible.
        EXPECT_EQ(static_cast<int>(HiddenSeverities(widget).size()), widget.GetTree().topLevelItemCount());
        // Leaves the two preferences with different values, so the reload below would also notice
        // if they were swapped.
        InfosToggle(widget).trigger();
        EXPECT_TRUE(GetPreferences().showInfos);
    }
    // The next pane starts with the choice read back from the store, and a new analysis
    // keeps to it.
    GetPreferences() = Preferences();
    // The preferences in memory were just replaced by new ones, so the choice checked below can
    // only come from what the toggles saved.
    GetPreferences().Load();
    MessageWidget widget(nullptr);
    EXPECT_FALSE(WarningsToggle(widget).isChecked());
    EXPECT_TRUE(InfosToggle(widget).isChecked());
    widget.Analyze();
    // The new rows must be filtered as they are added, although no toggle was triggered on this
    // pane.
    EXPECT_EQ(static_cast<int>(HiddenSeverities(widget).size()), widget.GetWarningCount());
}

TEST_F(MessageWidgetTest, ANewAnalysisKeepsTheUsersSortAndColumnWidths)
{
    MessageWidget widget(nullptr);
    widget.Analyze();
    QTreeWidget& tree = widget.GetTree();
    tree.sortByColumn(MessageWidget::CodeColumn, Qt::DescendingOrder);
    tree.setColumnWidth(MessageWidget::DescriptionColumn, 234);
    // The second run fills the tree again, which must not reset the header.
    widget.Analyze();
    EXPECT_EQ(tree.header()->sortIndicatorSection(), MessageWidget::CodeColumn);
    EXPECT_EQ(tree.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(tree.columnWidth(MessageWidget::DescriptionColumn), 234);
    std::vector<int> codes;
    for (const Row& row : ShownRows(widget)) {
        codes.push_back(row.code);
    }
    // Sorted when read backwards means descending, and equal codes may stand side by side.
    EXPECT_TRUE(std::is_sorted(codes.rbegin(), codes.rend()));
}

TEST_F(MessageWidgetTest, ACancelledAnalysisKeepsThePreviousRowsAndCounts)
{
    MessageWidget widget(nullptr);
    widget.Analyze();
    const std::vector<Row> before = ShownRows(widget);
    const int warnings = widget.GetWarningCount();
    // Adds one more finding, so a cancelled run that replaced the rows anyway would be noticed.
    InTransaction([this] { domain::CreateCalendar(Project())->SetName("Another spare"); });

    bool cancelled = false;
    // Analyze() returns only when it is finished, so the click has to be queued beforehand; the
    // timer fires once events are processed during the run, when the progress dialog is visible.
    QTimer::singleShot(0, [&cancelled] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<ProgressDialog*>(window); dialog != nullptr && dialog->isVisible()) {
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
                cancelled = true;
            }
        }
    });
    widget.Analyze();
    // If the timer had found no dialog, the analysis would have run to its end and the checks
    // below would say nothing about cancelling.
    ASSERT_TRUE(cancelled) << "no progress dialog was shown";
    EXPECT_EQ(ShownRows(widget), before);
    EXPECT_EQ(widget.GetWarningCount(), warnings);

    // Not cancelled, the new finding is listed.
    widget.Analyze();
    // The earlier rows plus the one for the second unused calendar.
    EXPECT_EQ(ShownRows(widget).size(), before.size() + 1);
}

TEST_F(MessageWidgetTest, TheExportWritesEveryRowAsShownAndOpensTheWorkbook)
{
    MessageWidget widget(nullptr);
    widget.Analyze();
    // Hides the warnings, yet the loop below expects them in the workbook: the export must include
    // filtered rows.
    WarningsToggle(widget).trigger();
    // The calendar goes after the analysis: its row keeps the name it showed.
    InTransaction([this] { m_calendar->Destroy(); });
    // Read after the calendar was destroyed, so its row has a null object here while number, code
    // and description are unchanged.
    const std::vector<Row> rows = ShownRows(widget);

    QTemporaryDir folder;
    const QString typed = folder.filePath(QStringLiteral("findings"));
    // Registered before the export because the file dialog opens inside that call. The name is
    // typed without an extension, and the export is expected to append ".xlsx".
    test::AnswerNextFileDialog([typed](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith(QStringLiteral(" - Analysis.xlsx")));
        test::ChooseFile(dialog, typed);
    });
    widget.ExportToExcel();
    const QString written = typed + QStringLiteral(".xlsx");
    // Exactly one file is opened, and it is the one that was written.
    EXPECT_EQ(m_opener.urls, QList<QUrl>{QUrl::fromLocalFile(written)});

    const test::Workbook book = test::ReadWorkbook(written);
    const QStringList headers{"#", "Severity", "Code", "Description", "Object"};
    for (int column = 0; column < headers.size(); ++column) {
        // Column 0 gives "A1" and column 4 gives "E1".
        const QString reference = QChar('A' + column) + QStringLiteral("1");
        ASSERT_NE(book.Find(reference), nullptr) << reference.toStdString();
        EXPECT_EQ(book.Find(reference)->value, headers[column]);
        EXPECT_TRUE(book.GetFont(reference).bold);
        EXPECT_EQ(book.GetAlignment(reference), QStringLiteral("center"));
    }
    bool calendarRow = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString line = QString::number(i + 2);
        const auto cell = [&](char column) {
            const test::WorkbookCell* found = book.Find(QChar(column) + line);
            // The marker tells a cell that does not exist from one that is empty.
            return found != nullptr ? found->value : QStringLiteral("<missing>");
        };
        EXPECT_EQ(cell('A'), QString::number(rows[i].number));
        EXPECT_EQ(cell('B'), rows[i].severity == 0 ? QStringLiteral("Warning") : QStringLiteral("Info"));
        EXPECT_EQ(cell('C'), QString::number(rows[i].code));
        EXPECT_EQ(cell('D'), rows[i].description);
        // A null object with code 2000 identifies the destroyed calendar. Its name can no longer
        // be asked for, so the cell must come from the text kept since the analysis.
        if (rows[i].code == 2000 && rows[i].object == nullptr) {
            EXPECT_EQ(cell('E'), QStringLiteral("Spare calendar"));
            calendarRow = true;
        }
    }
    // Guards against the loop never having met that row.
    EXPECT_TRUE(calendarRow);
    // With n rows the last one is on line n + 1, so line n + 2 must be empty.
    EXPECT_EQ(book.Find(QStringLiteral("A") + QString::number(rows.size() + 2)), nullptr);
}

/// The program's window with a new document and Gantt views that record what they show.
class MessageWidgetWindowTest : public ::testing::Test {
protected:
    MessageWidgetWindowTest()
    {
        // Installed before the window is made, so that the Gantt views created in it later are
        // recording ones.
        SetGenericViewFactory(kGantt, [](DocumentViewManager& manager) -> DocumentView* {
            return new ShowingView(manager, kGantt);
        });
        m_window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        // This fixture does not derive from GuiTest, so it opens its transaction itself. Without
        // the Commit() at the end the objects would be rolled back.
        Transaction transaction = StartTransaction(TransactionFlags::None);
        domain::Project& project = *GetProject();
        m_calendar = domain::CreateCalendar(project);
        m_calendar->SetName("Spare calendar");
        auto& resource = domain::test::Create<domain::Resource>(project);
        resource.maxUnits.Set(1);
        m_task = &domain::test::CreateTopTask(project);
        m_task->SetName("Cut 1");
        m_task->resourceUnits.Set(domain::ResourceUnitsMap{{&resource, 3.0}});
        transaction.Commit(QStringLiteral("test"));
    }
    // Closes the window while the replacement is still in place, then installs an empty function
    // so that later tests do not get the recording view.
    ~MessageWidgetWindowTest() override
    {
        test::CloseQuietMainWindow(m_window);
        SetGenericViewFactory(kGantt, {});
    }

    // The pane belongs to the window's dock, so this works only while the window exists. The cast
    // to a reference throws if the dock holds another widget.
    static MessageWidget& Pane()
    {
        return dynamic_cast<MessageWidget&>(
            *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("analysisPane"))->GetWidget());
    }
    /// The first row about the object, null without one.
    static QTreeWidgetItem* FindRow(const MessageWidget& widget, const domain::Object* object)
    {
        QTreeWidget& tree = widget.GetTree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            if (ToObject(tree.topLevelItem(i)->data(MessageWidget::ObjectColumn, Qt::EditRole)) == object) {
                return tree.topLevelItem(i);
            }
        }
        return nullptr;
    }

    // Being static, it can be used in the factory lambda without a capture.
    static inline const ClassIdType kGantt = presentation::GanttViewSettings::GetStaticClassId();
    std::unique_ptr<MainWindow> m_window;
    domain::Calendar* m_calendar = nullptr;
    domain::Task* m_task = nullptr;
};

TEST_F(MessageWidgetWindowTest, TheAnalyzeCommandFillsThePaneAndShowInViewGoesToTheActiveDocumentView)
{
    MessageWidget& pane = Pane();
    // Goes through the registered command instead of calling the pane, so the connection between
    // the two is checked as well.
    QAction* analyze = ActionManager::GetInstance()->GetAction(QStringLiteral("Analyze"));
    ASSERT_NE(analyze, nullptr);
    analyze->trigger();
    ASSERT_NE(FindRow(pane, m_calendar), nullptr);
    ASSERT_NE(FindRow(pane, m_task), nullptr);

    // Without an active document view, and without a current row, nothing is shown.
    pane.GetTree().setCurrentItem(FindRow(pane, m_task));
    // No view exists yet, so this only has to return without failing; the recording view is
    // created afterwards.
    pane.ShowInView();
    auto& view = dynamic_cast<ShowingView&>(*m_window->NewView(kGantt)->GetWidget());
    ASSERT_EQ(m_window->GetActiveDocumentView(), &view);
    pane.GetTree().setCurrentItem(nullptr);
    pane.ShowInView();
    // Covers the call without a current row. Creating the view must not have shown anything
    // either.
    EXPECT_TRUE(view.shown.empty());

    pane.GetTree().setCurrentItem(FindRow(pane, m_task));
    pane.ShowInView();
    // One call so far, with the task as the only object.
    EXPECT_EQ(view.shown, std::vector<ObjectSet>{ObjectSet{m_task}});

    // A row whose object is gone shows nothing.
    QTreeWidgetItem* calendarRow = FindRow(pane, m_calendar);
    Transaction transaction = StartTransaction(TransactionFlags::None);
    m_calendar->Destroy();
    transaction.Commit(QStringLiteral("remove"));
    pane.GetTree().setCurrentItem(calendarRow);
    pane.ShowInView();
    // The count is still that of the earlier call, so the row without an object did not reach the
    // view.
    EXPECT_EQ(view.shown.size(), 1U);
}

TEST_F(MessageWidgetWindowTest, AResourceWithoutARateIsNamedWithTheMaterialInTheTasksRow)
{
    // Builds on the task from the fixture: it gets a material, and its resource is replaced by one
    // that has no production rate for that material.
    Transaction transaction = StartTransaction(TransactionFlags::None);
    domain::Project& project = *GetProject();
    auto* sand = new domain::Material(project);
    sand->NotifyCreated();
    sand->SetName("Sand");
    m_task->material.Set(sand);
    auto& excavator = domain::test::Create<domain::Resource>(project);
    excavator.SetName("Excavator");
    // Setting the map replaces the fixture's entry, so the task no longer exceeds a limit and the
    // excavator is its only resource.
    m_task->resourceUnits.Set(domain::ResourceUnitsMap{{&excavator, 1.0}});
    transaction.Commit(QStringLiteral("test"));

    MessageWidget& pane = Pane();
    dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("analysisPane"))->show();
    // Clicks the command's button in the window, whereas the test above triggers the action
    // itself.
    test::ShowCommandButton(*m_window, QStringLiteral("Analyze"))->click();
    QTreeWidget& tree = pane.GetTree();
    const QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        // Searches by code and not by object, because a task may have several findings.
        if (tree.topLevelItem(i)->data(MessageWidget::CodeColumn, Qt::EditRole).toInt() == 1004) {
            row = tree.topLevelItem(i);
        }
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(MessageWidget::DescriptionColumn),
              QStringLiteral("Task with resources has no production rate"));
    // The text names the resource and the material as well, but the data behind the cell must
    // still be the task, so that showing the row in a view leads there.
    EXPECT_EQ(row->text(MessageWidget::ObjectColumn), QStringLiteral("Cut 1 (Excavator, Sand)"));
    EXPECT_EQ(ToObject(row->data(MessageWidget::ObjectColumn, Qt::EditRole)), m_task);
    // Saves a picture of the pane only when the environment variable names a folder; otherwise the
    // block is skipped, and the test's result does not depend on it.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        tree.resize(760, 120);
        tree.setColumnWidth(MessageWidget::DescriptionColumn, 320);
        tree.setColumnWidth(MessageWidget::ObjectColumn, 220);
        tree.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/analysis-resource-rate.png"));
    }
}

}  // namespace
}  // namespace mw::gui

#include "MessageWidgetTest.moc"

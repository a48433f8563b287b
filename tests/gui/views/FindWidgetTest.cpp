/*
 * Drives the find and replace pane of a real main window and checks what reaches the active
 * document view, what is stored in the settings and how the pane's two pages follow each other.
 * The fixture opens a view that records requests in place of searching, so a test fills the
 * fields, clicks and compares the recorded list. The histories are read back from QSettings, which
 * outlives a test, so both keys are removed before the window is built. Page 0 only searches; page
 * 1 also replaces.
 */
#include <memory>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "QuietMainWindow.h"
#include "TestDocumentView.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/FindWidget.h"
#include "presentation/views/GanttViewSettings.h"

namespace mw::gui {
namespace {

/// What a view was asked to search or replace.
struct Request {
    QString operation;
    QString text;
    QString replacement;
    // The match flags as a plain number, so that the expectations can state them as sums and a
    // failure can print them.
    int flags = 0;

    // Compares all four fields. A search is recorded with an empty replacement, so a replacement
    // text that leaked into a search would make the requests differ.
    bool operator==(const Request&) const = default;
};

// GoogleTest finds this operator through the namespace of Request and prints a failed comparison
// with it, for example as FindNext("Cut", "", 33).
std::ostream& operator<<(std::ostream& out, const Request& request)
{
    return out << request.operation.toStdString() << "(\"" << request.text.toStdString() << "\", \""
               << request.replacement.toStdString() << "\", " << request.flags << ")";
}

/// A document view that records the searches and replacements it receives.
class SearchedView : public test::TestDocumentView {
public:
    using TestDocumentView::TestDocumentView;

    void FindNext(const QString& text, Qt::MatchFlags flags) override { Record("FindNext", text, {}, flags); }
    void FindPrevious(const QString& text, Qt::MatchFlags flags) override { Record("FindPrevious", text, {}, flags); }
    void Replace(const QString& text, const QString& replacement, Qt::MatchFlags flags) override
    {
        Record("Replace", text, replacement, flags);
    }
    void ReplaceAll(const QString& text, const QString& replacement, Qt::MatchFlags flags) override
    {
        Record("ReplaceAll", text, replacement, flags);
    }

    // In order of arrival. The list grows for as long as the view lives, so a test that runs
    // several cases clears it between them.
    std::vector<Request> requests;

private:
    void Record(const char* operation, const QString& text, const QString& replacement, Qt::MatchFlags flags)
    {
        requests.push_back({QString::fromLatin1(operation), text, replacement, static_cast<int>(flags.toInt())});
    }
};

class FindWidgetTest : public ::testing::Test {
protected:
    // Fatal assertions cannot be used in a constructor, so a missing view or pane is only left as
    // null here and reported by SetUp.
    FindWidgetTest()
    {
        // The stored histories go before the window exists, so nothing in it can start from texts
        // that an earlier test left behind.
        QSettings settings;
        settings.remove(QStringLiteral("findHistory"));
        settings.remove(QStringLiteral("replaceHistory"));
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        m_view = test::OpenActiveView<SearchedView>(*m_window, presentation::GanttViewSettings::GetStaticClassId());
        dock::DockWidget* pane = dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("findPane"));
        m_pane = pane != nullptr ? qobject_cast<FindWidget*>(pane->GetWidget()) : nullptr;
    }
    // Runs even when SetUp fails, so the window is closed in that case too.
    ~FindWidgetTest() override { test::CloseQuietMainWindow(m_window); }

    // A fatal failure here skips the test body, which is why the helpers below can dereference the
    // pane and the view without a check.
    void SetUp() override
    {
        ASSERT_NE(m_view, nullptr);
        ASSERT_NE(m_pane, nullptr);
        ASSERT_EQ(m_window->FindActiveDocumentView(), m_view);
    }

    FindWidgetImpl& Page(int index) const { return *m_pane->GetPage(index); }
    // An editable combo box has a line edit, a plain one returns null; this relies on the find
    // combo being editable.
    static QLineEdit& FindField(const FindWidgetImpl& page) { return *page.GetFindCombo()->lineEdit(); }
    // For page 1 only: page 0 has no replace combo to dereference.
    static QLineEdit& ReplaceField(const FindWidgetImpl& page) { return *page.GetReplaceCombo()->lineEdit(); }
    static QStringList Items(const QComboBox& combo)
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i) {
            items.append(combo.itemText(i));
        }
        return items;
    }
    // Opens the settings afresh for each read, so it sees what was stored and not what the pane
    // shows. A missing key gives an empty list, and a single stored string reads as a list of one.
    static QStringList History(const char* key) { return QSettings().value(QLatin1String(key)).toStringList(); }

    // Searches from page 0 as a user would, through the button, so the text passes through the
    // history as well as to the view.
    void Search(const QString& text)
    {
        FindField(Page(0)).setText(text);
        Page(0).GetFindNextButton()->click();
    }

    std::unique_ptr<MainWindow> m_window;
    // This pointer and the next are borrowed; the fixture never deletes what they point to.
    SearchedView* m_view = nullptr;
    FindWidget* m_pane = nullptr;
};

TEST_F(FindWidgetTest, EachButtonHandsItsTextsAndOptionsToTheActiveView)
{
    struct Case {
        bool wholeWord;
        bool matchCase;
        // The expected sum: 32 + 1 = 33, 32 + 1 + 16 = 49, 32 + 8 = 40 and 32 + 8 + 16 = 56. Whole
        // word replaces the contains match instead of adding to it.
        int flags;
    };
    // Wrap (32), then a whole-cell match (8) or a contains match (1), then case (16).
    for (const Case& c : {Case{false, false, 33}, Case{false, true, 49}, Case{true, false, 40}, Case{true, true, 56}}) {
        SCOPED_TRACE(c.flags);
        // One view serves all four cases, so what the last case recorded has to go first.
        m_view->requests.clear();
        FindWidgetImpl& page = Page(1);
        FindField(page).setText(QStringLiteral("Cut"));
        ReplaceField(page).setText(QStringLiteral("Fill"));
        page.GetWholeWordCheck()->setChecked(c.wholeWord);
        page.GetMatchCaseCheck()->setChecked(c.matchCase);
        for (QPushButton* button : {page.GetFindNextButton(), page.GetFindPreviousButton(), page.GetReplaceButton(),
                                    page.GetReplaceAllButton()}) {
            button->click();
        }
        const QString cut = QStringLiteral("Cut");
        const QString fill = QStringLiteral("Fill");
        // The requests must arrive in the order of the clicks. Both searches carry an empty
        // replacement although the field holds "Fill".
        EXPECT_EQ(m_view->requests, (std::vector<Request>{{"FindNext", cut, {}, c.flags},
                                                          {"FindPrevious", cut, {}, c.flags},
                                                          {"Replace", cut, fill, c.flags},
                                                          {"ReplaceAll", cut, fill, c.flags}}));
    }
    // Page 0 answers null for the replace controls, so code that handles both pages has to check
    // for them.
    EXPECT_EQ(Page(0).GetReplaceCombo(), nullptr);
    EXPECT_EQ(Page(0).GetReplaceButton(), nullptr);
    EXPECT_EQ(m_pane->GetTabs()->tabText(0), QStringLiteral("Find"));
    EXPECT_EQ(m_pane->GetTabs()->tabText(1), QStringLiteral("Replace"));
}

TEST_F(FindWidgetTest, TheHistoryKeepsEachTextOnceNewestFirstAndAtMostTwenty)
{
    // Repeating a text leaves one entry, not three.
    for (int i = 0; i < 3; ++i) {
        Search(QStringLiteral("Km 5"));
    }
    EXPECT_EQ(History("findHistory"), QStringList{QStringLiteral("Km 5")});
    Search(QStringLiteral("km 5"));
    EXPECT_EQ(History("findHistory"), (QStringList{QStringLiteral("km 5"), QStringLiteral("Km 5")}))
        << "the comparison is case-sensitive";

    // Twenty new texts fill the history to its limit, which pushes out both "Km 5" and "km 5".
    for (int i = 0; i < 20; ++i) {
        Search(QStringLiteral("text %1").arg(i));
    }
    QStringList expected;
    // Counts down because the newest text, "text 19", comes first.
    for (int i = 19; i >= 0; --i) {
        expected.append(QStringLiteral("text %1").arg(i));
    }
    EXPECT_EQ(History("findHistory"), expected);
    EXPECT_EQ(Items(*Page(0).GetFindCombo()), expected);
    EXPECT_EQ(Items(*Page(1).GetFindCombo()), expected) << "the other page follows";
    EXPECT_EQ(FindField(Page(0)).text(), QStringLiteral("text 19")) << "refilling the list keeps the text";

    // An empty search is remembered like any other; searches leave the replacements alone.
    Search(QString());
    // Reading index 0 of an empty list also gives an empty string, so it takes the size check
    // below to prove that the entry exists. The size stays 20 because the oldest text made room.
    EXPECT_EQ(History("findHistory").value(0), QString());
    EXPECT_EQ(History("findHistory").size(), 20);
    EXPECT_TRUE(History("replaceHistory").isEmpty());
    // Replacing everything stores the replacement too, which the searches so far did not.
    FindField(Page(1)).setText(QStringLiteral("a"));
    ReplaceField(Page(1)).setText(QStringLiteral("b"));
    Page(1).GetReplaceAllButton()->click();
    EXPECT_EQ(History("replaceHistory"), QStringList{QStringLiteral("b")});
    EXPECT_EQ(Items(*Page(1).GetReplaceCombo()), QStringList{QStringLiteral("b")});
    EXPECT_EQ(ReplaceField(Page(1)).text(), QStringLiteral("b"));
}

TEST_F(FindWidgetTest, ReturnSearchesFromEitherField)
{
    FindField(Page(1)).setText(QStringLiteral("Cut"));
    ReplaceField(Page(1)).setText(QStringLiteral("Fill"));
    // Return in the replace field searches and does not replace, so both key presses record the
    // same FindNext request.
    QTest::keyClick(&ReplaceField(Page(1)), Qt::Key_Return);
    QTest::keyClick(&FindField(Page(1)), Qt::Key_Return);
    EXPECT_EQ(m_view->requests, (std::vector<Request>{{"FindNext", QStringLiteral("Cut"), {}, 33},
                                                      {"FindNext", QStringLiteral("Cut"), {}, 33}}));
    // An editable combo box can insert the typed text by itself on Return, next to the row that
    // comes from the history; a double row would show here.
    EXPECT_EQ(Items(*Page(1).GetFindCombo()), QStringList{QStringLiteral("Cut")}) << "Return adds no second row";
}

TEST_F(FindWidgetTest, ThePagesShareTheSearchTextAndOptionsButNotTheReplacement)
{
    // Runs in both directions, since a link from page 0 to page 1 would not prove the way back.
    for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 0}}) {
        SCOPED_TRACE(from);
        Page(from).GetMatchCaseCheck()->setChecked(true);
        EXPECT_TRUE(Page(to).GetMatchCaseCheck()->isChecked());
        Page(from).GetWholeWordCheck()->setChecked(true);
        EXPECT_TRUE(Page(to).GetWholeWordCheck()->isChecked());
        Page(from).GetMatchCaseCheck()->setChecked(false);
        EXPECT_FALSE(Page(to).GetMatchCaseCheck()->isChecked());
        // Leaves both options off, so the second direction starts from the same state as the
        // first.
        Page(from).GetWholeWordCheck()->setChecked(false);
        // Real key presses, because setText does not emit the line edit's textEdited signal. The
        // second pass types into a field that already holds "Km" from the first, so only the last
        // two characters are compared below.
        QTest::keyClicks(&FindField(Page(from)), QStringLiteral("Km"));
        EXPECT_EQ(FindField(Page(to)).text(), FindField(Page(from)).text());
        EXPECT_EQ(FindField(Page(from)).text().right(2), QStringLiteral("Km"));
    }
    ReplaceField(Page(1)).setText(QStringLiteral("Fill"));
    QTest::keyClicks(&FindField(Page(0)), QStringLiteral("x"));
    EXPECT_EQ(ReplaceField(Page(1)).text(), QStringLiteral("Fill"));
}

TEST_F(FindWidgetTest, TheWindowsFindCommandsDriveThePane)
{
    QAction* find = ActionManager::GetInstance()->GetAction(QStringLiteral("Find"));
    QAction* replace = ActionManager::GetInstance()->GetAction(QStringLiteral("Replace"));
    ASSERT_NE(find, nullptr);
    ASSERT_NE(replace, nullptr);
    ASSERT_TRUE(find->isEnabled());
    replace->trigger();
    EXPECT_EQ(m_pane->GetTabs()->currentIndex(), 1);
    // Return in a dialog-like pane goes to the default button, so it has to move to the page that
    // is shown.
    EXPECT_TRUE(Page(1).GetFindNextButton()->isDefault());
    find->trigger();
    EXPECT_EQ(m_pane->GetTabs()->currentIndex(), 0);
    // The pages are 0 and 1, so index 2 names none and must leave the Find page current.
    m_pane->ShowTab(2);
    EXPECT_EQ(m_pane->GetTabs()->currentIndex(), 0) << "another index keeps the page";

    // Find next and previous use the Find page even while the Replace page is shown.
    replace->trigger();
    FindField(Page(0)).setText(QStringLiteral("Cut"));
    Page(0).GetMatchCaseCheck()->setChecked(true);
    ReplaceField(Page(1)).setText(QStringLiteral("Fill"));
    m_window->FindNext();
    m_window->FindPrevious();
    // 49 is wrap, contains and match case (32 + 1 + 16), as set on page 0. The "Fill" on page 1
    // neither reaches the view nor enters the history.
    EXPECT_EQ(m_view->requests, (std::vector<Request>{{"FindNext", QStringLiteral("Cut"), {}, 49},
                                                      {"FindPrevious", QStringLiteral("Cut"), {}, 49}}));
    EXPECT_TRUE(History("replaceHistory").isEmpty());
}

TEST_F(FindWidgetTest, WithoutAnActiveViewTheTextStillGoesIntoTheHistory)
{
    // The view stays open and keeps recording; it is just not the active one. An empty request
    // list therefore shows that the pane did not fall back on it.
    m_window->GetDocumentViewManager()->SetActiveView(nullptr);
    ASSERT_EQ(m_window->FindActiveDocumentView(), nullptr);
    Search(QStringLiteral("Km 7"));
    FindField(Page(1)).setText(QStringLiteral("a"));
    ReplaceField(Page(1)).setText(QStringLiteral("b"));
    Page(1).GetReplaceButton()->click();
    EXPECT_TRUE(m_view->requests.empty());
    // Both pages write to one find history: "a" from page 1 came last and stands above "Km 7" from
    // page 0.
    EXPECT_EQ(History("findHistory"), (QStringList{QStringLiteral("a"), QStringLiteral("Km 7")}));
    EXPECT_EQ(History("replaceHistory"), QStringList{QStringLiteral("b")});
}

}  // namespace
}  // namespace mw::gui

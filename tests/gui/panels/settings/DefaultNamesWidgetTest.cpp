/*
 * Tests the settings page that edits a project's six default name patterns, alone and inside the
 * project dialog. Rows are addressed by index, and the same index picks the editor on the page and
 * the property name in kPatterns. Typing goes into a row's line edit, and the tests then read the
 * project's property, the history steps and the name of a task that follows its pattern.
 */
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/settings/DefaultNamesWidget.h"
#include "gui/widgets/ObjectTextEdit.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

// Project property names in the page's row order. Pattern looks them up by row, so a row moved on
// the page has to move here too.
const char* const kPatterns[] = {"defaultObjectName",  "defaultTaskName",       "defaultIntersectionName",
                                 "defaultHaulName",    "defaultDependencyName", "defaultBaselineName"};

class DefaultNamesWidgetTest : public test::GuiTest {
protected:
    // Reads the project's stored value, not the editor's text, so a match shows that the page has
    // written it.
    std::string Pattern(int row) const
    {
        return *GetPropertyValue<std::string>(Project(), QString::fromLatin1(kPatterns[row]));
    }
    static QLineEdit& Line(const DefaultNamesWidget& page, int row)
    {
        QLineEdit* line = page.GetEditors().at(static_cast<std::size_t>(row))->GetLineEdit();
        EXPECT_NE(line, nullptr);
        return *line;
    }
    // Collects the item data of the fields box, which holds keys such as "[material]", rather than
    // the texts the user sees.
    static QStringList Fields(const DefaultNamesWidget& page, int row)
    {
        const QComboBox& box = *page.GetEditors().at(static_cast<std::size_t>(row))->GetFieldsComboBox();
        QStringList keys;
        for (int i = 0; i < box.count(); ++i) {
            keys.append(box.itemData(i).toString());
        }
        return keys;
    }
    // Gives a task with an empty name of its own, so GetName yields what the default task pattern
    // produces.
    domain::Task& MakeNamedTask()
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask(), nullptr, nullptr);
            task->NotifyCreated();
            task->SetName(std::string());
        });
        return *task;
    }
};

TEST_F(DefaultNamesWidgetTest, ANewProjectShowsTheSixDefaultPatternsInRowOrder)
{
    DefaultNamesWidget page(Project(), nullptr);
    ASSERT_EQ(page.GetEditors().size(), 6u);
    auto* form = qobject_cast<QFormLayout*>(page.layout());
    ASSERT_NE(form, nullptr);
    const char* const labels[] = {"Objects:", "Tasks:", "Intersections:", "Hauls:", "Dependencies:", "Baselines:"};
    const char* const patterns[] = {"[className] [id]",
                                    "[material] [materialBasedId]",
                                    "[locationFrom] \u2194 [locationTo]",
                                    "[source] \u2192 [destination]",
                                    "[predecessor] \u2192 [successor]",
                                    "[className] [id] ([creationTime])"};
    for (int row = 0; row < 6; ++row) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(labels[row]));
        // The form's field must be the very editor that GetEditors returns for the row, which ties
        // the index to the label beside it.
        EXPECT_EQ(form->itemAt(row, QFormLayout::FieldRole)->widget(), page.GetEditors()[static_cast<std::size_t>(row)]);
        // Single-line editors.
        EXPECT_EQ(page.GetEditors()[static_cast<std::size_t>(row)]->GetTextEdit(), nullptr);
        // Two dashes of difference between encodings matter here: the patterns hold arrows and are
        // decoded as UTF-8, while the labels are plain Latin-1.
        EXPECT_EQ(Line(page, row).text(), QString::fromUtf8(patterns[row])) << labels[row];
    }
}

TEST_F(DefaultNamesWidgetTest, EachKeystrokeStoresThePatternAsAStepAndNamesFollowIt)
{
    domain::Task& task = MakeNamedTask();
    DefaultNamesWidget page(Project(), nullptr);
    QLineEdit& tasks = Line(page, 1);
    // Cleared before the head is noted, so a step made by clearing is not counted among those of
    // the typing.
    tasks.clear();
    const serialization::Snapshot* head = &History().GetHead();
    QTest::keyClicks(&tasks, QStringLiteral("Job"));
    EXPECT_EQ(Pattern(1), "Job");
    const serialization::Snapshot* step = &History().GetHead();
    // Walks back from the newest step through one parent for each of the three letters. Reaching
    // head early means a keystroke made no step; not standing on head afterwards means there were
    // too many.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(step, head);
        EXPECT_EQ(step->GetMessage(), "Changed: Default task name");
        step = step->GetParent();
    }
    EXPECT_EQ(step, head);
    EXPECT_EQ(task.GetName(), "Job");
    // The other patterns are untouched.
    EXPECT_EQ(Pattern(0), "[className] [id]");
}

TEST_F(DefaultNamesWidgetTest, UpdateShowsPatternsChangedElsewhereWithoutAStep)
{
    DefaultNamesWidget page(Project(), nullptr);
    // Changes the pattern behind the page's back. The page keeps its old text until Update is
    // called.
    InTransaction([&] { Project().SetProperty("defaultHaulName", std::string("[source] to [destination]")); });
    const serialization::Snapshot* head = &History().GetHead();
    EXPECT_NE(Line(page, 3).text(), QStringLiteral("[source] to [destination]"));
    page.Update();
    EXPECT_EQ(Line(page, 3).text(), QStringLiteral("[source] to [destination]"));
    // Compares snapshot addresses, so even a step with an identical message would be noticed.
    EXPECT_EQ(&History().GetHead(), head);
}

TEST_F(DefaultNamesWidgetTest, EachEditorOffersTheFieldsOfItsClass)
{
    DefaultNamesWidget page(Project(), nullptr);
    struct Case {
        int row;
        QString offered;
        QString notOffered;
    };
    // The rows are paired crosswise: what one offers, the other must lack. Tasks and hauls swap
    // "[material]" and "[source]", intersections and dependencies swap "[locationFrom]" and
    // "[predecessor]".
    for (const Case& c : {Case{1, "[material]", "[source]"}, Case{3, "[source]", "[material]"},
                          Case{2, "[locationFrom]", "[predecessor]"}, Case{4, "[predecessor]", "[locationFrom]"}}) {
        const QStringList fields = Fields(page, c.row);
        EXPECT_TRUE(fields.contains(c.offered)) << c.row << ": " << fields.join(' ').toStdString();
        EXPECT_FALSE(fields.contains(c.notOffered)) << c.row;
        // Object fields, never the document's.
        EXPECT_FALSE(fields.contains(QStringLiteral("[page]"))) << c.row;
    }
}

TEST_F(DefaultNamesWidgetTest, APatternThatNamesItselfEndsAtTheNestingGuard)
{
    domain::Task& task = MakeNamedTask();
    DefaultNamesWidget page(Project(), nullptr);
    QLineEdit& tasks = Line(page, 1);
    tasks.clear();
    // The task's name now refers to itself, so without a limit on the nesting, resolving it would
    // not end.
    QTest::keyClicks(&tasks, QStringLiteral("[name]x"));
    EXPECT_EQ(Pattern(1), "[name]x");
    // Six levels each add the fixed text; the seventh gives nothing, so the innermost
    // [name] of the nameless task falls through to the project's name.
    EXPECT_EQ(task.GetName(), Project().GetName() + "xxxxxx");
}

TEST_F(DefaultNamesWidgetTest, TheProjectDialogsPageIsCancelledWithTheDialog)
{
    {
        ObjectDialog dialog(Project(), nullptr);
        DefaultNamesWidget* page = dialog.findChild<DefaultNamesWidget*>();
        ASSERT_NE(page, nullptr);
        QTabWidget& tabs = *dialog.GetTabWidget();
        EXPECT_EQ(tabs.tabText(tabs.indexOf(page)), QStringLiteral("Default names"));
        QLineEdit& tasks = Line(*page, 1);
        // Selecting the text first makes the single key replace the whole pattern, so "T" is all
        // that is stored.
        tasks.selectAll();
        QTest::keyClicks(&tasks, QStringLiteral("T"));
        // The edit reaches the project while the dialog is still open. Leaving the block destroys
        // the dialog without acceptance, and the default pattern must then be back.
        EXPECT_EQ(Pattern(1), "T");
        // Saves a picture of the page when the environment variable names a folder; otherwise the
        // dialog is never shown.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            tabs.setCurrentWidget(page);
            dialog.resize(640, 480);
            dialog.show();
            QApplication::processEvents();
            dialog.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("DefaultNamesPage.png"));
        }
    }
    EXPECT_EQ(Pattern(1), "[material] [materialBasedId]");
}

}  // namespace
}  // namespace mw::gui

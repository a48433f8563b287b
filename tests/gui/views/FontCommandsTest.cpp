/*
 * Applies font and colour commands through a view to a text box and a task, then reads the result
 * from their properties, the text box's character format and the undo text. The fixture registers
 * the actions, creates both objects in a transaction and makes its view the window's current one;
 * the destructor undoes the registrations before the members go. The state of an action is read
 * after a call to UpdateFontActions, which carries the selection's formats over to the actions.
 */
#include <memory>
#include <vector>

#include <QAction>
#include <QColor>
#include <QTextCharFormat>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestView.h"
#include "domain/TaskTestUtils.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/FontCommands.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Color.h"

namespace mw::gui {
namespace {

using test::TestView;

// One list for registering the actions and for checking that an empty selection disables them, so
// an id added here is covered by both.
constexpr const char* kFontActions[] = {"Bold", "Italic", "Underline", "FontFamily", "FontSize", "FontColor",
                                        "ObjectColor"};

class FontCommandsTest : public test::GuiTest {
protected:
    FontCommandsTest() : view(presentation::GanttViewSettings::GetStaticClassId())
    {
        for (const char* id : kFontActions) {
            auto action = std::make_unique<QAction>(QString::fromLatin1(id));
            // QAction ignores setChecked unless it is checkable, and the tests read the checked
            // state of Bold and Italic.
            action->setCheckable(true);
            ActionManager::GetInstance()->Register(QString::fromLatin1(id), action.get(), QStringLiteral("Global"));
            // The fixture keeps ownership while the manager got the bare pointer. Moving the
            // unique_ptr does not move the QAction, so that pointer stays good.
            actions.push_back(std::move(action));
        }
        ContextManager::Instance().AddContext(QStringLiteral("FontCommandsTest"));
        InTransaction([&] {
            // Only the middle word is bold, which gives the tests a text of mixed weight to start
            // from.
            textBox = &domain::test::Create<presentation::TextBox>(std::string("<p>Haul <b>road</b> closed</p>"), 0.0,
                                                                   0.0, 100, 40, *GetSettings()->ganttViewSettings());
            task = &domain::test::Create<domain::Task>(*Project().rootTask());
        });
        Window().SetCurrentView(&view);
    }
    // The body runs before the members are destroyed, so the window lets go of the view and the
    // manager of the actions while both still exist.
    ~FontCommandsTest() override
    {
        Window().SetCurrentView(nullptr);
        ContextManager::Instance().RemoveContext(QStringLiteral("FontCommandsTest"));
        ActionManager::GetInstance()->Clear();
    }
    QAction* Action(const char* id) const { return ActionManager::GetInstance()->GetAction(QString::fromLatin1(id)); }

    TestView view;
    std::vector<std::unique_ptr<QAction>> actions;
    presentation::TextBox* textBox = nullptr;
    domain::Task* task = nullptr;
};

TEST_F(FontCommandsTest, BoldOnAMixedSelectionIsOneStep)
{
    // The two kinds keep their format differently: the text box within its HTML, the task in a
    // property of its own.
    view.SetSelection({textBox, task});
    view.SetFontBold(true);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Change font bold"));
    EXPECT_EQ(GetPropertyValue<bool>(*task, QStringLiteral("fontBold")), std::optional<bool>(true));
    // 700 is the bold weight of QFont. A format without a weight would give 0, so this also shows
    // that the whole text now shares one weight.
    EXPECT_EQ(GetTextBoxCharFormat(*textBox).intProperty(QTextFormat::FontWeight), 700);
    // Setting a format may rewrite the markup, so only the words are looked for.
    EXPECT_NE(textBox->text().find("Haul"), std::string::npos);
    // A single undo has to restore both objects; the text box gets its exact HTML back, with the
    // one bold word.
    Doc().Undo();
    EXPECT_EQ(textBox->text(), "<p>Haul <b>road</b> closed</p>");
    // A task without a value counts as not bold.
    EXPECT_FALSE(GetPropertyValue<bool>(*task, QStringLiteral("fontBold")).value_or(false));
}

TEST_F(FontCommandsTest, FormatsReachEveryCharacterOfATextBox)
{
    view.SetSelection({textBox});
    view.SetFontUnderline(true);
    view.SetFontSize(14);
    view.SetFontFamily(QStringLiteral("DejaVu Serif"));
    view.SetFontColor(QColor(200, 10, 20));
    // Read after all four commands, so a command that dropped the format set by an earlier one
    // would show.
    QTextCharFormat format = GetTextBoxCharFormat(*textBox);
    EXPECT_TRUE(format.fontUnderline());
    EXPECT_EQ(format.doubleProperty(QTextFormat::FontPointSize), 14.0);
    EXPECT_EQ(format.property(QTextFormat::FontFamilies).toStringList(), QStringList{QStringLiteral("DejaVu Serif")});
    EXPECT_EQ(format.foreground().color(), QColor(200, 10, 20));
    view.SetFontUnderline(false);
    EXPECT_FALSE(GetTextBoxCharFormat(*textBox).fontUnderline());
    // The fill colour is a property of the text box; its text stays as it is.
    const std::string html = textBox->text();
    view.SetFillColor(QColor(1, 2, 3, 4));
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Change fill color"));
    EXPECT_EQ(textBox->text(), html);
    const auto color = GetPropertyValue<serialization::Color>(*textBox, QStringLiteral("color"));
    ASSERT_TRUE(color.has_value());
    // The comparison includes the alpha: rgba() packs it first, so this colour is 0x04010203.
    EXPECT_EQ(color->GetValue(), QColor(1, 2, 3, 4).rgba());
}

TEST_F(FontCommandsTest, ActionsFollowTheFirstObject)
{
    view.SetSelection({textBox});
    view.UpdateFontActions();
    EXPECT_TRUE(Action("Bold")->isEnabled());
    // One bold word among others is not enough to check the action; after SetFontBold covers the
    // whole text it is checked.
    EXPECT_FALSE(Action("Bold")->isChecked());
    view.SetFontBold(true);
    view.SetFontSize(11);
    view.UpdateFontActions();
    EXPECT_TRUE(Action("Bold")->isChecked());
    // The size and the colour travel in the action's data, since a checked state cannot hold them.
    EXPECT_EQ(Action("FontSize")->data().toInt(), 11);

    // The task replaces the text box as the first object, so the size must change from 11 to 12.
    view.SetSelection({task});
    view.SetFontSize(12);
    view.SetFontItalic(true);
    view.SetFontColor(QColor(Qt::red));
    view.UpdateFontActions();
    EXPECT_TRUE(Action("FontSize")->isEnabled());
    EXPECT_EQ(Action("FontSize")->data().toInt(), 12);
    EXPECT_TRUE(Action("Italic")->isChecked());
    EXPECT_EQ(Action("FontColor")->data().value<QColor>(), QColor(Qt::red));
    // A task takes its font family from the presentation defaults, so the family is offered.
    EXPECT_TRUE(GetPropertyValue(*task, QStringLiteral("fontFamily"), nullptr).has_value());
    EXPECT_TRUE(Action("FontFamily")->isEnabled());
}

TEST_F(FontCommandsTest, AnEmptySelectionDisablesEveryFontActionAndChangesNothing)
{
    view.ResetSelection();
    view.UpdateFontActions();
    for (const char* id : kFontActions) {
        EXPECT_FALSE(Action(id)->isEnabled()) << id;
    }
    const std::string html = textBox->text();
    // Taken before the command, and possibly without a value; the comparison below holds in either
    // case.
    const std::optional<int> size = GetPropertyValue<int>(*task, QStringLiteral("fontSize"));
    view.SetFontSize(30);
    EXPECT_EQ(textBox->text(), html);
    EXPECT_EQ(GetPropertyValue<int>(*task, QStringLiteral("fontSize")), size);
    // Had the size been 30 from the start, the unchanged value above would prove nothing.
    EXPECT_NE(size, std::optional<int>(30));
}

}  // namespace
}  // namespace mw::gui

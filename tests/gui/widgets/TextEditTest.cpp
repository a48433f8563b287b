/*
 * Drives the text editor in its single-line, multi-line and rich forms, and the object editor that
 * writes what is typed into a property. The first tests build a bare TextEdit and work through its
 * child widgets, cursor and insert methods, then read the result back with GetText or from the
 * document. The later ones type real key events into an ObjectTextEdit and compare both the
 * property and the history head. Dialogs are modal, so their answers are installed before the call
 * that opens them. Changes the tests make themselves are committed before the head is noted, so
 * only the editor's own steps are counted.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ObjectTextEdit.h"
#include "gui/widgets/TextEdit.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"
#include "signals/Signal.h"

namespace mw::gui {
namespace {

class TextEditTest : public test::GuiTest {
protected:
    // Reads the item data, which holds the bracketed key, not the label the user sees. The order
    // of the box is kept because one test compares the leading entries by position.
    static std::vector<QString> GetKeys(const TextEdit& edit)
    {
        std::vector<QString> keys;
        QComboBox* fields = edit.GetFieldsComboBox();
        for (int i = 0; i < fields->count(); ++i) {
            keys.push_back(fields->itemData(i).toString());
        }
        return keys;
    }

    // Searches all descendants for an exact text match and gives null when there is none, so
    // callers must assert the result before using it.
    static QAction* FindAction(const TextEdit& edit, const QString& text)
    {
        for (QAction* action : edit.findChildren<QAction*>()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }

    /// The anchors of the rich editor's document: target and shown text.
    static std::vector<std::pair<QString, QString>> GetAnchors(const TextEdit& edit)
    {
        std::vector<std::pair<QString, QString>> anchors;
        // A fragment is a run of characters with one format. A link whose text mixes formats would
        // therefore give several entries, while a plain link gives exactly one.
        for (QTextBlock block = edit.GetTextEdit()->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isAnchor()) {
                    anchors.emplace_back(it.fragment().charFormat().anchorHref(), it.fragment().text());
                }
            }
        }
        return anchors;
    }

    // The task is created and named in its own transaction. Callers take the history head
    // afterwards, so this step never counts among the editor's steps.
    domain::Task& MakeTask()
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(Project());
            task->NotifyCreated();
            task->name.Set("Cut");
        });
        return *task;
    }
};

TEST_F(TextEditTest, FieldsListTheDocumentKeysOnlyWithoutAClass)
{
    const TextEdit document(TextEdit::RichText);
    const std::vector<QString> keys = GetKeys(document);
    const std::vector<QString> documentKeys = {"[page]", "[pages]", "[view]", "[filter]", "[file]",
                                               "[path]", "[date]",  "[time]", "[savedate]"};
    // Must stop the test on failure: the next check reads nine entries from the start and would
    // run past the end of a shorter list.
    ASSERT_GT(keys.size(), documentKeys.size());
    EXPECT_EQ(std::vector<QString>(keys.begin(), keys.begin() + 9), documentKeys);
    EXPECT_NE(std::find(keys.begin(), keys.end(), QStringLiteral("[name]")), keys.end());

    const TextEdit task(TextEdit::SingleLine, domain::Task::GetStaticClassId());
    const std::vector<QString> taskKeys = GetKeys(task);
    ASSERT_FALSE(taskKeys.empty());
    EXPECT_EQ(std::find(taskKeys.begin(), taskKeys.end(), QStringLiteral("[page]")), taskKeys.end());
    // Paths through references, and only those with display texts.
    EXPECT_NE(std::find(taskKeys.begin(), taskKeys.end(), QStringLiteral("[material.name]")), taskKeys.end());
    for (const QString& key : taskKeys) {
        // Strips the brackets before the lookup: "[material.name]" has 15 characters, so 13 are
        // taken from index 1, giving "material.name".
        EXPECT_NE(PropertyManager::GetInstance().FindPropertyText(key.mid(1, key.size() - 2)), nullptr)
            << key.toStdString();
    }
}

TEST_F(TextEditTest, InsertReplacesTheSelectionByTheBareKeyInEveryForm)
{
    for (const TextEdit::Type type : {TextEdit::SingleLine, TextEdit::MultiLine, TextEdit::RichText}) {
        TextEdit edit(QStringLiteral("cut here"), type, domain::Task::GetStaticClassId());
        QComboBox* fields = edit.GetFieldsComboBox();
        // Selected by key, not by index, so the test does not depend on where the class places the
        // field in the list.
        fields->setCurrentIndex(fields->findData(QStringLiteral("[name]")));
        if (QLineEdit* line = edit.GetLineEdit()) {
            // Start and length: four characters from index 4 are "here". The branch below selects
            // the same word by its two end positions, 4 and 8.
            line->setSelection(4, 4);
        } else {
            QTextCursor cursor = edit.GetTextEdit()->textCursor();
            cursor.setPosition(4);
            cursor.setPosition(8, QTextCursor::KeepAnchor);
            // textCursor() returns a copy, so the selection has no effect on the editor until the
            // cursor is set back.
            edit.GetTextEdit()->setTextCursor(cursor);
        }
        edit.InsertField();
        const QString plain = edit.GetLineEdit() ? edit.GetLineEdit()->text() : edit.GetTextEdit()->toPlainText();
        EXPECT_EQ(plain, QStringLiteral("cut [name]")) << type;
    }
}

TEST_F(TextEditTest, AnEmptiedRichEditorReadsEmpty)
{
    TextEdit edit(QStringLiteral("<p><b>bold</b></p>"), TextEdit::RichText);
    EXPECT_TRUE(edit.GetText().contains(QStringLiteral("bold")));
    edit.GetTextEdit()->selectAll();
    edit.GetTextEdit()->textCursor().removeSelectedText();
    // An empty QTextDocument still produces a page of markup as HTML, so the whole text is
    // compared: the rich form must report nothing at all once its content is gone.
    EXPECT_EQ(edit.GetText(), QString());
    // Outside the rich form, tags are ordinary characters and come back unchanged.
    TextEdit plain(QStringLiteral("<b>x</b>"), TextEdit::MultiLine);
    EXPECT_EQ(plain.GetText(), QStringLiteral("<b>x</b>"));
}

TEST_F(TextEditTest, SizeBoxReadsCommaDecimalsAndIgnoresNoSize)
{
    TextEdit edit(QStringLiteral("text"), TextEdit::RichText);
    // Taken by position among the editor's combo boxes; adding or reordering one there changes
    // which box this is.
    auto* size = edit.findChildren<QComboBox*>().at(1);
    edit.GetTextEdit()->selectAll();
    size->setCurrentText(QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(edit.GetTextEdit()->currentCharFormat().fontPointSize(), 12.5);
    // "0" is a number but no usable size, and "big" is no number. Both must leave the 12.5 from
    // the step before in place, so the order of the steps matters.
    for (const char* text : {"0", "big"}) {
        size->setCurrentText(QString::fromLatin1(text));
        EXPECT_DOUBLE_EQ(edit.GetTextEdit()->currentCharFormat().fontPointSize(), 12.5) << text;
    }
}

TEST_F(TextEditTest, BoldShowsCheckedOnlyForWeightSevenHundred)
{
    TextEdit edit(QStringLiteral("<p><span style=\"font-weight:700\">bold</span> "
                                 "<span style=\"font-weight:600\">semi</span> plain</p>"),
                  TextEdit::RichText);
    QAction* bold = FindAction(edit, QStringLiteral("Bold"));
    ASSERT_NE(bold, nullptr);
    // The plain text is "bold semi plain": 2 lies in "bold", 7 in "semi" and 13 in "plain". The
    // checked case comes first, so the next position also shows that the action is switched off
    // again.
    const std::pair<int, bool> positions[] = {{2, true}, {7, false}, {13, false}};
    for (const auto& [position, checked] : positions) {
        QTextCursor cursor = edit.GetTextEdit()->textCursor();
        cursor.setPosition(position);
        edit.GetTextEdit()->setTextCursor(cursor);
        EXPECT_EQ(bold->isChecked(), checked) << position;
    }
    // Following the cursor changed nothing in the text.
    EXPECT_TRUE(edit.GetText().contains(QStringLiteral("font-weight:600")));
}

TEST_F(TextEditTest, LinksAreEscapedEncodedAndOnlyForWebAndMail)
{
    struct Case {
        QString name;
        QString link;
        /// Empty when the link is refused.
        QString href;
        // Text the anchor must show. With an empty name the link itself is shown, as in the first
        // case.
        QString shown;
    };
    // The name is shown literally even when it looks like markup, and a quote in the link must
    // become %22 so that it cannot end the href attribute. The ampersand in the first link must
    // come back single, not as an entity.
    const Case cases[] = {
        {"", "https://example.org/a?b=1&c=2", "https://example.org/a?b=1&c=2", "https://example.org/a?b=1&c=2"},
        {"<b>Site</b>", "http://example.org/\"onmouseover=x", "http://example.org/%22onmouseover=x", "<b>Site</b>"},
        {"Mail", "mailto:site@example.org", "mailto:site@example.org", "Mail"},
        {"Run", "javascript:alert(1)", "", ""},
        {"Local", "file:///etc/passwd", "", ""},
        {"Nothing", "", "", ""},
    };
    for (const Case& c : cases) {
        TextEdit edit(TextEdit::RichText);
        QString refusal;
        test::ModalAnswerer answerer([&](QWidget& modal) {
            // QMessageBox is itself a QDialog, so it has to be tested before the general dialog
            // branch. Its text is kept as proof that the link was refused.
            if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                refusal = box->text();
                box->accept();
                return true;
            }
            auto* dialog = qobject_cast<QDialog*>(&modal);
            if (dialog == nullptr || dialog->windowTitle() != QStringLiteral("Insert Link")) {
                return false;
            }
            const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
            // The fields are told apart by order only: the name first, then the link.
            edits.at(0)->setText(c.name);
            edits.at(1)->setText(c.link);
            dialog->accept();
            return true;
        });
        edit.InsertLink();
        const auto anchors = GetAnchors(edit);
        if (c.href.isEmpty()) {
            EXPECT_TRUE(anchors.empty()) << c.link.toStdString();
            EXPECT_FALSE(refusal.isEmpty()) << c.link.toStdString();
        } else {
            // Guards the access to anchors[0] below; a failure ends the whole test, not just this
            // case.
            ASSERT_EQ(anchors.size(), 1u) << c.link.toStdString();
            EXPECT_EQ(anchors[0].first, c.href);
            EXPECT_EQ(anchors[0].second, c.shown);
            EXPECT_TRUE(refusal.isEmpty());
        }
    }
}

TEST_F(TextEditTest, AnImageGoesInAsADataUrl)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("picture.png"));
    QImage(3, 3, QImage::Format_RGB32).save(picture);
    TextEdit edit(TextEdit::RichText);
    test::AnswerNextFileDialog([&](QFileDialog& dialog) { test::ChooseFile(dialog, picture); });
    edit.InsertImage();
    const QString html = edit.GetText();
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"data:image/png;base64,"))) << html.toStdString();
    // The text must not refer to the file, which disappears with the temporary folder.
    EXPECT_FALSE(html.contains(picture));
}

TEST_F(TextEditTest, ObjectEditorStoresEachKeystrokeAsAStepAndUpdateTextNone)
{
    domain::Task& task = MakeTask();
    // Created without a parent widget, so the test owns the editor through the pointer.
    std::unique_ptr<QWidget> widget(
        CreateObjectTextEdit(&task, QStringLiteral("comment"), TextEdit::MultiLine, task.GetClassId(), nullptr));
    auto* edit = dynamic_cast<ObjectTextEdit*>(widget.get());
    ASSERT_NE(edit, nullptr);
    const serialization::Snapshot* head = &History().GetHead();
    QTest::keyClicks(edit->GetTextEdit(), QStringLiteral("abc"));
    EXPECT_EQ(task.comment(), "abc");
    const serialization::Snapshot* step = &History().GetHead();
    // Walks back from the newest step: "c", "b", "a", then the old head. Reaching the old head
    // early fails inside the loop, and a fourth step fails the check after it.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(step, head);
        EXPECT_EQ(step->GetMessage(), "Changed: Comment");
        step = step->GetParent();
    }
    EXPECT_EQ(step, head);

    // Changes the property behind the editor's back; the head is noted only after this commit.
    InTransaction([&] { task.comment.Set("elsewhere"); });
    const serialization::Snapshot* before = &History().GetHead();
    edit->UpdateText();
    EXPECT_EQ(edit->GetText(), QStringLiteral("elsewhere"));
    // Refreshing the editor sets its text, which must not be taken for typing and stored as
    // another step.
    EXPECT_EQ(&History().GetHead(), before);

    // No editor for a property that holds no text.
    EXPECT_EQ(CreateObjectTextEdit(&task, QStringLiteral("duration"), TextEdit::SingleLine, {}, nullptr), nullptr);
}

TEST_F(TextEditTest, ObjectEditorOfAPresentationPropertyShowsItsDefaultUntilTheFirstChange)
{
    // The project's name patterns are presentation properties: the project has none of
    // its own until one is first changed.
    ASSERT_EQ(Project().FindProperty("defaultHaulName"), nullptr);
    std::unique_ptr<QWidget> widget(CreateObjectTextEdit(&Project(), QStringLiteral("defaultHaulName"),
                                                         TextEdit::SingleLine, {}, nullptr));
    auto* edit = dynamic_cast<ObjectTextEdit*>(widget.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetText(), QString::fromUtf8("[source] \u2192 [destination]"));
    // Moves the cursor to the end without selecting, so the key appends to the shown default
    // instead of replacing it.
    edit->GetLineEdit()->end(false);
    QTest::keyClicks(edit->GetLineEdit(), QStringLiteral("!"));
    // The first change stores the whole shown text, default included, not just the typed
    // character.
    EXPECT_EQ(Project().GetPropertyValue<std::string>("defaultHaulName", {}), "[source] \u2192 [destination]!");
    EXPECT_EQ(History().GetHead().GetMessage(), "Changed: Default haul name");
    // A presentation property that holds no text gives no editor either.
    EXPECT_EQ(CreateObjectTextEdit(&Project(), QStringLiteral("decimalPlaces"), TextEdit::SingleLine, {}, nullptr),
              nullptr);
}

TEST_F(TextEditTest, ARefusedValueIsReportedAndRolledBackTheTextStays)
{
    domain::Task& task = MakeTask();
    ObjectTextEdit edit(&task, QStringLiteral("comment"), TextEdit::SingleLine, task.GetClassId(), &Window());
    signals::Observer refuser;
    // While connected, this makes every commit fail, so it is installed only after MakeTask has
    // committed its own change.
    History().GetPreCommitSignal().Connect(
        refuser, [] { MW_THROW(domain::Exception(domain::ExceptionCode::NEGATIVE)); });
    const serialization::Snapshot* head = &History().GetHead();
    QTest::keyClicks(edit.GetLineEdit(), QStringLiteral("x"));
    // Disconnected right after the one key press, so that later commits are not refused too.
    History().GetPreCommitSignal().Disconnect(refuser);
    EXPECT_EQ(&History().GetHead(), head);
    EXPECT_EQ(task.comment(), "");
    // The property is back to empty, yet the editor keeps "x", so the user does not lose what was
    // typed.
    EXPECT_EQ(edit.GetText(), QStringLiteral("x"));
    EXPECT_EQ(test::TakeMessageBoxTexts(Window()).size(), 1u);
}

}  // namespace
}  // namespace mw::gui

/*
 * Checks the hooks through which an object combo box and the views open a modal properties dialog.
 * The fixture installs the hooks and clears them again, as they live outside it. A test queues its
 * answer with AnswerDialog first and then triggers the dialog, since that call returns only after
 * the dialog has closed. Afterwards it compares the project, the head of the history and the
 * recorded title.
 */
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/views/ViewDialogs.h"
#include "gui/widgets/ObjectComboBox.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

class ObjectDialogHookTest : public test::GuiTest {
protected:
    ObjectDialogHookTest() { InstallObjectDialogHooks(); }
    ~ObjectDialogHookTest() override
    {
        // Both hooks would outlive the fixture, so a later test in the same process would find
        // them still installed.
        ObjectComboBox::SetNewObjectHook({});
        GetViewDialogs().objectDialog = {};
    }

    /// Answers the next modal dialog once it is shown; records its title.
    void AnswerDialog(bool accept)
    {
        // The zero timer fires in the event loop that the modal dialog runs, so this has to be
        // queued before the call that opens the dialog.
        QTimer::singleShot(0, [this, accept] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves just this lambda; the test itself goes on.
            ASSERT_NE(dialog, nullptr);
            m_title = dialog->windowTitle();
            accept ? dialog->accept() : dialog->reject();
        });
    }

    QString m_title;
    const serialization::ClassIdType m_material = domain::Material::GetStaticClassId();
};

TEST_F(ObjectDialogHookTest, ACreationEntryMakesTheObjectAndShowsItsDialog)
{
    ASSERT_TRUE(ObjectComboBox::HasNewObjectHook());
    ObjectComboBox box({m_material}, ObjectComboBox::AllowNew, {});
    QSignalSpy created(&box, &ObjectComboBox::ObjectCreated);
    const auto before = Project().GetMaterials().size();
    AnswerDialog(true);
    // The creation entry is the last one. Choosing it runs the hook, so the dialog has been
    // answered by the time this returns.
    box.setCurrentIndex(box.count() - 1);
    EXPECT_EQ(Project().GetMaterials().size(), before + 1);
    ASSERT_NE(box.GetCurrentObject(), nullptr);
    EXPECT_EQ(m_title, QString::fromStdString(box.GetCurrentObject()->GetName()) + " Properties");
    EXPECT_EQ(box.GetCurrentObject()->GetClassId(), m_material);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(History().GetHead().GetMessage(), "New " + GetClassName(m_material, false).toStdString());
}

TEST_F(ObjectDialogHookTest, ACancelledDialogTakesTheNewObjectBack)
{
    ObjectComboBox box({m_material}, ObjectComboBox::AllowNew, {});
    const auto before = Project().GetMaterials().size();
    // Held as a copy, so that it can be compared after the history has changed.
    const std::string head = History().GetHead().GetMessage();
    AnswerDialog(false);
    // The cancellation ends in the box: nothing is thrown through Qt's frames.
    EXPECT_NO_THROW(box.setCurrentIndex(box.count() - 1));
    EXPECT_EQ(Project().GetMaterials().size(), before);
    EXPECT_EQ(History().GetHead().GetMessage(), head);
}

TEST_F(ObjectDialogHookTest, ThePropertiesCommandOpensTheDialogOnTheObject)
{
    ASSERT_TRUE(GetViewDialogs().objectDialog);
    AnswerDialog(true);
    GetViewDialogs().objectDialog(Project(), nullptr);
    EXPECT_EQ(m_title, QString::fromStdString(Project().GetName()) + " Properties");
}

}  // namespace
}  // namespace mw::gui

#include <clocale>
#include <cstring>

#include <QApplication>
#include <QWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "common/TemporaryHome.h"

#include "document/DocumentHelper.h"
#include "geometry/CoordinateSystemManager.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/services/ContextManager.h"
#include "presentation/RegisterClasses.h"

namespace {

/// Every test starts as the program does: no window of an earlier test shown or active, and
/// no context but those of the focus. A box that a test left open would otherwise hold the
/// focus, and with it the contexts, of the next.
class CleanStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->hide();
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                widget->hide();
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Qt takes the modifiers of the last key event QTest sent for those held down, and a
        // click of Ctrl+Z leaves Ctrl so: the next test's clicks would arrive as Ctrl+clicks
        // (a click into a tree toggles its item instead of selecting it). A release without
        // modifiers lets them go.
        if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
            QWidget sink;
            QTest::keyRelease(&sink, Qt::Key_Control);
        }
        mw::gui::ContextManager& contexts = mw::gui::ContextManager::Instance();
        const mw::gui::ContextSet active = contexts.GetActiveContexts();
        for (const QString& name : active) {
            if (name != QLatin1String("Global")) {
                contexts.RemoveContext(name);
            }
        }
    }
    /// Runs before the result is printed, so that the test it belongs to fails.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (const int dropped = mw::gui::test::DropPendingFileDialogAnswers(); dropped > 0) {
            ADD_FAILURE() << dropped << " file dialog answer(s) found no file dialog";
        }
        // QTest keeps the buttons it pressed for every later event it sends: a press left
        // without its release turns the pointer moves of the tests after it into drags.
        if (QTestPrivate::qtestMouseButtons != Qt::NoButton) {
            ADD_FAILURE() << "the test left mouse button(s) "
                          << QTestPrivate::qtestMouseButtons.toInt() << " pressed";
            QTestPrivate::qtestMouseButtons = Qt::NoButton;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt takes the C library locale from the environment on Unix; so does the suite, so
    // that number text that follows the locale fails it under LC_ALL=de_DE.
    std::setlocale(LC_ALL, "");
    // A child process of the document tests shares the folders of its parent.
    if (argc >= 2 && std::strcmp(argv[1], mw::gui::test::kDocumentHelperOption) == 0) {
        QStandardPaths::setTestModeEnabled(true);
        QApplication application(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tellvarin Oy Ab"));
        QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
        mw::presentation::RegisterClasses();
        mw::gui::RegisterMetaTypes();
    mw::geometry::CoordinateSystemManager::SetDataFilePath(MW_PROJ_DATABASE);
        return mw::gui::test::RunDocumentHelper(argc, argv);
    }
    // Settings and data folders of the run stay in a folder of its own.
    QTemporaryDir home;
    // Local sockets named without a folder, such as the office-data server's, live in the
    // temporary folder: the run's own keeps them from those of other runs. It lies beside
    // the home folder, not in it: there the file dialog tests were seen to miss answers.
    QTemporaryDir temporary;
    // Qt's test mode keeps settings under the home folder's ".qttest".
    mw::test::UseTemporaryHome(home);
    qputenv("TMPDIR", temporary.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    // Widgets need the application object before anything else; the persistent classes
    // are registered once, as the program's start does.
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tellvarin Oy Ab"));
    QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
    mw::presentation::RegisterClasses();
    mw::gui::RegisterMetaTypes();
    mw::geometry::CoordinateSystemManager::SetDataFilePath(MW_PROJ_DATABASE);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanStart);
    return RUN_ALL_TESTS();
}

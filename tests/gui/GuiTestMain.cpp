#include <clocale>
#include <cstring>

#include <QApplication>
#include <QWidget>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/TemporaryHome.h"

#include "document/DocumentHelper.h"
#include "geometry/CoordinateSystemManager.h"
#include "gui/foundation/CustomTypes.h"
#include "presentation/RegisterClasses.h"

namespace {

/// Windows an earlier test left open would keep the focus and the active window, which
/// decide the active contexts and where keys go: each test starts with none shown.
class HideLeftoverWindows : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                widget->hide();
            }
        }
        QApplication::processEvents();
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
    // Qt's test mode keeps settings under the home folder's ".qttest".
    mw::test::UseTemporaryHome(home);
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
    ::testing::UnitTest::GetInstance()->listeners().Append(new HideLeftoverWindows);
    return RUN_ALL_TESTS();
}

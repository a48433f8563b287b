#include <clocale>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/TemporaryHome.h"

#include "geometry/CoordinateSystemManager.h"
#include "gui/foundation/CustomTypes.h"
#include "importexport/Hooks.h"
#include "importexport/projects/RegisterClasses.h"
#include "presentation/RegisterClasses.h"

int main(int argc, char** argv)
{
    // Number text follows the locale of the environment, as in the program.
    std::setlocale(LC_ALL, "");
    // Settings, lock and auto-save files of the run stay in a folder of its own.
    QTemporaryDir home;
    mw::test::UseTemporaryHome(home);
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tellvarin Oy Ab"));
    QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
    mw::presentation::RegisterClasses();
    mw::importexport::RegisterClasses();
    mw::gui::RegisterMetaTypes();
    mw::geometry::CoordinateSystemManager::SetDataFilePath(MW_PROJ_DATABASE);
    mw::importexport::InstallDocumentHooks();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

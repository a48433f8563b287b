#include <clocale>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/TemporaryHome.h"

#include "geometry/CoordinateSystemManager.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/shell/Application.h"
#include "gui/shell/Logging.h"
#include "presentation/RegisterClasses.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    // Settings, logs and the single-instance guard of the run stay in folders of its own: the
    // guard lies in the runtime folder, so parallel runs do not meet.
    QTemporaryDir home;
    mw::test::UseTemporaryHome(home);
    QTemporaryDir temporary;
    qputenv("TMPDIR", temporary.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    mw::gui::Application application(argc, argv, false);
    mw::gui::SetLogLevel(2);
    mw::presentation::RegisterClasses();
    mw::gui::RegisterMetaTypes();
    mw::geometry::CoordinateSystemManager::SetDataFilePath(MW_PROJ_DATABASE);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

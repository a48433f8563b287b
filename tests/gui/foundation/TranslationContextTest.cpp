#include <QCoreApplication>
#include <QProcess>
#include <QTranslator>

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/HaulChecker.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/HaulStatusTranslator.h"
#include "gui/foundation/UnitTranslator.h"

namespace mw::gui {
namespace {

// The class and haul-status texts are translated once, when their tables are first built; this
// runs in a fresh copy of the program (started by CatalogueTranslatesEveryContext), so that the
// catalogue is installed before that as the main window does.
TEST(TranslationContextHelper, TextsInTheInstalledLanguage)
{
    if (qEnvironmentVariableIsEmpty("MW_TEST_TRANSLATION_CATALOGUE")) {
        GTEST_SKIP() << "run by another test";
    }
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral("foundation_fi"), QStringLiteral(MW_GUI_TEST_QM_DIR)));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));

    const ClassIdType task = boost::uuids::string_generator()("5b3a000f-0674-57e0-8456-d15af1877117");
    EXPECT_EQ(GetClassName(task, false), QStringLiteral("Tehtävä"));
    EXPECT_EQ(GetClassName(task, true), QStringLiteral("Tehtävät"));
    EXPECT_EQ(GetClassName(ClassIdType{}, false), QStringLiteral("Tuntematon"));
    EXPECT_EQ(HaulStatusTranslator::GetInstance().GetString(domain::HaulStatus::NoRoute), QStringLiteral("Ei reittiä"));
    EXPECT_EQ(UnitTranslator::GetInstance().GetString(utils::Unit::m), QStringLiteral("metri"));
    EXPECT_EQ(FormatManager::GetFilter(FormatManager::AllFiles), QStringLiteral("Kaikki tiedostot (*.*)"));
    // The product word goes into the translated pattern as it is.
    EXPECT_EQ(FormatManager::GetFilter(FormatManager::Project),
              QStringLiteral("Marlowen-tiedostot (*.mwproj *.kpq *.wzj)"));
    // A text the catalogue lacks stays in the source language.
    EXPECT_EQ(FormatManager::GetFilter(FormatManager::Pdf), QStringLiteral("PDF files (*.pdf)"));
    QCoreApplication::removeTranslator(&translator);
}

TEST(TranslationContextTest, CatalogueTranslatesEveryContext)
{
    QProcess process;
    QProcessEnvironment environment = test::ChildTestEnvironment();
    environment.insert(QStringLiteral("MW_TEST_TRANSLATION_CATALOGUE"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=TranslationContextHelper.*")});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
}  // namespace mw::gui

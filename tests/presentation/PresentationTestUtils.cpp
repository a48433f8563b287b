/*
 * Builds the presentation settings on top of the domain fixture, inside a transaction, so that a
 * test body starts with a project whose settings exist.
 */
#include "PresentationTestUtils.h"

#include "domain/project/Project.h"
#include "presentation/RegisterClasses.h"
#include "presentation/views/Settings.h"
#include "utils/Exception.h"

namespace mw::presentation::test {

detail::PresentationClassesRegistered::PresentationClassesRegistered()
{
    presentation::RegisterClasses();
}

PresentationTest::PresentationTest()
{
    m_settings = InTransaction(
        [this] {
            auto* settings = new Settings(GetProject());
            settings->NotifyCreated();
            return settings;
        },
        "new settings");
}

PresentationTest::~PresentationTest() = default;

Settings& PresentationTest::GetSettings(domain::Project& project)
{
    Settings* settings = FindSettings(project);
    ASSERT(settings != nullptr);
    return *settings;
}

// The result belongs to the project read back; m_settings isn't changed and still refers to the
// first one.
Settings& PresentationTest::RoundTripSettings()
{
    return GetSettings(RoundTrip());
}

}  // namespace mw::presentation::test

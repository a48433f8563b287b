#pragma once

#include <exception>
#include <string>
#include <utility>

#include "DomainTestUtils.h"

namespace mw::presentation {
class Settings;
}

namespace mw::presentation::test {

namespace detail {
/// Registers the presentation classes; a base of the fixture listed before the domain
/// fixture, so that it runs before any object is made.
struct PresentationClassesRegistered {
    PresentationClassesRegistered();
};
}  // namespace detail

/// Makes an object of class `T` and tells it that it was created, as the object factory does.
template <class T, class... A>
T* Create(A&&... arguments)
{
    auto* object = new T(std::forward<A>(arguments)...);
    object->NotifyCreated();
    return object;
}

/// The domain fixture with every presentation class registered and the project's
/// presentation settings created (with all their owned objects) in a committed
/// transaction.
class PresentationTest : private detail::PresentationClassesRegistered, public domain::test::DomainTest {
protected:
    PresentationTest();
    ~PresentationTest() override;

    /// The presentation settings of the fixture's project.
    Settings& GetSettings() noexcept { return *m_settings; }

    /// The presentation settings of any project (its first child that is a Settings);
    /// fails the internal check when there is none.
    static Settings& GetSettings(domain::Project& project);

    /// Saves, reopens and returns the settings of the project read back.
    Settings& RoundTripSettings();

private:
    Settings* m_settings = nullptr;
};

}  // namespace mw::presentation::test

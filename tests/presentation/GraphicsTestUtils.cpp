#include "GraphicsTestUtils.h"

// Qt's keyword macros (signals, slots) must come after our headers.
#include <QCoreApplication>
#include <QGuiApplication>

namespace mw::presentation::test {

void GraphicsTest::EnsureGuiApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "test_presentation";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}

}  // namespace mw::presentation::test

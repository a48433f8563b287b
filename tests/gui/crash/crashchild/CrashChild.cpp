// Starts crash capture in the crash folder given first, then ends by the way given second:
// segv, bus, ill, fpe, abrt, trap, exception, term or exit.
#include <QCoreApplication>
#include <QJsonObject>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "gui/crash/CrashCapture.h"

namespace {

// The null store below is the crash under test: the undefined-behaviour checker must let it
// reach the signal handler.
__attribute__((no_sanitize("undefined"))) void Crash(const char* how)
{
    if (std::strcmp(how, "segv") == 0) {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (std::strcmp(how, "abrt") == 0) {
        std::abort();
    } else if (std::strcmp(how, "exception") == 0) {
        throw std::runtime_error("password=hunter2 at /home/someone/file");
    }
    const struct {
        const char* name;
        int signal;
    } raised[] = {{"bus", SIGBUS}, {"ill", SIGILL}, {"fpe", SIGFPE}, {"trap", SIGTRAP}, {"term", SIGTERM}, {"int", SIGINT}};
    for (const auto& entry : raised) {
        if (std::strcmp(how, entry.name) == 0) {
            std::raise(entry.signal);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 2;
    }
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3+test"));
    QJsonObject defaults = mw::gui::MakeCrashEventDefaults();
    // Tags with a planted secret, as a test crash of the suite carries them.
    defaults.insert("tags", QJsonObject{{"synthetic", "true"},
                                        {"commit", "abc"},
                                        {"probe_id", "https://user:pw@example.com/?token=t0psecret"}});
    const mw::gui::CrashCapture capture = mw::gui::InitializeCrashCapture(QString::fromLocal8Bit(argv[1]), defaults);
    if (!capture.IsStarted()) {
        return 3;
    }
    Crash(argv[2]);
    return 0;
}

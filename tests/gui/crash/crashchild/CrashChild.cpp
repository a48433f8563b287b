// Starts crash capture in the crash folder given first, then ends by the way given second:
// segv, bus, ill, fpe, abrt, trap, exception, term or exit, or by a stack overflow on a thread
// of its own: thread-overflow (std::thread), qthread-overflow or pool-overflow (the global
// thread pool).
#include <QCoreApplication>
#include <QJsonObject>
#include <QThread>
#include <QThreadPool>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

#include "gui/crash/CrashCapture.h"

namespace {

/// Never reached in practice: the overflow ends the recursion long before.
volatile unsigned g_depth = std::numeric_limits<unsigned>::max();

/// Recurses with a page of stack per call until the stack is gone.
__attribute__((noinline)) unsigned Overflow(unsigned depth)
{
    volatile char page[4096];
    page[0] = static_cast<char>(depth);
    if (depth == 0) {
        return page[0];
    }
    return Overflow(depth - 1) + static_cast<unsigned char>(page[depth % sizeof page]);
}

void OverflowOnAThread(const char* how)
{
    const auto overflow = [] { Overflow(g_depth); };
    if (std::strcmp(how, "thread-overflow") == 0) {
        std::thread(overflow).join();
    } else if (std::strcmp(how, "qthread-overflow") == 0) {
        QThread* thread = QThread::create(overflow);
        thread->start();
        thread->wait();
    } else if (std::strcmp(how, "pool-overflow") == 0) {
        QThreadPool::globalInstance()->start(overflow);
        QThreadPool::globalInstance()->waitForDone();
    }
}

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
    OverflowOnAThread(argv[2]);
    return 0;
}

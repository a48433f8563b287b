// Alternate signal stacks for every thread of the program. A thread that overflows its stack
// can only run the crash handler on a stack of its own, and new threads start without one:
// pthread_create is wrapped here, so that each thread std::thread, QThread, the thread pools or
// OpenMP start gives itself one first and frees it when it ends. Under a sanitizer, whose own
// wrapper of pthread_create gives each thread such a stack, the sanitizer's stays alone.

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include "platform/CrashHandler.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MW_SANITIZER_WRAPS_THREADS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MW_SANITIZER_WRAPS_THREADS 1
#endif
#endif

namespace mw::platform {

namespace {

/// Room for the crash handler and the unwinder, with plenty to spare; pages are only taken
/// when touched.
constexpr std::size_t kSignalStackSize = 128 * 1024;

pthread_key_t g_signalStackKey;
bool g_haveSignalStackKey = false;
pthread_once_t g_signalStackOnce = PTHREAD_ONCE_INIT;

std::size_t GuardSize()
{
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

/// Ends the thread's signal stack when the thread ends (a key's destructor runs on return
/// from the thread's function and on pthread_exit alike).
void FreeSignalStack(void* mapping)
{
    const std::size_t guard = GuardSize();
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(mapping) + guard) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        if (sigaltstack(&off, nullptr) != 0) {
            return;
        }
    }
    munmap(mapping, guard + kSignalStackSize);
}

void InitializeSignalStacks()
{
    g_haveSignalStackKey = pthread_key_create(&g_signalStackKey, &FreeSignalStack) == 0;
}

}  // namespace

bool InstallSignalStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0) {
        return false;
    }
    // A stack set up before (a sanitizer's, say) serves as well and stays its owner's.
    if ((current.ss_flags & SS_DISABLE) == 0) {
        return true;
    }
    const std::size_t guard = GuardSize();
    void* mapping = mmap(nullptr, guard + kSignalStackSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) {
        return false;
    }
    // A handler that ran out of its stack faults on the guard page instead of writing over
    // whatever lies below.
    mprotect(mapping, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + guard;
    stack.ss_size = kSignalStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(mapping, guard + kSignalStackSize);
        return false;
    }
    pthread_once(&g_signalStackOnce, &InitializeSignalStacks);
    if (g_haveSignalStackKey) {
        pthread_setspecific(g_signalStackKey, mapping);
    }
    return true;
}

}  // namespace mw::platform

#ifndef MW_SANITIZER_WRAPS_THREADS

namespace {

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateThread g_createThread = nullptr;
pthread_once_t g_createThreadOnce = PTHREAD_ONCE_INIT;

void FindCreateThread()
{
    g_createThread = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
}

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* StartWithSignalStack(void* argument)
{
    const ThreadStart start = *static_cast<ThreadStart*>(argument);
    std::free(argument);
    mw::platform::InstallSignalStack();
    return start.routine(start.argument);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept
{
    pthread_once(&g_createThreadOnce, &FindCreateThread);
    if (g_createThread == nullptr) {
        return EAGAIN;
    }
    auto* start = static_cast<ThreadStart*>(std::malloc(sizeof(ThreadStart)));
    if (start == nullptr) {
        return EAGAIN;
    }
    start->routine = routine;
    start->argument = argument;
    const int result = g_createThread(thread, attributes, &StartWithSignalStack, start);
    if (result != 0) {
        std::free(start);
    }
    return result;
}

#endif

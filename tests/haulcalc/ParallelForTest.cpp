/*
 * Runs ParallelFor on four threads with chosen indices failing and checks which error reaches the
 * caller and how often each index ran. The error must be that of the lowest failing index,
 * whichever thread failed first, so that the outcome does not depend on timing.
 */
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <omp.h>

#include "haulcalc/ParallelFor.h"

namespace mw::haulcalc::test {
namespace {

TEST(ParallelForTest, RaisesTheFirstFailureAfterRunningEveryIndexBeforeIt)
{
    // A slow index fails only after the later ones have failed on the other threads.
    struct Case {
        int count;
        std::set<int> failing;
        int slow;
        std::string expected;  // empty: no error
    };
    // In the last case index 1 sleeps for 50 ms, so 10, 11 and 12 can fail well before it; its
    // error must still win.
    const Case cases[] = {
        {0, {}, -1, ""},
        {50, {}, -1, ""},
        {50, {0}, -1, "0"},
        {50, {37, 3, 20}, -1, "3"},
        {50, {49}, -1, "49"},
        {50, {1, 10, 11, 12}, 1, "1"},
    };
    const int threads = omp_get_max_threads();
    omp_set_num_threads(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Several threads count at once, hence the atomics.
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.count));
        std::string raised;
        try {
            ParallelFor(c.count, [&](int index) {
                ++runs[static_cast<std::size_t>(index)];
                if (index == c.slow) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                if (c.failing.count(index) != 0) {
                    throw std::runtime_error(std::to_string(index));
                }
            });
        } catch (const std::runtime_error& error) {
            raised = error.what();
        }
        EXPECT_EQ(raised, c.expected);
        // The set is ordered, so its first element is the lowest failure: 3 for {37, 3, 20}.
        const int first = c.failing.empty() ? c.count : *c.failing.begin();
        for (int index = 0; index < c.count; ++index) {
            const int count = runs[static_cast<std::size_t>(index)].load();
            if (index <= first) {
                EXPECT_EQ(count, 1) << index;
            } else {
                // Indices past the failure may be skipped or may already have run, but not twice.
                EXPECT_LE(count, 1) << index;
            }
        }
    }
    omp_set_num_threads(threads);
}

}  // namespace
}  // namespace mw::haulcalc::test

/*
 * Runs the body for each index in parallel and holds exceptions back until the threads have
 * joined, since none may leave an OpenMP region.
 */
#include "haulcalc/ParallelFor.h"

#include <atomic>
#include <exception>
#include <vector>

namespace mw::haulcalc {

void ParallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 0) {
        return;
    }
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
    std::atomic<int> firstFailure{count};
#pragma omp parallel for schedule(dynamic)
    for (int index = 0; index < count; ++index) {
        if (index > firstFailure.load(std::memory_order_relaxed)) {
            continue;
        }
        try {
            body(index);
        } catch (...) {
            failures[static_cast<std::size_t>(index)] = std::current_exception();
            int first = firstFailure.load();
            // A failed exchange reloads first, so the mark only moves down: if 7 fails and then 3,
            // it ends at 3, and indices below it still run.
            while (index < first && !firstFailure.compare_exchange_weak(first, index)) {
            }
        }
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

}  // namespace mw::haulcalc

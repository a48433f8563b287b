/*
 * Throws on the first haul value that breaks a rule and returns silently when distance, quantity
 * and times all hold.
 */
#include "domain/locations/HaulChecks.h"

#include <cmath>
#include <stdexcept>

#include "date/Date.h"
#include "domain/core/Exception.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

void CheckHaulQuantityAndTiming(double quantity, double distance, const date::Date& startTime,
                                const date::Date& finishTime)
{
    // Non-finite numbers are refused with the code of the check they would otherwise slip through.
    if (!std::isfinite(distance) || distance < 0.0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    if (!std::isfinite(quantity) || utils::IsLessOrEqual(quantity, 0.0)) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
    }
    // Both times or neither must be valid, which lets the next test look at the start alone.
    if (startTime.IsValid() != finishTime.IsValid()) {
        MW_THROW(std::runtime_error("Invalid timing"));
    }
    // Equal start and finish pass, and a haul without times skips the comparison.
    if (startTime.IsValid() && finishTime < startTime) {
        MW_THROW(Exception(ExceptionCode::BEGIN_TIME_GREATER_THAN_END_TIME));
    }
}

}  // namespace mw::domain

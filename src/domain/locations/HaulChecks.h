#pragma once

namespace mw::date {
class Date;
}

namespace mw::domain {

/// The checks every kind of haul makes on its amount, distance and span of time, in their
/// fixed order: distance, quantity, then timing. Throws on the first one that fails.
void CheckHaulQuantityAndTiming(double quantity, double distance, const date::Date& startTime,
                                const date::Date& finishTime);

}  // namespace mw::domain

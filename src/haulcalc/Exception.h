#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <boost/describe/enum.hpp>

#include "utils/Exception.h"

namespace mw::haulcalc {

/// Why a haul calculation was refused before it changed anything. Numbered from 0.
enum class ExceptionCode : int {
    /// The candidate hauls would take more memory than the calculation may use.
    CANDIDATE_BUDGET = 0,
};
BOOST_DESCRIBE_ENUM(ExceptionCode, CANDIDATE_BUDGET)

/// The exception of the haul calculation. A refusal for the memory budget carries the
/// candidate hauls of the run, the most that fit, and the coarsest station resolution
/// needed for them to fit.
class Exception : public mw::utils::BaseException<Exception, ExceptionCode> {
public:
    explicit Exception(ExceptionCode code) : BaseException(code) {}
    Exception(double candidates, std::size_t budget, std::optional<double> fittingResolution);

    /// The enumerator's name; a value outside the enumeration fails the internal check "false".
    static std::string MakeMessage(ExceptionCode code);

    /// The candidate hauls estimated before the search, or counted when it stopped.
    double GetCandidates() const noexcept { return m_candidates; }
    /// The candidate hauls that the memory budget allows.
    std::size_t GetBudget() const noexcept { return m_budget; }
    /// The finest of the usual station resolutions above the run's at which every group
    /// fits; none when even the coarsest does not.
    const std::optional<double>& GetFittingResolution() const noexcept { return m_fittingResolution; }

private:
    double m_candidates = 0.0;
    std::size_t m_budget = 0;
    std::optional<double> m_fittingResolution;
};

}  // namespace mw::haulcalc

#include "haulcalc/Exception.h"

#include "utils/Enum.h"

namespace mw::haulcalc {

Exception::Exception(double candidates, std::size_t budget, std::optional<double> fittingResolution)
    : BaseException(ExceptionCode::CANDIDATE_BUDGET),
      m_candidates(candidates),
      m_budget(budget),
      m_fittingResolution(fittingResolution)
{
}

std::string Exception::MakeMessage(ExceptionCode code)
{
    // Checked here so that the failure names this function as its throw site.
    if (!mw::utils::GetEnumeratorName(code)) {
        ASSERT(false);
    }
    return mw::utils::MakeEnumMessage(code);
}

}  // namespace mw::haulcalc

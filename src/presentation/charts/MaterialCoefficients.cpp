/*
 * Merges an older material key on restore; one erase suffices because null keys cannot repeat.
 */
#include "presentation/charts/MaterialCoefficients.h"

#include "serialization/Memento.h"

namespace mw::presentation {

void RestoreOlderMaterials(serialization::Memento& memento, MaterialCoefficientMap& materials)
{
    memento.Get("materialTypes", materials);
    materials.erase(nullptr);
}

}  // namespace mw::presentation

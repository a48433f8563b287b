#pragma once

#include <string>

#include "DomainTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"

namespace mw::haulcalc::test {

/// A project with the materials of a small earthworks job: sand dug in cuts, placed in
/// fills (1 m3 of cut sand fills 0.8 m3), refined 1:1 into gravel by a crusher, gravel
/// placed in its own fills.
class HaulcalcTest : public domain::test::DomainTest {
protected:
    HaulcalcTest()
    {
        InTransaction([this] {
            sand = MakeMaterial("sand");
            sandFill = MakeMaterial("sand fill");
            gravel = MakeMaterial("gravel");
            gravelFill = MakeMaterial("gravel fill");
            crusher = MakeMaterial("crusher");
            sandFill->AddOrUpdateSource(*sand, 0.8);
            gravelFill->AddOrUpdateSource(*gravel, 1.0);
            crusher->AddOrUpdateSource(*sand, 1.0);
            crusher->AddOrUpdateRefining(*sand, *gravel, 1.0);
        });
    }

    domain::Material* MakeMaterial(const std::string& name)
    {
        auto* material = new domain::Material(GetProject());
        material->NotifyCreated();
        material->name.Set(name);
        return material;
    }

    domain::Material* sand = nullptr;
    domain::Material* sandFill = nullptr;
    domain::Material* gravel = nullptr;
    domain::Material* gravelFill = nullptr;
    domain::Material* crusher = nullptr;
};

}  // namespace mw::haulcalc::test

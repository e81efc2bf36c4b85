#pragma once
// The registry of the core services tests, linked in place of the library's table: the real core
// services, proxy, scheduler and texture id manager, logged stand-ins for the other services, and
// a step at which creation or initialisation fails.

#include <string>
#include <vector>

#include "scx/foundation/result_code.h"

namespace scx {
class CoreServicesInterface;
}

namespace core_services_testing {

// What the core services create, in their order; SceneGraphInit is the scene graph's Initialize.
enum class Step {
    None,
    Scheduler,
    SceneGraph,
    SceneGraphInit,
    TextureManager,
    DataBlockQueue,
    ImageTools,
    LanguageTools,
    TextureIdManager,
};

struct Script {
    Step failing = Step::None;
    scx::ResultCode failure = scx::ResultOutOfMemory;
    // "+name" when a stand-in is made, "~name" when it is destroyed, "name.Initialize" when the
    // scene graph is initialised.
    std::vector<std::string> log;
    // What the scene graph stand-in was initialised with, while it lives.
    scx::CoreServicesInterface* sceneGraphCoreServices = nullptr;
};

Script& TheScript();
// A fresh script whose `step` fails with `failure`.
void FailAt(Step step, scx::ResultCode failure);

}  // namespace core_services_testing

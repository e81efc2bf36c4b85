#pragma once
// CSCXModelGroup: a set of models and the simulation step over them. A step places every model at
// the start and end of a time interval, finds the pairs that come too close during it, lets each
// pair compute its contact, reports the contacts in time order to a receiver and moves the models
// to their end positions.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/scheduler_managers.h"

namespace scx {

class ModelPairListInterface;
class NodeInterface;

// What the scheduler hands to Step; times in the scheduler's clock units.
struct ProximityStep {
    ComponentBase* owner;  // the scheduler
    ProximityReceiver* receiver;
    uint32_t endTime;
    uint32_t startTime;
    uint32_t spare;
};

class ModelGroupInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("B03ABA07-8C7D-41F9-87A0-A14505B2A120");
    // A second id the group answers with the same face.
    static constexpr ComponentGuid kAlternateIid = MakeGuid("D5F167E9-5422-484B-94D2-0D32479C66C0");

    // Models whose proximity parameters exist and are enabled.
    virtual uint32_t CountEnabled() = 0;
    // ResultOk for a non-null argument.
    virtual ResultCode CheckPointer(void* pointer) = 0;
    // Every model's world matrix becomes its parameters' end transform.
    virtual ResultCode CaptureTransforms() = 0;
    // Adds a pair with its computed contact for every two models that come too close between the
    // two times.
    virtual ResultCode DetectPairs(ModelPairListInterface* list, float startTime, float endTime) = 0;
    // The end transforms become the start transforms and the local matrices of models with a
    // parent; unprepared parameters are prepared.
    virtual ResultCode CommitTransforms() = 0;
    // Borrows the array of model nodes (it must stay valid while the group works on it).
    // ResultNotDefined for count 0 (stored even then).
    virtual ResultCode SetModels(NodeInterface* const* models, uint32_t count) = 0;
    virtual ResultCode Step(const ProximityStep* step) = 0;

protected:
    ~ModelGroupInterface() = default;
};

class CSCXModelGroup final : public Component<CSCXModelGroup, ModelGroupInterface> {
public:
    void* ExtraFace(const ComponentGuid& id);

    uint32_t CountEnabled() override;
    ResultCode CheckPointer(void* pointer) override { return pointer ? ResultOk : ResultInvalidPointer; }
    ResultCode CaptureTransforms() override;
    ResultCode DetectPairs(ModelPairListInterface* list, float startTime, float endTime) override;
    ResultCode CommitTransforms() override;
    ResultCode SetModels(NodeInterface* const* models, uint32_t count) override;
    ResultCode Step(const ProximityStep* step) override;

private:
    // The pair list the receiver keeps, made and handed to it on the first step.
    static ResultCode ReceiverPairList(ProximityReceiver& receiver, ModelPairListInterface** out);
    // Every model's resource at full resolution.
    ResultCode UseFullResolution();
    // Reports the pairs in contact-time order and empties the list; after a failure the rest are
    // removed unreported.
    static ResultCode ReportPairs(ModelPairListInterface& list, ProximityReceiver& receiver);

    uint32_t modelCount_ = 0;
    NodeInterface* const* models_ = nullptr;  // borrowed model nodes
};

// Registry factory of CSCXModelGroup.
ResultCode CreateModelGroup(const ComponentGuid* interfaceId, void** out);

}  // namespace scx

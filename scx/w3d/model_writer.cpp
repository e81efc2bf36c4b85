/*
 * Keeps one encoder per added resource and takes a block from each in rotation. AddEntry makes the
 * encoder and, when its chain is a model resource alone, also lists it for the threads; the next
 * GetNextBlock encodes that list, if it holds two or more, before it serves anything. The cursor
 * moves on after a block is handed out, and once it reaches the end Sweep drops the finished
 * encoders and a new round begins. Initialize has to come first, as AddEntry and GetNextBlock
 * refuse to work without the core services.
 */
#include "scx/w3d/model_writer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/start_thread.h"
#include "scx/scene/model_resource.h"

namespace scx {

CSCXWriterModel::~CSCXWriterModel() {
    ReleaseAndClear(coreServices_);
    for (uint32_t i = 0; i < count_; ++i) encoders_[i]->Release();
}

ResultCode CSCXWriterModel::Initialize(CoreServicesInterface* coreServices) {
    if (!coreServices) return ResultInvalidPointer;
    if (coreServices_) return ResultAlreadyInitialized;
    coreServices->AddRef();
    coreServices_ = coreServices;
    return ResultOk;
}

ResultCode CSCXWriterModel::AddEntry(ComponentBase* resource, const TextString* name) {
    if (!coreServices_) return ResultNotInitialized;
    if (!resource) return ResultInvalidPointer;
    ModifierInterface* chain = nullptr;
    ResultCode result = resource->QueryInterface(&ModifierInterface::kIid, reinterpret_cast<void**>(&chain));
    if (Failed(result)) return result;
    ModifierEncoderInterface* encoder = nullptr;
    result = MakeEncoder(chain, name, &encoder);
    const bool alone = Succeeded(result) && StandsAlone(chain);
    chain->Release();
    // Append takes over the reference MakeEncoder returned and gives it back itself when the list
    // cannot grow, so the encoder is not released here.
    if (Succeeded(result)) result = Append(encoder);
    // Without room in the list the model is encoded at its turn.
    if (Succeeded(result) && alone && (aloneCount_ < alone_.Size() || alone_.Grow(uint64_t(aloneCount_) + kGrowth)))
        alone_[aloneCount_++] = encoder;
    return result;
}

bool CSCXWriterModel::StandsAlone(ModifierInterface* chain) {
    ModelResourceInterface* resource = nullptr;
    if (Failed(chain->QueryInterface(&ModelResourceInterface::kIid, reinterpret_cast<void**>(&resource)))) return false;
    resource->Release();
    ModifierInterface* next = chain->GetNextModifier();
    if (!next) return true;
    next->Release();
    return false;
}

void CSCXWriterModel::EncodeSideBySide() {
    // The list is emptied before the work starts, so later calls return at once until AddEntry
    // lists more. Its pointers hold no references of their own; they stay valid because Sweep,
    // which releases encoders, runs only after this.
    const uint32_t count = std::exchange(aloneCount_, 0);
    if (count < 2) return;  // one model is encoded at its turn
    std::atomic<uint32_t> next{0};
    auto work = [&] {
        for (uint32_t i; (i = next.fetch_add(1)) < count;) {
            const CoreShare share;
            // The result is not looked at: the encoder keeps a failure and answers it from its own
            // GetNextBlock.
            alone_[i]->EncodeAll();
        }
    };
    std::vector<std::thread> threads;
    try {
        // The calling thread works too, hence the minus one: 4 cores and 6 models start 3 threads.
        // An unknown core count comes as 0, is taken as 1 and leaves all the work to the caller.
        const uint32_t wanted = std::min(std::max(std::thread::hardware_concurrency(), 1u), count) - 1;
        for (uint32_t t = 0; t < wanted; ++t) threads.emplace_back(work);
    } catch (const std::exception&) {
        // Fewer threads encode; this one always does.
    }
    work();
    // The threads use this function's locals by reference, so they must end before it returns.
    for (std::thread& thread : threads) thread.join();
}

ResultCode CSCXWriterModel::MakeEncoder(ModifierInterface* chain, const TextString* name,
                                        ModifierEncoderInterface** out) const {
    ModifierEncoderInterface* encoder = nullptr;
    ResultCode result = CreateComponent(clsid::CSCXModifierEncoder, &encoder);
    if (Failed(result)) return result;
    result = encoder->SetModifierChain(chain, name);
    if (Succeeded(result) && precisionFactorSet_) result = encoder->SetPrecisionFactor(precisionFactor_);
    if (Failed(result)) {
        encoder->Release();
        return result;
    }
    *out = encoder;
    return ResultOk;
}

ResultCode CSCXWriterModel::Append(ModifierEncoderInterface* encoder) {
    if (count_ == encoders_.Size() && !encoders_.Grow(uint64_t(count_) + kGrowth)) {
        encoder->Release();
        return ResultOutOfMemory;
    }
    encoders_[count_++] = encoder;
    return ResultOk;
}

ResultCode CSCXWriterModel::Sweep() {
    ResultCode result = ResultOk;
    uint32_t kept = 0;
    // The order of the rest is kept: with A, B and C where only B is finished, C moves to slot 1,
    // slot 2 is cleared and the count becomes 2.
    for (uint32_t i = 0; i < count_; ++i) {
        uint32_t finished = 0;
        if (Succeeded(result)) result = encoders_[i]->IsFinished(&finished);
        if (Succeeded(result) && finished) encoders_[i]->Release();
        else encoders_[kept++] = encoders_[i];
    }
    for (uint32_t i = kept; i < count_; ++i) encoders_[i] = nullptr;
    count_ = kept;
    return result;
}

ResultCode CSCXWriterModel::GetNextBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    if (!coreServices_) return ResultNotInitialized;
    EncodeSideBySide();
    // A turn passes over the finished encoders; they are dropped when the round ends.
    for (uint32_t finished = 1; finished;) {
        if (cursor_ >= count_) {
            const ResultCode swept = Sweep();
            cursor_ = 0;
            if (count_ == 0) return ResultWriterDone;
            if (Failed(swept)) return swept;
        }
        const ResultCode result = encoders_[cursor_]->IsFinished(&finished);
        if (Failed(result)) return result;
        if (finished) ++cursor_;
    }
    const ResultCode result = encoders_[cursor_]->GetNextBlock(out);
    // A failure leaves the cursor in place, so the next call asks the same encoder again.
    if (Succeeded(result)) ++cursor_;
    return result;
}

ResultCode CSCXWriterModel::SetPrecisionFactor(uint32_t value) {
    precisionFactor_ = value;
    // Tells a factor of 0 that was set from none set at all, where the encoders keep their own
    // default.
    precisionFactorSet_ = true;
    return ResultOk;
}

ResultCode CSCXWriterModel::GetPrecisionFactor(uint32_t* out) { return CopyOut(out, precisionFactor_); }

ResultCode CreateWriterModel(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterModel>(interfaceId, out);
}

}  // namespace scx

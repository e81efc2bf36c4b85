#include "exporter/model_compile_pass.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "exporter/host_hierarchy.h"
#include "exporter/host_slots.h"
#include "exporter/progress_reporter.h"
#include "exporter/sibling_bones.h"
#include "hvx_elements.h"
#include "platform/win32/memory_status.h"
#include "scx/foundation/start_thread.h"

using halvex::HostElement;
using scx::ResultCode;

namespace {

// What the host counts of the object's polygons before its model is prepared.
int32_t HostPolygons(const HostElement* object) { return ObjectTagCount(object, halvex::kTypePolygonTag); }

// Whether the walk builds a model of the object (see ConvertPolygonObject).
bool BuiltAsModel(const HostElement* object, bool converted) {
    return converted && ElementType(object) == halvex::kTypePolygonObject && HostPolygons(object) > 0;
}

// The faces the models compiling at once may hold between them (or the one model, when it has more),
// so that compiling side by side does not multiply the memory a large scene needs: at most
// 1,000,000, and no more than a quarter of the machine's memory holds while they compile.
constexpr uint64_t kMostFacesAtOnce = 1000000;
constexpr uint64_t kBytesPerCompilingFace = 1024;

uint64_t FacesAtOnce() {
    static const uint64_t faces = [] {
        const uint64_t memory = win32::PhysicalMemoryBytes();
        if (memory == 0) return kMostFacesAtOnce;
        return std::clamp<uint64_t>(memory / 4 / kBytesPerCompilingFace, 1, kMostFacesAtOnce);
    }();
    return faces;
}

// Hands the models prepared on the host's thread to the threads that compile them, in order.
class CompileQueue {
public:
    CompileQueue(ModelCompilation* const* models, uint32_t count, const scx::PRMParams& params)
        : models_(models), count_(count), params_(params) {
        compiledOrder_.Allocate(count);  // without room FinishCompiled leaves every model to the end
    }
    ~CompileQueue() {
        for (uint32_t m = 0; reserved_ && m < count_; ++m)
            if (reserved_[m]) scx::CoreShare::Give();
    }

    // The models are prepared one after another; the first ones to compile would start threads of
    // their own while cores are free and leave none to the models of their size prepared after
    // them, which then finish last. Each model of at least half the largest one's polygons keeps a
    // core from now on, up to one per compiling thread; smaller models keep none, so that a large
    // model keeps its threads beside them.
    void ReserveCores(uint32_t threads) {
        reserved_.reset(new (std::nothrow) bool[count_]());
        if (!reserved_) return;
        int32_t largest = 0;
        for (uint32_t m = 0; m < count_; ++m) largest = std::max(largest, Polygons(m));
        for (uint32_t m = 0, kept = 0; m < count_ && kept < threads; ++m) {
            if (int64_t(Polygons(m)) * 2 < largest || !scx::CoreShare::TryTake()) continue;
            reserved_[m] = true;
            ++kept;
        }
    }

    // The next model is prepared.
    void Add() {
        {
            std::lock_guard lock(mutex_);
            ++prepared_;
        }
        work_.notify_one();
    }
    // No model follows.
    void Close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        work_.notify_all();
    }

    // A compiling thread: compiles prepared models until the queue is closed and empty. A thread
    // that finishes a model looks for the next one itself; another is woken only for a model that
    // may compile beside the one just taken, so that the threads do not all wake for every model.
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return Takeable() || Drained(); });
            if (Drained()) return;
            const uint32_t taken = taken_++;
            ModelCompilation* model = models_[taken];
            facesCompiling_ += model->Faces();
            if (Takeable()) work_.notify_one();
            const bool reserved = reserved_ && reserved_[taken];
            if (reserved) reserved_[taken] = false;
            lock.unlock();
            {
                const scx::CoreShare share;
                if (reserved) scx::CoreShare::Give();  // the core kept for the model is its share now
                model->Compile(params_, true);
            }
            lock.lock();
            facesCompiling_ -= model->Faces();
            if (compiledOrder_.Size()) compiledOrder_[compiled_] = taken;
            ++compiled_;
            done_.notify_all();
        }
    }

    // Waits until fewer than `limit` prepared models are still to compile, showing the share of
    // all the models compiled meanwhile.
    void WaitBelow(uint32_t limit) {
        std::unique_lock lock(mutex_);
        while (prepared_ - compiled_ >= limit) {
            if (done_.wait_for(lock, std::chrono::milliseconds(250)) == std::cv_status::timeout) ShowShare();
        }
    }

    // Finishes, on the host's thread, the models compiled since the last call, so that no more of
    // their compilers are kept than are compiling (without room to note the order, the caller
    // finishes them all at the end).
    void FinishCompiled() {
        uint32_t compiled = 0;
        {
            std::lock_guard lock(mutex_);
            compiled = compiled_;
        }
        for (; compiledOrder_.Size() && finished_ < compiled; ++finished_) models_[compiledOrder_[finished_]]->Finish();
    }

private:
    int32_t Polygons(uint32_t m) const { return HostPolygons(models_[m]->Object()); }
    bool Drained() const { return closed_ && taken_ == prepared_; }
    bool Takeable() const { return taken_ < prepared_ && Fits(*models_[taken_]); }
    bool Fits(const ModelCompilation& model) const {
        return facesCompiling_ == 0 || facesCompiling_ + model.Faces() <= FacesAtOnce();
    }

    void ShowShare() const {
        ProgressReporter* progress = ExportProgress();
        if (!progress) return;
        float share = 0;
        for (uint32_t m = 0; m < count_; ++m) share += models_[m]->Share();
        progress->ShowFraction(share / float(count_) * 100.0f);
    }

    ModelCompilation* const* models_;
    const uint32_t count_;
    const scx::PRMParams params_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    uint32_t prepared_ = 0;
    uint32_t taken_ = 0;
    uint32_t compiled_ = 0;
    uint64_t facesCompiling_ = 0;
    scx::HostArray<uint32_t> compiledOrder_;  // the models in the order they were compiled
    uint32_t finished_ = 0;                   // of compiledOrder_, finished on the host's thread
    std::unique_ptr<bool[]> reserved_;  // per model: a core is kept for it
    bool closed_ = false;
};

// The models in the order they are prepared and compiled: the largest first, so that no large model
// starts last and compiles alone at the end (in the walk's order when there is no room to sort).
scx::HostArray<ModelCompilation*> LargestFirst(ModelCompilation* const* models, uint32_t count) {
    struct Sized {
        int32_t polygons;
        ModelCompilation* model;
    };
    scx::HostArray<Sized> sized;
    scx::HostArray<ModelCompilation*> order;
    if (!sized.Allocate(count) || !order.Allocate(count)) return order;
    for (uint32_t m = 0; m < count; ++m)
        sized[m] = {HostPolygons(models[m]->Object()), models[m]};
    std::stable_sort(sized.Data(), sized.Data() + count,
                     [](const Sized& a, const Sized& b) { return a.polygons > b.polygons; });
    for (uint32_t m = 0; m < count; ++m) order[m] = sized[m].model;
    return order;
}

}  // namespace

ModelCompilePass::~ModelCompilePass() {
    for (uint32_t m = 0; m < size_; ++m) delete models_[m];
}

ResultCode ModelCompilePass::Run(const ConversionContext& context, HostElement* const* roots, const bool* inherited,
                                 uint32_t count) {
    bool collected = true;
    for (uint32_t r = 0; r < count && collected; ++r) collected = Collect(roots[r], inherited[r]);
    if (collected && size_ > 1) {
        CompileSideBySide(context);
        return scx::ResultOk;
    }
    for (uint32_t m = 0; m < size_; ++m) delete models_[m];
    size_ = 0;
    return collected ? scx::ResultOk : scx::ResultOutOfMemory;
}

bool ModelCompilePass::Collect(HostElement* first, bool inherited) {
    // What the children of an object get: whether it is converted, and the bones among them.
    struct Below {
        bool converted;
        SiblingBones bones;
    };
    return WalkHostHierarchy(first, Below{inherited, SiblingBones(first)},
                             [this](HostElement* object, const Below& level, Below& below) {
        below.converted = ConversionFlag(nullptr, object, level.converted);
        below.bones = SiblingBones(hvx::ListNode::FirstChild(object));
        if (!BuiltAsModel(object, below.converted) || level.bones.FirstBone(object)) return true;
        if (size_ == models_.Size() && !models_.Grow(std::max(16u, 2 * size_))) return false;
        models_[size_] = new ModelCompilation(object);
        if (!models_[size_]) return false;
        ++size_;
        return true;
    });
}

void ModelCompilePass::CompileSideBySide(const ConversionContext& context) {
    scx::HostArray<ModelCompilation*> order = LargestFirst(models_.Data(), size_);
    ModelCompilation* const* models = order.Size() ? order.Data() : models_.Data();
    CompileQueue queue(models, size_, context.meshParams);
    const uint32_t wanted = std::clamp(std::thread::hardware_concurrency(), 1u, size_);
    std::unique_ptr<std::thread[]> threads(new (std::nothrow) std::thread[wanted]);
    uint32_t started = 0;
    try {
        for (; threads && started < wanted; ++started) threads[started] = std::thread([&queue] { queue.Work(); });
    } catch (const std::system_error&) {
        // Fewer threads compile; with none, this thread does.
    }
    queue.ReserveCores(started);
    for (uint32_t m = 0; m < size_; ++m) {
        queue.WaitBelow(started + 1);
        queue.FinishCompiled();
        models[m]->Prepare(context);
        if (started == 0) {
            models[m]->Compile(context.meshParams, false);
            models[m]->Finish();
        } else {
            queue.Add();
        }
    }
    queue.Close();
    for (uint32_t t = 0; t < started; ++t) threads[t].join();
    for (uint32_t m = 0; m < size_; ++m) models_[m]->Finish();
}

ModelCompilation* ModelCompilePass::Take(const HostElement* object) {
    for (uint32_t k = 0; k < size_; ++k) {
        const uint32_t m = (next_ + k) % size_;
        ModelCompilation* model = models_[m];
        if (!model || model->Object() != object) continue;
        models_[m] = nullptr;
        next_ = m + 1;
        return model;
    }
    return nullptr;
}

ModelCompilation* CompiledModel(const ConversionContext& context, HostElement* object, BoneSet* bones) {
    if (context.compiled && !bones)
        if (ModelCompilation* model = context.compiled->Take(object)) return model;
    auto* model = new ModelCompilation(object, bones);
    if (!model) return nullptr;
    model->Prepare(context);
    model->Compile(context.meshParams, false);
    model->Finish();
    return model;
}

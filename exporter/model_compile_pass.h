#pragma once
// The compile pass of a conversion: the models of the polygon objects the conversion walk will
// build compile side by side, on up to one thread per core, before the walk puts them into the
// scene in its own order. Objects with bones are left to the walk, which knows their bones. A model's compilation depends on nothing but its object, so every model
// comes out as it would compiled alone, and the file stays the same whatever the threads do.

#include <cstdint>

#include "exporter/conversion_context.h"
#include "exporter/model_compilation.h"
#include "scx/scene/host_array.h"

class ModelCompilePass {
public:
    ModelCompilePass() = default;
    ModelCompilePass(const ModelCompilePass&) = delete;
    ModelCompilePass& operator=(const ModelCompilePass&) = delete;
    ~ModelCompilePass();

    // Compiles the models of the converted objects in the sibling lists that begin at the `count`
    // roots, with their descendants, each converted as the walk decides from the objects' modes
    // below the inherited flag. A single model is left to the walk, which compiles it itself.
    // Answers ResultOutOfMemory when the pass cannot be set up; the walk then compiles every model.
    scx::ResultCode Run(const ConversionContext& context, halvex::HostElement* const* roots, const bool* inherited,
                        uint32_t count);

    // The compilation of the object, handed to the caller (who deletes it), or null when the pass
    // did not compile it.
    ModelCompilation* Take(const halvex::HostElement* object);

private:
    // Adds the models of the objects in the sibling list and below; false when memory is short.
    bool Collect(halvex::HostElement* first, bool inherited);
    void CompileSideBySide(const ConversionContext& context);

    scx::HostArray<ModelCompilation*> models_;  // in the walk's order
    uint32_t size_ = 0;                          // models collected
    uint32_t next_ = 0;                          // where the search for the next one taken starts
};

// The object's model: the compile pass's when it has one, else prepared and compiled now; an object
// with bones compiles now, with them.
ModelCompilation* CompiledModel(const ConversionContext& context, halvex::HostElement* object,
                                BoneSet* bones = nullptr);

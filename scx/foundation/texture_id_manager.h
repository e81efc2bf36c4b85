#pragma once
// CSCXTextureIdManager: the one source of the ids by which render layers know their textures. Ids
// start at 1 (0 means no texture); released ids are handed out again, the most recent first.

#include <cstdint>

#include "scx/foundation/block_ring.h"
#include "scx/foundation/component.h"
#include "scx/foundation/ref_list.h"

namespace scx {

// An object told of every id given back to the manager.
class TextureIdListener {
public:
    virtual void TextureIdReleased(uint32_t id) = 0;

protected:
    ~TextureIdListener() = default;
};

class TextureIdManagerInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("628D8E67-AC38-44D7-A764-09D5C6048B53");

    // The next id to use: the most recently released one, else a new one.
    virtual ResultCode GetNewId(uint32_t* out) = 0;
    // Gives an id back and tells every listener, in the order they were added; answers ResultOk.
    // An id that is already free (0, one never handed out, one released and not handed out since)
    // changes nothing, so no id is ever handed out twice.
    virtual ResultCode ReleaseId(uint32_t id) = 0;
    // Adds a listener (no reference is held); null: ResultInvalidPointer.
    virtual ResultCode AddListener(TextureIdListener* listener) = 0;
    // Removes a listener; answers ResultOk.
    virtual ResultCode RemoveListener(TextureIdListener* listener) = 0;

protected:
    ~TextureIdManagerInterface() = default;
};

class CSCXTextureIdManager final : public Component<CSCXTextureIdManager, TextureIdManagerInterface> {
public:
    CSCXTextureIdManager() { instance_ = this; }
    ~CSCXTextureIdManager() { instance_ = nullptr; }

    ResultCode GetNewId(uint32_t* out) override;
    ResultCode ReleaseId(uint32_t id) override;
    ResultCode AddListener(TextureIdListener* listener) override;
    ResultCode RemoveListener(TextureIdListener* listener) override;

    // The one instance, while anyone holds it.
    static inline CSCXTextureIdManager* instance_ = nullptr;

private:
    BlockRing<uint32_t> freeIds_;
    RefList listeners_;  // of TextureIdListener, not owned
    uint32_t nextId_ = 1;
};

// Registry factory of CSCXTextureIdManager: the one instance, made on the first request.
ResultCode CreateTextureIdManager(const ComponentGuid* interfaceId, void** out);

}  // namespace scx

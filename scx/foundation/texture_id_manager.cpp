#include "scx/foundation/texture_id_manager.h"

namespace scx {

ResultCode CSCXTextureIdManager::GetNewId(uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    if (!freeIds_.PopNewest(out)) *out = nextId_++;
    return ResultOk;
}

ResultCode CSCXTextureIdManager::ReleaseId(uint32_t id) {
    if (id != 0 && id < nextId_ && !freeIds_.Contains(id)) {
        // The latest id from the counter steps the counter back; any other is kept for reuse (an id
        // the ring has no memory to keep is simply never reused).
        if (id == nextId_ - 1)
            nextId_ = id;
        else
            freeIds_.Push(id);
    }
    RefListCursor cursor;
    listeners_.First(cursor);
    while (void* listener = listeners_.Next(cursor)) static_cast<TextureIdListener*>(listener)->TextureIdReleased(id);
    return ResultOk;
}

ResultCode CSCXTextureIdManager::AddListener(TextureIdListener* listener) {
    if (!listener) return ResultInvalidPointer;
    RefListCursor tail;
    listeners_.Last(tail);
    return listeners_.Insert(false, tail, listener) ? ResultOk : ResultOutOfMemory;
}

ResultCode CSCXTextureIdManager::RemoveListener(TextureIdListener* listener) {
    listeners_.RemoveData(listener);
    return ResultOk;
}

ResultCode CreateTextureIdManager(const ComponentGuid* interfaceId, void** out) {
    return CreateSingleInstance<CSCXTextureIdManager>(interfaceId, out);
}

}  // namespace scx

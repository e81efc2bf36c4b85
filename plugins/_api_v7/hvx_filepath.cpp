/*
 * Manages one host path per object, with a shared static empty path standing in when the host
 * supplies none. Destruct frees every handle but that shared one, and a moved-from object holds
 * null, which the methods test for before calling the host.
 */
#include "_api_v7/hvx_filepath.h"

#include <utility>

namespace hvx7 {
namespace {

namespace slot = v7::filepath;

v7::FilePathObject* OrEmpty(v7::FilePathObject* handle) {
    return handle ? handle : StaticEmpty<v7::FilePathObject>(v7::Family::kFilePath);
}

}  // namespace

FilePath::FilePath() : handle_(OrEmpty(HostSlot<slot::New>()())) {}

FilePath::FilePath(const String& text) : FilePath() {
    if (text.Handle()) HostSlot<slot::SetFromString>()(handle_, text.Handle());
}

FilePath::FilePath(const FilePath& other) : FilePath(other.handle_, false) {}

FilePath::FilePath(FilePath&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

// A null handle skips the clone and becomes the static empty path, whatever `take` says.
FilePath::FilePath(v7::FilePathObject* handle, bool take)
    : handle_(OrEmpty(handle && !take ? HostSlot<slot::Clone>()(handle) : handle)) {}

FilePath::~FilePath() { Destruct(); }

void FilePath::Destruct() {
    // The static empty path is shared by other objects, so freeing it here would break them.
    if (handle_ && handle_ != StaticEmpty<v7::FilePathObject>(v7::Family::kFilePath)) HostSlot<slot::Free>()(handle_);
    handle_ = nullptr;
}

FilePath& FilePath::operator=(const FilePath& other) {
    // Self-assignment must stop here, or Destruct would free the handle that is about to be
    // cloned. A moved-from source leaves the target unchanged.
    if (this == &other || !other.handle_) return *this;
    Destruct();
    handle_ = OrEmpty(HostSlot<slot::Clone>()(other.handle_));
    return *this;
}

String FilePath::ToString() const {
    v7::StringObject* text = handle_ ? HostSlot<slot::ToString>()(handle_) : nullptr;
    if (!text) return String();
    // The copy must be made before the host's string is freed in the next step.
    String copy(text, false);
    HostSlot<v7::string::Free>()(text);
    return copy;
}

FilePath FilePath::DirectoryPart() const {
    return FilePath(handle_ ? HostSlot<slot::DirectoryPart>()(handle_) : nullptr, true);
}

void FilePath::AppendComponent(const FilePath& component) {
    if (handle_ && component.handle_) HostSlot<slot::AppendComponent>()(handle_, component.handle_);
}

FilePath FilePathJoin(const FilePath& path, const FilePath& component) {
    FilePath joined(path);
    joined.AppendComponent(component);
    return joined;
}

FilePath PluginDirectory() { return FilePath(String(PluginPath())).DirectoryPart(); }

}  // namespace hvx7

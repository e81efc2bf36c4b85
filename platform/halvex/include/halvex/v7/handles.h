#pragma once
// Handles of the version-7 edition: host objects the plug-in only passes back to the host. Documents,
// objects, materials, tags and render settings are all list elements and share one handle type.

#include <cstdint>

namespace halvex::v7 {

struct StringObject;
struct ContainerObject;
struct FilePathObject;
struct BitmapObject;
struct FileObject;
struct SerialFileObject;
struct ChannelObject;
struct ChannelInterfaceObject;
struct DialogObject;
struct UserAreaObject;
struct ThreadObject;
struct ResourceObject;
struct ElementObject;

// The one callback the host calls with every dialog and user-area message.
using GuiCallback = int32_t (*)(DialogObject* dialog, UserAreaObject* userArea, ContainerObject* message);

// A host thread runs `main(object)`; the host's renderer asks `testBreak(object)` whether to stop.
using ThreadMain = void (*)(void* object);
using ThreadTestBreak = int32_t (*)(void* object);

}  // namespace halvex::v7

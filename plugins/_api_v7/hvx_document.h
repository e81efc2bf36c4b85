#pragma once
// Scene documents, and the elements they hold. Every wrapper answers 0 (or an empty result) without
// calling the host when a handle it needs is missing.

#include <cstdint>

#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_filepath.h"
#include "_api_v7/hvx_string.h"
#include "_api_v7/hvx_thread.h"

namespace hvx7 {

// A new document holding the file; null when the file cannot be loaded.
v7::ElementObject* LoadDocument(const FilePath& path, int32_t flags);
// Frees the element (a document, object, material or tag) and clears the variable.
void FreeElement(v7::ElementObject** variable);
// Renders the document into the bitmap; 0 when the render finished. A missing settings container
// answers 1 without rendering. The thread, when given, is asked whether to stop.
int32_t RenderDocument(v7::ElementObject* document, int32_t a, int32_t b, v7::BitmapObject* bitmap,
                       const BaseContainer& settings, int32_t c, int32_t d, HostThread* thread, int32_t e, int32_t f,
                       int32_t g, int32_t h);

namespace BaseDocument {
// The path stored in the document's settings; an empty path when there is none.
FilePath DocumentPath(v7::ElementObject* document);
void SetDocumentPath(v7::ElementObject* document, const FilePath& path);
// A copy of the render settings' container.
BaseContainer ReadRenderData(const v7::ElementObject* renderSettings);
int32_t InsertMaterial(v7::ElementObject* document, v7::ElementObject* material, int32_t a, int32_t b);
v7::ElementObject* ActiveRenderSettings(const v7::ElementObject* document);
v7::ElementObject* ActiveObject(const v7::ElementObject* document);
// The material to which an edit hands the host material values.
v7::ElementObject* SetActiveElement(v7::ElementObject* element);
// The active tag when it is a texture tag, else the active object's first texture tag, else null.
v7::ElementObject* ActiveTextureTag(const v7::ElementObject* document);
v7::ElementObject* FindMaterial(const v7::ElementObject* document, const String& name);
v7::ElementObject* FindObject(const v7::ElementObject* document, const String& name);
}  // namespace BaseDocument

namespace BaseObject {
// The object's tag of the type that comes `index` such tags after its first; null when there is none.
v7::ElementObject* FirstTagOfType(const v7::ElementObject* object, int32_t type, int32_t index);
}  // namespace BaseObject

}  // namespace hvx7

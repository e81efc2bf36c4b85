// The software render layer's drawing: meshes with their texture units, lines and particles.

#include "scx/scene/render_layer_sw.h"
#include "scx/scene/render_layer_sw_texture.h"
#include "scx/scene/scx_mesh.h"

namespace scx {

namespace {

// Every face index below the vertex count: a mesh may not send the context past its vertices.
bool IndicesWithin(const uint32_t* indices, uint64_t count, uint32_t vertexCount) {
    // The 64-bit counter matches callers that multiply a 32-bit face or line count by 3 or 2, so
    // the product cannot wrap and cut the check short. A count of 0 passes.
    for (uint64_t i = 0; i < count; ++i)
        if (indices[i] >= vertexCount) return false;
    return true;
}

GLint WrapOf(uint32_t repeat) { return repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

}  // namespace

CSCXRenderLayerSW::Texture* CSCXRenderLayerSW::FindTexture(uint32_t textureId) const {
    // Id 0 stands for no texture. The returned pointer carries no reference of its own, so it is
    // good only while the table holds the record: use it within the draw call and do not store it.
    // The cast below relies on the records in this layer's table being Texture objects.
    TextureRecord* record = nullptr;
    if (textureId == 0 || Failed(Textures().Find(textureId, &record))) return nullptr;
    record->Release();  // the table keeps it
    return static_cast<Texture*>(record);
}

// Function 3 blends the texture over what lies below by the texture's alpha (source 0) or the
// unit's constant (source 1).
void CSCXRenderLayerSW::BindTextureUnits(uint32_t layers, const uint8_t* coordinates, uint32_t stride) {
    // Every unit is visited, disabled ones too, so that a texture left on by the previous mesh
    // does not show on this one.
    for (uint32_t unit = 0; unit < textureUnits_; ++unit) {
        const TextureUnitRecord& record = State().textureUnits[unit];
        const Texture* texture = record.enabled ? FindTexture(record.boundTexture) : nullptr;
        // OpenGL keeps two selectors: the first directs the enable, bind and environment calls,
        // the second the texture coordinate array. Both must name the same unit before the calls
        // below.
        gl_.glActiveTexture(GL_TEXTURE0 + unit);
        gl_.glClientActiveTexture(GL_TEXTURE0 + unit);
        if (!texture || !texture->Loaded()) {
            gl_.glDisable(GL_TEXTURE_2D);
            gl_.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            continue;
        }
        gl_.glEnable(GL_TEXTURE_2D);
        gl_.glBindTexture(GL_TEXTURE_2D, texture->name);
        // Filters and wrapping live in the OpenGL texture object, while the layer keeps wrapping
        // per unit and merely records filter changes. They are therefore sent again at each bind.
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texture->magnificationFilter));
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texture->minificationFilter));
        // OpenGL treats a texture as incomplete, and does not apply it, when a mipmapping filter
        // expects levels that were never loaded. Capping the level at the highest one present
        // avoids that.
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture->HighestLevel());
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(record.repeat[0]));
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(record.repeat[1]));
        switch (record.function) {
            case kTextureReplace: gl_.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE); break;
            case kTextureAdd: gl_.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD); break;
            // The colour is texture * f + below * (1 - f), where f is the alpha of source 2. With
            // the constant source, blendConstant 0.25, a texture value of 0.8 and 0.4 below give
            // 0.2 + 0.3 = 0.5. The alpha of what lies below passes through unchanged.
            case kTextureBlend: {
                // Operand 2 reads alpha, so only the fourth component matters and the zeros are
                // never used.
                const float constant[4] = {0.0f, 0.0f, 0.0f, record.blendConstant};
                gl_.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
                gl_.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
                gl_.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
                gl_.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
                gl_.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB,
                              record.blendSource == kBlendSourceAlpha ? GL_TEXTURE : GL_CONSTANT);
                gl_.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
                gl_.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
                gl_.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
                gl_.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
                break;
            }
            default: gl_.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); break;
        }
        // Unit n reads the mesh's texture layer n, or its last layer when it has fewer.
        if (layers == 0) {
            // Without a coordinate array the unit stays enabled, and the whole mesh takes the
            // unit's one current texture coordinate.
            gl_.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            continue;
        }
        // A layer is two floats, hence 8 bytes. With 2 layers, unit 0 reads at offset 0, and units
        // 1, 2 and 3 all read at offset 8. The subtraction is sound only because layers == 0 has
        // already left the loop body.
        const uint32_t layer = unit < layers ? unit : layers - 1;
        gl_.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl_.glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), coordinates + 8 * layer);
    }
    // Unit 0 is selected again because code outside this loop, such as the particle drawing, works
    // on it without selecting it.
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glClientActiveTexture(GL_TEXTURE0);
}

// Turns texturing off on each unit and leaves unit 0 selected. It restores nothing itself: callers
// save the enables with glPushAttrib first, and BindTextureUnits sets each unit anew for the next
// mesh.
void CSCXRenderLayerSW::UnbindTextureUnits() {
    for (uint32_t unit = 0; unit < textureUnits_; ++unit) {
        gl_.glActiveTexture(GL_TEXTURE0 + unit);
        gl_.glDisable(GL_TEXTURE_2D);
    }
    gl_.glActiveTexture(GL_TEXTURE0);
}

// All checks come before Bind, so a rejected mesh changes neither the current context nor any
// OpenGL state. A mesh without faces or positions counts as drawn and returns ResultOk.
ResultCode CSCXRenderLayerSW::DrawPolygons(SCXMesh* mesh) {
    const ResultCode checked = RenderLayerBase::DrawPolygons(mesh);
    if (Failed(checked)) return checked;
    if (!IsSCXMesh(mesh)) return ResultUnsupported;
    VertexDescriptor vertices;
    MeshAttributeIterator faces;
    if (Failed(mesh->GetVertexDescriptor(&vertices)) || Failed(mesh->GetFaceIterator(&faces))) return ResultInvalidPointer;
    const uint32_t faceCount = FacesInUse(mesh);
    if (faceCount == 0 || !(vertices.attributes & mesh_attribute::kPosition)) return ResultOk;
    const auto* indices = faces.At<const uint32_t>(0);
    // The limit is the mesh's maximum vertex count, not the number of vertices in use. The indices
    // are scanned on each draw.
    if (!IndicesWithin(indices, uint64_t(faceCount) * 3, mesh->GetMaxVertexCount())) return ResultOutOfRange;
    if (!Bind()) return ResultNotInitialized;

    const uint8_t* data = vertices.vertexData;
    const auto stride = GLsizei(vertices.stride);
    const VertexLayout& layout = vertices.layout;
    gl_.glEnableClientState(GL_VERTEX_ARRAY);
    gl_.glVertexPointer(3, GL_FLOAT, stride, data + layout.positionOffset);
    const bool normals = (vertices.attributes & mesh_attribute::kNormal) != 0;
    if (normals) {
        gl_.glEnableClientState(GL_NORMAL_ARRAY);
        gl_.glNormalPointer(GL_FLOAT, stride, data + layout.normalOffset);
    }
    // Vertex colours stand for the material's only where nothing is lit.
    const bool colors = (vertices.attributes & mesh_attribute::kDiffuse) && !State().lightingEnabled;
    if (colors) {
        gl_.glEnableClientState(GL_COLOR_ARRAY);
        // GL_BGRA in place of the component count tells OpenGL that the bytes run blue, green,
        // red, alpha; 4 means red first.
        gl_.glColorPointer(mesh->GetDiffuseSwapped() ? GL_BGRA : 4, GL_UNSIGNED_BYTE, stride, data + layout.diffuseOffset);
    }
    BindTextureUnits(mesh_attribute::LayerCount(vertices.attributes), data + layout.texCoordOffset, vertices.stride);
    gl_.glDrawElements(GL_TRIANGLES, GLsizei(faceCount * 3), GL_UNSIGNED_INT, indices);
    gl_.glDisableClientState(GL_VERTEX_ARRAY);
    if (normals) gl_.glDisableClientState(GL_NORMAL_ARRAY);
    if (colors) {
        gl_.glDisableClientState(GL_COLOR_ARRAY);
        // OpenGL leaves the current colour undefined after drawing with a colour array, so the
        // kept colour is sent again for later unlit drawing.
        gl_.glColor4fv(State().currentColor);
    }
    // Counts the faces submitted, including those that culling, clipping or the depth test then
    // discard.
    trianglesDrawn_ += faceCount;
    return ResultOk;
}

// Lines show in the current colour, without lighting or textures.
ResultCode CSCXRenderLayerSW::DrawLines(const LineRecord* line) {
    // The base call is an argument of Apply, so it runs first, and the lambda reads the line only
    // once the base has accepted it. Depth test, fog and clip planes stay as they are set.
    return Apply(RenderLayerBase::DrawLines(line), [&] {
        gl_.glPushAttrib(GL_ENABLE_BIT);
        gl_.glDisable(GL_LIGHTING);
        UnbindTextureUnits();
        gl_.glColor4fv(State().currentColor);
        gl_.glBegin(GL_LINES);
        gl_.glVertex3f(line->start.x, line->start.y, line->start.z);
        gl_.glVertex3f(line->end.x, line->end.y, line->end.z);
        gl_.glEnd();
        gl_.glPopAttrib();
    });
}

ResultCode CSCXRenderLayerSW::DrawMeshLines(SCXMesh* mesh, const uint32_t* indices, uint32_t lineCount) {
    const ResultCode checked = RenderLayerBase::DrawMeshLines(mesh, indices, lineCount);
    if (Failed(checked)) return checked;
    if (!IsSCXMesh(mesh)) return ResultUnsupported;
    VertexDescriptor vertices;
    if (Failed(mesh->GetVertexDescriptor(&vertices))) return ResultInvalidPointer;
    if (lineCount == 0 || !(vertices.attributes & mesh_attribute::kPosition)) return ResultOk;
    // Each line takes two indices, so 5 lines read 10 entries of the array.
    if (!IndicesWithin(indices, uint64_t(lineCount) * 2, mesh->GetMaxVertexCount())) return ResultOutOfRange;
    if (!Bind()) return ResultNotInitialized;
    gl_.glPushAttrib(GL_ENABLE_BIT);
    gl_.glDisable(GL_LIGHTING);
    UnbindTextureUnits();
    gl_.glColor4fv(State().currentColor);
    gl_.glEnableClientState(GL_VERTEX_ARRAY);
    gl_.glVertexPointer(3, GL_FLOAT, GLsizei(vertices.stride), vertices.vertexData + vertices.layout.positionOffset);
    gl_.glDrawElements(GL_LINES, GLsizei(uint64_t(lineCount) * 2), GL_UNSIGNED_INT, indices);
    gl_.glDisableClientState(GL_VERTEX_ARRAY);
    gl_.glPopAttrib();
    return ResultOk;
}

// Squares facing the eye around the positions moved into eye space, blended over what is there
// without writing depth, with texture unit 0 only.
ResultCode CSCXRenderLayerSW::DrawParticles(uint32_t count, const float* positions, const float* sizes,
                                            const float* colors, uint32_t positionStride, uint32_t screenSpace,
                                            uint32_t perParticleSize, uint32_t perParticleColor) {
    const ResultCode checked = RenderLayerBase::DrawParticles(count, positions, sizes, colors, positionStride,
                                                              screenSpace, perParticleSize, perParticleColor);
    if (Failed(checked)) return checked;
    if (screenSpace) return ResultUnsupported;
    if (count == 0) return ResultOk;
    // The stride counts floats, not bytes: tightly packed positions have stride 3, and anything
    // less would make neighbouring particles share coordinates.
    if (positionStride < 3) return ResultOutOfRange;
    if (!Bind()) return ResultNotInitialized;

    const Matrix4& modelView = State().modelView;
    // The saved groups cover the switches, the depth mask, the blending and the current colour,
    // which the loop overwrites. Texture binding and environment mode are not among them;
    // BindTextureUnits sets both again for each textured unit.
    gl_.glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    gl_.glDisable(GL_LIGHTING);
    gl_.glDisable(GL_CULL_FACE);
    gl_.glEnable(GL_BLEND);
    gl_.glDepthMask(GL_FALSE);
    UnbindTextureUnits();
    const TextureUnitRecord& unit = State().textureUnits[0];
    const Texture* texture = unit.enabled ? FindTexture(unit.boundTexture) : nullptr;
    if (texture && texture->Loaded()) {
        gl_.glEnable(GL_TEXTURE_2D);
        gl_.glBindTexture(GL_TEXTURE_2D, texture->name);
        gl_.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    // The corners are already in eye space, so the model-view matrix must be the identity here or
    // they would be transformed twice. This relies on GL_MODELVIEW being the selected matrix mode.
    gl_.glPushMatrix();
    gl_.glLoadIdentity();
    gl_.glBegin(GL_QUADS);
    // Particles are drawn in the order given, without sorting. As they blend and write no depth,
    // that order decides how overlapping ones mix.
    for (uint32_t i = 0; i < count; ++i) {
        const float* p = positions + std::size_t(i) * positionStride;
        const Vector4 eye = modelView.TransformVector4({p[0], p[1], p[2], 1.0f});
        // Half the size reaches each way from the centre: size 2 at eye x = 5 gives corners at x =
        // 4 and x = 6. Without perParticleSize or perParticleColor, the first entry serves all
        // particles.
        const float s = sizes[perParticleSize ? i : 0] * 0.5f;
        gl_.glColor4fv(colors + (perParticleColor ? std::size_t(i) * 4 : 0));
        const float corners[4][4] = {{-s, -s, 0.0f, 0.0f}, {s, -s, 1.0f, 0.0f}, {s, s, 1.0f, 1.0f}, {-s, s, 0.0f, 1.0f}};
        for (const auto& corner : corners) {
            gl_.glTexCoord2f(corner[2], corner[3]);
            gl_.glVertex3f(eye.x + corner[0], eye.y + corner[1], eye.z);
        }
    }
    // Matrix and attribute calls are not allowed between glBegin and glEnd, so the block must be
    // closed before the two pops.
    gl_.glEnd();
    gl_.glPopMatrix();
    gl_.glPopAttrib();
    return ResultOk;
}

}  // namespace scx

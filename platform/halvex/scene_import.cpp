#include "scene_import.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <set>

#include "assimp_matrix.h"
#include "collada_cameras.h"
#include "host_text.h"
#include "image_codecs.h"
#include "polygon_triangulation.h"
#include "scene_bytes.h"
#include "host_values.h"
#include "scene_geometry.h"
#include "scene_math.h"
#include "scene_skins.h"
#include "texture_files.h"

namespace halvex {
namespace {

// The host works left-handed with textures from the top row down, as after this conversion.
constexpr unsigned kImportSteps = aiProcess_ConvertToLeftHanded | aiProcess_JoinIdenticalVertices |
                                  aiProcess_GenSmoothNormals | aiProcess_ValidateDataStructure |
                                  aiProcess_SortByPType;

constexpr float kFilmWidth = 36;

Vector3Value ToVector(const aiVector3D& v) { return {v.x, v.y, v.z}; }
// The left-handed conversion turns node matrices and meshes but leaves the position, direction and
// up vector of cameras and lights as the file has them: they are turned here the same way.
Vector3Value LeftHanded(const aiVector3D& v) { return {v.x, v.y, -v.z}; }
Vector3Value ToVector(const aiColor3D& c) { return {c.r, c.g, c.b}; }
Quaternion ToQuaternion(const aiQuaternion& q) { return {q.w, q.x, q.y, q.z}; }
std::u16string Name(const aiString& name) { return Utf16FromUtf8(std::string_view(name.data, name.length)); }

TransformKey RestKey(const aiMatrix4x4& transform) {
    aiVector3D scale, position;
    aiQuaternion rotation;
    transform.Decompose(scale, rotation, position);
    return {0, ToVector(position), ToQuaternion(rotation), ToVector(scale)};
}

// A frame whose z axis looks along `forward` with `up` as near its y axis as it can be.
Matrix3x4 LookingAlong(Vector3Value position, Vector3Value forward, Vector3Value up) {
    const Vector3Value z = Normalized(forward);
    Vector3Value x = Normalized(Cross(up, z));
    if (Length(x) == 0) x = Normalized(Cross({0, 1, 0}, z));
    if (Length(x) == 0) x = {1, 0, 0};
    return {position, x, Cross(z, x), z};
}

// What assimp leaves out of the cameras of some formats.
struct CameraFacts {
    // Collada's orthographic cameras (assimp reads them as perspective ones), by node name.
    std::map<std::string, OrthographicSize> orthographic;
    // glTF's importer puts the node's translation into the camera's position, which is relative
    // to the node: the camera would stand twice as far out.
    bool positionIsTheNodes = false;
};

std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

CameraFacts CameraFactsOf(const std::string& path) {
    const std::string extension = LowerExtension(path);
    CameraFacts facts;
    if (extension == ".dae") facts.orthographic = ColladaOrthographicCameras(path);
    facts.positionIsTheNodes = extension == ".gltf" || extension == ".glb";
    return facts;
}

class SceneReader {
public:
    // The meshes of an incomplete scene are the reader's own stand-ins for a missing geometry
    // (a skeleton of its nodes); they are left out.
    SceneReader(const aiScene& scene, Element& document, std::string folder, std::vector<std::string>* warnings,
                const CameraFacts& cameras)
        : scene_(scene),
          document_(document),
          meshes_((scene.mFlags & AI_SCENE_FLAGS_INCOMPLETE) ? 0 : scene.mNumMeshes),
          skins_(scene, meshes_),
          folder_(std::move(folder)),
          warnings_(warnings),
          cameras_(cameras) {}

    bool Read() {
        for (unsigned i = 0; i < scene_.mNumMaterials; ++i) {
            if (!ReadMaterial(*scene_.mMaterials[i])) return false;
        }
        if (!ReadNode(*scene_.mRootNode, nullptr) || !PlaceUnplacedMeshes()) return false;
        ReadAnimation();
        NameUnnamed(FirstObject(document_));
        return skins_.Bind(document_, warnings_);
    }

private:
    // The file's unnamed nodes get the names the host gives new objects.
    static void NameUnnamed(Element* first) {
        for (Element* object = first; object; object = object->next) {
            if (object->name.empty()) object->name = DefaultObjectName(object->type);
            NameUnnamed(object->firstChild);
        }
    }

    bool ReadMaterial(const aiMaterial& source) {
        aiString name;
        source.Get(AI_MATKEY_NAME, name);
        Element* material = NewElement(ElementKind::kMaterial, kTypeStandardMaterial, Name(name));
        if (!material) return false;
        InsertMaterial(document_, *material);
        materials_.push_back(material);

        aiColor3D diffuse(0.8f, 0.8f, 0.8f);
        source.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
        Channel& color = AddChannel(*material, kChannelColor, ToVector(diffuse));
        aiString texture;
        if (source.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) {
            AttachPicture(*material, color, texture.C_Str());
        }
        aiColor3D emissive(0, 0, 0);
        if (source.Get(AI_MATKEY_COLOR_EMISSIVE, emissive) == AI_SUCCESS && !emissive.IsBlack()) {
            AddChannel(*material, kChannelEmission, ToVector(emissive));
        }
        float opacity = 1;
        if (source.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1) {
            const float clear = 1 - std::clamp(opacity, 0.0f, 1.0f);
            AddChannel(*material, kChannelTransparency, {clear, clear, clear});
        }
        return true;
    }

    // The channel names the picture as the scene does and holds it. A picture embedded in the scene
    // has no file: the channel is computed, sampled by the host. Its alpha, when it has one, goes to
    // the alpha channel. A picture that cannot be had is told and the channel keeps its colour.
    void AttachPicture(Element& material, Channel& channel, const std::string& reference) {
        WriteText(channel.settings, kChannelTexture, reference);
        auto picture = std::make_shared<Image>();
        const aiTexture* embedded = scene_.GetEmbeddedTexture(reference.c_str());
        const std::string file = embedded ? std::string() : FindTextureFile(folder_, reference);
        const ImageFileStatus status = embedded ? ReadEmbedded(*embedded, *picture)
                                       : file.empty() ? ImageFileStatus::kMissing
                                                      : LoadImageFile(file, *picture);
        if (status != ImageFileStatus::kLoaded) {
            Warn("the picture \"" + reference + "\" of material \"" + Utf8FromUtf16(material.name) + "\" " +
                 (status == ImageFileStatus::kMissing ? "is missing" : "cannot be read") +
                 "; the material keeps its colour");
            return;
        }
        if (embedded) WriteLong(channel.settings, kChannelComputed, 1);
        if (picture->HasAlpha()) {
            Channel& alpha = AddChannel(material, kChannelAlpha, {1, 1, 1});
            WriteText(alpha.settings, kChannelTexture, reference);
            if (embedded) WriteLong(alpha.settings, kChannelComputed, 1);
            WriteBool(material, kMaterialAlphaFromImage, true);
            alpha.picture = std::make_shared<const Image>(AlphaAsGrey(*picture));
        }
        channel.picture = std::move(picture);
    }

    static ImageFileStatus ReadEmbedded(const aiTexture& texture, Image& picture) {
        if (texture.mHeight == 0) {
            return ReadImageBytes(reinterpret_cast<const uint8_t*>(texture.pcData), texture.mWidth, picture)
                       ? ImageFileStatus::kLoaded
                       : ImageFileStatus::kUnreadable;
        }
        if (!texture.pcData || !AcceptableImageSize(texture.mWidth, texture.mHeight)) return ImageFileStatus::kUnreadable;
        picture = Image::Blank(static_cast<int32_t>(texture.mWidth), static_cast<int32_t>(texture.mHeight), true);
        for (std::size_t i = 0; i < picture.alpha.size(); ++i) {
            const aiTexel& texel = texture.pcData[i];
            picture.rgb[i * 3] = texel.r;
            picture.rgb[i * 3 + 1] = texel.g;
            picture.rgb[i * 3 + 2] = texel.b;
            picture.alpha[i] = texel.a;
        }
        return ImageFileStatus::kLoaded;
    }

    static Image AlphaAsGrey(const Image& picture) {
        Image grey = Image::Blank(picture.width, picture.height, false);
        for (std::size_t i = 0; i < picture.alpha.size(); ++i) std::fill_n(&grey.rgb[i * 3], 3, picture.alpha[i]);
        return grey;
    }

    void Warn(std::string text) {
        if (warnings_) warnings_->push_back(std::move(text));
    }

    static Channel& AddChannel(Element& material, int32_t number, Vector3Value color) {
        Channel& channel = MaterialChannel(material, number);
        channel.enabled = true;
        WriteVector(channel.settings, kChannelColorValue, color);
        WriteReal(channel.settings, kChannelBrightness, 1);
        WriteLong(channel.settings, kChannelMixMode, 0);
        WriteReal(channel.settings, kChannelMixStrength, 1);
        return channel;
    }

    const aiCamera* CameraNamed(const aiString& name) const {
        for (unsigned i = 0; i < scene_.mNumCameras; ++i) {
            if (scene_.mCameras[i]->mName == name) return scene_.mCameras[i];
        }
        return nullptr;
    }

    const aiLight* LightNamed(const aiString& name) const {
        for (unsigned i = 0; i < scene_.mNumLights; ++i) {
            if (scene_.mLights[i]->mName == name) return scene_.mLights[i];
        }
        return nullptr;
    }

    static void MarkPlaced(const aiNode& node, std::vector<bool>& placed) {
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            if (node.mMeshes[i] < placed.size()) placed[node.mMeshes[i]] = true;
        }
        for (unsigned i = 0; i < node.mNumChildren; ++i) MarkPlaced(*node.mChildren[i], placed);
    }

    // A reader may leave a mesh that no node places (AC's points of an object without surfaces): it
    // goes below the root's object, named as the mesh, rather than lost without a word.
    bool PlaceUnplacedMeshes() {
        std::vector<bool> placed(meshes_, false);
        MarkPlaced(*scene_.mRootNode, placed);
        Element* root = FirstObject(document_);
        for (unsigned m = 0; m < meshes_; ++m) {
            const aiMesh& mesh = *scene_.mMeshes[m];
            if (placed[m] || IsSkeletonStandIn(scene_, mesh)) continue;
            Element* part = MakePolygonObject(mesh, Name(mesh.mName));
            if (!part) return false;
            InsertObject(document_, *part, root);
        }
        return true;
    }

    // The node becomes an object of the kind of what it carries, under `parent`.
    bool ReadNode(const aiNode& node, Element* parent) {
        Element* object = MakeObject(node);
        if (!object) return false;
        InsertObject(document_, *object, parent);
        objects_[node.mName.C_Str()] = object;
        skins_.AddObject(node, *object);
        for (unsigned i = 0; i < node.mNumChildren; ++i) {
            if (!ReadNode(*node.mChildren[i], object)) return false;
        }
        return true;
    }

    Element* MakeObject(const aiNode& node) {
        const Matrix3x4 local = ToMatrix(node.mTransformation);
        unsigned meshes = meshes_ > 0 ? node.mNumMeshes : 0;
        if (meshes == 1 && IsSkeletonStandIn(scene_, *scene_.mMeshes[node.mMeshes[0]])) meshes = 0;
        // A bone may carry meshes of its own (a frame skinned to itself): they go below it.
        if (skins_.IsBone(node)) return WithMeshesBelow(MakeBone(node, local), node, meshes);
        if (const aiCamera* camera = CameraNamed(node.mName)) return MakeCamera(*camera, node, local);
        if (const aiLight* light = LightNamed(node.mName)) return MakeLight(*light, node, local);
        if (meshes == 1) {
            Element* object = MakePolygonObject(*scene_.mMeshes[node.mMeshes[0]], Name(node.mName));
            if (object) object->EditLocal() = local;
            return object;
        }
        Element* group = NewObject(kTypeNullObject, Name(node.mName));
        if (group) group->EditLocal() = local;
        return WithMeshesBelow(group, node, meshes);
    }

    // The node's meshes as polygon objects below `parent`, each named as its mesh or else as the
    // node; null, with the parent freed, when memory is short.
    Element* WithMeshesBelow(Element* parent, const aiNode& node, unsigned meshes) {
        for (unsigned i = 0; parent && i < meshes; ++i) {
            const aiMesh& mesh = *scene_.mMeshes[node.mMeshes[i]];
            if (IsSkeletonStandIn(scene_, mesh)) continue;
            Element* part = MakePolygonObject(mesh, mesh.mName.length ? Name(mesh.mName) : Name(node.mName));
            if (!part) {
                FreeElement(parent);
                return nullptr;
            }
            InsertUnder(*part, *parent, true);
        }
        return parent;
    }

    // Its rest values come with the skins' bind poses.
    static Element* MakeBone(const aiNode& node, const Matrix3x4& local) {
        Element* bone = NewObject(kTypeBone, Name(node.mName));
        if (bone) bone->EditLocal() = local;
        return bone;
    }

    Element* MakeCamera(const aiCamera& source, const aiNode& node, const Matrix3x4& local) {
        Element* camera = NewObject(kTypeCamera, Name(node.mName));
        if (!camera) return nullptr;
        const aiVector3D position = cameras_.positionIsTheNodes ? aiVector3D() : source.mPosition;
        camera->EditLocal() = Multiply(local, LookingAlong(LeftHanded(position), LeftHanded(source.mLookAt),
                                                     LeftHanded(source.mUp)));
        camera->camera.apertureWidth = kFilmWidth;
        const auto orthographic = cameras_.orthographic.find(node.mName.C_Str());
        const OrthographicSize size = orthographic != cameras_.orthographic.end()
                                          ? orthographic->second
                                          : OrthographicSize{source.mOrthographicWidth, 0};
        if (size.halfWidth > 0 || size.halfHeight > 0) {
            // A parallel camera of zoom z sees the height kParallelViewHeight / z.
            const float aspect = source.mAspect > 0 ? source.mAspect : 1;
            const float height = size.halfHeight > 0 ? 2 * size.halfHeight : 2 * size.halfWidth / aspect;
            camera->camera.projection = kProjectionParallel;
            camera->camera.zoom = kParallelViewHeight / height;
        } else {
            const float halfAngle = std::clamp(source.mHorizontalFOV / 2, 0.001f, 1.57f);
            camera->camera.focalLength = kFilmWidth / 2 / std::tan(halfAngle);
        }
        if (!document_.view->sceneCamera) document_.view->sceneCamera = camera;
        return camera;
    }

    Element* MakeLight(const aiLight& source, const aiNode& node, const Matrix3x4& local) {
        const Vector3Value color = ToVector(source.mColorDiffuse);
        const float brightness = std::max({color.x, color.y, color.z});
        const Vector3Value hue = brightness > 0 ? Scale(color, 1 / brightness) : Vector3Value{1, 1, 1};
        if (source.mType == aiLightSource_AMBIENT) {
            Element* environment = NewObject(kTypeEnvironment, Name(node.mName));
            if (!environment) return nullptr;
            environment->EditLocal() = local;
            WriteVector(*environment, kEnvironmentColor, hue);
            WriteReal(*environment, kEnvironmentStrength, brightness);
            return environment;
        }
        Element* light = NewObject(kTypeLight, Name(node.mName));
        if (!light) return nullptr;
        const bool directed = source.mType != aiLightSource_POINT;
        light->EditLocal() = Multiply(local, LookingAlong(LeftHanded(source.mPosition),
                                                    directed ? LeftHanded(source.mDirection) : Vector3Value{0, 0, 1},
                                                    LeftHanded(source.mUp)));
        WriteVector(*light, kLightColor, hue);
        WriteReal(*light, kLightBrightness, brightness);
        WriteLong(*light, kLightKind, source.mType == aiLightSource_SPOT         ? kLightSpot
                                      : source.mType == aiLightSource_DIRECTIONAL ? kLightDistant
                                                                                  : kLightPoint);
        WriteReal(*light, kLightConeAngle, source.mAngleOuterCone);
        WriteLong(*light, kLightNoSpecular, 0);
        // The falloff distance is where the attenuation reaches a tenth.
        if (source.mAttenuationQuadratic > 0) {
            WriteLong(*light, kLightFalloff, kFalloffSquare);
            WriteReal(*light, kLightFalloffDistance, std::sqrt(9 / source.mAttenuationQuadratic));
        } else if (source.mAttenuationLinear > 0) {
            WriteLong(*light, kLightFalloff, kFalloffLinear);
            WriteReal(*light, kLightFalloffDistance, 9 / source.mAttenuationLinear);
        } else {
            WriteLong(*light, kLightFalloff, kFalloffNone);
        }
        return light;
    }

    Element* MakePolygonObject(const aiMesh& mesh, std::u16string name) {
        std::vector<Vector3Value> points;
        points.reserve(mesh.mNumVertices);
        for (unsigned i = 0; i < mesh.mNumVertices; ++i) points.push_back(ToVector(mesh.mVertices[i]));
        // A face becomes one polygon or more; corner values only where the mesh has them.
        std::vector<PolygonRecord> polygons;
        std::vector<UvwPolygon> coordinates, normals;
        polygons.reserve(mesh.mNumFaces);
        if (mesh.mTextureCoords[0]) coordinates.reserve(mesh.mNumFaces);
        if (mesh.mNormals) normals.reserve(mesh.mNumFaces);
        std::vector<Vector3Value> outline;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            outline.clear();
            for (unsigned k = 0; k < face.mNumIndices; ++k) outline.push_back(points[face.mIndices[k]]);
            for (const PolygonCorners& host : HostPolygons(outline)) {
                const unsigned index[4] = {face.mIndices[host[0]], face.mIndices[host[1]], face.mIndices[host[2]],
                                           face.mIndices[host[3]]};
                polygons.push_back({static_cast<int32_t>(index[0]), static_cast<int32_t>(index[1]),
                                    static_cast<int32_t>(index[2]), static_cast<int32_t>(index[3])});
                const auto corners = [&](const aiVector3D* values) {
                    return UvwPolygon{ToVector(values[index[0]]), ToVector(values[index[1]]), ToVector(values[index[2]]),
                                      ToVector(values[index[3]])};
                };
                if (mesh.mTextureCoords[0]) coordinates.push_back(corners(mesh.mTextureCoords[0]));
                if (mesh.mNormals) normals.push_back(corners(mesh.mNormals));
            }
        }
        Element* object = NewMeshObject(std::move(name), std::move(points), std::move(polygons));
        if (object && !AddSurfaceTags(*object, mesh, std::move(coordinates), std::move(normals))) {
            FreeElement(object);
            return nullptr;
        }
        if (object && mesh.mNumBones > 0) skins_.AddSkinned(mesh, *object);
        return object;
    }

    // Normals and texture coordinates per polygon corner, and the texture tag of the material.
    bool AddSurfaceTags(Element& object, const aiMesh& mesh, std::vector<UvwPolygon> coordinates,
                        std::vector<UvwPolygon> normals) {
        if (mesh.mNormals) {
            Element* tag = TagOf(object, kTypeNormalTag);
            if (!tag) return false;
            tag->corners = std::move(normals);
        }
        if (mesh.mTextureCoords[0]) {
            Element* tag = TagOf(object, kTypeUvwTag);
            if (!tag) return false;
            tag->corners = std::move(coordinates);
        }
        if (mesh.mMaterialIndex < materials_.size()) {
            Element* texture = TagOf(object, kTypeTextureTag);
            if (!texture) return false;
            texture->link = materials_[mesh.mMaterialIndex];
            WriteLong(*texture, kTextureProjection, kProjectionUvw);
            WriteBool(*texture, kTextureTile, true);
            WriteReal(*texture, kTextureLengthU, 1);
            WriteReal(*texture, kTextureLengthV, 1);
        }
        return true;
    }

    template <typename Key>
    static auto Sample(const Key* keys, unsigned count, double time, decltype(Key::mValue) fallback) {
        if (count == 0) return fallback;
        if (time <= keys[0].mTime) return keys[0].mValue;
        for (unsigned i = 1; i < count; ++i) {
            if (time <= keys[i].mTime) {
                const float t = static_cast<float>((time - keys[i - 1].mTime) / (keys[i].mTime - keys[i - 1].mTime));
                if constexpr (std::is_same_v<Key, aiQuatKey>) {
                    aiQuaternion blended;
                    aiQuaternion::Interpolate(blended, keys[i - 1].mValue, keys[i].mValue, t);
                    return blended.Normalize();
                } else {
                    return keys[i - 1].mValue + (keys[i].mValue - keys[i - 1].mValue) * t;
                }
            }
        }
        return keys[count - 1].mValue;
    }

    // The first animation as tracks: a key at every time any channel of a node has one.
    void ReadAnimation() {
        if (scene_.mNumAnimations == 0) return;
        const aiAnimation& animation = *scene_.mAnimations[0];
        const double ticks = animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : 25.0;
        double end = 0;
        for (unsigned c = 0; c < animation.mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            const auto object = objects_.find(channel.mNodeName.C_Str());
            if (object == objects_.end()) continue;
            std::set<double> times;
            for (unsigned i = 0; i < channel.mNumPositionKeys; ++i) times.insert(channel.mPositionKeys[i].mTime);
            for (unsigned i = 0; i < channel.mNumRotationKeys; ++i) times.insert(channel.mRotationKeys[i].mTime);
            for (unsigned i = 0; i < channel.mNumScalingKeys; ++i) times.insert(channel.mScalingKeys[i].mTime);
            const aiNode* node = scene_.mRootNode->FindNode(channel.mNodeName);
            const TransformKey rest = RestKey(node ? node->mTransformation : aiMatrix4x4());
            for (const double time : times) {
                const aiVector3D position = Sample(channel.mPositionKeys, channel.mNumPositionKeys, time,
                                                   aiVector3D(rest.position.x, rest.position.y, rest.position.z));
                const aiQuaternion rotation =
                    Sample(channel.mRotationKeys, channel.mNumRotationKeys, time,
                           aiQuaternion(rest.rotation.w, rest.rotation.x, rest.rotation.y, rest.rotation.z));
                const aiVector3D scale = Sample(channel.mScalingKeys, channel.mNumScalingKeys, time,
                                                aiVector3D(rest.scale.x, rest.scale.y, rest.scale.z));
                object->second->track.push_back({static_cast<float>(time / ticks), ToVector(position),
                                                 ToQuaternion(rotation), ToVector(scale)});
            }
            end = std::max(end, times.empty() ? 0.0 : *times.rbegin() / ticks);
        }
        WriteTime(document_.settings, kDocumentEndTime, static_cast<float>(end));
    }

    const aiScene& scene_;
    Element& document_;
    const unsigned meshes_;
    SceneSkins skins_;
    const std::string folder_;  // of the scene file, where its pictures are looked for
    std::vector<std::string>* warnings_;
    const CameraFacts& cameras_;
    std::vector<Element*> materials_;
    std::map<std::string, Element*> objects_;
};

// The file as assimp reads it; null with the reason in `error`. A scene without meshes (cameras and
// lights only) is marked incomplete and read all the same.
const aiScene* ReadFile(Assimp::Importer& importer, const std::string& path, std::string& error) {
    const aiScene* scene = importer.ReadFile(path, kImportSteps);
    if (scene && scene->mRootNode) {
        PlaceNodesBelowTheirParents(*const_cast<aiScene*>(scene));
        return scene;
    }
    error = "cannot read the scene file " + path + ": " + importer.GetErrorString();
    return nullptr;
}

// The path from the root; as it is when the working folder cannot be had.
std::string AbsolutePath(const std::string& path) {
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    return failure ? path : absolute.lexically_normal().string();
}

Element* DocumentOf(const aiScene& scene, const std::string& path, std::string& error,
                    std::vector<std::string>* warnings) {
    Element* document = NewDocument();
    if (!document) {
        error = "out of memory for the document of " + path;
        return nullptr;
    }
    // The document keeps where its file is, however the file was named: its pictures are found
    // from there.
    const std::string file = AbsolutePath(path);
    WriteContainerFilePath(&document->settings, kDocumentPath, file);
    SetDocumentTiming(*document, kImportFrameRate, 0, 0);
    const std::string folder = std::filesystem::path(file).parent_path().string();
    if (!SceneReader(scene, *document, folder, warnings, CameraFactsOf(path)).Read()) {
        FreeElement(document);
        error = "out of memory while reading " + path;
        return nullptr;
    }
    return document;
}

// The document of the scene `read` leaves in the importer it is given. assimp's copy of a large
// scene lived in millions of small blocks, which the C heap keeps after they are freed: they go
// back to the system, so that the work on the document does not run beside them.
template <typename Read>
Element* ImportWith(const std::string& path, std::string& error, std::vector<std::string>* warnings, Read read) {
    Element* document = nullptr;
    {
        Assimp::Importer importer;
        if (const aiScene* scene = read(importer)) document = DocumentOf(*scene, path, error, warnings);
    }
    malloc_trim(0);
    return document;
}

}  // namespace

unsigned SceneImportSteps() { return kImportSteps; }

bool ReadSceneBytes(const std::string& path, std::string& bytes, std::string& error) {
    std::string reason;
    bool packed = false;
    {
        Assimp::Importer importer;
        const aiScene* scene = ReadFile(importer, path, error);
        if (!scene) return false;
        packed = PackScene(*scene, bytes, reason);
    }
    Assimp::Importer check;
    if (packed && UnpackScene(check, bytes, reason)) return true;
    error = "cannot hand over the scene of " + path + ": " + reason;
    return false;
}

Element* ImportSceneBytes(const std::string& path, std::string bytes, std::string& error,
                          std::vector<std::string>* warnings) {
    return ImportWith(path, error, warnings, [&](Assimp::Importer& importer) {
        const aiScene* scene = UnpackScene(importer, bytes, error);
        std::string().swap(bytes);
        if (!scene) error = "cannot take over the scene of " + path + ": " + error;
        return scene;
    });
}

Element* ImportScene(const std::string& path, std::string& error, std::vector<std::string>* warnings) {
    return ImportWith(path, error, warnings,
                      [&](Assimp::Importer& importer) { return ReadFile(importer, path, error); });
}

}  // namespace halvex

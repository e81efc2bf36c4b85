/*
 * Holds one textured quad written out in eight formats, as text where the format allows it and as
 * bytes assembled here for the glTF buffer and the 3DS file. The two public functions pair those
 * contents with file names. The corners run bottom left, bottom right, top right, top left
 * throughout, so a change to the quad has to be repeated in every format, along with the counts
 * and lengths stated beside the data.
 */
#include "support/quad_scenes.h"

#include <cstdint>
#include <cstring>

namespace testing_support {
namespace {

// Each corner is a position/texture pair counted from 1, so 1/1 joins (-1, -1, -4) to (0, 0). The
// mtllib name has to match the file name listed in TexturedQuadScenes.
constexpr char kObjScene[] =
    "mtllib quad.mtl\no Quad\n"
    "v -1 -1 -4\nv 1 -1 -4\nv 1 1 -4\nv -1 1 -4\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "usemtl Quarters\nf 1/1 2/2 3/3 4/4\n";
constexpr char kObjMaterials[] = "newmtl Quarters\nKd 1 1 1\nmap_Kd quarters.png\n";

// The index list alternates position and texture index, following offsets 0 and 1. The picture is
// reached through names that must agree: the symbol "surface" ties the polygons to the material,
// and "UV" ties the texture to set 0 of the coordinates.
constexpr char kColladaScene[] = R"(<?xml version="1.0"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
 <asset><up_axis>Y_UP</up_axis></asset>
 <library_images><image id="picture"><init_from>quarters.png</init_from></image></library_images>
 <library_effects><effect id="effect"><profile_COMMON>
  <newparam sid="surface"><surface type="2D"><init_from>picture</init_from></surface></newparam>
  <newparam sid="sampler"><sampler2D><source>surface</source></sampler2D></newparam>
  <technique sid="common"><lambert><diffuse><texture texture="sampler" texcoord="UV"/></diffuse></lambert></technique>
 </profile_COMMON></effect></library_effects>
 <library_materials><material id="Quarters" name="Quarters"><instance_effect url="#effect"/></material></library_materials>
 <library_geometries><geometry id="quad"><mesh>
  <source id="positions"><float_array id="position-array" count="12">-1 -1 -4 1 -1 -4 1 1 -4 -1 1 -4</float_array>
   <technique_common><accessor source="#position-array" count="4" stride="3">
    <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <source id="uvs"><float_array id="uv-array" count="8">0 0 1 0 1 1 0 1</float_array>
   <technique_common><accessor source="#uv-array" count="4" stride="2">
    <param name="S" type="float"/><param name="T" type="float"/></accessor></technique_common></source>
  <vertices id="vertices"><input semantic="POSITION" source="#positions"/></vertices>
  <polylist count="1" material="surface"><input semantic="VERTEX" source="#vertices" offset="0"/>
   <input semantic="TEXCOORD" source="#uvs" offset="1" set="0"/><vcount>4</vcount><p>0 0 1 1 2 2 3 3</p></polylist>
 </mesh></geometry></library_geometries>
 <library_visual_scenes><visual_scene id="scene"><node id="Quad" name="Quad">
  <instance_geometry url="#quad"><bind_material><technique_common>
   <instance_material symbol="surface" target="#Quarters"><bind_vertex_input semantic="UV" input_semantic="TEXCOORD" input_set="0"/></instance_material>
  </technique_common></bind_material></instance_geometry></node></visual_scene></library_visual_scenes>
 <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";

// The views describe GltfBuffer exactly: 4 positions of 12 bytes make 48, 4 coordinate pairs of 8
// bytes make 32, and 6 indices of 2 bytes make 12, together 92.
constexpr char kGltfScene[] = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
 "nodes": [{"name": "Quad", "mesh": 0}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2, "material": 0}]}],
 "materials": [{"name": "Quarters", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
 "textures": [{"source": 0}], "images": [{"uri": "quarters.png"}],
 "buffers": [{"uri": "quad.bin", "byteLength": 92}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 32},
                 {"buffer": 0, "byteOffset": 80, "byteLength": 12}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-1, -1, -4], "max": [1, 1, -4]},
               {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC2"},
               {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"}]}
)";

// Takes the array by reference, so sizeof covers all its elements. The bytes go out in the
// machine's own order, and glTF and 3DS expect little-endian.
template <typename T, size_t N>
void Append(std::string& bytes, const T (&values)[N]) {
    bytes.append(reinterpret_cast<const char*>(values), sizeof values);
}

// The positions, the texture coordinates and the two triangles.
std::string GltfBuffer() {
    // Here v counts down from the top, so the bottom left corner has (0, 1) where OBJ has (0, 0).
    const float values[] = {-1, -1, -4, 1, -1, -4, 1, 1, -4, -1, 1, -4, 0, 1, 1, 1, 1, 0, 0, 0};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    std::string bytes;
    Append(bytes, values);
    Append(bytes, indices);
    return bytes;
}

// Like glTF, the lower corners carry v = 1 and the upper ones v = 0.
constexpr char kDirectXScene[] =
    "xof 0303txt 0032\nMesh Quad {\n4;\n-1;-1;-4;,\n1;-1;-4;,\n1;1;-4;,\n-1;1;-4;;\n1;\n4;0,1,2,3;;\n"
    "MeshTextureCoords {\n4;\n0;1;,\n1;1;,\n1;0;,\n0;0;;\n}\n}\n";

// The coordinates s and t are properties of the vertex itself, so each vertex line holds five
// numbers.
constexpr char kPlyScene[] =
    "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
    "property float s\nproperty float t\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
    "-1 -1 -4 0 0\n1 -1 -4 1 0\n1 1 -4 1 1\n-1 1 -4 0 1\n4 0 1 2 3\n";

// Each line under refs gives a vertex index, then u and v: 2 1 1 is the top right corner.
constexpr char kAc3dScene[] =
    "AC3Db\nMATERIAL \"Quarters\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n"
    "OBJECT world\nkids 1\nOBJECT poly\nname \"Quad\"\ntexture \"quarters.png\"\nnumvert 4\n"
    "-1 -1 -4\n1 -1 -4\n1 1 -4\n-1 1 -4\nnumsurf 1\nSURF 0x20\nmat 0\nrefs 4\n0 0 0\n1 1 0\n2 1 1\n3 0 1\nkids 0\n";

// Triangles only, so the quad is split along the diagonal from bottom left to top right and those
// two corners are written twice. A corner line holds the bone, position, normal and texture
// coordinates.
constexpr char kSmdScene[] =
    "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\ntriangles\n"
    "quarters.png\n0 -1 -1 -4 0 0 1 0 0\n0 1 -1 -4 0 0 1 1 0\n0 1 1 -4 0 0 1 1 1\n"
    "quarters.png\n0 -1 -1 -4 0 0 1 0 0\n0 1 1 -4 0 0 1 1 1\n0 -1 1 -4 0 0 1 0 1\nend\n";

// A negative index ends a polygon and stands for its complement: -4 means vertex 3. The
// connections hang the geometry 100 on the model 200, and the model on the root 0.
constexpr char kFbxScene[] = R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
Objects:  {
	Geometry: 100, "Geometry::Quad", "Mesh" {
		Vertices: *12 {
			a: -1,-1,-4,1,-1,-4,1,1,-4,-1,1,-4
		}
		PolygonVertexIndex: *4 {
			a: 0,1,2,-4
		}
		GeometryVersion: 124
		LayerElementUV: 0 {
			Version: 101
			Name: "map1"
			MappingInformationType: "ByPolygonVertex"
			ReferenceInformationType: "IndexToDirect"
			UV: *8 {
				a: 0,0,1,0,1,1,0,1
			}
			UVIndex: *4 {
				a: 0,1,2,3
			}
		}
		Layer: 0 {
			Version: 100
			LayerElement:  {
				Type: "LayerElementUV"
				TypedIndex: 0
			}
		}
	}
	Model: 200, "Model::Quad", "Mesh" {
		Version: 232
	}
}
Connections:  {
	C: "OO",200,0
	C: "OO",100,200
}
)";

// A 3DS chunk: its id, its length with the header, its contents.
std::string Chunk(uint16_t id, const std::string& contents) {
    // The 6 header bytes are 2 for the id and 4 for the length, so 4 bytes of contents give a
    // chunk length of 10.
    const auto length = static_cast<uint32_t>(6 + contents.size());
    std::string bytes(6, '\0');
    std::memcpy(bytes.data(), &id, 2);
    std::memcpy(bytes.data() + 2, &length, 4);
    return bytes + contents;
}

// Built from the inside out, because a chunk's length includes the chunks within it. The vertex
// chunk takes 6 + 2 + 48 = 56 bytes, the faces 24 and the mapping 40, so the mesh chunk around
// them is 126 long.
std::string ThreeDsScene() {
    // After the face count of 2, each face has three corners and a flag word.
    const uint16_t vertexCount[] = {4}, faces[] = {2, 0, 1, 2, 0, 0, 2, 3, 0};
    const float positions[] = {-1, -1, -4, 1, -1, -4, 1, 1, -4, -1, 1, -4};
    const float coordinates[] = {0, 0, 1, 0, 1, 1, 0, 1};
    std::string vertices, corners, mapping;
    Append(vertices, vertexCount);
    Append(vertices, positions);
    Append(corners, faces);
    Append(mapping, vertexCount);
    Append(mapping, coordinates);
    const uint32_t version[] = {3};
    std::string versionBytes;
    Append(versionBytes, version);
    const std::string mesh = Chunk(0x4100, Chunk(0x4110, vertices) + Chunk(0x4120, corners) + Chunk(0x4140, mapping));
    // The length 5 keeps the terminating zero, which ends the object's name in the file.
    const std::string editor = Chunk(0x3D3D, Chunk(0x3D3E, versionBytes) + Chunk(0x4000, std::string("Quad", 5) + mesh));
    return Chunk(0x4D4D, Chunk(0x0002, versionBytes) + editor);
}

}  // namespace

const std::vector<QuadScene>& TexturedQuadScenes() {
    // Built on the first call and kept until the program ends, so references into the list stay
    // valid.
    static const std::vector<QuadScene> scenes = {
        {"obj", "quad.obj", {{"quad.obj", kObjScene}, {"quad.mtl", kObjMaterials}}},
        {"dae", "quad.dae", {{"quad.dae", kColladaScene}}},
        {"gltf", "quad.gltf", {{"quad.gltf", kGltfScene}, {"quad.bin", GltfBuffer()}}},
    };
    return scenes;
}

const std::vector<QuadScene>& QuadScenesOfMoreFormats() {
    // The text scenes become strings up to their terminating zero; the 3DS bytes contain zeros and
    // so arrive as a string with its own length.
    static const std::vector<QuadScene> scenes = {
        {"x", "quad.x", {{"quad.x", kDirectXScene}}},
        {"ply", "quad.ply", {{"quad.ply", kPlyScene}}},
        {"ac", "quad.ac", {{"quad.ac", kAc3dScene}}},
        {"smd", "quad.smd", {{"quad.smd", kSmdScene}}},
        {"fbx", "quad.fbx", {{"quad.fbx", kFbxScene}}},
        {"3ds", "quad.3ds", {{"quad.3ds", ThreeDsScene()}}},
    };
    return scenes;
}

}  // namespace testing_support

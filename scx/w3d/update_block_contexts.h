/*
 * Gives each coded field of an update block its own number, so that symbols of different fields
 * are kept apart. The numbers are distinct and run in groups: counts, position, normal, texture
 * coordinate, bone weights, face updates, new faces, then neighbours and walks. They are written
 * out as literals instead of being counted up, so adding or moving a line leaves the others
 * unchanged.
 */
#pragma once
// The coding contexts of a model update block's fields.

#include <cstdint>

namespace scx::update_context {

inline constexpr uint32_t kVerticesAdded = 1;
inline constexpr uint32_t kFacesAdded = 2;
inline constexpr uint32_t kFaceUpdates = 3;
inline constexpr uint32_t kFaceListLength = 4;
inline constexpr uint32_t kPositionIndex = 5;
inline constexpr uint32_t kPositionCorner = 6;
inline constexpr uint32_t kPositionSigns = 7;
inline constexpr uint32_t kPositionMagnitude = 8;
inline constexpr uint32_t kNormalIndex = 9;
inline constexpr uint32_t kNormalCorner = 10;
inline constexpr uint32_t kNormalSigns = 11;
inline constexpr uint32_t kNormalComponent = 12;
// Number 13 has no field here. The corner also comes before the index in this group, unlike 5 and
// 6 for positions, so a context cannot be derived by adding an offset to another attribute's.
inline constexpr uint32_t kTexCoordCorner = 14;
inline constexpr uint32_t kTexCoordIndex = 15;
inline constexpr uint32_t kTexCoordSigns = 16;
inline constexpr uint32_t kTexCoordMagnitude = 17;
inline constexpr uint32_t kInfluences = 18;
inline constexpr uint32_t kBone = 19;
inline constexpr uint32_t kWeight = 20;
inline constexpr uint32_t kFaceUpdateFace = 21;
inline constexpr uint32_t kFaceUpdateCorner = 22;
inline constexpr uint32_t kFaceUpdateNewVertex = 23;
inline constexpr uint32_t kFaceUpdateOldCorner = 24;
inline constexpr uint32_t kCornerKind = 25;
inline constexpr uint32_t kCornerNewVertex = 26;
inline constexpr uint32_t kCornerReference = 27;
inline constexpr uint32_t kCornerDistance = 28;
inline constexpr uint32_t kFaceFlags = 29;
inline constexpr uint32_t kCornerFlags = 30;
inline constexpr uint32_t kNeighbourKind = 31;
inline constexpr uint32_t kNeighbourMesh = 32;
inline constexpr uint32_t kNeighbourAbove = 33;
inline constexpr uint32_t kWalkStart = 34;
inline constexpr uint32_t kWalkSteps = 35;
inline constexpr uint32_t kNeighbourAfterEntry = 36;

}  // namespace scx::update_context

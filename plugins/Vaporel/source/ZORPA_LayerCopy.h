#pragma once
// The dialog's actions on a whole part of ZORPA's working record: exchanging the layers, copying the
// layer not shown onto the shown one, and taking a texture tag's placement for the QUORIN channel.
// None recomputes the shown layer's derived values.

#include <cstdint>

#include "ZORPA_Settings.h"

namespace vaporel::zorpa {

// The layers trade places with their bump scales and steps and the mask's four pairs, through a
// fresh record that takes ZORPA's copy of the record. False, with "Could Not Complete Task" shown
// and the record unchanged, when that record cannot be made.
bool ExchangeLayers(ZorpaSettings& settings);

// The layer not shown onto the shown one, with its bump scale and step; the mask's pairs stay.
void CopyOtherLayer(ZorpaSettings& settings);

// The QUORIN placement from the texture tag: its projection, offsets, tiles, tiling and mirroring
// (ids 1004, 1000-1003, 1007, 1008 of its settings), position, scale (x 0.01) and rotation, then
// the values derived from them.
void TakeTextureTagPlacement(ZorpaSettings& settings, const v7::ElementObject* tag);

}  // namespace vaporel::zorpa

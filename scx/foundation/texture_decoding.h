#pragma once
// The steps of decoding a texture from its blocks: gather the declaration and the payloads of the
// colour and alpha planes, decode each plane, join the planes into one image.

#include <cstdint>

#include "scx/foundation/hook_buffer.h"
#include "scx/foundation/image_tools_interface.h"

namespace scx {

// A plane: its record and its bytes (pixels, or while gathered, the payload).
struct Plane {
    ImageRecord record;
    HookBuffer bytes;

    bool Empty() const { return bytes.Empty(); }
};

struct GatheredTexture {
    bool declared = false;
    ImageRecord declaration;  // width, height and format of the whole image
    Plane colour;             // kinds 1, 4 and 5
    Plane alpha;              // kinds 2 and 3
};

// Reads every block of the queue (which keeps them) into `texture`; names pass through the language
// tools when given. Blocks of other kinds are skipped. Every record takes the first block's name.
ResultCode GatherTexture(DataBlockQueueInterface* queue, ComponentBase* languageTools, GatheredTexture* texture);

// Decodes the gathered payload of a plane in place. A payload that does not fit the plane it
// describes gives ResultTextureCodecFailed.
ResultCode DecodePlane(Plane* plane);

// The placeholder of a declared image, width x height x format bytes of 117, for a plane that got no
// payload: format 1 stands in for the alpha plane, 3 and 4 for the colour plane.
ResultCode MakePlaceholder(GatheredTexture* texture);

// The image of the planes: an RGBA colour plane as it is, colour and alpha as RGBA (of the larger
// width and height; colour missing reads 0, alpha missing 255), colour alone as RGB, alpha alone as
// one byte a pixel. No plane at all gives ResultInvalidPointer.
ResultCode JoinPlanes(Plane* colour, Plane* alpha, Plane* image);

}  // namespace scx

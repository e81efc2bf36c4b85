#pragma once
// The mirror settings a run reads from the document's plug-in settings, and the host text they hold.

#include <cstdint>
#include <string>

#include "hvx_basecontainer.h"
#include "mirror_Rename.h"

namespace rigflip {

// The mirror command's id: its settings are the sub-container of this id in the document's plug-in
// settings.
inline constexpr int32_t kMirrorPluginId = 1010122;

// Each setting's id is also the id of the dialog gadget that shows it.
enum MirrorSetting : int32_t {
    MIRROR_AXIS = 1000,    // 0 X, 1 Y, 2 Z
    MIRROR_ORIGIN = 1001,  // 0 the object, 1 its parent, 2 its top ancestor, 3 the world origin
    MIRROR_RUN = 1003,     // the Mirror button: no value
    MIRROR_KEEP_TAGS = 1004,
    MIRROR_CHILDREN = 1005,
    MIRROR_RELINK = 1006,
    MIRROR_CLONE_MODE = 1007,
    MIRROR_REPLACE = 1008,
    MIRROR_SEARCH = 1009,
    MIRROR_PREFIX = 1010,
    MIRROR_SUFFIX = 1011,
    MIRROR_TOLERANCE = 1012,
    MIRROR_MAPS = 1013,
    MIRROR_POINT_CENTRE = 1014,
};

struct MirrorSettings {
    int32_t axis = 0;
    int32_t originMode = 0;
    bool keepTags = false;
    bool children = false;
    bool relink = false;
    bool cloneMode = false;
    bool maps = false;
    bool pointCentre = false;
    float tolerance = 0;
    NamingRule naming;
};

// Every value the container lacks reads as 0, false or empty.
MirrorSettings ReadMirrorSettings(const hvx::BaseContainer& settings);
// Every value goes into the container under its id, the way the mirror dialog stores it.
void WriteMirrorSettings(const MirrorSettings& settings, hvx::BaseContainer& into);
// The settings become the document's mirror settings.
void StoreMirrorSettings(halvex::HostElement* document, const MirrorSettings& settings);
// The container becomes the document's mirror settings; the other plug-ins' settings stay.
void StoreMirrorContainer(halvex::HostElement* document, const hvx::BaseContainer& mirror);
// A copy of the document's mirror settings; empty when it has none.
hvx::BaseContainer StoredMirrorContainer(const halvex::HostElement* document);

// The text as 8-bit (UTF-8) characters.
std::string TextOf(const hvx::String& text);

}  // namespace rigflip

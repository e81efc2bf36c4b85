/*
 * Carries the mirror settings between the MirrorSettings struct and the document. A run reads them
 * through StoredMirrorContainer and then ReadMirrorSettings; storing goes through
 * StoreMirrorSettings, which fills a new container with WriteMirrorSettings and hands it to
 * StoreMirrorContainer. The values sit in a container nested inside the document's plug-in
 * settings, and both directions work on copies, so an edit reaches the document only when
 * StoreMirrorContainer writes it.
 */
#include "mirror_Settings.h"

#include "hvx_basedocument.h"

namespace rigflip {

namespace {

constexpr int32_t kEightBit = 0;

std::string ReadText(const hvx::BaseContainer& settings, int32_t id) {
    return TextOf(settings.ReadString(id, hvx::String()));
}

}  // namespace

std::string TextOf(const hvx::String& text) {
    // The buffer is one char longer than the counted length and its full size is the limit given
    // to ToChars, so even an empty text offers one writable char.
    std::string chars(static_cast<size_t>(text.CharsLength(kEightBit)) + 1, '\0');
    // The answer of ToChars becomes the final length: with a count of 5 the buffer holds 6, and an
    // answer of 5 cuts the spare char off.
    chars.resize(static_cast<size_t>(text.ToChars(chars.data(), static_cast<int32_t>(chars.size()), kEightBit)));
    return chars;
}

MirrorSettings ReadMirrorSettings(const hvx::BaseContainer& settings) {
    MirrorSettings s;
    s.axis = settings.ReadLong(MIRROR_AXIS, 0);
    s.originMode = settings.ReadLong(MIRROR_ORIGIN, 0);
    s.keepTags = settings.ReadBool(MIRROR_KEEP_TAGS, false);
    s.children = settings.ReadBool(MIRROR_CHILDREN, false);
    s.relink = settings.ReadBool(MIRROR_RELINK, false);
    s.cloneMode = settings.ReadBool(MIRROR_CLONE_MODE, false);
    s.maps = settings.ReadBool(MIRROR_MAPS, false);
    s.pointCentre = settings.ReadBool(MIRROR_POINT_CENTRE, false);
    s.tolerance = settings.ReadReal(MIRROR_TOLERANCE, 0.0f);
    // The four texts are matched to NamingRule by position, so they must follow its declaration
    // order; being all strings, a swapped pair would still compile.
    s.naming = {ReadText(settings, MIRROR_SEARCH), ReadText(settings, MIRROR_REPLACE),
                ReadText(settings, MIRROR_PREFIX), ReadText(settings, MIRROR_SUFFIX)};
    return s;
}

void WriteMirrorSettings(const MirrorSettings& s, hvx::BaseContainer& into) {
    into.WriteLong(MIRROR_AXIS, s.axis);
    into.WriteLong(MIRROR_ORIGIN, s.originMode);
    into.WriteBool(MIRROR_KEEP_TAGS, s.keepTags);
    into.WriteBool(MIRROR_CHILDREN, s.children);
    into.WriteBool(MIRROR_RELINK, s.relink);
    into.WriteBool(MIRROR_CLONE_MODE, s.cloneMode);
    into.WriteString(MIRROR_REPLACE, hvx::String(s.naming.replace.c_str()));
    into.WriteString(MIRROR_SEARCH, hvx::String(s.naming.search.c_str()));
    into.WriteString(MIRROR_PREFIX, hvx::String(s.naming.prefix.c_str()));
    into.WriteString(MIRROR_SUFFIX, hvx::String(s.naming.suffix.c_str()));
    into.WriteReal(MIRROR_TOLERANCE, s.tolerance);
    into.WriteBool(MIRROR_MAPS, s.maps);
    into.WriteBool(MIRROR_POINT_CENTRE, s.pointCentre);
}

void StoreMirrorSettings(halvex::HostElement* document, const MirrorSettings& settings) {
    hvx::BaseContainer mirror;
    WriteMirrorSettings(settings, mirror);
    StoreMirrorContainer(document, mirror);
}

void StoreMirrorContainer(halvex::HostElement* document, const hvx::BaseContainer& mirror) {
    // The whole plug-in container is read, changed under one id and written back, so entries under
    // other ids return as they were read.
    hvx::BaseContainer plugins = hvx::BaseDocument::ReadSettings(document, halvex::kPluginSettings);
    plugins.WriteContainer(kMirrorPluginId, mirror);
    hvx::BaseDocument::WriteSettings(document, halvex::kPluginSettings, plugins);
}

hvx::BaseContainer StoredMirrorContainer(const halvex::HostElement* document) {
    // The outer container is a temporary that ends with this statement; the result outlives it
    // because ReadContainer answers a container of its own.
    return hvx::BaseDocument::ReadSettings(document, halvex::kPluginSettings).ReadContainer(kMirrorPluginId);
}

}  // namespace rigflip

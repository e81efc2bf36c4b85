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
    std::string chars(static_cast<size_t>(text.CharsLength(kEightBit)) + 1, '\0');
    chars.resize(static_cast<size_t>(text.ToChars(chars.data(), static_cast<int32_t>(chars.size()), kEightBit)));
    return chars;
}

MirrorSettings ReadMirrorSettings(const hvx::BaseContainer& settings) {
    MirrorSettings s;
    s.axis = settings.ReadLong(setting::kAxis, 0);
    s.originMode = settings.ReadLong(setting::kOrigin, 0);
    s.keepTags = settings.ReadBool(setting::kKeepTags, false);
    s.children = settings.ReadBool(setting::kChildren, false);
    s.relink = settings.ReadBool(setting::kRelink, false);
    s.cloneMode = settings.ReadBool(setting::kCloneMode, false);
    s.maps = settings.ReadBool(setting::kMaps, false);
    s.pointCentre = settings.ReadBool(setting::kPointCentre, false);
    s.tolerance = settings.ReadReal(setting::kTolerance, 0.0f);
    s.naming = {ReadText(settings, setting::kSearch), ReadText(settings, setting::kReplace),
                ReadText(settings, setting::kPrefix), ReadText(settings, setting::kSuffix)};
    return s;
}

void WriteMirrorSettings(const MirrorSettings& s, hvx::BaseContainer& into) {
    into.WriteLong(setting::kAxis, s.axis);
    into.WriteLong(setting::kOrigin, s.originMode);
    into.WriteBool(setting::kKeepTags, s.keepTags);
    into.WriteBool(setting::kChildren, s.children);
    into.WriteBool(setting::kRelink, s.relink);
    into.WriteBool(setting::kCloneMode, s.cloneMode);
    into.WriteString(setting::kReplace, hvx::String(s.naming.replace.c_str()));
    into.WriteString(setting::kSearch, hvx::String(s.naming.search.c_str()));
    into.WriteString(setting::kPrefix, hvx::String(s.naming.prefix.c_str()));
    into.WriteString(setting::kSuffix, hvx::String(s.naming.suffix.c_str()));
    into.WriteReal(setting::kTolerance, s.tolerance);
    into.WriteBool(setting::kMaps, s.maps);
    into.WriteBool(setting::kPointCentre, s.pointCentre);
}

void StoreMirrorSettings(halvex::HostElement* document, const MirrorSettings& settings) {
    hvx::BaseContainer mirror;
    WriteMirrorSettings(settings, mirror);
    hvx::BaseContainer plugins = hvx::BaseDocument::ReadSettings(document, halvex::kPluginSettings);
    plugins.WriteContainer(kMirrorPluginId, mirror);
    hvx::BaseDocument::WriteSettings(document, halvex::kPluginSettings, plugins);
}

}  // namespace rigflip

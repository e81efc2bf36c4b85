/*
 * Builds the mirror dialog and carries its values between three places: the gadgets, the settings
 * container and the active document. Loading goes from the document through the container to the
 * gadgets; a user's change goes from one gadget into the container, then into the document, and
 * all gadgets are filled again. Gadget ids double as setting ids, and the type the container holds
 * for an id picks the call that moves the value. The run button mirrors the active object or the
 * selected ones inside one undo step, with the plane kept by the command.
 */
#include "mirror_Dialog.h"

#include <initializer_list>

#include "halvex/messages.h"
#include "hvx_basedocument.h"
#include "hvx_general.h"
#include "hvx_resource.h"
#include "mirror_Command.h"
#include "mirror_Run.h"
#include "mirror_Settings.h"

namespace rigflip {
namespace {

using hvx::BaseContainer;
using hvx::GadgetRef;
using hvx::LoadResourceString;
using hvx::String;
using halvex::HostElement;

// The core message the host sends when the scene changed.
constexpr int32_t kCoreMessageChange = 604;

// Layout flags of labels and check boxes, and of fields, combo boxes and groups.
constexpr int32_t kFlagsLeft = 8;
constexpr int32_t kFlagsFill = 56;

constexpr int32_t kLongMinimum = -2147483647;
constexpr int32_t kLongMaximum = 2147483647;
constexpr float kRealLimit = 9.0e18f;
constexpr int32_t kRealFormat = halvex::FourCc("frea");

// String resource ids, handed to LoadResourceString, so each number must match its resource entry.
// They do not follow display order: kOriginParent is 10022 but is the second origin entry.
enum TextId : int32_t {
    kTitle = 10001,
    kAxisLabel = 10002,
    kAxisX = 10003,
    kAxisY = 10004,
    kAxisZ = 10005,
    kOriginLabel = 10006,
    kOriginObject = 10007,
    kOriginTop = 10008,
    kOriginWorld = 10009,
    kPointCentreLabel = 10010,
    kToleranceLabel = 10011,
    kSuffixLabel = 10012,
    kPrefixLabel = 10013,
    kSearchLabel = 10014,
    kReplaceLabel = 10015,
    kKeepTagsLabel = 10016,
    kCloneModeLabel = 10017,
    kChildrenLabel = 10018,
    kRelinkLabel = 10019,
    kMapsLabel = 10020,
    kMirrorLabel = 10021,
    kOriginParent = 10022,
    kDefaultPrefix = 10023,
    kDefaultSuffix = 10024,
};

// Calls `visit` with every scene object of the document's selection, in selection order.
template <typename Visit>
void ForEachSelectedObject(const HostElement* document, Visit visit) {
    // The visitor answers true to go on and false to stop. Elements that are not scene objects are
    // passed over without a visit.
    hvx::ElementList selection;
    hvx::BaseDocument::CollectActiveObjects(document, selection, 0);
    for (int32_t index = 0; index < selection.Count(); ++index) {
        HostElement* element = selection.At(index);
        if (hvx::IsInstanceOf(element, halvex::kTypeSceneObject) && !visit(element)) return;
    }
}

// Tests in the same order as MirrorSelection, the active object first and then the selected scene
// objects, so the button is enabled just when a run would have an object to work on. Change the
// two together.
bool HasSomethingToMirror(const HostElement* document) {
    if (hvx::BaseDocument::ActiveObject(document)) return true;
    bool found = false;
    ForEachSelectedObject(document, [&found](HostElement*) {
        found = true;
        return false;
    });
    return found;
}

}  // namespace

bool MirrorDialog::BuildLayout() {
    const String empty;
    // Opens a group and leaves it open: each call needs its own EndGroup, except inside
    // `comboBox`, which closes the one it opens.
    const auto group = [this, &empty](int32_t columns, bool spaced, int32_t flags = kFlagsFill) {
        BeginGroup(0, flags, columns, 0, empty, 0);
        if (!spaced) return;
        SetGroupSpacing(4, 4);
        SetGroupBorder(4, 4, 4, 4);
    };
    const auto label = [this](int32_t text) { AddLabel(0, kFlagsLeft, 0, 0, LoadResourceString(text), 0); };
    const auto checkBox = [this](int32_t id, int32_t text) {
        AddCheckBox(id, kFlagsLeft, 0, 0, LoadResourceString(text));
    };
    const auto textField = [this, &label](int32_t text, int32_t id) {
        label(text);
        AddTextField(id, kFlagsFill, 0, 0);
    };
    const auto comboBox = [this, &group, &label](int32_t text, int32_t id, std::initializer_list<int32_t> entries) {
        group(2, false);
        label(text);
        const GadgetRef combo{id, AddComboBox(id, kFlagsFill, 0, 0, 0)};
        int32_t value = 0;
        // Entries are numbered from 0 in list order, and that number is what the setting stores.
        // For the origin, object is 0, parent 1, top 2 and world 3, so inserting or reordering
        // entries would change the meaning of values already saved in documents.
        for (const int32_t entry : entries) AddComboEntry(combo, value++, LoadResourceString(entry));
        EndGroup();
    };

    SetWindowTitle(LoadResourceString(kTitle));
    group(1, true);
    // Three columns for three children: the left group, the vertical separator and the right
    // group.
    group(3, true);

    group(1, true);  // the left column
    group(2, false);
    comboBox(kAxisLabel, MIRROR_AXIS, {kAxisX, kAxisY, kAxisZ});
    comboBox(kOriginLabel, MIRROR_ORIGIN, {kOriginObject, kOriginParent, kOriginTop, kOriginWorld});
    EndGroup();
    AddSeparator(0);
    group(2, false);
    checkBox(MIRROR_POINT_CENTRE, kPointCentreLabel);
    EndGroup();
    group(2, false);
    label(kToleranceLabel);
    AddNumberField(MIRROR_TOLERANCE, kFlagsFill, 0, 0);
    EndGroup();
    AddSeparator(0);
    // Each text field adds a label and a field, so four columns give two rows: prefix with suffix,
    // then search with replace.
    group(4, false);
    textField(kPrefixLabel, MIRROR_PREFIX);
    textField(kSuffixLabel, MIRROR_SUFFIX);
    textField(kSearchLabel, MIRROR_SEARCH);
    textField(kReplaceLabel, MIRROR_REPLACE);
    EndGroup();
    EndGroup();

    AddVerticalSeparator(0);

    group(1, true, 0);  // the right column
    checkBox(MIRROR_KEEP_TAGS, kKeepTagsLabel);
    checkBox(MIRROR_CLONE_MODE, kCloneModeLabel);
    AddLabel(0, kFlagsLeft, 0, 0, empty, 0);
    checkBox(MIRROR_CHILDREN, kChildrenLabel);
    checkBox(MIRROR_RELINK, kRelinkLabel);
    checkBox(MIRROR_MAPS, kMapsLabel);
    EndGroup();

    EndGroup();
    AddSeparator(0);
    AddButton(MIRROR_RUN, 0, 0, 0, LoadResourceString(kMirrorLabel));
    EndGroup();
    return true;
}

bool MirrorDialog::FillValues() {
    LoadSettings();
    FillGadgets();
    return true;
}

bool MirrorDialog::OnCoreMessage(int32_t id, const BaseContainer& message) {
    if (id == kCoreMessageChange && CoreMessageIsNew(message)) {
        LoadSettings();
        FillGadgets();
    }
    return true;
}

// Also fixes the type of each setting. FillGadgets and OnCommand ask the container for that type,
// so a new gadget needs a default here before its value is moved either way.
void MirrorDialog::SetDefaults() {
    settings_ = BaseContainer();
    settings_.WriteLong(MIRROR_AXIS, 0);
    settings_.WriteLong(MIRROR_ORIGIN, 0);
    settings_.WriteBool(MIRROR_KEEP_TAGS, true);
    settings_.WriteBool(MIRROR_CHILDREN, true);
    settings_.WriteBool(MIRROR_RELINK, true);
    settings_.WriteBool(MIRROR_CLONE_MODE, false);
    settings_.WriteString(MIRROR_REPLACE, String());
    settings_.WriteString(MIRROR_SEARCH, String());
    settings_.WriteString(MIRROR_PREFIX, LoadResourceString(kDefaultPrefix));
    settings_.WriteString(MIRROR_SUFFIX, LoadResourceString(kDefaultSuffix));
    settings_.WriteReal(MIRROR_TOLERANCE, 0.0f);
    settings_.WriteBool(MIRROR_MAPS, true);
    settings_.WriteBool(MIRROR_POINT_CENTRE, false);
}

void MirrorDialog::LoadSettings() {
    // Cleared before the document check, so that the early return leaves the run button disabled
    // at the next FillGadgets.
    runEnabled_ = 0;
    HostElement* document = hvx::ActiveDocument();
    if (!document) return;
    // Defaults go in first and the stored values are merged over them. A document that stores only
    // axis 2 ends up with axis 2 and a tolerance of 0, and the completed set is then written back
    // to it.
    SetDefaults();
    settings_.MergeFrom(StoredMirrorContainer(document));
    StoreMirrorContainer(document, settings_);
    runEnabled_ = HasSomethingToMirror(document) ? 1 : 0;
}

int32_t MirrorDialog::FillGadgets() {
    // Walks the container by position, as the ids need not be consecutive; an id of -1 marks the
    // end.
    for (int32_t index = 0;; ++index) {
        const int32_t id = settings_.IdAtIndex(index);
        if (id == -1) break;
        const GadgetRef gadget{id, nullptr};
        switch (settings_.ValueTypeOf(id)) {
            case halvex::kValueLong:
                PutLongFromContainer(gadget, settings_, id, kLongMinimum, kLongMaximum, 1);
                break;
            case halvex::kValueReal:
                PutRealFromContainer(gadget, settings_, id, -kRealLimit, kRealLimit, 1.0f, kRealFormat, 0.0f, 0.0f, 0);
                break;
            case halvex::kValueString:
                PutStringFromContainer(gadget, settings_, id);
                break;
            default:
                break;
        }
    }
    // Read back from the gadget rather than from the container, so this must come after the loop
    // has filled it. Should the fetch deliver nothing, the 0 keeps both dependent gadgets
    // disabled.
    int32_t keepTags = 0;
    FetchBool({MIRROR_KEEP_TAGS, nullptr}, &keepTags);
    EnableGadget({MIRROR_RELINK, nullptr}, keepTags != 0);
    EnableGadget({MIRROR_MAPS, nullptr}, keepTags != 0);
    return EnableGadget({MIRROR_RUN, nullptr}, runEnabled_ == 1);
}

bool MirrorDialog::OnCommand(int32_t id, const BaseContainer&) {
    HostElement* document = hvx::ActiveDocument();
    if (!document) return true;
    const GadgetRef gadget{id, nullptr};
    if (id == MIRROR_RUN) {
        // No settings are passed along: the run reads them from the document, where each earlier
        // gadget change was already stored by the end of this method.
        MirrorSelection(document);
    } else {
        switch (settings_.ValueTypeOf(id)) {
            case halvex::kValueLong: FetchLongInto(gadget, settings_, id); break;
            case halvex::kValueReal: FetchRealInto(gadget, settings_, id); break;
            case halvex::kValueString: FetchStringInto(gadget, settings_, id); break;
            default: break;
        }
    }
    StoreMirrorContainer(document, settings_);
    // Refilling makes a change of the keep-tags box enable or disable its dependent gadgets at
    // once. The run button keeps its last state, since only LoadSettings works that out.
    FillGadgets();
    return true;
}

// One run per object, all in one undo step: the active object, or else each selected scene object.
void MirrorDialog::MirrorSelection(HostElement* document) {
    hvx::GeneralCall112();
    // Opened before the first run because MirrorHierarchy records its copies in the caller's undo
    // step; this way several objects are undone together.
    hvx::BaseDocument::BeginUndo(document);
    if (HostElement* active = hvx::BaseDocument::ActiveObject(document)) {
        MirrorHierarchy(command_, document, active);
    } else {
        // Answering true carries the walk through the whole selection. The runs share the
        // command's plane, so each starts with the plane the one before it left there.
        ForEachSelectedObject(document, [this, document](HostElement* object) {
            MirrorHierarchy(command_, document, object);
            return true;
        });
    }
    hvx::BaseDocument::EndUndo(document);
}

}  // namespace rigflip

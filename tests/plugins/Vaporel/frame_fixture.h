/*
 * Ties one field of a settings record to a gadget and counts fills and refreshes for a test to
 * read. Filling shows the record's size in the gadget, and a command carries an edited size back
 * into that record. The dialog keeps a reference to the record, which must outlive it.
 */
#pragma once
// A shader dialog of the smallest kind on TOVRA's record: one number gadget of its own (500, the
// first specular size, 0 to 100 %, validated) and a refresh key (82), with TOVRA's constants.

#include "TOVRA_Settings.h"
#include "TOVRA_Stored.h"
#include "dialog_fixture.h"
#include "shader_Dialog.h"
#include "shader_EditSettings.h"

namespace testing_support {

inline constexpr vaporel::ShaderDialogKind kFixtureKind{
    "TOVRA", 1001272, 44000, 44004, 44130, "Quillfen TOVRA.tif", "Preview_Plane_B.hvx", 500,
    &vaporel::tovra::CopySettings};

class FixtureDialog : public vaporel::ShaderDialog {
public:
    static constexpr int32_t kSizeGadget = 500;

    FixtureDialog(vaporel::tovra::TovraSettings& settings, halvex::v7::ElementObject* scene)
        : ShaderDialog(kFixtureKind, vaporel::WorkingRecordOf(settings), scene), settings_(settings) {}

    bool FillValues() override {
        if (!BeginFill()) return false;
        PutSize();
        ++fills;
        return true;
    }

    // A fill that BeginFill refuses is not counted.
    int fills = 0;
    int refreshes = 0;

protected:
    bool HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) override {
        if (gadgetId == kSizeGadget) {
            if (!CheckNumberGadget(kSizeGadget, 0.0f, 100.0f, 1.0f, false)) {
                // The record is still untouched here, so this puts its size back over the rejected
                // entry.
                PutSize();
                return false;
            }
            float value = 0.0f;
            FetchReal(kSizeGadget, &value);
            // Entering the size already held returns before MarkChanged, so it does not count as
            // an edit.
            if (value == settings_.specular1Size) return false;
            MarkChanged();
            settings_.specular1Size = value;
        }
        // A newly stored size also reaches this test, which demands both the key command and
        // channel 82.
        return gadgetId == vaporel::kKeyCommand && message.ReadLong(halvex::field::kInputChannel, 0) == 82;
    }
    void RefreshStates() override { ++refreshes; }

private:
    void PutSize() { PutPercent(kSizeGadget, settings_.specular1Size, 0.0f, 100.0f, 1.0f, false); }

    vaporel::tovra::TovraSettings& settings_;
};

}  // namespace testing_support

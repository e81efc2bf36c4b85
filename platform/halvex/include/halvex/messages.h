#pragma once
// Messages of host dialogs and user areas, the same in both editions: each message is a container
// whose own id is its kind. Kinds and field ids are four characters, the first the most significant
// byte.

#include <cstdint>

namespace halvex {

constexpr int32_t FourCc(const char (&text)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(text[3])));
}

namespace message {
inline constexpr int32_t kTimer = 10020;
inline constexpr int32_t kCoreMessage = FourCc("MciM");  // its id in field::kCoreMessageId
inline constexpr int32_t kSync = FourCc("sync");         // handled as a core message
inline constexpr int32_t kCommand = FourCc("bACT");      // a gadget's action; its id in field::kCommandId
inline constexpr int32_t kBuild = FourCc("bINI");        // build the window, set up the user area
inline constexpr int32_t kFill = FourCc("bVIN");         // put the values into the gadgets
inline constexpr int32_t kCloseQuery = FourCc("chkc");   // may the window close
inline constexpr int32_t kAskClose = FourCc("askc");
inline constexpr int32_t kCommandNotify = FourCc("cmdn");  // its id in field::kHostCommandId
inline constexpr int32_t kHostCommand = FourCc("cmmd");    // its id in field::kHostCommandId
inline constexpr int32_t kDestroy = FourCc("dsty");        // the window was destroyed
inline constexpr int32_t kInta = FourCc("inta");           // a dialog answers it with general slot 112
inline constexpr int32_t kMinimumSize = FourCc("bCAS");
inline constexpr int32_t kDraw = FourCc("bDRA");  // the rectangle in longs 1 to 4
inline constexpr int32_t kInput = FourCc("bIPN");
inline constexpr int32_t kResize = FourCc("bISI");
}  // namespace message

namespace field {
inline constexpr int32_t kCoreMessageId = FourCc("MciI");
inline constexpr int32_t kCoreMessageUid = FourCc("Muid");  // 0: no uid
inline constexpr int32_t kCoreMessageFlags = FourCc("Mci1");
inline constexpr int32_t kCommandId = FourCc("meid");
inline constexpr int32_t kCommandValue = FourCc("meva");
inline constexpr int32_t kCommandDragging = FourCc("medr");  // a user area's action during a drag
inline constexpr int32_t kHostCommandId = FourCc("cmdi");
inline constexpr int32_t kValue = FourCc("valu");
inline constexpr int32_t kFormat = FourCc("frmt");
inline constexpr int32_t kMinimum = FourCc("mini");
inline constexpr int32_t kMaximum = FourCc("maxi");
inline constexpr int32_t kStep = FourCc("step");
inline constexpr int32_t kTristate = FourCc("tris");
inline constexpr int32_t kMinimum2 = FourCc("min2");
inline constexpr int32_t kMaximum2 = FourCc("max2");
inline constexpr int32_t kQuadrant = FourCc("quad");
inline constexpr int32_t kText = FourCc("bTIC");
inline constexpr int32_t kInputDevice = FourCc("ipdv");
inline constexpr int32_t kInputChannel = FourCc("ipca");
inline constexpr int32_t kInputX = FourCc("ipvx");
inline constexpr int32_t kInputY = FourCc("ipvy");
inline constexpr int32_t kInputValue = FourCc("ipva");
inline constexpr int32_t kInputQualifier = FourCc("ipqa");
inline constexpr int32_t kInputDoubleClick = FourCc("ipdb");
inline constexpr int32_t kCustomLibrary = FourCc("sdk8");  // a custom gadget's library id
inline constexpr int32_t kToggle = FourCc("togg");         // a bitmap button that toggles
}  // namespace field

// Ids of the value containers that put values into gadgets, and the real formats.
namespace value {
inline constexpr int32_t kLong = FourCc("vint");
inline constexpr int32_t kReal = FourCc("vflt");
inline constexpr int32_t kText = FourCc("bTIC");
inline constexpr int32_t kFormatReal = FourCc("frea");
inline constexpr int32_t kFormatMeters = FourCc("fmet");
inline constexpr int32_t kFormatDegrees = FourCc("fdgr");
inline constexpr int32_t kFormatPercent = FourCc("fpct");
}  // namespace value

namespace input {
inline constexpr int32_t kMouse = FourCc("mous");
inline constexpr int32_t kKeyboard = FourCc("keyb");
}  // namespace input

// Kinds of the layout call.
namespace layout {
inline constexpr int32_t kAddCheckBox = 2;
inline constexpr int32_t kAddLabel = 3;
inline constexpr int32_t kAddButton = 4;
inline constexpr int32_t kAddTextField = 6;
inline constexpr int32_t kAddNumberField = 7;
inline constexpr int32_t kAddUserArea = 13;
inline constexpr int32_t kAddComboBox = 15;
inline constexpr int32_t kAddComboEntry = 17;
inline constexpr int32_t kSetTitle = 20;
inline constexpr int32_t kPrepareOpen = 24;
inline constexpr int32_t kRefreshGroup = 25;
inline constexpr int32_t kActivateGadget = 26;
inline constexpr int32_t kCloseQuery = 32;
inline constexpr int32_t kClearGroup = 34;
inline constexpr int32_t kAddSeparator = 41;
inline constexpr int32_t kAddCustomGadget = 50;
}  // namespace layout

}  // namespace halvex

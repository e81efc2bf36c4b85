#pragma once
// The version-7 dialogs speak the host's one set of dialog messages (halvex/messages.h).

#include "halvex/messages.h"

namespace halvex::v7 {

using halvex::FourCc;
namespace message = halvex::message;
namespace field = halvex::field;
namespace value = halvex::value;
namespace input = halvex::input;
namespace layout = halvex::layout;

}  // namespace halvex::v7

#pragma once
// Window and device-context handles. The stand-in host owns the objects behind them; the libraries
// only pass the handles along.

namespace win32 {

struct WindowObject;
struct DeviceContextObject;

using WindowHandle = WindowObject*;
using DeviceContextHandle = DeviceContextObject*;

}  // namespace win32

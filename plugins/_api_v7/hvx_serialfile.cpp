/*
 * Wraps the host call for each value type in a lambda and runs it through Transfer, the one place
 * that tests and sets the failure flag. The flag is never reset, so a caller can issue a run of
 * calls and check only the last answer. No key or position is passed with a value, so what a read
 * yields depends on the calls before it.
 */
#include "_api_v7/hvx_serialfile.h"

namespace hvx7 {
namespace {
namespace slot = v7::serialfile;
}  // namespace

bool SerialFile::Transfer(const std::function<int32_t(v7::SerialFileObject* file)>& transfer) {
    // A null file answers false without setting the flag, so Failed() alone does not reveal it.
    if (failed_ || !file_) return false;
    // If the second of three writes answers 0, the first returned true, the second returns false,
    // and the third returns false without a host call.
    if (transfer(file_) == 0) failed_ = true;
    return !failed_;
}

bool SerialFile::WriteChar(uint8_t value) {
    return Transfer([value](auto* file) { return HostSlot<slot::WriteChar>()(file, value); });
}
bool SerialFile::WriteLong(int32_t value) {
    return Transfer([value](auto* file) { return HostSlot<slot::WriteLong>()(file, value); });
}
bool SerialFile::WriteReal(float value) {
    return Transfer([value](auto* file) { return HostSlot<slot::WriteReal>()(file, value); });
}
bool SerialFile::WriteBool(int32_t value) {
    return Transfer([value](auto* file) { return HostSlot<slot::WriteBool>()(file, value); });
}
bool SerialFile::WriteVector(const Vector& value) {
    // The host takes an address here. Capturing by reference is enough because Transfer runs the
    // lambda before it returns.
    return Transfer([&value](auto* file) { return HostSlot<slot::WriteVector>()(file, &value); });
}
bool SerialFile::WriteMatrix(const Matrix3x4& value) {
    return Transfer([&value](auto* file) { return HostSlot<slot::WriteMatrix>()(file, &value); });
}
bool SerialFile::WriteString(const String& value) {
    return Transfer([&value](auto* file) {
        // A missing handle counts as a failed transfer and ends the file, rather than leaving the
        // record one value short unnoticed.
        return value.Handle() ? HostSlot<slot::WriteString>()(file, value.Handle()) : 0;
    });
}
bool SerialFile::ReadChar(uint8_t* value) {
    // After an earlier failure the target is not written, so it keeps whatever the caller put
    // there.
    return Transfer([value](auto* file) { return HostSlot<slot::ReadChar>()(file, value); });
}
bool SerialFile::ReadLong(int32_t* value) {
    return Transfer([value](auto* file) { return HostSlot<slot::ReadLong>()(file, value); });
}
bool SerialFile::ReadReal(float* value) {
    return Transfer([value](auto* file) { return HostSlot<slot::ReadReal>()(file, value); });
}
bool SerialFile::ReadBool(int32_t* value) {
    return Transfer([value](auto* file) { return HostSlot<slot::ReadBool>()(file, value); });
}
bool SerialFile::ReadVector(Vector* value) {
    return Transfer([value](auto* file) { return HostSlot<slot::ReadVector>()(file, value); });
}
bool SerialFile::ReadMatrix(Matrix3x4* value) {
    return Transfer([value](auto* file) { return HostSlot<slot::ReadMatrix>()(file, value); });
}
bool SerialFile::ReadString(String& value) {
    return Transfer([&value](auto* file) {
        // The host reads into the string object that already exists, so the caller's String needs
        // a handle beforehand.
        return value.Handle() ? HostSlot<slot::ReadString>()(file, value.Handle()) : 0;
    });
}

}  // namespace hvx7

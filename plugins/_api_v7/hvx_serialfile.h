#pragma once
// The typed reader and writer of the host's scene files, as handed to a shader's read and write
// callbacks. The first read or write that fails ends the transfer: every later one answers false
// without reaching the host, so a record is never taken from a stream that went wrong.

#include <cstdint>
#include <functional>

#include "_api_v7/hvx_string.h"

namespace hvx7 {

class SerialFile {
public:
    explicit SerialFile(v7::SerialFileObject* file) : file_(file) {}

    bool WriteChar(uint8_t value);
    bool WriteLong(int32_t value);
    bool WriteReal(float value);
    bool WriteBool(int32_t value);
    bool WriteVector(const Vector& value);
    bool WriteMatrix(const Matrix3x4& value);
    bool WriteString(const String& value);
    bool ReadChar(uint8_t* value);
    bool ReadLong(int32_t* value);
    bool ReadReal(float* value);
    bool ReadBool(int32_t* value);
    bool ReadVector(Vector* value);
    bool ReadMatrix(Matrix3x4* value);
    bool ReadString(String& value);

    // Runs one host transfer on the file unless an earlier one failed; a 0 answer fails the file.
    bool Transfer(const std::function<int32_t(v7::SerialFileObject* file)>& transfer);

    bool Failed() const { return failed_; }
    v7::SerialFileObject* Handle() const { return file_; }

private:
    v7::SerialFileObject* file_;
    bool failed_ = false;
};

}  // namespace hvx7

#pragma once
// A parameter value the host fills (both words zero until then); destroyed through the host.

#include <cstdint>

#include "halvex/families.h"

namespace hvx {

class DataValue {
public:
    DataValue() = default;
    DataValue(const DataValue&) = delete;
    DataValue& operator=(const DataValue&) = delete;
    ~DataValue();

    int32_t AsLong() const;
    float AsReal() const;
    halvex::Vector3Value AsVector() const;

    halvex::DataValueStorage* Storage() { return &storage_; }

private:
    halvex::DataValueStorage storage_{};
};

}  // namespace hvx

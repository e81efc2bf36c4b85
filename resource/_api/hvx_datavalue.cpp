/*
 * Reads and destroys a host-filled value through the host's table, handing over the address of
 * this object's own storage.
 */
#include "hvx_datavalue.h"

#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::datavalue;

const halvex::DataValueFunctions& Values() { return *HostTables()->DataValue(); }

}  // namespace

DataValue::~DataValue() { Values().Get<slot::Destruct>()(&storage_); }

int32_t DataValue::AsLong() const { return Values().Get<slot::AsLong>()(&storage_); }

float DataValue::AsReal() const { return Values().Get<slot::AsReal>()(&storage_); }

halvex::Vector3Value DataValue::AsVector() const {
    const halvex::Vector3Value* vector = Values().Get<slot::AsVector>()(&storage_);
    // The host answers with a pointer; null becomes a zero vector.
    return vector ? *vector : halvex::Vector3Value{};
}

}  // namespace hvx

#include "exporter/object_parameters.h"

#include "hvx_elements.h"

namespace {

// Reads the parameter into a value and answers what `take` makes of it; the value is destroyed.
template <typename Take>
auto ReadParameterValue(const halvex::HostElement* object, int32_t id, Take take) {
    hvx::DataValue value;
    {
        const hvx::ParameterId parameter(id);
        hvx::ReadParameter(object, parameter, &value);
    }
    return take(value);
}

}  // namespace

int32_t ReadLongParameter(const halvex::HostElement* object, int32_t id) {
    return ReadParameterValue(object, id, [](const hvx::DataValue& value) { return value.AsLong(); });
}

float ReadRealParameter(const halvex::HostElement* object, int32_t id) {
    return ReadParameterValue(object, id, [](const hvx::DataValue& value) { return value.AsReal(); });
}

hvx::Vector3 ReadVectorParameter(const halvex::HostElement* object, int32_t id) {
    return ReadParameterValue(object, id, [](const hvx::DataValue& value) { return value.AsVector(); });
}

// Data-value family: a parameter value that word 0 of the caller's record points to; a record of
// two zero words holds no value and reads as 0.
#include <variant>

#include "host_numbers.h"
#include "host_objects.h"
#include "host_values.h"

namespace halvex {
namespace {

using Value = std::variant<int32_t, float, Vector3Value>;

const Value* ValueIn(const DataValueStorage* self) { return static_cast<const Value*>(self->words[0]); }

void Destruct(DataValueStorage* self) {
    if (self->words[0]) DestructObject<Value>(self);
}

// std::get_if answers null for a record without a value.
int32_t AsLong(const DataValueStorage* self) {
    if (const auto* real = std::get_if<float>(ValueIn(self))) return LongFromReal(*real);
    const auto* number = std::get_if<int32_t>(ValueIn(self));
    return number ? *number : 0;
}

float AsReal(const DataValueStorage* self) {
    if (const auto* number = std::get_if<int32_t>(ValueIn(self))) return static_cast<float>(*number);
    const auto* real = std::get_if<float>(ValueIn(self));
    return real ? *real : 0.0f;
}

const Vector3Value* AsVector(const DataValueStorage* self) {
    static const Vector3Value kZero{};
    const auto* vector = std::get_if<Vector3Value>(ValueIn(self));
    return vector ? vector : &kZero;
}

void Fill(DataValueStorage* storage, Value value) {
    Destruct(storage);
    ConstructObject(storage, std::move(value));
}

}  // namespace

void FillDataValue(DataValueStorage* value, int32_t number) { Fill(value, number); }
void FillDataValue(DataValueStorage* value, float number) { Fill(value, number); }
void FillDataValue(DataValueStorage* value, Vector3Value vector) { Fill(value, vector); }

void InstallDataValueFunctions(DataValueFunctions& table) {
    table.Set<datavalue::Destruct>(&Destruct);
    table.Set<datavalue::AsLong>(&AsLong);
    table.Set<datavalue::AsReal>(&AsReal);
    table.Set<datavalue::AsVector>(&AsVector);
}

}  // namespace halvex

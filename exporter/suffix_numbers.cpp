/*
 * Remembers, per palette and name, where the last search for a free number ended. First and Note
 * build the same text key from the palette's address and the leading characters of the name, and
 * use it in one shared hash map. Note creates that map on first use, so First answers 1 until then
 * and again after Clear.
 */
#include "exporter/suffix_numbers.h"

#include <cstdio>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/host_array.h"

using scx::ResultCode;

namespace {

constexpr uint32_t kBuckets = 256;  // the map grows with its entries

// The map's key of the name in the palette; no text when memory is short.
scx::TextString KeyOf(const scx::PaletteInterface* palette, const char* name, int length) {
    scx::HostArray<char> key;
    // The 32 bytes beyond the name leave room for the printed address, the colon and the
    // terminator.
    if (!key.Allocate(uint64_t(length) + 32)) return scx::TextString(nullptr);
    std::snprintf(key.Data(), key.Size(), "%p:%.*s", static_cast<const void*>(palette), length, name);
    return scx::TextString(key.Data());
}

}  // namespace

uint64_t SuffixNumbers::First(const scx::PaletteInterface* palette, const char* name, int length) const {
    if (!numbers_) return 1;
    const scx::TextString key = KeyOf(palette, name, length);
    uint32_t number = 0;
    // A failed lookup or a missing key only costs a longer search, since 1 is a valid start.
    return key.Text() && scx::Succeeded(numbers_->Find(&key, &number)) ? number : 1;
}

ResultCode SuffixNumbers::Note(const scx::PaletteInterface* palette, const char* name, int length, uint64_t number) {
    if (number > UINT32_MAX) return scx::ResultOk;  // the search starts lower, with the same outcome
    if (!numbers_) {
        ResultCode result = scx::CreateComponent(scx::clsid::CSCXHashMap, &numbers_);
        if (scx::Succeeded(result)) result = numbers_->Initialize(kBuckets);
        if (scx::Failed(result)) {
            scx::ReleaseAndClear(numbers_);
            return result;
        }
    }
    const scx::TextString key = KeyOf(palette, name, length);
    if (!key.Text()) return scx::ResultOutOfMemory;
    // Removing the old entry first lets the new number replace it; a key not yet in the map is the
    // one failure tolerated.
    const ResultCode removed = numbers_->Remove(&key);
    if (scx::Failed(removed) && removed != scx::ResultCannotFind) return removed;
    return numbers_->Add(&key, static_cast<uint32_t>(number));
}

void SuffixNumbers::Clear() { scx::ReleaseAndClear(numbers_); }

/*
 * Builds the edition's table block, tracks which host objects are live and converts the edition's
 * text. The constructor lets each family fill its table and hangs the tables on the block.
 * Afterwards Make and Destroy in the header go through Register and Unregister, while family
 * functions check their handles with IsLive. The registry and the document errors are shared
 * between threads under one non-recursive mutex, so no code may call back into these methods while
 * holding it.
 */
#include "host_v7.h"

#include <algorithm>

namespace halvex::v7 {

// Built on the first call. The install functions run during that construction, so they must not
// call Edition7() themselves: re-entering the initialisation of a local static is undefined.
Edition& Edition7() {
    static Edition edition;
    return edition;
}

// background and mouseStates are references into the shared interface, so changes made through
// either side are seen by both.
Edition::Edition() : background(gui::TheInterface().background), mouseStates(gui::TheInterface().mouseStates) {
    emptyString_.isStatic = true;
    emptyContainer_.isStatic = true;
    emptyFilePath_.isStatic = true;
    // The static empties enter the registry directly, not through Register: they pass IsLive like
    // other objects but are not counted in the host's object count.
    live_.emplace(&emptyString_, ObjectKind::kString);
    live_.emplace(&emptyContainer_, ObjectKind::kContainer);
    live_.emplace(&emptyFilePath_, ObjectKind::kFilePath);

    const std::pair<Family, void (*)(FamilyTable&)> families[] = {
        {Family::kGeneral, &InstallGeneralFunctions},       {Family::kShading, &InstallShadingFunctions},
        {Family::kSerialFile, &InstallSerialFileFunctions}, {Family::kContainer, &InstallContainerFunctions},
        {Family::kString, &InstallStringFunctions},         {Family::kBitmap, &InstallBitmapFunctions},
        {Family::kChannel, &InstallChannelFunctions},       {Family::kFilePath, &InstallFilePathFunctions},
        {Family::kFile, &InstallFileFunctions},             {Family::kDialog, &InstallDialogFunctions},
        {Family::kUserArea, &InstallUserAreaFunctions},     {Family::kBaseList, &InstallBaseListFunctions},
        {Family::kTag, &InstallTagFunctions},               {Family::kObject, &InstallObjectFunctions},
        {Family::kDocument, &InstallDocumentFunctions},     {Family::kThread, &InstallThreadFunctions},
        {Family::kMaterial, &InstallMaterialFunctions},     {Family::kTextureTag, &InstallTextureTagFunctions},
        {Family::kResource, &InstallResourceFunctions},
    };
    block_.words[0] = kEditionVersion;
    for (const auto& [family, install] : families) {
        FamilyTable& table = tables_[static_cast<std::size_t>(family)];
        install(table);
        // The block stores the addresses of members of this edition, so the edition must stay
        // where it was built.
        block_.SetTable(family, &table);
    }
    // Comes after the install loop, so these entries hold the static empties whatever a family put
    // there.
    tables_[static_cast<std::size_t>(Family::kString)].entries[kStaticEmptyEntry] = &emptyString_;
    tables_[static_cast<std::size_t>(Family::kContainer)].entries[kStaticEmptyEntry] = &emptyContainer_;
    tables_[static_cast<std::size_t>(Family::kFilePath)].entries[kStaticEmptyEntry] = &emptyFilePath_;
}

void Edition::Reset() {
    std::vector<ThreadObject*> threads;
    {
        // Threads are only collected under the lock and joined after it is released. A worker may
        // need the same mutex, for IsLive or RecordDocumentError, before it can finish, and
        // joining it with the lock held would deadlock.
        std::lock_guard lock(mutex_);
        for (const auto& [object, kind] : live_) {
            if (kind == ObjectKind::kThread) threads.push_back(static_cast<ThreadObject*>(const_cast<void*>(object)));
        }
    }
    for (ThreadObject* thread : threads) {
        // Workers must have ended before the registry is cleared below, since until then they may
        // still use their handles. A thread that was never started or is already joined is not
        // joinable and is skipped.
        thread->stopRequested = true;
        if (thread->worker.joinable()) thread->worker.join();
    }
    // The objects' blocks go back with the host's; only the registry and the services' state remain.
    std::lock_guard lock(mutex_);
    // The static empties stay registered because the tables still point to them.
    std::erase_if(live_, [&](const auto& entry) {
        return entry.first != &emptyString_ && entry.first != &emptyContainer_ && entry.first != &emptyFilePath_;
    });
    gui::TheInterface().Reset();  // the clock and the mouse are the shared interface's
    messages_.clear();
    openedExternally_.clear();
    platformKind = 1;
    chosenColours.clear();
    sceneReleasedCalls = 0;
    // Cleared along with the registry, as the document it named is no longer a live object.
    activeDocument = nullptr;
    documentLoader = nullptr;
    documentRenderer = nullptr;
    modalDriver = nullptr;
    closeQueryAnswer = 1;
    refusedPluginIds.clear();
    documentErrors_.clear();
}

void Edition::RecordDocumentError(std::string error) {
    std::lock_guard lock(mutex_);
    documentErrors_.push_back(std::move(error));
}

// Answers a copy taken under the lock, so the caller can read it while renders go on adding
// errors.
std::vector<std::string> Edition::DocumentErrors() {
    std::lock_guard lock(mutex_);
    return documentErrors_;
}

void Edition::Register(const void* object, ObjectKind kind) {
    {
        std::lock_guard lock(mutex_);
        // emplace does not replace an existing entry, so an address can take a new kind only after
        // Unregister has erased the old one. Destroy keeps to that by unregistering before it
        // frees the block.
        live_.emplace(object, kind);
    }
    Host::Instance().CountObject(1);
}

bool Edition::Unregister(const void* object, ObjectKind kind) {
    // Must come before the lookup: the static empties are in the registry, so they would be found
    // and erased there.
    if (object == &emptyString_ || object == &emptyContainer_ || object == &emptyFilePath_) {
        Host::Instance().RecordFault("free of the host's static empty object");
        return false;
    }
    {
        // The lock ends with this block, before Destroy runs the destructor. That matters because
        // a destructor may destroy further objects, as a channel does with its settings, and so
        // come back here.
        std::lock_guard lock(mutex_);
        const auto found = live_.find(object);
        if (found == live_.end() || found->second != kind) {
            Host::Instance().RecordFault("free of a handle that is not a live host object of its kind");
            return false;
        }
        live_.erase(found);
    }
    Host::Instance().CountObject(-1);
    return true;
}

// Compares the address and never reads through it, so a freed or null handle can be passed; both
// are recorded as faults unless the address is registered again under the same kind.
bool Edition::IsLive(const void* handle, ObjectKind kind) {
    {
        std::lock_guard lock(mutex_);
        const auto found = live_.find(handle);
        if (found != live_.end() && found->second == kind) return true;
    }
    Host::Instance().RecordFault("call with a handle that is not a live host object of its kind");
    return false;
}

std::u16string FromUtf8(const std::string& text) {
    std::u16string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        const int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        // The mask keeps the lead's payload bits: for C3 A9 it leaves 3, and the loop makes 3 << 6
        // | 0x29 = 0xE9.
        uint32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
        if (i + extra >= text.size() && extra > 0) break;  // a sequence cut off at the end
        for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        i += 1 + extra;
        if (code >= 0x10000) {
            code -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(code));
        }
    }
    return result;
}

std::string ToUtf8(const std::u16string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // D834 DD1E gives 0x10000 + 0xD000 + 0x11E = 0x1D11E; `++i` steps over the low half.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (code < 0x80) {
            result.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (code >> 6)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            // 0x20AC is split into 2, 2 and 0x2C, which gives E2 82 AC.
            result.push_back(static_cast<char>(0xE0 | (code >> 12)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (code >> 18)));
            result.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return result;
}

}  // namespace halvex::v7

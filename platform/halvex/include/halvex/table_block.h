/*
 * Turns the host's block of words into typed function tables. A named accessor picks its family's
 * word and casts the address there to that family's table type, whose Get then yields a slot as a
 * callable function; SetFamily stores an address the other way. The block holds addresses only, so
 * the tables must outlive every use made through it.
 */
#pragma once
// The table block the host hands to hvx_main with action 1: pointer-size words. Word 0 is the host
// interface version; the family the host documents at byte offset 4k is word k.

#include <cstddef>
#include <cstdint>

#include "halvex/families.h"
#include "halvex/gui.h"
#include "halvex/scene.h"

namespace halvex {

inline constexpr int32_t kEditionVersion7950 = 7950;

struct HostFunctionTables {
    static constexpr std::size_t kWords = 48;
    // Zeroed at the start, so a family that was never set comes back as a null table.
    intptr_t words[kWords] = {};

    // The divisor is the host's 4-byte word, not the size of a word here: kObject at offset 72 is
    // word 18, which a 64-bit build keeps at byte 144.
    enum FamilyWord : std::size_t {
        kGeneral = 4 / 4,
        kContainer = 16 / 4,
        kString = 20 / 4,
        kBitmap = 24 / 4,
        kChannel = 32 / 4,
        kFilePath = 36 / 4,
        kDialog = 48 / 4,
        kUserArea = 52 / 4,
        kResource = 60 / 4,
        kBaseList = 64 / 4,
        kTag = 68 / 4,
        kObject = 72 / 4,
        kDocument = 76 / 4,
        kMaterial = 84 / 4,
        kTextureTag = 88 / 4,
        kSelection = 92 / 4,
        kView = 112 / 4,
        kDataValue = 152 / 4,
        kListNode = 156 / 4,
    };

    int32_t Version() const { return static_cast<int32_t>(words[0]); }

    // Neither the index nor the table type is checked, so both must belong to the same family. A
    // const block still gives out a writable table.
    template <typename Table>
    Table* Family(std::size_t family) const { return reinterpret_cast<Table*>(words[family]); }
    void SetFamily(std::size_t family, void* table) { words[family] = reinterpret_cast<intptr_t>(table); }

    DialogFunctions* Dialog() const { return Family<DialogFunctions>(kDialog); }
    UserAreaFunctions* UserArea() const { return Family<UserAreaFunctions>(kUserArea); }

    GeneralFunctions* General() const { return Family<GeneralFunctions>(kGeneral); }
    ContainerFunctions* Container() const { return Family<ContainerFunctions>(kContainer); }
    StringFunctions* String() const { return Family<StringFunctions>(kString); }
    FilePathFunctions* FilePath() const { return Family<FilePathFunctions>(kFilePath); }
    DataValueFunctions* DataValue() const { return Family<DataValueFunctions>(kDataValue); }
    BitmapFunctions* Bitmap() const { return Family<BitmapFunctions>(kBitmap); }
    ResourceFunctions* Resource() const { return Family<ResourceFunctions>(kResource); }
    ObjectFunctions* Object() const { return Family<ObjectFunctions>(kObject); }
    DocumentFunctions* Document() const { return Family<DocumentFunctions>(kDocument); }
    BaseListFunctions* BaseList() const { return Family<BaseListFunctions>(kBaseList); }
    ListNodeFunctions* ListNode() const { return Family<ListNodeFunctions>(kListNode); }
    TagFunctions* Tag() const { return Family<TagFunctions>(kTag); }
    TextureTagFunctions* TextureTag() const { return Family<TextureTagFunctions>(kTextureTag); }
    MaterialFunctions* Material() const { return Family<MaterialFunctions>(kMaterial); }
    ChannelFunctions* Channel() const { return Family<ChannelFunctions>(kChannel); }
    SelectionFunctions* Selection() const { return Family<SelectionFunctions>(kSelection); }
    // The table type sets the bound that Get checks at compile time: view slot 128 is entry 32,
    // the last of 33.
    ViewFunctions* View() const { return Family<ViewFunctions>(kView); }
};

}  // namespace halvex

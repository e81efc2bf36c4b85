#pragma once
// Registering plug-ins (general slot 236): the kinds, and the records of callbacks through which the
// host makes, drives and destroys a tag's or a scene saver's objects, or drives a command's one
// object. Fields keep the host's order; the byte offsets of its 32-bit layout stand beside them.

#include <cstdint>

#include "halvex/records.h"

namespace halvex {

struct PluginObject;  // an object a plug-in's allocator made; the host only passes it back
struct HostElement;   // a host scene element: a plug-in's node, a document
struct HostBitmap;
struct HostResource;
struct HostPlugin;    // a plug-in the host knows, found by id and kind

inline constexpr int32_t kRegistrationApi = 7950;

enum PluginKind : int32_t {
    kPluginKindCommand = 7,
    kPluginKindTag = 10,
    kPluginKindSceneSaver = 25,
    kPluginKindLibrary = 28,  // a host library of functions, found by its id
};

// A 32-bit argument whose meaning this system does not use; pointers pass through it unchanged.
using Word = intptr_t;

// Operations 14 to 16 of a tag.
struct TagOperations {
    int32_t (*operation14)(PluginObject* self, Word, Word, Word, Word);       // 160
    int32_t (*operation15)(PluginObject* self, Word, Word, Word, Word, Word, Word);  // 164
    int32_t (*operation16)(PluginObject* self, Word, Word);                   // 168
};

// A scene saver's file suffix and its operation 14, which writes the document to the file.
struct SceneSaverOperations {
    const StringStorage* suffix;                                              // 160
    int32_t (*save)(PluginObject* self, HostElement* node, const FilePathStorage* fileName,
                    HostElement* document, int32_t flags);                    // 164
    Word unused168;
};

struct PluginRegistrationRecord {
    int32_t info;                                                             // 0: tag 1, scene saver 0
    void (*destroy)(PluginObject* object);                                    // 4
    Word unused8[6];
    int32_t value32;                                                          // 32
    Word unused36;
    int32_t value40;                                                          // 40
    Word unused44;
    HostBitmap* icon;                                                         // 48: tags only
    PluginObject* (*allocate)();                                              // 52: null when out of memory
    int32_t (*init)(PluginObject* self, HostElement* node);                   // 56: operation 1
    void (*operation2)(PluginObject* self, Word);                             // 60
    int32_t (*operation3)(PluginObject* self, Word, Word, Word);              // 64
    int32_t (*operation4)(PluginObject* self, Word, Word);                    // 68
    int32_t (*operation6)(PluginObject* self, Word, Word, Word, Word, Word);  // 72
    int32_t (*message)(PluginObject* self, HostElement* node, int32_t id, void* data);  // 76: operation 5
    int32_t (*operation8)(PluginObject* self, Word);                          // 80
    void (*operation7)(PluginObject* self, Word, Word);                       // 84
    int32_t (*operation10)(PluginObject* self, Word, Word, Word);             // 88
    int32_t (*operation11)(PluginObject* self, Word, Word, Word, Word);       // 92
    int32_t (*operation13)(PluginObject* self, Word, Word, Word, Word);       // 96
    int32_t (*operation12)(PluginObject* self, Word, Word, Word, Word, Word); // 100
    int32_t (*operation9)(PluginObject* self, Word, Word, Word);              // 104
    Word unused108[13];
    union {
        TagOperations tag;
        SceneSaverOperations saver;
    } kindPart;                                                               // 160 to 168
    Word unused172[29];
};

// A command: the one object the library made, which the host owns from a successful registration
// on and destroys through `destroy`, its help text and icon, and its three operations.
struct CommandRegistrationRecord {
    int32_t info;                                      // 0
    void (*destroy)(PluginObject* object);             // 4
    Word unused8[6];
    PluginObject* object;                              // 32
    Word unused36[7];
    const StringStorage* help;                         // 64
    HostBitmap* icon;                                  // 68
    int32_t (*execute)(PluginObject* self, Word);      // 72: the user runs the command
    int32_t (*state)(PluginObject* self, Word);        // 76
    int32_t (*restoreLayout)(PluginObject* self, Word argument);  // 80: the host restores its window
    Word unused84[27];
};

}  // namespace halvex

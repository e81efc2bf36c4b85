#pragma once
// Plug-in objects handed to the host, and the registration records through which the host makes,
// drives and destroys the objects of a tag or a scene saver, or drives a command's one object.

#include <cstdint>

#include "halvex/families.h"
#include "scx/foundation/memory.h"

namespace hvx {

using halvex::HostElement;
using halvex::PluginObject;
using halvex::CommandRegistrationRecord;
using halvex::PluginRegistrationRecord;
using halvex::Word;

// Base of every plug-in object handed to the host. It lives in host memory; the host destroys it
// through the record's destroy callback, DeletePluginData.
class PluginData : public scx::HostAllocated {
public:
    virtual ~PluginData() = default;
};

PluginObject* ToHost(PluginData* data);
PluginData* FromHost(PluginObject* object);

// Makes a plug-in object; null when the host has no memory for it.
using PluginAllocator = PluginObject* (*)();

// The record's destroy callback: destroys the object and frees its memory; null is ignored.
void DeletePluginData(PluginObject* object);

// Operations 1 to 13, which tags and scene savers share. The defaults answer without looking at
// their arguments; the numbered ones mean nothing to this system beyond their answers.
class NodePluginData : public PluginData {
public:
    virtual bool Init(HostElement*) { return true; }  // 1
    virtual void Operation2(Word) {}
    virtual bool Operation3(Word, Word, Word) { return true; }
    virtual bool Operation4(Word, Word) { return true; }
    virtual bool Message(HostElement*, int32_t, void*) { return true; }  // 5: node, message id, data
    virtual bool Operation6(Word, Word, Word, Word, Word) { return true; }
    virtual void Operation7(Word, Word) {}
    virtual bool Operation8(Word) { return false; }
    virtual bool Operation9(Word, Word, Word) { return false; }
    virtual bool Operation10(Word, Word, Word) { return true; }
    virtual bool Operation11(Word, Word, Word, Word) { return true; }
    virtual bool Operation12(Word, Word, Word, Word, Word) { return true; }
    virtual bool Operation13(Word, Word, Word, Word) { return true; }
};

class TagPluginData : public NodePluginData {
public:
    virtual bool Operation14(Word, Word, Word, Word) { return true; }
    virtual bool Operation15(Word, Word, Word, Word, Word, Word) { return false; }
    virtual bool Operation16(Word, Word) { return false; }
};

class SceneSaverPluginData : public NodePluginData {
public:
    // Writes the document to the file and answers the host's file-error number (0 for success).
    virtual int32_t Save(HostElement* node, const halvex::HostFilePath* fileName, HostElement* document,
                         int32_t flags) = 0;
};

// A command's one object: the host runs it (1), asks its state (2) and restores its window (3).
class CommandPluginBase : public PluginData {
public:
    virtual int32_t Execute(Word) { return 1; }
    virtual int32_t State(Word) { return kDefaultCommandState; }
    virtual int32_t RestoreLayout(Word) { return 1; }

    static constexpr int32_t kDefaultCommandState = 0x40000000;
};

// Info, destroy callback, the values at 32, 40 and 48, the allocator and the callbacks that forward
// the host's calls to operations 1 to 13 of the object.
void FillCommon(PluginRegistrationRecord& record, int32_t info, PluginAllocator allocate,
                halvex::HostBitmap* value48, int32_t value32, int32_t value40);
// FillCommon with the icon at 48, and the callbacks of operations 14 to 16.
void FillTag(PluginRegistrationRecord& record, PluginAllocator allocate, int32_t info, int32_t value32,
             halvex::HostBitmap* icon, int32_t value40);
// FillCommon without icon and value32, the suffix and the callback of Save.
void FillSceneSaver(PluginRegistrationRecord& record, PluginAllocator allocate, int32_t info,
                    const halvex::HostString* suffix, int32_t value40);

// The command's object, its help text and icon, and the callbacks that destroy the object and
// forward the host's calls to its three operations.
void FillCommand(CommandRegistrationRecord& record, int32_t info, CommandPluginBase* object,
                 const halvex::HostString* help, halvex::HostBitmap* icon);

}  // namespace hvx

// hvxhost: the command-line front of the stand-in host.
#include <cstdio>
#include <cstring>
#include <string>

#include "halvex/v7/records.h"
#include "plugin_loader.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: hvxhost load <plug-in folder>\n"
                 "  load   load every library of the folder, start it, list what it registered, end it\n");
    return 2;
}

std::string PluginTypeName(int32_t type) {
    return type == halvex::v7::kShaderPluginType ? "shader" : "plug-in of type " + std::to_string(type);
}

int LoadCommand(const char* folder) {
    halvex::PluginLoader loader;
    std::string error;
    if (!loader.LoadFolder(folder, error)) {
        std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
        return 1;
    }
    if (loader.Libraries().empty()) std::printf("no plug-in libraries in %s\n", folder);
    for (const halvex::LoadedLibrary& library : loader.Libraries()) {
        std::printf("%s (%s)\n", library.name.c_str(), library.path.c_str());
        if (library.edition == halvex::HostEdition::kVersion7) {
            std::printf("  version-7 interface: initialise %d, start %d\n", library.initialiseAnswer,
                        library.startAnswer);
        } else {
            std::printf("  initialise %d, resources %d, start %d\n", library.initialiseAnswer,
                        library.resourcesAnswer, library.startAnswer);
        }
        for (const std::string& problem : library.startErrors) std::printf("  error: %s\n", problem.c_str());
        for (const halvex::RegisteredPlugin& plugin : library.registered) {
            std::printf("  registered %s %d \"%s\"\n", PluginTypeName(plugin.type).c_str(), plugin.id,
                        plugin.name.c_str());
        }
        // The later edition's registrations are not recorded: only a failed start tells.
        const bool recorded = library.edition == halvex::HostEdition::kVersion7;
        if (library.registered.empty() && (recorded || library.startAnswer != 1)) std::printf("  registered nothing\n");
    }
    loader.EndAll();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) return LoadCommand(argv[2]);
    return Usage();
}

// hvxhost: the command-line front of the stand-in host.
#include <cstdio>
#include <cstring>
#include <string>

#include "plugin_loader.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: hvxhost load <plug-in folder>\n"
                 "  load   load every library of the folder, start it, list what it registered, end it\n");
    return 2;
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
        if (library.plugins.empty()) std::printf("  registered nothing\n");
        for (const halvex::RegisteredPlugin* plugin : library.plugins)
            std::printf("  %s\n", halvex::DescribePlugin(*plugin).c_str());
    }
    loader.EndAll();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) return LoadCommand(argv[2]);
    return Usage();
}

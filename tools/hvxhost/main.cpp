// hvxhost: the command-line front of the stand-in host.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "edit_command.h"
#include "export_command.h"
#include "mirror_command.h"
#include "plugin_loader.h"
#include "shader_preview.h"
#include "target_checks.h"
#include "view_command.h"

namespace {

// The usage, on standard output when asked for (exit 0), else on standard error (exit 2).
int Usage(bool asked = false) {
    // The two %s take the export and view synopses in that order, so the last two arguments must
    // keep it. The rest is part of the format string, where a literal percent sign would have to
    // be doubled.
    std::fprintf(asked ? stdout : stderr,
                 "usage: hvxhost load <plug-in folder>\n"
                 "       hvxhost render <shader> <out.png> [--shape sphere|cube|plane|cylinder|torus]\n"
                 "              [--scene <file>] [--size WIDTHxHEIGHT] [--threads N] [--set ID=VALUE]...\n"
                 "              [--environment <picture>] [--plugins <folder>]\n"
                 "%s"
                 "%s"
                 "       hvxhost mirror <scene> <out.w3d> --object NAME [options] (hvxhost mirror -h for them)\n"
                 "       hvxhost edit <shader> [--set ID=VALUE]... --ok|--cancel (hvxhost edit -h for more)\n"
                 "  load    load every library of the folder, start it, list what it registered, end it\n"
                 "  render  render a registered shader on a preview shape, or on every polygon of a scene file\n"
                 "          (--scene), into a PNG picture; --set gives a\n"
                 "          parameter by id (an integer, a real or x,y,z); --environment puts the picture\n"
                 "          into the material's environment channel (seen where the shader's environment\n"
                 "          is switched on); the plug-in folder defaults to the build's plugins folder\n"
                 "  export  read a scene file and write it as a W3D file through the W3D export filter\n"
                 "          (qualities 1 to 1000, texture size 128 to 512, light intensity 0.1 to 2); the\n"
                 "          preview is never shown\n"
                 "  view    read a scene file and draw it through its default view (or the camera's\n"
                 "          view) with the software render layer into a PNG picture, 640x480 unless\n"
                 "          --size says otherwise\n"
                 "exit status: 0 done, 1 failed, 2 arguments that do not fit, 3 the scene reader crashed,\n"
                 "  ran out of time (5 seconds and one more per megabyte of the file, or HALVEX_SCENE_SECONDS)\n"
                 "  or of memory (4096 MB, or HALVEX_SCENE_MEGABYTES) on the scene file\n",
                 hvxhost::kExportUsage, hvxhost::kViewUsage);
    return asked ? 0 : 2;
}

// Reads what the loader gathered while starting the libraries, so LoadCommand calls it after
// LoadFolder and before EndAll. An empty folder is told in one line and is no error.
void PrintLibraries(const halvex::PluginLoader& loader, const char* folder) {
    if (loader.Libraries().empty()) std::printf("no plug-in libraries in %s\n", folder);
    for (const halvex::LoadedLibrary& library : loader.Libraries()) {
        std::printf("%s (%s)\n", library.name.c_str(), library.path.c_str());
        // A version-7 library is reported without a resources answer; the other interface has
        // three start-up answers to show.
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
}

// Only a false from LoadFolder gives status 1. The start answers and errors printed for a single
// library leave the status at 0, so a caller has to read the listing to see them.
int LoadCommand(const char* folder) {
    halvex::PluginLoader loader;
    std::string error;
    if (!loader.LoadFolder(folder, error)) {
        std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
        return 1;
    }
    PrintLibraries(loader, folder);
    loader.EndAll();
    return 0;
}

// The build's plug-in folder: "plugins" two folders above this program (build/tools/hvxhost).
std::string DefaultPluginFolder() {
    // The error_code overload keeps a failed read of the link from throwing. The fallback
    // "plugins" is relative, so it then depends on the current directory.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // The first parent_path drops the program's own name, the other two climb the folders:
    // /b/build/tools/hvxhost/hvxhost becomes /b/build, and the result is /b/build/plugins.
    return error ? "plugins" : (self.parent_path().parent_path().parent_path() / "plugins").string();
}

// The reason on standard error, then the usage (exit 2).
int RenderUsage(const std::string& problem) {
    std::fprintf(stderr, "hvxhost render: %s\n", problem.c_str());
    return Usage();
}

// "ID=VALUE" with a whole-number id; false for anything else.
bool ParseOverride(const std::string& text, halvex::ParameterOverride& override) {
    // The first equals sign splits the text, so "5=a=b" gives id 5 and the value "a=b". The value
    // stays text and is not checked here; "5=" passes with an empty one.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) return false;
    // The bounds are those of int32_t, so the id fits its field. The override is written only
    // after the id has parsed.
    const std::optional<int32_t> id = hvxhost::WholeNumberIn(text.substr(0, equals), INT32_MIN, INT32_MAX);
    if (!id) return false;
    override.id = *id;
    override.value = text.substr(equals + 1);
    return true;
}

// The options of render, each followed by its value.
constexpr std::string_view kRenderOptions[] = {"--shape", "--scene",       "--size",   "--threads",
                                                "--set",   "--environment", "--plugins"};

// Empty when the arguments after the shader and the picture are good, else what is wrong with them.
std::string ParseRenderOptions(int argc, char** argv, halvex::ShaderPreviewRequest& request, std::string& plugins,
                               std::string& shapeName) {
    // The request has a shape even when none was asked for, so only this flag tells whether
    // --shape was given.
    bool shapeGiven = false;
    // The options start at 4, after the program, "render", the shader and the picture.
    // RenderCommand has checked that those four are there.
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        // The name is looked up before its value is asked for, so an unknown option at the end of
        // the line is reported as unknown. The lookup also lets the last else below stand for
        // --plugins: a name added to the table needs its own branch above it.
        if (std::find(std::begin(kRenderOptions), std::end(kRenderOptions), option) == std::end(kRenderOptions))
            return "unknown option " + option;
        if (i + 1 >= argc) return option + " needs a value";
        // The value is taken as it stands, even when it looks like an option: "--scene --size"
        // makes "--size" the scene file.
        const std::string value = argv[++i];
        std::string problem;
        if (option == "--shape") {
            const auto shape = halvex::render::PreviewShapeNamed(value);
            if (!shape) return "--shape takes sphere, cube, plane, cylinder or torus, not \"" + value + "\"";
            request.shape = *shape;
            shapeName = value;
            shapeGiven = true;
        } else if (option == "--size") {
            if (!hvxhost::ParsePictureSize(value, request.options.width, request.options.height, problem))
                return problem;
        } else if (option == "--threads") {
            // The upper bound comes from kLargestSide while the message spells out 16384, so the
            // two have to change together.
            const std::optional<int32_t> threads = hvxhost::WholeNumberIn(value, 1, hvxhost::kLargestSide);
            if (!threads) return "--threads takes a whole number from 1 to 16384, not \"" + value + "\"";
            request.options.threads = *threads;
        } else if (option == "--set") {
            // The entry is added first and filled in place. A refused text leaves an unfilled
            // entry behind, which does not matter because RenderCommand drops the whole request on
            // a problem. Repeated --set options are kept in the order given.
            if (!ParseOverride(value, request.overrides.emplace_back()))
                return "--set takes ID=VALUE with a whole number as ID, not \"" + value + "\"";
        } else if (value.empty()) {
            // Only --scene, --environment and --plugins get here, since the other options were
            // handled above. Refusing an empty value also lets an empty sceneFile mean that no
            // scene was given.
            return option + " takes a " +
                   (option == "--scene" ? "scene file" : option == "--environment" ? "picture" : "folder") + ", not \"\"";
        } else if (option == "--scene") {
            request.sceneFile = value;
        } else if (option == "--environment") {
            request.environmentPicture = value;
        } else {
            plugins = value;
        }
    }
    // Checked after the loop so that the two options clash in either order.
    if (shapeGiven && !request.sceneFile.empty()) return "--shape has no effect with --scene";
    // From here shapeName is only what the closing message names as rendered on: the scene file
    // when there is one, else the shape.
    if (!request.sceneFile.empty()) shapeName = request.sceneFile;
    return {};
}

// Checks the arguments, then the target, and only then loads the plug-ins and renders. Once the
// folder is loaded, success and failure both pass through EndAll before anything is reported.
int RenderCommand(int argc, char** argv) {
    if (argc < 4) return RenderUsage("render takes a shader and a picture to write");
    halvex::ShaderPreviewRequest request;
    request.shaderName = argv[2];
    // sysconf answers -1 when the count is not known, and the maximum turns that into one thread.
    // --threads overwrites this default.
    request.options.threads = static_cast<int32_t>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    const std::string out = argv[3];
    std::string plugins = DefaultPluginFolder();
    std::string shapeName = "sphere";
    if (const std::string problem = ParseRenderOptions(argc, argv, request, plugins, shapeName); !problem.empty())
        return RenderUsage(problem);
    // Both target checks run before a library is loaded or the scene is read, so a bad target is
    // told without the cost of a render. The second one keeps the picture from being written over
    // the scene, and is needed only when there is a scene.
    std::string checked;
    if (!hvxhost::CheckPictureTarget(out, request.options.width, request.options.height, checked) ||
        (!request.sceneFile.empty() && !hvxhost::CheckNotTheScene(out, request.sceneFile, checked))) {
        std::fprintf(stderr, "hvxhost: %s\n", checked.c_str());
        return 1;
    }

    halvex::PluginLoader loader;
    std::string error;
    if (!loader.LoadFolder(plugins, error)) {
        std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
        return 1;
    }
    // LoadFolder succeeded, so these problems are only warnings and the render goes on.
    hvxhost::TellWarnings("render", loader.Problems());
    halvex::Image picture;
    bool readerFault = false;
    std::vector<std::string> warnings;
    // A failure is kept in done instead of returning at once, so that the warnings are printed and
    // the libraries ended on this path too.
    bool done = halvex::RenderShaderPreview(request, picture, error, &warnings, &readerFault);
    hvxhost::TellWarnings("render", warnings);
    // The picture is saved only after a successful render; the short circuit also keeps the
    // render's reason in error.
    done = done && halvex::SaveImageFile(picture, out, error);
    loader.EndAll();
    if (!done) {
        std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
        // A fault of the scene reader gives status 3, another failure 1.
        return hvxhost::FailureStatus(readerFault);
    }
    std::printf("%s: %s on %s, %dx%d\n", out.c_str(), request.shaderName.c_str(), shapeName.c_str(),
                request.options.width, request.options.height);
    return 0;
}

}  // namespace

// Picks the command by its name. A command line that fits no branch, such as no arguments or load
// without a folder, ends at the usage with status 2.
int main(int argc, char** argv) {
    // "hvxhost --help", and --help after load or render.
    if (argc == 2 && hvxhost::AsksForHelp(argv[1])) return Usage(true);
    // Has to come before the commands: load would take "--help" as its folder, and render would
    // complain about a missing picture.
    if (argc == 3 && (std::strcmp(argv[1], "load") == 0 || std::strcmp(argv[1], "render") == 0) &&
        hvxhost::AsksForHelp(argv[2]))
        return Usage(true);
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) return LoadCommand(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0) return RenderCommand(argc, argv);
    // export and view get only the arguments after their name, while render, edit and mirror get
    // the whole argv and count from its start.
    if (argc >= 2 && std::strcmp(argv[1], "export") == 0)
        return hvxhost::ExportCommand(argc - 2, argv + 2, DefaultPluginFolder());
    if (argc >= 2 && std::strcmp(argv[1], "view") == 0) return hvxhost::ViewCommand(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "edit") == 0) return hvxhost::RunEditCommand(argc, argv, DefaultPluginFolder());
    if (argc >= 2 && std::strcmp(argv[1], "mirror") == 0)
        return hvxhost::RunMirrorCommand(argc, argv, DefaultPluginFolder());
    return Usage();
}

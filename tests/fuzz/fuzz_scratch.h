#pragma once
// A file of the fuzz target's own process, rewritten for every input and removed at the end.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzzing {

class ScratchFile {
public:
    // `name` inside a folder of this process under the temporary folder.
    explicit ScratchFile(const std::string& name)
        : folder_(std::filesystem::temp_directory_path() / ("halvex-fuzz-" + std::to_string(getpid()))),
          path_((folder_ / name).string()) {
        std::filesystem::create_directories(folder_);
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return path_; }
    const std::filesystem::path& Folder() const { return folder_; }
    // False when the bytes could not all be written.
    bool Write(const uint8_t* data, size_t size) const {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file) return false;
        const bool written = std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }

private:
    std::filesystem::path folder_;
    std::string path_;
};

}  // namespace fuzzing

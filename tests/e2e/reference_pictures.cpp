/*
 * Loads the committed PNG, checks that both pictures have the same size, counts the pixels that
 * differ and fails the calling test when too many do.
 */
#include "reference_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace e2e {

void ExpectMatchesReference(const halvex::Image& picture, const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    halvex::Image reference;
    const std::string path = std::string(HALVEX_SOURCE_DIR) + "/tests/data/" + folder + "/" + name + ".png";
    const fs::path rendered = fs::temp_directory_path() / (folder + "_" + name + ".png");
    // The streamed text is evaluated only on failure, so this saves the picture only when the
    // reference cannot be loaded.
    ASSERT_EQ(halvex::LoadImageFile(path, reference), halvex::ImageFileStatus::kLoaded)
        << path << "; rendered: " << rendered << (halvex::SaveImageFile(picture, rendered) ? "" : " (not saved)");
    // The loop indexes the reference by the picture's pixels, so a size mismatch must return
    // first.
    ASSERT_EQ(picture.width, reference.width);
    ASSERT_EQ(picture.height, reference.height);
    std::size_t differing = 0;
    for (std::size_t pixel = 0; pixel < picture.rgb.size() / 3; ++pixel)
        for (std::size_t channel = 0; channel < 3; ++channel)
            if (std::abs(picture.rgb[3 * pixel + channel] - reference.rgb[3 * pixel + channel]) > 3) {
                ++differing;
                break;
            }
    // Of 64 x 48 = 3072 pixels, 15 may differ (3000), 16 fail (3200).
    if (differing * 200 > picture.rgb.size() / 3) {
        halvex::SaveImageFile(picture, rendered);
        ADD_FAILURE() << name << ": " << differing << " pixels differ; rendered: " << rendered;
    }
}

}  // namespace e2e

/*
 * Decodes a PNG or JPEG picture into 8-bit RGB, choosing the decoder by the file's leading bytes,
 * not its name. Each decoder fills an image of its own and moves it to the caller's only after the
 * last row, so a failure leaves that one unchanged. The PNG path opens the file again by name; the
 * JPEG path reads on from the stream already open.
 */
#include "host_v7_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace halvex::v7 {
namespace {

// Checked before the pixels are allocated, with a 64-bit product so that large sides cannot wrap:
// 16384 x 16384 just passes.
constexpr int64_t kMaximumPixels = int64_t{1} << 28;

bool LoadPng(const std::string& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    if (int64_t{png.width} * png.height > kMaximumPixels) {
        png_image_free(&png);
        return false;
    }
    Image loaded;
    loaded.Resize(static_cast<int32_t>(png.width), static_cast<int32_t>(png.height));
    // Row stride 0 means tightly packed rows, so rgb must hold exactly width x 3 bytes a row.
    if (!png_image_finish_read(&png, nullptr, loaded.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    image = std::move(loaded);
    return true;
}

struct JpegError {
    // Must stay first: JpegFail casts the manager's address back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's own error_exit ends the process, and a replacement must not return.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool LoadJpeg(std::FILE* file, Image& image) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JpegFail;
    Image loaded;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Goes between reading the header, which sets a default, and starting, which uses it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (int64_t{info.output_width} * info.output_height > kMaximumPixels || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    loaded.Resize(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = loaded.Pixel(0, static_cast<int32_t>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    image = std::move(loaded);
    return true;
}

}  // namespace

bool LoadImageFile(const std::string& path, Image& image) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    unsigned char signature[8] = {};
    const std::size_t read = std::fread(signature, 1, sizeof signature, file.get());
    if (read == 8 && png_sig_cmp(signature, 0, 8) == 0) return LoadPng(path, image);
    if (read >= 2 && signature[0] == 0xFF && signature[1] == 0xD8) {
        // The signature read moved the stream on, and the decoder needs it from the first byte.
        std::rewind(file.get());
        return LoadJpeg(file.get(), image);
    }
    return false;
}

}  // namespace halvex::v7

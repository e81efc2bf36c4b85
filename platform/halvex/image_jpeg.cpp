// JPEG through libjpeg: read as RGB, written as RGB at quality 92 (alpha has no place in the file).
// libjpeg reports errors through a non-local jump back into the call that started the work.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "image_codecs.h"

namespace halvex {
namespace {

constexpr int kQuality = 92;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void IgnoreMessage(j_common_ptr) {}

void InstallErrorManager(jpeg_common_struct& info, ErrorManager& error) {
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = &JumpOnError;
    error.base.output_message = &IgnoreMessage;
}

}  // namespace

namespace {

// Decodes into `read`, which lives in the caller's frame: a jump back to the setjmp here restores
// this frame's registers, so nothing that changes after it may be kept in this frame.
template <class AttachSource>
[[gnu::noinline]] bool DecodeJpegInto(AttachSource& attach, Image& read) {
    jpeg_decompress_struct info;
    ErrorManager error;
    InstallErrorManager(reinterpret_cast<jpeg_common_struct&>(info), error);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    attach(info);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (!AcceptableImageSize(info.output_width, info.output_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    read = Image::Blank(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height), false);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &read.rgb[static_cast<std::size_t>(info.output_scanline) * info.output_width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Reads the picture from the source `attach` gives the decoder; `image` changes only on success.
template <class AttachSource>
bool DecodeJpeg(AttachSource attach, Image& image) {
    Image read;
    if (!DecodeJpegInto(attach, read)) return false;
    image = std::move(read);
    return true;
}

}  // namespace

bool ReadJpeg(const std::string& path, Image& image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool read = DecodeJpeg([file](jpeg_decompress_struct& info) { jpeg_stdio_src(&info, file); }, image);
    std::fclose(file);
    return read;
}

bool ReadJpegBytes(const uint8_t* bytes, std::size_t size, Image& image) {
    return DecodeJpeg(
        [bytes, size](jpeg_decompress_struct& info) { jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size)); },
        image);
}

bool WriteJpeg(const Image& image, std::FILE* file) {
    jpeg_compress_struct info;
    ErrorManager error;
    InstallErrorManager(reinterpret_cast<jpeg_common_struct&>(info), error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&image.rgb[static_cast<std::size_t>(info.next_scanline) * image.width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::ferror(file) == 0;
}

}  // namespace halvex

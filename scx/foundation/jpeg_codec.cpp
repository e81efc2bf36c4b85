// JPEG planes through libjpeg. libjpeg reports errors by calling an exit routine that must not
// return; ours jumps back into the operation, which destroys the codec and answers the failure.
// The functions that set the jump point keep no objects with destructors of their own.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "scx/foundation/image_codecs.h"
#include "scx/foundation/texture_results.h"

namespace scx {

namespace {

struct JumpingErrors {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it leads back here
    std::jmp_buf jump;
};

[[noreturn]] void JumpOut(j_common_ptr codec) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(codec->err)->jump, 1);
}

void PrintNothing(j_common_ptr) {}

jpeg_error_mgr* SilentJumpingErrors(JumpingErrors* errors) {
    jpeg_std_error(&errors->manager);
    errors->manager.error_exit = JumpOut;
    errors->manager.output_message = PrintNothing;
    return &errors->manager;
}

void Fail(j_common_ptr codec, int messageCode) {
    codec->err->msg_code = messageCode;
    codec->err->error_exit(codec);
}

// Destination: one fixed buffer; a stream that outgrows it fails.
void StartDestination(j_compress_ptr) {}
boolean DestinationFull(j_compress_ptr codec) {
    Fail(reinterpret_cast<j_common_ptr>(codec), JERR_BUFFER_SIZE);
    return FALSE;
}
void EndDestination(j_compress_ptr) {}

// Source: the payload, all present from the start; asking for more than it holds fails.
void StartSource(j_decompress_ptr) {}
boolean SourceExhausted(j_decompress_ptr codec) {
    Fail(reinterpret_cast<j_common_ptr>(codec), JERR_INPUT_EOF);
    return FALSE;
}
void SkipWithinSource(j_decompress_ptr codec, long count) {
    jpeg_source_mgr* source = codec->src;
    if (count <= 0) return;
    const size_t skipped = static_cast<size_t>(count) < source->bytes_in_buffer ? static_cast<size_t>(count)
                                                                               : source->bytes_in_buffer;
    source->next_input_byte += skipped;
    source->bytes_in_buffer -= skipped;
}
void EndSource(j_decompress_ptr) {}

}  // namespace

ResultCode CompressJpeg(const uint8_t* pixels, uint32_t width, uint32_t height, uint8_t format, uint8_t quality,
                        HookBuffer* out) {
    const uint64_t capacity = uint64_t(height) * (uint64_t(width) + 128) * 4 + 512;
    if (capacity > UINT32_MAX) return ResultTextureCodecFailed;
    if (!out->Allocate(static_cast<uint32_t>(capacity))) return ResultOutOfMemory;

    jpeg_compress_struct codec{};
    JumpingErrors errors;
    codec.err = SilentJumpingErrors(&errors);
    jpeg_destination_mgr destination{};
    destination.next_output_byte = out->Data();
    destination.free_in_buffer = out->Size();
    destination.init_destination = StartDestination;
    destination.empty_output_buffer = DestinationFull;
    destination.term_destination = EndDestination;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&codec);
        out->Free();
        return ResultTextureCodecFailed;
    }
    jpeg_create_compress(&codec);
    codec.dest = &destination;
    codec.image_width = width;
    codec.image_height = height;
    codec.input_components = format == 1 ? 1 : 3;
    codec.in_color_space = format == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    const size_t rowBytes = size_t(width) * codec.input_components;
    while (codec.next_scanline < height) {
        // The last row in memory is the top of the picture.
        JSAMPROW row = const_cast<uint8_t*>(pixels) + (height - 1 - codec.next_scanline) * rowBytes;
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    const uint32_t written = out->Size() - static_cast<uint32_t>(destination.free_in_buffer);
    jpeg_destroy_compress(&codec);
    out->Resize(written);
    return ResultOk;
}

ResultCode DecompressJpeg(const uint8_t* stream, uint32_t size, ImageRecord* plane, HookBuffer* out) {
    jpeg_decompress_struct codec{};
    JumpingErrors errors;
    codec.err = SilentJumpingErrors(&errors);
    jpeg_source_mgr source{};
    source.next_input_byte = stream;
    source.bytes_in_buffer = size;
    source.init_source = StartSource;
    source.fill_input_buffer = SourceExhausted;
    source.skip_input_data = SkipWithinSource;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = EndSource;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&codec);
        out->Free();
        return ResultTextureCodecFailed;
    }
    jpeg_create_decompress(&codec);
    codec.src = &source;
    jpeg_read_header(&codec, TRUE);
    jpeg_start_decompress(&codec);
    const uint32_t components = static_cast<uint32_t>(codec.output_components);
    const uint64_t rowBytes = uint64_t(codec.output_width) * components;
    const uint64_t total = rowBytes * codec.output_height;
    if ((components != 1 && components != 3) || total > UINT32_MAX) {
        jpeg_destroy_decompress(&codec);
        return ResultTextureCodecFailed;
    }
    if (!out->Allocate(static_cast<uint32_t>(total))) {
        jpeg_destroy_decompress(&codec);
        return ResultOutOfMemory;
    }
    while (codec.output_scanline < codec.output_height) {
        // The first scan line is the top of the picture, the last row in memory.
        JSAMPROW row = out->Data() + (codec.output_height - 1 - codec.output_scanline) * rowBytes;
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    plane->width = codec.output_width;
    plane->height = codec.output_height;
    plane->format = static_cast<uint8_t>(components);
    plane->size = static_cast<uint32_t>(total);
    plane->kind = components == 3 ? ImageKind::Jpeg : ImageKind::GreyJpeg;
    jpeg_destroy_decompress(&codec);
    return ResultOk;
}

}  // namespace scx

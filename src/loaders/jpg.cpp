#include "loaders/jpg.h"

#include "loaders/image_result.h"
#include "loaders/input_limits.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

namespace {

// The library's standard error manager with a way back: error_exit keeps the
// message and long-jumps to the decoder instead of ending the process.
struct jpg_error_manager {
    jpeg_error_mgr standard;
    jmp_buf back;
};

// Shared decompression state, one JPG at a time. Kept at file scope so that
// what a long jump leaves behind is well defined.
jpeg_decompress_struct jpg_info;
jpg_error_manager jpg_error;
jpeg_progress_mgr jpg_progress;
uint32_t* jpg_block;
long jpg_memory_limit;
char jpg_warning[JMSG_LENGTH_MAX]; // the picture's first warning, empty if none

[[noreturn]] void jpg_error_exit(j_common_ptr info)
{
    if (info->err->msg_code == JERR_NO_BACKING_STORE) {
        // The library asks for a temporary file once its working memory would
        // pass max_memory_to_use; this build has none, so the limit is final.
        image_set_reason("needs more than the JPG memory limit of %ld bytes", jpg_memory_limit);
    } else {
        char text[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, text);
        image_set_reason("bad JPG data: %s", text);
    }
    std::longjmp(jpg_error.back, 1);
}

// The library's standard handling of warnings: the first one of a picture is
// shown, the others are only counted. A stream that ends early is such a
// warning: the library ends the picture there and fills the rows it did not
// get. The line waits for the end of the picture, so that a picture that
// fails after a warning still gives one line, its failure.
void jpg_emit_message(j_common_ptr info, int level)
{
    if (level >= 0 || info->err->num_warnings++ > 0)
        return;
    (*info->err->format_message)(info, jpg_warning);
}

// Called while the library reads the scans of a multi-scan picture.
void jpg_count_scans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > LIMIT_JPEG_SCANS) {
        image_set_reason("more than the limit of %d scans", LIMIT_JPEG_SCANS);
        std::longjmp(jpg_error.back, 1);
    }
}

} // namespace

uint32_t* gtex_load_jpg(FILE* f)
{
    image_debug("debug: gtex_load_jpg()\n");
    jpg_info.err = jpeg_std_error(&jpg_error.standard);
    jpg_error.standard.error_exit = jpg_error_exit;
    jpg_error.standard.emit_message = jpg_emit_message;
    jpg_block = nullptr;
    jpg_warning[0] = '\0';
    if (setjmp(jpg_error.back)) {
        jpeg_destroy_decompress(&jpg_info);
        std::free(jpg_block);
        jpg_block = nullptr;
        std::fclose(f);
        return image_report();
    }
    jpeg_create_decompress(&jpg_info);
    // A lower limit set through the library's own JPEGMEM variable stays.
    if (jpg_info.mem->max_memory_to_use <= 0 || jpg_info.mem->max_memory_to_use > LIMIT_JPEG_MEMORY)
        jpg_info.mem->max_memory_to_use = static_cast<long>(LIMIT_JPEG_MEMORY);
    jpg_memory_limit = jpg_info.mem->max_memory_to_use;
    jpg_progress.progress_monitor = jpg_count_scans;
    jpg_info.progress = &jpg_progress;
    jpg_info.out_color_space = JCS_RGB;
    jpg_info.quantize_colors = FALSE;
    jpeg_stdio_src(&jpg_info, f);
    jpeg_read_header(&jpg_info, TRUE);
    // The header may have chosen another output; ask for RGB again.
    jpg_info.out_color_space = JCS_RGB;
    jpg_info.quantize_colors = FALSE;
    jpeg_calc_output_dimensions(&jpg_info);
    const int width = static_cast<int>(jpg_info.output_width);
    const int height = static_cast<int>(jpg_info.output_height);
    loaded_width = width;
    loaded_height = height;
    if (!image_within_limit(width, height))
        std::longjmp(jpg_error.back, 1);
    jpg_block = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(width) * height * 4 + 4));
    if (jpg_block == nullptr) {
        image_set_reason("out of memory for %d x %d pixels", width, height);
        std::longjmp(jpg_error.back, 1);
    }
    jpeg_start_decompress(&jpg_info);
    if (jpg_info.output_components != 3) {
        image_set_reason("unexpected %d output components", jpg_info.output_components);
        std::longjmp(jpg_error.back, 1);
    }
    // One scanline of R, G, B samples at a time, from the library's own pool
    // (released with the decompressor, also after a long jump).
    JSAMPARRAY line = (*jpg_info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&jpg_info),
                                                   JPOOL_IMAGE, jpg_info.output_width * 3, 1);
    while (jpg_info.output_scanline < jpg_info.output_height) {
        uint32_t* row = jpg_block + static_cast<size_t>(jpg_info.output_scanline) * width;
        if (jpeg_read_scanlines(&jpg_info, line, 1) != 1)
            break;
        const JSAMPLE* s = line[0];
        for (int x = 0; x < width; ++x, s += 3)
            row[x] = uint32_t{s[0]} << 16 | uint32_t{s[1]} << 8 | s[2];
    }
    jpeg_finish_decompress(&jpg_info);
    jpeg_destroy_decompress(&jpg_info);
    std::fclose(f);
    uint32_t* block = jpg_block;
    jpg_block = nullptr;
    if (jpg_warning[0] != '\0')
        std::fprintf(stderr, "%s: warning: %s\n", image_source_name(), jpg_warning);
    image_clear_reason();
    image_debug("image loaded\n");
    return block;
}

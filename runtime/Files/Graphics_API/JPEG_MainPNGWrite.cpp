// Saving 32-bit pixels as a PNG file in the save area. The file is written
// only when the whole image was encoded, at once (a temporary file renamed
// over the old one): a failed save leaves the previous file as it was.
#include "Graphics_API/JPEG_Main.h"

#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"

#include <png.h>

namespace {

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<LoadSaveMemoryFile*>(png_get_io_ptr(png));
    if (file != nullptr) LoadSaveFOpen_Write(data, 1, length, file);
}
void FlushBytes(png_structp) {}

// libpng's own messages are dropped; the step that failed is logged.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_SaveFileName(path, sizeof path, name);
    File_CreateDirectoryFor(path);
    LoadSaveMemoryFile* file = LoadSaveFOpen_Open(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
    if (png == nullptr) {
        Console_Output("[write_png_file] png_create_write_struct failed\n");
        LoadSaveFOpen_Abandon(file);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        Console_Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        LoadSaveFOpen_Abandon(file);
        return false;
    }
    // The step being run, for the message of an error that comes back here.
    const char* volatile step = "[write_png_file] Error during init_io\n";
    png_bytep* volatile rows = nullptr;
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, file, &WriteBytes, &FlushBytes);
        step = "[write_png_file] Error during writing header\n";
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        step = "[write_png_file] Error during writing bytes";
        rows = static_cast<png_bytep*>(MM_ALLOC(sizeof(png_bytep) * static_cast<size_t>(height > 0 ? height : 1)));
        for (int32_t y = 0; y < height; ++y)
            rows[y] = const_cast<png_bytep>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        png_write_image(png, rows);
        step = "[write_png_file] Error during end of write";
        png_write_end(png, nullptr);
        ok = true;
    } else {
        Console_Output("%s", step);
    }
    MM_FREE(rows);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        LoadSaveFOpen_Abandon(file);
        return false;
    }
    return LoadSaveFOpen_Close(file);
}

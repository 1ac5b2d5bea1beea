// Contact sheets of a content's sprites (see Pack_ContactSheet.h).
//   ---- The label font
//   ---- Cells and sheets
//   ---- Files
#include "Pack_ContactSheet.h"

#include "Pack_Content.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Pack {

namespace {

// ---------------------------------------------------------------------------
// The label font: 3 x 5 glyphs, each row three bits (the high one on the
// left), top row first.

struct Glyph {
    char ch;
    uint8_t rows[5];
};

// Each number is a row's bit pattern: the second row of '1' is 6, binary 110, which lights the
// left and middle pixels.
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'a', {0, 3, 5, 5, 3}}, {'b', {4, 6, 5, 5, 6}}, {'c', {0, 3, 4, 4, 3}}, {'d', {1, 3, 5, 5, 3}},
    {'e', {0, 2, 7, 4, 3}}, {'f', {3, 2, 7, 2, 2}}, {'g', {0, 3, 5, 3, 6}}, {'h', {4, 6, 5, 5, 5}},
    {'i', {2, 0, 2, 2, 2}}, {'j', {1, 0, 1, 5, 2}}, {'k', {4, 5, 6, 6, 5}}, {'l', {6, 2, 2, 2, 7}},
    {'m', {0, 7, 7, 5, 5}}, {'n', {0, 6, 5, 5, 5}}, {'o', {0, 2, 5, 5, 2}}, {'p', {0, 6, 5, 6, 4}},
    {'q', {0, 3, 5, 3, 1}}, {'r', {0, 5, 6, 4, 4}}, {'s', {0, 3, 6, 1, 6}}, {'t', {2, 7, 2, 2, 1}},
    {'u', {0, 5, 5, 5, 3}}, {'v', {0, 5, 5, 5, 2}}, {'w', {0, 5, 5, 7, 7}}, {'x', {0, 5, 2, 2, 5}},
    {'y', {0, 5, 5, 2, 4}}, {'z', {0, 7, 3, 6, 7}}, {'_', {0, 0, 0, 0, 7}}, {'-', {0, 0, 7, 0, 0}},
    {'.', {0, 0, 0, 0, 2}}, {' ', {0, 0, 0, 0, 0}},
};
// Any other character: a box.
constexpr Glyph kUnknown = {'?', {7, 5, 5, 5, 7}};

// Looks the character up one by one and returns a reference into the constant tables, so the
// result stays valid for the whole run.
const Glyph& GlyphOf(char ch) {
    for (const Glyph& glyph : kGlyphs)
        if (glyph.ch == ch) return glyph;
    return kUnknown;
}

// The advance is the glyph's width plus one empty column between letters.
constexpr int32_t kGlyphWidth = 3, kGlyphHeight = 5, kGlyphAdvance = 4;

// ---------------------------------------------------------------------------
// Cells and sheets

constexpr int32_t kSheetWidth = 1600;
// A limit for starting another sheet, not a hard bound: a single cell taller than this still gets
// placed, and its sheet grows to hold it.
constexpr int32_t kSheetMaxHeight = 2400;
constexpr int32_t kLabelScale = 2;
constexpr int32_t kPad = 6;
constexpr int32_t kFrameGap = 4;
constexpr uint32_t kSheetColour = 0xFF202020;
constexpr uint32_t kCellColour = 0xFF303030;
constexpr uint32_t kLabelColour = 0xFFE3E3E3;
// DrawFrame unpacks these with the lowest byte as channel 0.
constexpr uint32_t kCheckLight = 0xFF8C8C8C, kCheckDark = 0xFF6C6C6C;
constexpr uint32_t kOriginColour = 0xFFFF00FF;

// A sprite's frames as painted, enlarged by a whole factor so that small art
// can be seen (and large art is not).
struct Cell {
    std::string label;
    std::vector<Image> frames;
    int32_t scale = 1;
    // In the sprite's own pixels, before enlarging.
    int32_t xorigin = 0, yorigin = 0;
    // In sheet pixels, with the padding and the label included.
    int32_t width = 0, height = 0;
};

// The longer side decides: 24 gives factor 4 (96 pixels), 25 gives 3 (75 pixels), 49 gives 2, and
// from 129 on the art stays at its own size.
int32_t ScaleFor(int32_t side) { return side <= 24 ? 4 : side <= 48 ? 3 : side <= 128 ? 2 : 1; }

// Paints the frames and measures the cell without drawing on a sheet. DrawCell works out the same
// row layout again from the same constants, so a change to one must be made in both.
Cell MakeCell(const Entry<SpriteProps>& sprite) {
    const SpriteProps& props = sprite.props;
    Cell cell;
    cell.label = std::to_string(sprite.index) + " " + sprite.name;
    // A size of zero or less becomes 1, which keeps the divisions and the origin's clamp below
    // valid.
    const int32_t w = std::max(props.width, 1), h = std::max(props.height, 1);
    cell.scale = ScaleFor(std::max(w, h));
    // Very wide sprites shrink their scale to fit the sheet's width.
    while (cell.scale > 1 && w * cell.scale + 2 * kPad > kSheetWidth) --cell.scale;
    // At least one frame is made even for a frame count of 0, because DrawCell reads frames[0] for
    // the frame size.
    for (int32_t frame = 0; frame < std::max(props.frames, 1); ++frame) {
        Image image(w, h);
        if (props.paint) props.paint(image, frame);
        cell.frames.push_back(std::move(image));
    }
    cell.xorigin = props.xorigin;
    cell.yorigin = props.yorigin;
    const int32_t frameW = w * cell.scale, frameH = h * cell.scale;
    // Frames wrap onto further rows within the cell when they do not fit.
    const int32_t perRow = std::max(1, (kSheetWidth - 2 * kPad + kFrameGap) / (frameW + kFrameGap));
    const int32_t count = static_cast<int32_t>(cell.frames.size());
    // The gap added to the free width above stands for the one the last frame does not need.
    // Frames of 32 pixels at factor 3 are 96 wide, so (1600 - 12 + 4) / 100 = 15 fit a row; 20 of
    // them take 15 columns and (20 + 14) / 15 = 2 rows.
    const int32_t columns = std::min(count, perRow), rows = (count + perRow - 1) / perRow;
    const int32_t labelW = static_cast<int32_t>(cell.label.size()) * kGlyphAdvance * kLabelScale;
    // Whichever is wider, label or frames, sets the width. Each column brings its gap and the last
    // gap is taken off: 15 columns of 96 make 15 * 100 - 4 = 1496.
    cell.width = 2 * kPad + std::max(labelW, columns * (frameW + kFrameGap) - kFrameGap);
    // The three pads lie above the label, between label and frames, and below the frames: one row
    // of 96 gives 18 + 10 + 96 = 124.
    cell.height = 3 * kPad + kGlyphHeight * kLabelScale + rows * (frameH + kFrameGap) - kFrameGap;
    return cell;
}

// Walks the enlarged pixels and divides back by the scale to find the source pixel, so each source
// pixel becomes a sharp square. The result is opaque whatever the frame's alpha.
void DrawFrame(Image& sheet, const Image& frame, int32_t left, int32_t top, int32_t scale, int32_t xo, int32_t yo) {
    for (int32_t y = 0; y < frame.height * scale; ++y) {
        for (int32_t x = 0; x < frame.width * scale; ++x) {
            const int32_t px = left + x, py = top + y;
            // Clips at the right and bottom edges alone, so left and top must not be negative; the
            // sheet layout starts at kPad.
            if (px >= sheet.width || py >= sheet.height) continue;
            // The squares are 4 sheet pixels a side whatever the scale, counted from the frame's
            // own corner.
            const uint32_t check = ((x / 4 + y / 4) & 1) ? kCheckLight : kCheckDark;
            const uint8_t* from = frame.At(x / scale, y / scale);
            uint8_t* to = sheet.At(px, py);
            const uint32_t alpha = from[3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t under = (check >> (8 * c)) & 0xFF;
                // Straight alpha over the checkerboard, with 127 added to round to nearest: 255 at
                // alpha 128 over 108 gives (32640 + 13716 + 127) / 255 = 182. Alpha 0 yields the
                // checkerboard exactly.
                to[c] = static_cast<uint8_t>((from[c] * alpha + under * (255 - alpha) + 127) / 255);
            }
            to[3] = 255;
        }
    }
    // The origin: a small cross at the origin's pixel (outside the frame, on its edge).
    const int32_t ox = left + std::clamp(xo, 0, frame.width - 1) * scale + scale / 2;
    // Half a scale step moves the mark to the middle of the enlarged pixel: origin 8 at factor 4
    // lands at 34. The clamp needs a frame at least one pixel high.
    const int32_t oy = top + std::clamp(yo, 0, frame.height - 1) * scale + scale / 2;
    // Drawn after the frame so that it lies on top. Its arms reach two sheet pixels each way,
    // which at an edge spill into the pad or gap.
    for (int32_t d = -2; d <= 2; ++d) {
        sheet.FillRect(ox + d, oy, 1, 1, kOriginColour);
        sheet.FillRect(ox, oy + d, 1, 1, kOriginColour);
    }
}

void DrawCell(Image& sheet, const Cell& cell, int32_t left, int32_t top) {
    sheet.FillRect(left, top, cell.width, cell.height, kCellColour);
    DrawLabel(sheet, left + kPad, top + kPad, cell.label, kLabelColour, kLabelScale);
    const int32_t frameW = cell.frames[0].width * cell.scale, frameH = cell.frames[0].height * cell.scale;
    // Must match the count in MakeCell, or the frames would run past the cell's measured size.
    const int32_t perRow = std::max(1, (kSheetWidth - 2 * kPad + kFrameGap) / (frameW + kFrameGap));
    const int32_t framesTop = top + 2 * kPad + kGlyphHeight * kLabelScale;
    for (size_t i = 0; i < cell.frames.size(); ++i) {
        // With 15 frames a row, frame 17 goes to column 2 of row 1.
        const int32_t column = static_cast<int32_t>(i) % perRow, row = static_cast<int32_t>(i) / perRow;
        DrawFrame(sheet, cell.frames[i], left + kPad + column * (frameW + kFrameGap),
                  framesTop + row * (frameH + kFrameGap), cell.scale, cell.xorigin, cell.yorigin);
    }
}

}  // namespace

int32_t DrawLabel(Image& image, int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t scale) {
    int32_t at = x;
    for (char ch : text) {
        const Glyph& glyph = GlyphOf(ch);
        // The mask 4 >> column is 4, 2, 1, which tests the row's bits from left to right.
        for (int32_t row = 0; row < kGlyphHeight; ++row)
            for (int32_t column = 0; column < kGlyphWidth; ++column)
                if (glyph.rows[row] & (4 >> column))
                    image.FillRect(at + column * scale, y + row * scale, scale, scale, colour);
        // Advances once per byte, so a character of several UTF-8 bytes shows as several boxes.
        at += kGlyphAdvance * scale;
    }
    // Includes the empty column after the last letter: two letters at scale 2 take 16.
    return at - x;
}

// Places every cell first and paints afterwards, since a sheet's height is not known until its
// last cell is placed.
std::vector<Image> ContactSheets(const Content& content) {
    std::vector<const Entry<SpriteProps>*> sprites;
    for (const Entry<SpriteProps>& sprite : content.sprites) sprites.push_back(&sprite);
    std::sort(sprites.begin(), sprites.end(), [](auto* a, auto* b) { return a->index < b->index; });
    // Shelves of cells, left to right, a new shelf when a cell does not fit
    // and a new sheet when a shelf does not.
    struct Placed {
        Cell cell;
        int32_t x, y;
    };
    // Starts with one sheet, so a content without sprites still yields one image, kPad pixels
    // high.
    std::vector<std::vector<Placed>> sheets(1);
    std::vector<int32_t> heights(1, kPad);
    // x and y are where the next cell goes; shelf is the height of the tallest cell on the current
    // shelf so far.
    int32_t x = kPad, y = kPad, shelf = 0;
    for (const Entry<SpriteProps>* sprite : sprites) {
        Cell cell = MakeCell(*sprite);
        if (x + cell.width + kPad > kSheetWidth) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        // An empty sheet is kept even when the cell is too tall for it; without that test such a
        // cell would leave a blank sheet behind.
        if (y + cell.height + kPad > kSheetMaxHeight && !sheets.back().empty()) {
            sheets.emplace_back();
            heights.push_back(kPad);
            x = y = kPad;
            shelf = 0;
        }
        shelf = std::max(shelf, cell.height);
        heights.back() = std::max(heights.back(), y + cell.height + kPad);
        // Read before the cell is moved into the sheet.
        const int32_t width = cell.width;
        sheets.back().push_back({std::move(cell), x, y});
        x += width + kPad;
    }
    std::vector<Image> images;
    for (size_t s = 0; s < sheets.size(); ++s) {
        Image sheet(kSheetWidth, heights[s], kSheetColour);
        for (const Placed& placed : sheets[s]) DrawCell(sheet, placed.cell, placed.x, placed.y);
        images.push_back(std::move(sheet));
    }
    return images;
}

// ---------------------------------------------------------------------------
// Files

bool WriteContactSheets(const Content& content, const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    // Failing to make the folder is not reported here; it shows up as the first sheet that cannot
    // be written.
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const std::vector<Image> sheets = ContactSheets(content);
    for (size_t i = 0; i < sheets.size(); ++i) {
        const fs::path path = fs::path(folder) / ("sprites-" + std::to_string(i + 1) + ".png");
        const std::vector<uint8_t> png = EncodePNG(sheets[i]);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // A stream that did not open stays failed, so this one test covers the open as well as the
        // write.
        if (!out) {
            *error = "cannot write " + path.string();
            return false;
        }
    }
    // Sheets an earlier, longer run left behind.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        unsigned number = 0;
        char tail[8] = {};
        // Four characters are read so that a longer ending such as "pngx" does not pass for "png".
        // After a run of 3 sheets, sprites-4.png goes and sprites-3.png stays.
        if (std::sscanf(name.c_str(), "sprites-%u.%4s", &number, tail) == 2 && std::string(tail) == "png" &&
            number > sheets.size())
            fs::remove(entry.path(), ignored);
    }
    return true;
}

}  // namespace Pack

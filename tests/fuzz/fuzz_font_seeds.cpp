// Writes the font fuzz target's seed corpus: a small TrueType font made here
// (outline glyphs for a few characters, a kerning pair, the fallback box) at
// several sizes, a bitmap font in the BDF text form at its one size, and
// damaged forms of the TrueType font (cut short, its glyph locations read
// from the wrong place).
#include "FuzzSeeds.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Appends numbers to one string in big-endian order, as TrueType files store them. Only the low
// bits are kept, so a negative value goes in as two's complement: -200 becomes FF38.
struct Out {
    std::string bytes;
    void U8(uint32_t v) { bytes.push_back(static_cast<char>(v)); }
    void U16(uint32_t v) { U8(v >> 8), U8(v); }
    void U32(uint32_t v) { U16(v >> 16), U16(v & 0xFFFF); }
    // Adds zero bytes until the length is a multiple of the argument, none if it already is; the
    // argument must not be zero.
    void Pad(size_t to) {
        while (bytes.size() % to != 0) U8(0);
    }
};

// A glyph: one closed contour of on-curve points (none for a blank glyph).
struct Glyph {
    uint32_t code;  // 0 for the missing-glyph glyph
    int32_t advance;
    std::vector<std::pair<int32_t, int32_t>> points;
};

// Builds one glyf record: contour count, bounding box, last point, flags, then all x steps and all
// y steps. A glyph without points gives no bytes, which two equal offsets in loca mark as blank.
// Coordinates must lie within -10000 and 10000, the starting values of the box search.
std::string GlyphData(const Glyph& g) {
    Out o;
    if (g.points.empty()) return {};
    int32_t x0 = 10000, y0 = 10000, x1 = -10000, y1 = -10000;
    for (auto [x, y] : g.points) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    o.U16(1);
    o.U16(static_cast<uint16_t>(x0)), o.U16(static_cast<uint16_t>(y0)), o.U16(static_cast<uint16_t>(x1)),
        o.U16(static_cast<uint16_t>(y1));
    o.U16(static_cast<uint32_t>(g.points.size() - 1));  // the contour's last point
    o.U16(0);                                           // no instructions
    for (size_t i = 0; i < g.points.size(); ++i) o.U8(1);  // on the curve, 16-bit deltas
    int32_t last = 0;
    // Each coordinate is stored as the step from the point before, the first one from 0: the x
    // values 50, 50, 450, 450 become 50, 0, 400, 0.
    for (auto [x, y] : g.points) o.U16(static_cast<uint16_t>(x - last)), last = x;
    last = 0;
    for (auto [x, y] : g.points) o.U16(static_cast<uint16_t>(y - last)), last = y;
    // The short loca form stores offsets divided by two, so each record needs an even length: the
    // 29 bytes of a three-point glyph become 30.
    o.Pad(2);
    return o.bytes;
}

std::string TrueType() {
    // A glyph's place here is its number in hmtx, loca, cmap and kern. Glyph 0 has to be the
    // missing-glyph box, and the kerning pairs below name 'A' and 'V' as 2 and 3, so a glyph
    // inserted before them would shift those numbers.
    const std::vector<Glyph> glyphs = {
        {0, 500, {{50, 0}, {50, 700}, {450, 700}, {450, 0}}},
        {' ', 300, {}},
        {'A', 600, {{0, 0}, {300, 700}, {600, 0}}},
        {'V', 600, {{0, 700}, {600, 700}, {300, 0}}},
        {'a', 500, {{50, 0}, {50, 450}, {450, 450}, {450, 0}}},
        {'g', 500, {{50, -200}, {50, 450}, {450, 450}, {450, -200}}},
        {'.', 250, {{50, 0}, {50, 100}, {150, 100}, {150, 0}}},
        {0x25AF, 600, {{50, 0}, {50, 700}, {550, 700}, {550, 0}}},
    };
    // The map keeps the tags sorted, the order the font's table directory requires.
    std::map<std::string, std::string> tables;
    Out head;
    head.U32(0x00010000), head.U32(0x00010000), head.U32(0), head.U32(0x5F0F3CF5);
    head.U16(0), head.U16(1000);
    for (int i = 0; i < 4; ++i) head.U32(0);  // created, modified
    // The font's box has to cover the glyphs: 'g' reaches down to -200, 'A' is 600 wide and 700
    // high.
    head.U16(0), head.U16(static_cast<uint16_t>(-200)), head.U16(600), head.U16(700);
    head.U16(0), head.U16(8), head.U16(2), head.U16(0), head.U16(0);  // short loca
    tables["head"] = head.bytes;
    Out hhea;
    hhea.U32(0x00010000), hhea.U16(800), hhea.U16(static_cast<uint16_t>(-200)), hhea.U16(0), hhea.U16(600);
    hhea.U16(0), hhea.U16(0), hhea.U16(600), hhea.U16(1), hhea.U16(0), hhea.U16(0);
    for (int i = 0; i < 4; ++i) hhea.U16(0);
    hhea.U16(0), hhea.U16(static_cast<uint32_t>(glyphs.size()));
    tables["hhea"] = hhea.bytes;
    Out maxp;
    maxp.U32(0x00010000), maxp.U16(static_cast<uint32_t>(glyphs.size())), maxp.U16(8), maxp.U16(1);
    maxp.U16(0), maxp.U16(0), maxp.U16(2);
    for (int i = 0; i < 8; ++i) maxp.U16(0);
    tables["maxp"] = maxp.bytes;
    Out hmtx, loca, glyf;
    for (const Glyph& g : glyphs) {
        hmtx.U16(static_cast<uint32_t>(g.advance)), hmtx.U16(0);
        // Taken before the glyph is appended, so it is the glyph's start. The blank space adds
        // nothing, so it and 'A' both start at 17.
        loca.U16(static_cast<uint32_t>(glyf.bytes.size() / 2));
        glyf.bytes += GlyphData(g);
    }
    // loca has one entry more than there are glyphs, the end of the last one: 230 / 2 = 115.
    loca.U16(static_cast<uint32_t>(glyf.bytes.size() / 2));
    tables["hmtx"] = hmtx.bytes;
    tables["loca"] = loca.bytes;
    tables["glyf"] = glyf.bytes;
    // cmap: one format-4 segment per character, then the closing segment.
    std::vector<std::pair<uint32_t, uint32_t>> codes;
    // Glyph 0 gets no segment; it is what a character without a mapping falls back to.
    for (size_t i = 1; i < glyphs.size(); ++i) codes.push_back({glyphs[i].code, static_cast<uint32_t>(i)});
    // Format 4 is searched by end code, so its segments must ascend.
    std::sort(codes.begin(), codes.end());
    const auto segments = static_cast<uint32_t>(codes.size() + 1);
    Out sub;
    // The length is 16 fixed bytes plus four 2-byte arrays with an entry per segment: 8 segments
    // give 80.
    sub.U16(4), sub.U16(16 + 8 * segments), sub.U16(0), sub.U16(2 * segments);
    sub.U16(2), sub.U16(0), sub.U16(2 * segments - 2);  // search fields (unchecked)
    for (auto [code, glyph] : codes) sub.U16(code);
    sub.U16(0xFFFF), sub.U16(0);
    for (auto [code, glyph] : codes) sub.U16(code);
    sub.U16(0xFFFF);
    // The glyph number is the code plus this delta, modulo 65536: 'A' is 65 and glyph 2, so its
    // delta is 0xFFC1. The closing segment's delta of 1 takes 0xFFFF to glyph 0.
    for (auto [code, glyph] : codes) sub.U16((glyph - code) & 0xFFFF);
    sub.U16(1);
    for (uint32_t i = 0; i < segments; ++i) sub.U16(0);
    Out cmap;
    cmap.U16(0), cmap.U16(1), cmap.U16(3), cmap.U16(1), cmap.U32(12);
    tables["cmap"] = cmap.bytes + sub.bytes;
    Out kern;  // 'A' then 'V' closer, 'V' then 'A' further
    kern.U16(0), kern.U16(1), kern.U16(0), kern.U16(14 + 2 * 6), kern.U16(1);
    kern.U16(2), kern.U16(12), kern.U16(1), kern.U16(0);
    // Pairs are kept in ascending order of left, then right glyph, as the format's binary search
    // expects. The values are font units, 1000 to the em.
    kern.U16(2), kern.U16(3), kern.U16(static_cast<uint16_t>(-80));
    kern.U16(3), kern.U16(2), kern.U16(40);
    tables["kern"] = kern.bytes;
    Out name;
    const std::string family = std::string("\0F\0u\0z\0z", 8);
    name.U16(0), name.U16(1), name.U16(18), name.U16(3), name.U16(1), name.U16(0x409), name.U16(1);
    name.U16(static_cast<uint32_t>(family.size())), name.U16(0);
    tables["name"] = name.bytes + family;
    Out post;
    post.U32(0x00030000);
    for (int i = 0; i < 7; ++i) post.U32(0);
    tables["post"] = post.bytes;

    Out font;
    const auto count = static_cast<uint32_t>(tables.size());
    // 128 is 16 times the largest power of two within the table count, and 3 is that power's
    // exponent. Both hold for 8 to 15 tables; the 10 here leave 32 for the last field.
    font.U32(0x00010000), font.U16(count), font.U16(128), font.U16(3), font.U16(count * 16 - 128);
    uint32_t offset = 12 + 16 * count;
    std::string body;
    for (const auto& [tag, bytes] : tables) {
        font.bytes += tag;
        // The directory gives the unpadded length, while the body is padded so that the next table
        // starts on a multiple of 4: loca has 18 bytes and takes up 20.
        font.U32(0), font.U32(offset), font.U32(static_cast<uint32_t>(bytes.size()));
        Out padded{bytes};
        padded.Pad(4);
        body += padded.bytes;
        offset += static_cast<uint32_t>(padded.bytes.size());
    }
    return font.bytes + body;
}

// SIZE 6 at 96 dots an inch is 8 pixels, the height of the font's box, so the seed has to ask for
// 6 points.
const char kBdf[] =
    "STARTFONT 2.1\nFONT -fuzz-fixed-medium-r-normal--8-60-96-96-c-80-iso10646-1\nSIZE 6 96 96\n"
    "FONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 1\n"
    "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 2\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\n"
    "BITMAP\n18\n24\n42\n42\n7E\n42\n42\n00\nENDCHAR\n"
    "STARTCHAR space\nENCODING 32\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 1 1 0 0\nBITMAP\n00\nENDCHAR\nENDFONT\n";

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "font", &status);
    if (dir.empty()) return status;
    // Byte 0: the size less one in its low six bits, anti-aliasing in its top bit.
    const std::string font = TrueType();
    std::string shifted = font;
    // The first match is the directory entry, which comes before the table bodies, and byte 11 is
    // the lowest byte of its offset. Offsets are multiples of 4, so adding 2 cannot carry. Each
    // glyph then takes the range of the one after it: the space gets the outline of 'A'.
    shifted[shifted.find("loca") + 11] += 2;  // the glyph locations read two bytes on
    const std::string size12(1, static_cast<char>(0x80 | 11)), size40Mono(1, 39), size6(1, static_cast<char>(0x80 | 5));
    bool ok = fuzz::WriteSeed(dir, "truetype-12", size12 + font);
    // The write stands to the left of && so that it runs even after an earlier one failed.
    ok = fuzz::WriteSeed(dir, "truetype-40-mono", size40Mono + font) && ok;
    // The font's 764 bytes are cut at 382, inside glyf: the directory stays whole but still lists
    // head and the later tables, whose bytes are gone.
    ok = fuzz::WriteSeed(dir, "truetype-short", size12 + font.substr(0, font.size() / 2)) && ok;
    ok = fuzz::WriteSeed(dir, "truetype-shifted-locations", size12 + shifted) && ok;
    ok = fuzz::WriteSeed(dir, "bdf-6", size6 + kBdf) && ok;
    return ok ? 0 : 1;
}

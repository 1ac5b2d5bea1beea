// Image decoding: every encoding against the writer's encoders, the
// QOI-style ops one by one, damaged blocks of every kind, the texture-scale
// shrink, and decode jobs on real workers.
#include "Graphics_API/JPEG_Main.h"

#include "Base/Debug_Console.h"
#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Texture.h"
#include "JobManager.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Pack_Image.h"
#include "Run/Run_StartUp.h"
#include "support/TestCores.h"

#include <atomic>
#include <bzlib.h>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Decode jobs can log from worker threads, so the capture and the search both take this lock.
// SetUp clears the list without it, before the test has started any job.
std::mutex g_logMutex;
std::vector<std::string> g_log;
void CaptureLog(const char* line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.emplace_back(line);
}
bool Logged(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const std::string& l : g_log)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Owns one decoded picture and frees it on destruction, which also runs with a null pointer after
// a failed decode. A copy would free the same pixels twice, so Decode hands it out by unique_ptr.
struct Decoded {
    uint8_t* pixels = nullptr;
    int32_t width = -1, height = -1;
    ~Decoded() { MM_FREE(pixels); }
    // Reads the four bytes as one word, so on a little-endian machine red is the lowest byte and
    // alpha the highest: bytes 1, 2, 3, 4 give 0x04030201. Nothing checks the range; x and y must
    // lie inside a picture that decoded.
    uint32_t At(int32_t x, int32_t y) const {
        uint32_t v;
        std::memcpy(&v, pixels + (static_cast<size_t>(y) * width + x) * 4, 4);
        return v;
    }
};

std::unique_ptr<Decoded> Decode(const Bytes& data) {
    auto d = std::make_unique<Decoded>();
    d->pixels = Image_Decode(data.data(), static_cast<uint32_t>(data.size()), &d->width, &d->height);
    return d;
}

// A picture with runs, gradients, repeated colours and alpha steps: every
// QOI-style op gets used.
Pack::Image TestPicture(int32_t w, int32_t h) {
    Pack::Image image(w, h, 0xFF204060);
    // A fixed seed makes the noise the same on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Only 16 random bits are left after the shift, so the noise rows (y % 7 == 3) vary in
            // red and green while blue stays 0 and alpha 1.
            const uint32_t r = seed >> 16;
            if (y % 7 == 0) continue;  // long runs
            // Blue rises by 3 and red by 1 per pixel, which gives small steady differences. The
            // later branches give two alternating colours, noise, a cycle of four colours, and a
            // fixed colour whose alpha climbs by 9.
            if (y % 7 == 1) image.Set(x, y, 0xFF000000u | (x * 3) << 16 | (y * 5 & 0xFF) << 8 | (x & 0xFF));
            else if (y % 7 == 2) image.Set(x, y, (r & 3) == 0 ? 0x80FF0000u : 0xFF00FF00u);
            else if (y % 7 == 3) image.Set(x, y, r | 0x01000000u);
            else if (y % 7 == 4) image.Set(x, y, static_cast<uint32_t>(x % 4) * 0x11111111u);
            else image.Set(x, y, (static_cast<uint32_t>(x * 9) & 0xFF) << 24 | 0x00406080u);
        }
    return image;
}

// The comparison covers the colour bytes of fully transparent pixels too. A failed ASSERT leaves
// only this helper, so the calling test goes on with its next line.
void ExpectSamePixels(const Decoded& d, const Pack::Image& image) {
    ASSERT_NE(d.pixels, nullptr);
    ASSERT_EQ(d.width, image.width);
    ASSERT_EQ(d.height, image.height);
    EXPECT_EQ(std::memcmp(d.pixels, image.rgba.data(), image.rgba.size()), 0);
}

struct ImageDecoding : ::testing::Test {
    void SetUp() override {
        g_log.clear();
        Console_SetSystemLog(&CaptureLog);
    }
    void TearDown() override {
        Console_SetSystemLog(nullptr);
        // A test that stops early can leave another scale behind, and the image kept by
        // LoadPNGFile outlives its test; both would change what the next test sees.
        g_TextureScale = 1;
        FreePNGFile();
    }
};

// Builds the 12-byte header, with the sizes as little-endian 16-bit values (8225 becomes 0x21,
// 0x20), and puts the raw ops after it. The last four header bytes stay zero; in the packed form
// the unpacked size sits there.
Bytes Qoif(std::initializer_list<uint8_t> ops, uint16_t w = 1, uint16_t h = 1) {
    Bytes b = {'f', 'i', 'o', 'q', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
               static_cast<uint8_t>(h >> 8), 0, 0, 0, 0};
    b.insert(b.end(), ops);
    return b;
}

// The PNG with another size in its header (and the header's checksum mended).
Bytes PngClaiming(Bytes png, uint32_t w, uint32_t h) {
    // PNG numbers are big-endian. The width starts at byte 16, after the 8-byte signature and the
    // chunk's length and type, and the height follows at 20.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from byte 12. With a
    // stale one libpng would stop at the checksum and the claimed size would never be tested.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

// The PNG with a transparency chunk of the given bytes after its header
// (none when empty).
Bytes WithTransparencyChunk(Bytes png, const Bytes& key) {
    if (key.empty()) return png;
    // The length is written into its lowest byte only, which is enough for keys of up to 255
    // bytes; those used here have 2 or 6.
    Bytes chunk = {0, 0, 0, static_cast<uint8_t>(key.size()), 't', 'R', 'N', 'S'};
    chunk.insert(chunk.end(), key.begin(), key.end());
    // The checksum leaves out the length field, hence the start at byte 4.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(4 + key.size())));
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
    // IHDR takes 25 bytes (length, type, 13 of data, checksum), so 8 + 25 = 33. The chunk has to
    // stand before the image data; in a palette image it would also have to follow the palette,
    // but only grey and RGB cases carry a key.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after the 8-byte signature and IHDR
    return png;
}

// A GIF of two images: the file's own image again as a second frame.
Bytes TwoFrames(const Bytes& gif);

}  // namespace

TEST_F(ImageDecoding, EveryEncodingRoundTripsThroughTheWritersEncoders) {
    // Odd sizes that are no multiple of 4 or 8 bring out mistakes in row strides.
    const Pack::Image picture = TestPicture(67, 41);
    ExpectSamePixels(*Decode(Pack::EncodePNG(picture)), picture);
    ExpectSamePixels(*Decode(Pack::EncodePNG(picture, 8, PNG_COLOR_TYPE_RGBA, true)), picture);
    ExpectSamePixels(*Decode(Pack::EncodeQOIF(picture)), picture);
    ExpectSamePixels(*Decode(Pack::EncodeQOIF(picture, true)), picture);
    // A long run crosses the 8224-pixel limit of one op.
    const Pack::Image flat(300, 100, 0xFF112233);
    // 30000 equal pixels need at least four run ops, as three cover only 24672.
    ExpectSamePixels(*Decode(Pack::EncodeQOIF(flat)), flat);
}

TEST_F(ImageDecoding, PngColourTypesAndDepthsComeOutAsEightBitRgba) {
    // Black and white with a transparent corner: exact at every depth.
    Pack::Image bw(9, 5, 0xFFFFFFFF);
    bw.FillRect(0, 0, 4, 5, 0xFF000000);
    // The copy is taken before the corner is cleared, because the formats without alpha cannot
    // store that transparent pixel.
    Pack::Image opaque = bw;
    bw.Set(8, 4, 0x00000000);
    struct Case {
        const char* name;
        int depth, type;
        const Pack::Image* source;
        // Grey keys are one 16-bit sample and RGB keys three, hence 2 and 6 bytes. The black left
        // part of the picture matches the key and is still expected with alpha 255.
        Bytes key = {};  // a transparency chunk's keyed colour: it stays opaque
    };
    const Case cases[] = {
        {"grey 1-bit", 1, PNG_COLOR_TYPE_GRAY, &opaque},   {"grey 2-bit", 2, PNG_COLOR_TYPE_GRAY, &opaque},
        {"grey 4-bit", 4, PNG_COLOR_TYPE_GRAY, &opaque},   {"grey 8-bit", 8, PNG_COLOR_TYPE_GRAY, &opaque},
        {"grey 16-bit", 16, PNG_COLOR_TYPE_GRAY, &opaque}, {"grey alpha", 8, PNG_COLOR_TYPE_GRAY_ALPHA, &bw},
        {"rgb", 8, PNG_COLOR_TYPE_RGB, &opaque},           {"rgb 16-bit", 16, PNG_COLOR_TYPE_RGB, &opaque},
        {"rgba 16-bit", 16, PNG_COLOR_TYPE_RGBA, &bw},     {"palette", 8, PNG_COLOR_TYPE_PALETTE, &opaque},
        {"palette 1-bit", 1, PNG_COLOR_TYPE_PALETTE, &opaque},
        {"palette with transparency", 4, PNG_COLOR_TYPE_PALETTE, &bw},
        {"grey keyed black", 8, PNG_COLOR_TYPE_GRAY, &opaque, {0, 0}},
        {"grey 16-bit keyed black", 16, PNG_COLOR_TYPE_GRAY, &opaque, {0, 0}},
        {"rgb keyed black", 8, PNG_COLOR_TYPE_RGB, &opaque, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source picture itself is the expected result, which works because black and white
        // scale to exactly 0 and 255 from any bit depth.
        ExpectSamePixels(*Decode(WithTransparencyChunk(Pack::EncodePNG(*c.source, c.depth, c.type), c.key)),
                         *c.source);
    }
}

TEST_F(ImageDecoding, QoiOpsFollowTheFormat) {
    struct Case {
        const char* name;
        Bytes data;
        std::vector<uint32_t> expected;  // first pixels, as little-endian words
    };
    // Decoding starts from opaque black. In the wrapping case 0xFA carries only red (1) and blue
    // (200); then 0xA4 is 10 10 01 00, so red goes 1 - 2 = 0xFF, green 0 + 1 and blue stays. 0xC3
    // 0x9F splits into 5, 4 and 4 bits: +3, -7, -1. 0xE0 0x84 0x3F holds four 5-bit differences:
    // +1, +1, +1 and -1 for alpha, giving 0xFE.
    const std::vector<Case> cases = {
        {"explicit channels", Qoif({0xFF, 1, 2, 3, 4}), {0x04030201}},
        {"small difference of zero repeats", Qoif({0x80}), {0xFF000000}},
        {"index op first is transparent black", Qoif({0x05}), {0x00000000}},
        {"small difference -2 and +1, wrapping", Qoif({0xFA, 1, 200, 0xA4}, 2), {0xFFC80001, 0xFFC801FF}},
        {"medium difference", Qoif({0xC3, 0x9F}), {0xFFFFF903}},
        {"large difference with alpha", Qoif({0xE0, 0x84, 0x3F}), {0xFE010101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Decode(c.data);
        ASSERT_NE(d->pixels, nullptr);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(d->At(static_cast<int32_t>(i), 0), c.expected[i]) << i;
    }
    // Run lengths: 0x4A is 11 pixels, 0x60 0x00 is 33 and 0x7F 0xFF is 8224.
    const struct {
        // Each stream is one explicit pixel followed by one run, so the totals are 1 + 11, 1 + 33
        // and 1 + 8224.
        Bytes ops;
        uint16_t pixels;
    } runs[] = {{{0xFF, 9, 9, 9, 9, 0x4A}, 12}, {{0xFF, 9, 9, 9, 9, 0x60, 0x00}, 34}, {{0xFF, 9, 9, 9, 9, 0x7F, 0xFF}, 8225}};
    for (const auto& r : runs) {
        Bytes data = Qoif({}, r.pixels, 1);
        data.insert(data.end(), r.ops.begin(), r.ops.end());
        auto exact = Decode(data);
        ASSERT_NE(exact->pixels, nullptr) << r.pixels;
        EXPECT_EQ(exact->At(r.pixels - 1, 0), 0x09090909u);
        // One pixel more than the ops give: the stream is short.
        Bytes longer = data;
        // Bytes 4 and 5 are the width in the header. Both are rewritten, since adding one may
        // carry into the high byte.
        longer[4] = static_cast<uint8_t>(r.pixels + 1), longer[5] = static_cast<uint8_t>((r.pixels + 1) >> 8);
        EXPECT_EQ(Decode(longer)->pixels, nullptr) << r.pixels;
    }
    // The table holds the last difference or explicit pixel at its XOR slot;
    // an index op reads it back and stores nothing.
    auto t = Decode(Qoif({0xFF, 1, 2, 4, 8, 0x0F, 0x80, 0x0F}, 3));  // 1^2^4^8 = 15
    ASSERT_NE(t->pixels, nullptr);
    // The index op finds the explicit pixel in slot 15, and the zero difference after it repeats
    // that colour, so all three pixels are equal.
    EXPECT_EQ(t->At(1, 0), 0x08040201u);
    EXPECT_EQ(t->At(2, 0), 0x08040201u);
}

namespace {
// Where the first image descriptor of a GIF starts: after the header, the
// screen descriptor, the global colour map and any extension blocks.
size_t ImageDescriptorAt(const Bytes& gif) {
    // The header and the screen descriptor take 6 + 7 bytes. Bit 7 of byte 10 says a global map
    // follows, and its low three bits n give 2^(n+1) entries of 3 bytes: n = 1 means 4 colours, 12
    // bytes, so the search goes on at 25.
    size_t at = 13 + ((gif[10] & 0x80) ? size_t{3} << ((gif[10] & 7) + 1) : 0);
    // 0x21 introduces an extension. After the introducer and the label come sub-blocks, each led
    // by its length, up to a zero length. The walk checks no bounds and expects a well-formed GIF.
    while (gif[at] == 0x21) {
        at += 2;
        while (gif[at] != 0) at += gif[at] + 1u;
        ++at;
    }
    return at;
}

Bytes TwoFrames(const Bytes& gif) {
    Bytes out(gif.begin(), gif.end() - 1);  // without the trailer
    // The copy begins at the image descriptor and runs through the trailer, so the result ends
    // properly. Extensions in front of the first image are not repeated for the second.
    out.insert(out.end(), gif.begin() + static_cast<long>(ImageDescriptorAt(gif)), gif.end());
    return out;
}
}  // namespace

TEST_F(ImageDecoding, DamagedBlocksFailWithoutReadingOrWritingOutside) {
    const Pack::Image picture = TestPicture(40, 30);
    const Bytes png = Pack::EncodePNG(picture);
    const Bytes qoi = Pack::EncodeQOIF(picture);
    const Bytes packed = Pack::EncodeQOIF(picture, true);
    const Bytes gif = Pack::EncodeGIF(Pack::Image(20, 10, 0xFF0000FF));

    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    // Overwrites bytes in place and never lengthens the block. The argument is a copy, so the good
    // block can serve the next case.
    auto with = [](Bytes b, size_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t v : bytes) b[at++] = v;
        return b;
    };
    auto setU32 = [](Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    // A packed block around a given plain block.
    auto repack = [](Bytes plain, uint16_t w, uint16_t h) {
        Pack::Image dummy(1, 1);
        // On entry this is the room in the output buffer, generous enough for data that does not
        // compress; bzip2 replaces it with the compressed size, which then decides how much of the
        // body is appended.
        unsigned int length = static_cast<unsigned int>(plain.size() * 2 + 600);
        Bytes body(length);
        BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(body.data()), &length, reinterpret_cast<char*>(plain.data()),
                                 static_cast<unsigned int>(plain.size()), 9, 0, 0);
        // The outer size comes from the arguments and not from the plain block, so a case can make
        // the two headers disagree.
        Bytes out = {'2', 'z', 'o', 'q', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                     static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8)};
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(plain.size() >> (8 * i)));
        out.insert(out.end(), body.begin(), body.begin() + length);
        return out;
    };
    // Each case should spoil one thing and leave the rest valid, so that the intended check is the
    // one reached. The side bytes 0x01, 0x41 make 0x4101 = 16641, just over 16384. For 40 x 30
    // pixels the unpacked limit is 12 + 5 * 1200 = 6012, the header plus an explicit op for every
    // pixel, and the case declares 6013. In the GIF image case, offset 5 of the descriptor is its
    // width, after the separator, left and top.
    const struct {
        const char* name;
        Bytes data;
    } cases[] = {
        {"PNG cut inside its image data", cut(png, png.size() / 2)},
        {"PNG cut inside its header", cut(png, 20)},
        {"PNG signature only", cut(png, 8)},
        {"PNG claiming 20000 pixels a side", PngClaiming(png, 20000, 20000)},
        {"PNG claiming a size its data cannot hold", PngClaiming(png, 16383, 16383)},
        {"QOI-style shorter than its header", cut(qoi, 11)},
        {"QOI-style stream ending early", cut(qoi, qoi.size() - 5)},
        {"QOI-style zero width", with(qoi, 4, {0, 0})},
        {"QOI-style over 16384 a side", with(qoi, 4, {0x01, 0x41})},
        {"QOI-style long-run op cut after its tag", Qoif({0x60}, 40)},
        {"QOI-style explicit op cut after its tag", Qoif({0xFF, 1, 2}, 1)},
        {"packed with a corrupt stream", with(packed, 20, {0x55, 0x55, 0x55, 0x55})},
        {"packed cut short", cut(packed, packed.size() - 10)},
        {"packed declaring an unpacked size above 12 + 5 x pixels", setU32(packed, 8, 12 + 5 * 40 * 30 + 1)},
        {"packed declaring less than it unpacks to", setU32(packed, 8, 100)},
        {"packed whose inner header disagrees", repack(Pack::EncodeQOIF(Pack::Image(39, 30)), 40, 30)},
        {"packed whose inner magic is wrong", repack(with(qoi, 0, {'x'}), 40, 30)},
        {"packed around a header alone", repack(cut(qoi, 12), 40, 30)},
        {"GIF cut inside its image", cut(gif, gif.size() - 8)},
        {"GIF cut inside its second image", cut(TwoFrames(gif), TwoFrames(gif).size() - 8)},
        {"GIF without its trailer", cut(gif, gif.size() - 1)},
        {"GIF with an unknown record after its image", with(gif, gif.size() - 1, {0x55})},
        {"GIF header only", cut(gif, 6)},
        {"GIF screen of 0 x 10", with(gif, 6, {0, 0})},
        // 14394 x 14336 and 16384 x 16384 pixels from a few dozen bytes of image data
        {"GIF screen larger than its data could fill", with(gif, 6, {0x3A, 0x38, 0x00, 0x38})},
        {"GIF image larger than its data could fill",
         with(with(gif, 6, {0x00, 0x40, 0x00, 0x40}), ImageDescriptorAt(gif) + 5, {0x00, 0x40, 0x00, 0x40})},
        {"JPEG marker then nothing", Bytes{0xFF, 0xD8, 0xFF}},
        {"JPEG of garbage", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78, 0x9A}},
    };
    // libjpeg's fatal errors are runtime errors: silenced here, they only
    // mark the evaluation failed.
    const uint8_t silent = g_SilentErrors;
    g_SilentErrors = 1;
    // Cleared first, so that a value of 1 after the loop must come from one of these cases.
    g_EvaluationFailed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Decode(c.data);
        EXPECT_EQ(d->pixels, nullptr);
        // A failed decode must not leave a size that a caller could take for a real one.
        EXPECT_EQ(d->width, -1);
        EXPECT_EQ(d->height, -1);
    }
    EXPECT_EQ(g_EvaluationFailed, 1);
    g_EvaluationFailed = 0;
    // Put back for the tests that follow, which would otherwise run with errors silenced.
    g_SilentErrors = silent;
    EXPECT_TRUE(Logged("ReadPNG :: a PNG error occured"));
    EXPECT_TRUE(Logged("ReadGIF :: a GIF error occured"));
    EXPECT_FALSE(Logged("ReadJPEG"));  // the JPEG decoder logs nothing
}

TEST_F(ImageDecoding, QoiRunsAreCutAtTheEndOfTheImage) {
    // Two pixels wide, then a run of 32 and one of 8224: both cut.
    auto d = Decode(Qoif({0xFF, 5, 6, 7, 8, 0x5F, 0x7F, 0xFF}, 2, 1));
    ASSERT_NE(d->pixels, nullptr);
    // The image has room for one of the 32 run pixels, and it must be a copy of the explicit one.
    EXPECT_EQ(d->At(1, 0), 0x08070605u);
}

TEST_F(ImageDecoding, GifImagesArePlacedOnTheirScreenWithTransparency) {
    // A 4 x 2 image at (3, 1) of an 8 x 4 screen; its right column transparent.
    Pack::Image image(4, 2, 0xFF0000FF);
    image.Set(1, 0, 0xFF00FF00);
    image.Set(3, 0, 0), image.Set(3, 1, 0);
    // Image pixel (x, y) lands at screen (x + 3, y + 1), so the picture covers columns 3 to 6 and
    // rows 1 and 2.
    const Bytes gif = Pack::EncodeGIF(image, 2, 8, 4, 3, 1);
    Decoded plain;
    // ReadGIF is called directly with its last two flags off to see the pixels before bleeding;
    // the same file goes through Decode further down, where bleed applies.
    plain.pixels = ReadGIF(gif.data(), static_cast<uint32_t>(gif.size()), &plain.width, &plain.height, false, false);
    ASSERT_NE(plain.pixels, nullptr);
    EXPECT_EQ(plain.width, 8);
    EXPECT_EQ(plain.height, 4);
    EXPECT_EQ(plain.At(0, 0), 0u);  // outside the image
    EXPECT_EQ(plain.At(3, 1), 0xFF0000FFu);
    EXPECT_EQ(plain.At(4, 1), 0xFF00FF00u);
    // Only alpha is checked here, while pixels outside the image must be zero in all four bytes.
    EXPECT_EQ(plain.At(6, 1) >> 24, 0u);  // the transparent index
    EXPECT_EQ(plain.At(7, 1), 0u);        // outside again
    EXPECT_EQ(plain.At(3, 3), 0u);
    // A second image is read to the trailer and dropped: the first is the picture.
    const Bytes two = TwoFrames(gif);
    Decoded first;
    first.pixels = ReadGIF(two.data(), static_cast<uint32_t>(two.size()), &first.width, &first.height, false, false);
    ASSERT_NE(first.pixels, nullptr);
    // Compares the whole 8 x 4 screen, so the second image must not have drawn over any part of
    // it.
    EXPECT_EQ(std::memcmp(first.pixels, plain.pixels, 8 * 4 * 4), 0);

    // With bleed, a transparent pixel takes its opaque neighbours' average.
    auto bled = Decode(gif);
    ASSERT_NE(bled->pixels, nullptr);
    // Bleeding changes the colour only; the pixel stays transparent.
    EXPECT_EQ(bled->At(6, 1) >> 24, 0u);
    EXPECT_EQ(bled->At(6, 1) & 0xFFFFFF, 0x0000FFu);  // neighbours at (5,1), (5,2): red
    EXPECT_EQ(bled->At(2, 1) & 0xFFFFFF, 0x0000FFu);  // left of the image
    EXPECT_EQ(bled->At(0, 3), 0u);                    // no opaque neighbour

    // An index outside the colour map is transparent: a 2-colour map whose
    // image names index 3.
    Decoded forced;
    // Four colours in the raster, the map cut to two entries.
    Pack::Image four(4, 1);
    four.Set(0, 0, 0xFF0000FF), four.Set(1, 0, 0xFF00FF00), four.Set(2, 0, 0xFFFF0000), four.Set(3, 0, 0xFFFFFFFF);
    Bytes g4 = Pack::EncodeGIF(four);
    // Bit 7 with a size field of 1 means a global map of 2^(1+1) = 4 colours. The edits below
    // count on exactly that layout.
    ASSERT_EQ(g4[10] & 0x87, 0x81);  // global map of 4 colours
    // Declare a map of 2 colours and drop the last two entries.
    g4[10] = static_cast<uint8_t>((g4[10] & ~7) | 0);
    // The map starts at byte 13 with 3 bytes a colour, so entries 2 and 3 are bytes 19 to 24. They
    // have to go, or the decoder would look for the next block inside the old map. The raster
    // still names indices 2 and 3.
    g4.erase(g4.begin() + 13 + 6, g4.begin() + 13 + 12);
    forced.pixels = ReadGIF(g4.data(), static_cast<uint32_t>(g4.size()), &forced.width, &forced.height, false, false);
    ASSERT_NE(forced.pixels, nullptr);
    EXPECT_EQ(forced.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(forced.At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(forced.At(2, 0), 0u);
    EXPECT_EQ(forced.At(3, 0), 0u);
}

TEST_F(ImageDecoding, JpegDecodesGreyAndColourAndFailsATruncatedStream) {
    Pack::Image grey(16, 16, 0xFF404040);
    auto g = Decode(Pack::EncodeJPEG(grey, 100, true));
    ASSERT_NE(g->pixels, nullptr);
    // A flat grey picture at quality 100 comes back exactly, and the single channel is spread over
    // red, green and blue with full alpha.
    EXPECT_EQ(g->At(5, 5), 0xFF404040u);

    Pack::Image colour(32, 24, 0xFF2080E0);
    const Bytes jpeg = Pack::EncodeJPEG(colour, 95);
    auto c = Decode(jpeg);
    ASSERT_NE(c->pixels, nullptr);
    const uint8_t* p = c->pixels + (10 * 32 + 10) * 4;
    // JPEG is lossy, so a small tolerance is allowed. The bytes are in RGBA order: the word
    // 0xFF2080E0 has red 0xE0 in its lowest byte.
    EXPECT_NEAR(p[0], 0xE0, 3);
    EXPECT_NEAR(p[1], 0x80, 3);
    EXPECT_NEAR(p[2], 0x20, 3);
    EXPECT_EQ(p[3], 255);

    // A busy picture cut inside its scan, or in its last rows, gives no
    // image (no rows made up past the cut); the whole file decodes.
    const Bytes busy = Pack::EncodeJPEG(TestPicture(64, 48), 90);
    // Looks for the start-of-scan marker, 0xFF 0xDA, so that the cut 100 bytes further on falls
    // into compressed data and not into the tables.
    size_t scan = 0;
    while (scan + 1 < busy.size() && !(busy[scan] == 0xFF && busy[scan + 1] == 0xDA)) ++scan;
    // Fails if no marker was found or the file is too short for the cuts to mean anything.
    ASSERT_LT(scan + 200, busy.size());
    const struct {
        const char* what;
        size_t length;
        bool decodes;
    } cuts[] = {
        {"cut inside the scan", scan + 100, false},
        {"first half", busy.size() / 2, false},
        {"cut before the last bytes of the scan", busy.size() - 12, false},
        {"whole", busy.size(), true},
    };
    for (const auto& c : cuts) {
        auto t = Decode(Bytes(busy.begin(), busy.begin() + static_cast<long>(c.length)));
        EXPECT_EQ(t->pixels != nullptr, c.decodes) << c.what;
        // A refused file must report no size either, although its header with 64 x 48 was
        // readable.
        EXPECT_EQ(t->width, c.decodes ? 64 : -1) << c.what;
    }

    int32_t w, h;
    EXPECT_TRUE(ReadJPEGSize(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
}

TEST_F(ImageDecoding, SizeProbesReadOnlyTheHeader) {
    const Pack::Image picture = TestPicture(33, 17);
    const Bytes blocks[] = {Pack::EncodePNG(picture), Pack::EncodeQOIF(picture), Pack::EncodeQOIF(picture, true),
                            Pack::EncodeJPEG(picture), Pack::EncodeGIF(Pack::Image(33, 17, 0xFF00FF00))};
    for (const Bytes& b : blocks) {
        int32_t w = 0, h = 0;
        EXPECT_TRUE(Image_GetSize(b.data(), static_cast<uint32_t>(b.size()), &w, &h));
        EXPECT_EQ(w, 33);
        EXPECT_EQ(h, 17);
    }
    int32_t w = 0, h = 0;
    EXPECT_FALSE(PNG_GetSize("nope nope", 9, &w, &h));
    // The size was set to 0 above, so -1 shows that the failing probe writes it.
    EXPECT_EQ(w, -1);
    EXPECT_TRUE(Logged("Not a PNG"));
    EXPECT_TRUE(Logged("getTextureInfo :: a PNG error occured"));

    // DDS: DXT5 gives 5, DX10 with 98 gives 16; other codes report the size only.
    Bytes dds(148, 0);
    // Stores a little-endian word, as DDS expects. The fields set are the magic, the header size,
    // height before width, and the pixel format's size and its flag for a four-character code; the
    // code itself is at 84 and the DX10 format number at 128, after the 4 + 124 bytes of magic and
    // header.
    auto put = [&](size_t at, uint32_t v) { std::memcpy(dds.data() + at, &v, 4); };
    put(0, 0x20534444u), put(4, 124), put(12, 48), put(16, 64), put(76, 32), put(80, 4);
    const struct {
        const char code[5];
        uint32_t dx10;
        bool ok;
        int32_t format;
    } kinds[] = {{"DXT5", 0, true, 5}, {"DX10", 98, true, 16}, {"DX10", 97, false, 0}, {"DXT1", 0, false, 0}};
    for (const auto& k : kinds) {
        // Copies four characters without the terminating zero, which would spill into the next
        // field.
        std::memcpy(dds.data() + 84, k.code, 4);
        put(128, k.dx10);
        // Starts at a value no case expects, so the 0 for unsupported codes must have been written
        // by the call.
        int32_t format = -7;
        EXPECT_EQ(ReadDDSHeader(dds.data(), static_cast<uint32_t>(dds.size()), &w, &h, &format), k.ok) << k.code;
        EXPECT_EQ(format, k.format);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
    }
}

TEST_F(ImageDecoding, TheTextureScaleHalvesPngsAndTheSharedStateKeepsItsFirstImage) {
    // The scale is reached by whole halvings: 4 gives 256 / 4 = 64, while 3 halves only once, to
    // 128. A picture with a side of 1 keeps both its sides, as 1 x 64 shows.
    const struct {
        int32_t scale, w, h, outW, outH;
    } cases[] = {{4, 256, 128, 64, 32}, {3, 256, 128, 128, 64}, {8, 256, 128, 32, 16}, {4, 1, 64, 1, 64}, {1, 8, 8, 8, 8}};
    for (const auto& c : cases) {
        g_TextureScale = c.scale;
        const Bytes png = Pack::EncodePNG(Pack::Image(c.w, c.h, 0xFF336699));
        Decoded d;
        d.pixels = ReadPNG(png.data(), static_cast<uint32_t>(png.size()), &d.width, &d.height, true);
        ASSERT_NE(d.pixels, nullptr);
        EXPECT_EQ(d.width, c.outW) << c.scale << " " << c.w;
        EXPECT_EQ(d.height, c.outH);
        EXPECT_EQ(d.At(0, 0), 0xFF336699u);
    }
    g_TextureScale = 1;
    // Averaging: a 2 x 2 checker of 0 and 200 halves to 100.
    uint8_t block[16] = {0, 0, 0, 0, 200, 200, 200, 200, 200, 200, 200, 200, 0, 0, 0, 0};
    // Source and destination are the same buffer, so shrinking in place has to work. Each channel
    // becomes (0 + 200 + 200 + 0) / 4 = 100.
    Image_Downsample(1, 1, block, 2, 2, block);
    EXPECT_EQ(block[0], 100);
    EXPECT_EQ(block[3], 100);

    const Bytes first = Pack::EncodePNG(Pack::Image(3, 2, 0xFF0000FF));
    const Bytes second = Pack::EncodePNG(Pack::Image(5, 5, 0xFF00FF00));
    int32_t w, h;
    uint8_t* a = LoadPNGFile(first.data(), static_cast<int32_t>(first.size()), &w, &h, false);
    uint8_t* b = LoadPNGFile(second.data(), static_cast<int32_t>(second.size()), &w, &h, false);
    // While an image is held, the second load returns it again with its own size, 3 wide, and
    // ignores the new data. The pixels belong to the shared state, so the test frees them through
    // FreePNGFile and not with MM_FREE.
    EXPECT_EQ(a, b);
    EXPECT_EQ(w, 3);
    FreePNGFile();
    uint8_t* c = LoadPNGFile(second.data(), static_cast<int32_t>(second.size()), &w, &h, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(w, 5);
}

namespace {
// Atomic because the callback may fill it on a worker while the test polls it from its own thread.
struct JobResult {
    std::atomic<int> calls{0};
    std::atomic<int32_t> width{0};
    std::atomic<uint32_t> first{0};
};
JobResult g_results[6];
void OnDecoded(uint8_t* pixels, int32_t w, int32_t h, intptr_t user) {
    // The user value passed with the job selects the slot, so each job's outcome is kept apart.
    JobResult& r = g_results[user];
    r.width = w;
    if (pixels != nullptr) {
        uint32_t v;
        std::memcpy(&v, pixels, 4);
        r.first = v;
        // The callback receives ownership of the pixels; on failure it gets a null pointer and
        // there is nothing to free.
        MM_FREE(pixels);
    }
    // Counted last: once the test sees the call, the width and the first pixel are already stored.
    r.calls.fetch_add(1);
}
}  // namespace

TEST_F(ImageDecoding, DecodeJobsRunOnWorkersAndReportFailures) {
    JobManager jobs;
    JobManager::SetReportedCores(2);
    jobs.Init();
    jobs.StartThreads();
    JobManager* saved = g_pJobManager;
    // The readers below are given no manager, so the global is pointed at this one for the
    // duration and put back after the threads stop.
    g_pJobManager = &jobs;
    for (JobResult& r : g_results) r.calls = 0;
    const Pack::Image picture(6, 4, 0xFF445566);
    const Bytes png = Pack::EncodePNG(picture), qoi = Pack::EncodeQOIF(picture, true),
                gif = Pack::EncodeGIF(picture);
    // A valid 6 x 4 header, then an explicit op without its four channel bytes.
    const Bytes broken = {'f', 'i', 'o', 'q', 6, 0, 4, 0, 0, 0, 0, 0, 0xFF};
    // The test's byte vectors stay alive until after StopThreads, so the input is valid however
    // late a worker reads it.
    EXPECT_TRUE(ReadPNGAsync(png.data(), static_cast<uint32_t>(png.size()), &OnDecoded, 0, -1, 1));
    EXPECT_TRUE(ReadQOIFAsync(qoi.data(), static_cast<uint32_t>(qoi.size()), &OnDecoded, 1, -1, 0));
    EXPECT_TRUE(ReadGIFAsync(gif.data(), static_cast<uint32_t>(gif.size()), &OnDecoded, 2, -1, 0));
    EXPECT_TRUE(ReadQOIFAsync(broken.data(), static_cast<uint32_t>(broken.size()), &OnDecoded, 3, -1, 0));
    // A PNG whose header cannot be read fails as the size probe does.
    const Bytes badHeader = PngClaiming(png, 0, 4);
    EXPECT_TRUE(ReadPNGAsync(badHeader.data(), static_cast<uint32_t>(badHeader.size()), &OnDecoded, 4, -1, 0));
    // A JPEG libjpeg gives up on: the worker's runtime error is logged and
    // flagged, not thrown, and the callback still comes.
    Thread_MarkMainThread();
    RuntimeError_ClearOffThreadFlag();
    const Bytes badJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_TRUE(ReadJPEGAsync(badJpeg.data(), static_cast<uint32_t>(badJpeg.size()), &OnDecoded, 5, -1, 0));
    // Without data or without a callback nothing is queued, and the call says so by returning
    // false.
    EXPECT_FALSE(ReadJPEGAsync(nullptr, 10, &OnDecoded, 0, -1, 0));
    EXPECT_FALSE(ReadJPEGAsync(png.data(), 10, nullptr, 0, -1, 0));
    // Waits in 1 ms steps for all six callbacks, but gives up after 10000 so that a lost job shows
    // as a failed expectation and not as a hang.
    for (int i = 0; i < 10000 && !(g_results[0].calls && g_results[1].calls && g_results[2].calls && g_results[3].calls &&
                                   g_results[4].calls && g_results[5].calls);
         ++i)
        Thread_SleepMs(1);
    jobs.StopThreads();
    g_pJobManager = saved;
    JobManager::SetReportedCores(testsupport::kTestReportedCores);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_results[i].calls, 1) << i;
        EXPECT_EQ(g_results[i].width, 6) << i;
        EXPECT_EQ(g_results[i].first, 0xFF445566u) << i;
    }
    // A failed decode still reports exactly once, with -1 as its width, so a caller waiting for
    // the callback is not left hanging.
    EXPECT_EQ(g_results[3].calls, 1);
    EXPECT_EQ(g_results[3].width, -1);
    EXPECT_EQ(g_results[4].calls, 1);
    EXPECT_EQ(g_results[4].width, -1);
    EXPECT_EQ(g_results[5].calls, 1);
    EXPECT_EQ(g_results[5].width, -1);
    EXPECT_TRUE(RuntimeError_OffThreadFlag());
    RuntimeError_ClearOffThreadFlag();
    EXPECT_TRUE(Logged("getTextureInfo :: a PNG error occured"));
    // The bad header has to be caught by the size probe, before the full PNG decoder runs and logs
    // under its own name.
    EXPECT_FALSE(Logged("ReadPNG :: a PNG error occured"));
}

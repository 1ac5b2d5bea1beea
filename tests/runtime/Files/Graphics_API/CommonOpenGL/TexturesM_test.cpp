// The texture layer on llvmpipe: uploads of every stored kind read back from
// the GL texture, the CPU mip chain, non-power-of-two clamping, the size
// rules, copies into the pixel store, the binding rules with flush and
// re-create, and the render-target stack with its "bailing" bind.
#include "support/GLDevice.h"

#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"
#include "Pack_Image.h"

#include <GLES3/gl31.h>  // the level query of the ASTC test

#include <cstring>
#include <string>
#include <vector>

namespace {

// The hook is a plain function with no state of its own, so what it hears has to collect in a list
// outside any object.
std::vector<std::string> g_log;
void Capture(const char* text) { g_log.emplace_back(text); }

// Diverts the console to g_log for the life of the object. The member initializer reads the old
// hook before the constructor body replaces it, so the destructor can put it back. The list is
// shared, and a second capture would empty what the first had gathered.
struct LogCapture {
    ConsoleOutputHookFn saved = ConsoleOutputHook;
    LogCapture() {
        g_log.clear();
        ConsoleOutputHook = Capture;
    }
    ~LogCapture() { ConsoleOutputHook = saved; }
    // A substring match over the lines since the last clear. A test that checks several messages
    // in turn clears g_log between them, or an earlier line could satisfy a later check.
    static bool Has(const std::string& text) {
        for (const std::string& l : g_log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

using Bytes = std::vector<uint8_t>;

// Encoded data owned by the memory manager, as a record made from a file owns it.
GPUTexture* FromData(const Bytes& bytes) {
    // The load may wait until the first bind, long after the caller's vector is gone, so the
    // texture needs bytes that outlive this call.
    auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size(), __FILE__, __LINE__, false));
    std::memcpy(copy, bytes.data(), bytes.size());
    GPUTexture* t =
        Graphics::CreateTextureFromFile(copy, static_cast<int32_t>(bytes.size()), nullptr, nullptr, SURFACE_RGBA8UNORM, false);
    // Nothing here frees the copy: from this point it belongs to the texture, and freeing it
    // elsewhere as well would free it twice.
    t->ownsData = true;
    return t;
}

// Least significant byte first, whatever the host's order: 0x04030201 is stored as 01 02 03 04.
void PutWord(Bytes& b, uint32_t w) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// Four words of header, 16 bytes, then the pixels. The pixel byte count is independent of the
// width and height, so a test can state a size its data does not fill, or pass 0 and append pixels
// of its own. The bytes step by 7 and wrap at 256: 0, 7, 14, 21 make up the first RGBA8 pixel.
Bytes Raw(int32_t w, int32_t h, int32_t type, size_t pixelBytes) {
    Bytes b;
    PutWord(b, TEXMAGIC_RAW);
    PutWord(b, static_cast<uint32_t>(w));
    PutWord(b, static_cast<uint32_t>(h));
    PutWord(b, static_cast<uint32_t>(type));
    for (size_t i = 0; i < pixelBytes; ++i) b.push_back(static_cast<uint8_t>(i * 7));
    return b;
}

// The header is 4 bytes of magic, 3 of block size and 3 sizes of 24 bits each, low byte first: 16
// in all. The blocks stay zero because the tests look at the chosen format and the acceptance of
// the data, not at decoded colours.
Bytes Astc(int32_t bw, int32_t bh, int32_t w, int32_t h, size_t blockBytes) {
    Bytes b;
    PutWord(b, TEXMAGIC_ASTC);
    for (int v : {bw, bh, 1}) b.push_back(static_cast<uint8_t>(v));
    for (int v : {w, h, 1}) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v >> 16));
    }
    b.resize(16 + blockBytes, 0);
    return b;
}

// Level `level` of a GL texture, read through a framebuffer.
std::vector<uint32_t> ReadLevel(uint32_t glTexture, int32_t level, int32_t w, int32_t h) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    // A clear still pending belongs to the framebuffer bound until now; it has to be carried out
    // before the binding changes under it.
    GR_ResolvePendingClear();
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture, level);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
    GR_ResolvePendingClear();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glDeleteFramebuffers(1, &fb);
    // Deleting the bound framebuffer drops the binding to 0, which need not be the target the
    // graphics layer believes is current. Binding that one again keeps the two in step.
    glBindFramebuffer(GL_FRAMEBUFFER, Graphics::CurrentFramebuffer());
    return out;
}

// Asks about the texture bound to the active unit, so it belongs straight after the SetTexture
// call whose result it checks.
GLint TexParam(GLenum name) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    return v;
}

// Fixture that owns the textures a test makes and undoes its changes to shared state: the
// capabilities, the mip mode of stage 0 and the render-target stack. Cleanup sits in TearDown
// because a failed ASSERT leaves the test body early.
class Textures : public GLDeviceTest {
protected:
    void SetUp() override {
        // The device comes up first, so that the copy below holds the capabilities of a running
        // context.
        GLDeviceTest::SetUp();
        saved = g_GraphicsCaps;
    }
    void TearDown() override {
        for (GPUTexture* t : made) Graphics::FreeTexture(t);
        g_GraphicsCaps = saved;
        SetMipMode(0, 2);
        // Pop returns false at the bottom entry, which ends the loop. A test that stopped between
        // push and pop thus leaves no target behind for the next one.
        while (Graphics::PopRenderTarget()) {
        }
    }
    // Registers a texture for release in TearDown. A test that frees one itself must also take it
    // out of the list, or it is freed twice.
    GPUTexture* Keep(GPUTexture* t) {
        made.push_back(t);
        return t;
    }
    // Each word is one pixel with red in its lowest byte, on a little-endian host: 0xFF0000FF is
    // opaque red, 0x8000FF00 half-transparent green.
    GPUTexture* Pixels(int32_t w, int32_t h, const std::vector<uint32_t>& px) {
        return Keep(Graphics::CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(px.data()),
                                                      static_cast<int32_t>(px.size() * 4), w, h, nullptr, nullptr,
                                                      SURFACE_RGBA8UNORM, 0));
    }
    // Mode 0 builds no mip chain, 1 builds one even for a texture that did not ask, 2 only for one
    // flagged GPUTEX_WANTMIPS. The flush sends the recorded state before the next bind depends on
    // it.
    static void SetMipMode(int32_t stage, uint32_t mode) {
        g_RenderStates.SetSamplerState(stage, SS_MIPENABLE, mode);
        g_RenderStates.Flush();
    }
    // Tests overwrite the global capabilities to force a path; this copy also tells them what the
    // context really offers.
    GraphicsCaps saved;
    std::vector<GPUTexture*> made;
};

// ---------------------------------------------------------------------------
// Upload.

TEST_F(Textures, PixelsAreUploadedAtOnceAndEveryEncodingOnFirstBind) {
    GPUTexture* direct = Pixels(2, 1, {0xFF0000FFu, 0x8000FF00u});
    ASSERT_NE(direct->glTexture, kNoGLName);  // a new texture from pixels gets its GL texture at once
    // The green of the second pixel comes back whole beside an alpha of 0x80, so the upload does
    // not multiply colour by alpha.
    EXPECT_EQ(ReadLevel(direct->glTexture, 0, 2, 1), (std::vector<uint32_t>{0xFF0000FFu, 0x8000FF00u}));

    Pack::Image picture(3, 2, 0xFF112233u);
    // The odd pixel is the last, at index 1 * 3 + 2 = 5. A flipped or mirrored decode would move
    // it away from there.
    picture.Set(2, 1, 0xFFABCDEFu);
    for (const Bytes& data : {Pack::EncodePNG(picture), Pack::EncodeQOIF(picture), Pack::EncodeQOIF(picture, true)}) {
        GPUTexture* t = Keep(FromData(data));
        EXPECT_EQ(t->width, 3);  // probed from the header
        EXPECT_EQ(t->glTexture, kNoGLName);
        Graphics::SetTexture(0, t);
        ASSERT_NE(t->glTexture, kNoGLName);
        EXPECT_TRUE(t->flags & GPUTEX_RESIDENT);
        EXPECT_TRUE(t->flags & GPUTEX_NPOT);
        const std::vector<uint32_t> read = ReadLevel(t->glTexture, 0, 3, 2);
        EXPECT_EQ(read[0], 0xFF112233u);
        EXPECT_EQ(read[5], 0xFFABCDEFu);
    }

    // Type 0 takes 4 bytes a pixel, so 2 x 2 needs 16. The expected first pixel is read from
    // offset 16, just past the header.
    Bytes raw = Raw(2, 2, 0, 16);
    GPUTexture* r = Keep(FromData(raw));
    Graphics::SetTexture(0, r);
    uint32_t first;
    std::memcpy(&first, raw.data() + 16, 4);
    EXPECT_EQ(ReadLevel(r->glTexture, 0, 2, 2)[0], first);
    // Type 1 packs a pixel into 2 bytes, hence 8 for the same size.
    GPUTexture* r4 = Keep(FromData(Raw(2, 2, 1, 8)));
    EXPECT_EQ(r4->format, SURFACE_RGBA4UNORM);
    Graphics::SetTexture(0, r4);
    EXPECT_NE(r4->glTexture, kNoGLName);
}

// A GIF page's transparent texels take their opaque neighbours' colour, on
// upload and when decoded for read-back.
TEST_F(Textures, GifPagesBleedIntoTheirTransparentTexels) {
    Pack::Image image(2, 1, 0xFF0000FFu);
    // Wholly zero: transparent and black, so any red found here later must have come from the
    // neighbour.
    image.Set(1, 0, 0);
    const Bytes gif = Pack::EncodeGIF(image, 1);
    GPUTexture* t = Keep(FromData(gif));
    Graphics::DecodedBy decoder = Graphics::DECODED_NONE;
    int32_t w = 0, h = 0;
    uint8_t* decoded = Graphics::DecodeTexturePixels(t, &decoder, &w, &h);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(w, 2);
    uint32_t second = 0;
    std::memcpy(&second, decoded + 4, 4);
    // The buffer goes back with the decoder that made it, since that decides how it is released.
    // The pixel is copied out first because the memory is gone afterwards.
    Graphics::FreeDecodedPixels(decoded, decoder);
    // Red has moved in while alpha stays 0: the texel is still invisible, but linear filtering at
    // the edge now blends towards red instead of black.
    EXPECT_EQ(second, 0x000000FFu);
    Graphics::SetTexture(0, t);
    ASSERT_NE(t->glTexture, kNoGLName);
    EXPECT_EQ(ReadLevel(t->glTexture, 0, 2, 1), (std::vector<uint32_t>{0xFF0000FFu, 0x000000FFu}));
}

TEST_F(Textures, DataThatIsShortOrUnknownIsALoggedFailedLoad) {
    LogCapture log;
    struct Case {
        Bytes data;
        const char* message;
    };
    Bytes pvr(64, 0);
    // The mark at offset 44 does not get the data recognised. The message prints the first word in
    // hex, which is zero here.
    pvr[44] = 'P', pvr[45] = 'V', pvr[46] = 'R', pvr[47] = '!';
    Bytes damagedPng = Pack::EncodePNG(Pack::Image(4, 4, 0xFFFFFFFFu));
    // Half the file still begins with the PNG signature, so it reaches the PNG decoder and fails
    // there, not at format detection.
    damagedPng.resize(damagedPng.size() / 2);
    const Case cases[] = {
        {Raw(4, 4, 0, 63), "does not fit"},     // one byte short of 4 x 4 x 4
        {Raw(4, 4, 1, 31), "does not fit"},     // RGBA4: 2 bytes a pixel
        {Raw(-4, 4, 0, 64), "does not fit"},
        {Bytes{'R', 'A', 'W', ' ', 1}, "has no header"},
        {pvr, "FAILED: Unknown texture format. 00000000"},
        {Bytes{1, 2, 3, 4, 5}, "FAILED: Unknown texture format. 04030201"},
        {damagedPng, "LoadTextureFromPNG :: a PNG error occured"},
    };
    for (const Case& c : cases) {
        g_log.clear();
        GPUTexture* t = Keep(FromData(c.data));
        Graphics::SetTexture(0, t);
        EXPECT_EQ(t->glTexture, kNoGLName) << c.message;
        EXPECT_TRUE(LogCapture::Has(c.message)) << c.message;
    }
    // A failed decode is retried at the next bind.
    g_log.clear();
    // The list ends with the texture of the last case, the damaged PNG. A case added after it in
    // the table would make this check look at the wrong texture.
    Graphics::SetTexture(0, made.back());
    EXPECT_TRUE(LogCapture::Has("a PNG error occured"));
}

TEST_F(Textures, AstcUploadsByBlockSizeOnlyWhereTheContextOffersIt) {
    LogCapture log;
    // Turned off by hand so that the refusal is tested even where the context has the extension.
    // The data itself is well formed: 8 x 8 in 4 x 4 blocks is 4 blocks of 16 bytes.
    g_GraphicsCaps.astc = false;
    GPUTexture* off = Keep(FromData(Astc(4, 4, 8, 8, 4 * 16)));
    Graphics::SetTexture(0, off);
    EXPECT_EQ(off->glTexture, kNoGLName);
    EXPECT_TRUE(LogCapture::Has("FAILED: Unknown texture format. 5ca1ab13"));
    // Asks the saved copy, because the global one has just been overwritten.
    if (!saved.astc) GTEST_SKIP() << "no GL_KHR_texture_compression_astc_ldr on this context";
    g_GraphicsCaps.astc = true;
    struct Case {
        int32_t bw, bh;
        GLint internal;
        bool unknown;
    };
    for (const Case& c : {Case{5, 4, 0x93B1, false}, Case{12, 12, 0x93BD, false}, Case{7, 7, 0, true}}) {
        g_log.clear();
        // Partial blocks count as whole ones: 10 x 10 in 5 x 4 blocks is 2 * 3 = 6, in 12 x 12 a
        // single one, in 7 x 7 it is 2 * 2 = 4.
        const int64_t blocks = ((10 + c.bw - 1) / c.bw) * ((10 + c.bh - 1) / c.bh);
        GPUTexture* t = Keep(FromData(Astc(c.bw, c.bh, 10, 10, static_cast<size_t>(blocks * 16))));
        Graphics::SetTexture(0, t);
        ASSERT_NE(t->glTexture, kNoGLName);
        GLint internal = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        // An unknown block size takes the 12x12 format, whose blocks its data
        // does not hold: GL refuses the upload.
        if (!c.unknown) { EXPECT_EQ(internal, c.internal) << c.bw << "x" << c.bh; }
        EXPECT_EQ(LogCapture::Has("Unknown astc format found"), c.unknown);
        // Takes away the error the refused upload leaves, which a later check would otherwise pick
        // up as its own.
        glGetError();
    }
    g_log.clear();
    // One byte less than the four blocks needed, so the size check must stop the load before a GL
    // texture is made.
    GPUTexture* shortData = Keep(FromData(Astc(4, 4, 8, 8, 4 * 16 - 1)));
    Graphics::SetTexture(0, shortData);
    EXPECT_EQ(shortData->glTexture, kNoGLName);
    EXPECT_TRUE(LogCapture::Has("LoadTextureFromASTC ::"));
}

// ---------------------------------------------------------------------------
// Mipmaps and sampling.

TEST_F(Textures, TheMipChainAveragesOnTheCPUDownToOnePixel) {
    SetMipMode(0, 1);
    // 3 x 1: level 1 is one pixel, the average of pixels 0 and 1.
    Bytes raw = Raw(3, 1, 0, 0);
    // Level 1 is worked out byte by byte: 10 and 30 give 20, 20 and 40 give 30, 40 and 60 give 50,
    // 80 and 00 give 40. The third pixel is white so that it would show if the odd column were
    // averaged in.
    for (uint32_t px : {0x10204080u, 0x30406000u, 0xFFFFFFFFu}) PutWord(raw, px);
    GPUTexture* line = Keep(FromData(raw));
    Graphics::SetTexture(0, line);
    EXPECT_TRUE(line->flags & GPUTEX_HASMIPS);
    EXPECT_EQ(ReadLevel(line->glTexture, 1, 1, 1)[0], 0x20305040u);

    // 4 x 4 of four quadrant colours: level 1 holds them, level 2 their mean.
    std::vector<uint32_t> px(16);
    // Red depends on the column and green on the row. The last level therefore averages 0x40 and
    // 0x80 to 0x60 in red, 0 and 0x40 to 0x20 in green.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px[y * 4 + x] = (x < 2 ? 0x40u : 0x80u) | (y < 2 ? 0u : 0x4000u) | 0xFF000000u;
    GPUTexture* quad = Keep(Graphics::NewTexture(4, 4, 0, 0, SURFACE_RGBA8UNORM, nullptr));
    // The store is filled before the first bind, which is what uploads it and builds the chain
    // from it.
    std::memcpy(quad->pixels, px.data(), 64);
    Graphics::SetTexture(0, quad);
    EXPECT_EQ(ReadLevel(quad->glTexture, 1, 2, 2), (std::vector<uint32_t>{0xFF000040u, 0xFF000080u, 0xFF004040u,
                                                                          0xFF004080u}));
    EXPECT_EQ(ReadLevel(quad->glTexture, 2, 1, 1)[0], 0xFF002060u);
    EXPECT_EQ(TexParam(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);  // point filtering, linear mips
}

TEST_F(Textures, TheStageMipModeRebuildsTexturesWhoseChainDoesNotMatch) {
    GPUTexture* page = Keep(FromData(Pack::EncodePNG(Pack::Image(8, 8, 0xFF00FF00u))));
    page->flags |= GPUTEX_WANTMIPS;
    SetMipMode(0, 2);  // mips for pages that asked
    Graphics::SetTexture(0, page);
    EXPECT_TRUE(page->flags & GPUTEX_HASMIPS);
    SetMipMode(0, 0);
    // Binding a texture already in place is skipped, so the stage is emptied first; otherwise the
    // new mode would not be compared with the page's chain.
    Graphics::SetTexture(0, nullptr);
    Graphics::SetTexture(0, page);  // rebuilt without mips
    EXPECT_FALSE(page->flags & GPUTEX_HASMIPS);
    EXPECT_EQ(TexParam(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    GPUTexture* plain = Keep(FromData(Pack::EncodePNG(Pack::Image(8, 8, 0xFF00FF00u))));
    SetMipMode(0, 2);
    Graphics::SetTexture(0, plain);  // the page did not ask
    EXPECT_FALSE(plain->flags & GPUTEX_HASMIPS);
}

TEST_F(Textures, ANonPowerOfTwoTextureIsAlwaysClamped) {
    g_RenderStates.SetSamplerState(0, SS_ADDRESSU, 0);  // wrap
    g_RenderStates.SetSamplerState(0, SS_ADDRESSV, 0);
    g_RenderStates.Flush();
    GPUTexture* npot = Keep(Graphics::NewTexture(100, 60, 0, 0, SURFACE_RGBA8UNORM, nullptr));
    std::memset(npot->pixels, 0x80, 100 * 60 * 4);
    GPUTexture* pot = Keep(Graphics::NewTexture(64, 32, 0, 0, SURFACE_RGBA8UNORM, nullptr));
    std::memset(pot->pixels, 0x80, 64 * 32 * 4);
    Graphics::SetTexture(0, npot);
    EXPECT_TRUE(npot->flags & GPUTEX_NPOT);
    EXPECT_EQ(TexParam(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TexParam(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    // Same stage, same wrap setting: the repeat seen here shows that the clamp above came from the
    // texture's size and did not alter the stage.
    Graphics::SetTexture(0, pot);
    EXPECT_FALSE(pot->flags & GPUTEX_NPOT);
    EXPECT_EQ(TexParam(GL_TEXTURE_WRAP_S), GL_REPEAT);
    // TearDown does not touch the address modes, so the test itself leaves the stage clamped.
    g_RenderStates.SetSamplerState(0, SS_ADDRESSU, 1);
    g_RenderStates.SetSamplerState(0, SS_ADDRESSV, 1);
    g_RenderStates.Flush();
}

TEST_F(Textures, RequestedSizesAreHeldToWhatGLCanHold) {
    struct Case {
        bool npot;
        int32_t maxSize, w, h, wantW, wantH;
    };
    const Case cases[] = {
        {false, 4096, 4096, 4096, 2048, 2048},  // clamped, then halved above 2048
        {false, 4096, 2048, 100, 2048, 100},
        {true, 64, 100000, 3, 64, 3},           // kept only up to the maximum
        {true, 64, 65536, 65536, 64, 64},       // 65536 x 65536 x 4 overflows 32 bits
    };
    for (const Case& c : cases) {
        // Made-up limits keep the expected sizes independent of the driver; TearDown restores the
        // real ones.
        g_GraphicsCaps.npot = c.npot;
        g_GraphicsCaps.maxTextureSize = c.maxSize;
        GPUTexture* t = Keep(Graphics::NewTexture(c.w, c.h, 0, 0, SURFACE_RGBA8UNORM, nullptr));
        EXPECT_EQ(t->width, c.wantW);
        EXPECT_EQ(t->height, c.wantH);
        std::memset(t->pixels, 1, static_cast<size_t>(t->width) * t->height * 4);  // the store is that size
    }
    // A side of zero still yields a texture object, but one with no pixel store to write to.
    GPUTexture* empty = Keep(Graphics::NewTexture(0, 16, 0, 0, SURFACE_RGBA8UNORM, nullptr));
    EXPECT_EQ(empty->pixels, nullptr);
    EXPECT_EQ(empty->glTexture, 0u);
}

// ---------------------------------------------------------------------------
// Copies, binding, flush and re-create.

TEST_F(Textures, CopySurfaceFillsTheStoreOrRefusesASourceThatDoesNotFit) {
    LogCapture log;
    GPUTexture* t = Keep(Graphics::NewTexture(4, 2, 0, 0, SURFACE_RGBA8UNORM, nullptr));
    // A non-zero fill, so that the zeros expected outside the copied pixels prove the store was
    // cleared.
    std::memset(t->pixels, 0x55, 32);
    const uint32_t src[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};  // 3 x 1
    EXPECT_TRUE(Graphics::CopySurface(t, 3, 1, reinterpret_cast<const uint8_t*>(src), 12, SURFACE_RGBA8UNORM));
    // The rest of the store is zeroed; the texture had no GL texture: made now.
    ASSERT_NE(t->glTexture, kNoGLName);
    EXPECT_EQ(ReadLevel(t->glTexture, 0, 4, 2),
              (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0, 0, 0, 0, 0}));
    // A wider source copies what fits and steps its own width per row.
    const uint32_t wide[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Row 1 of the source starts at its sixth value and row 1 of the store at byte 4 * 4 = 16. It
    // receives 6 to 9; the 5 and the 10 in the fifth column are dropped.
    EXPECT_TRUE(Graphics::CopySurface(t, 5, 2, reinterpret_cast<const uint8_t*>(wide), 40, SURFACE_RGBA8UNORM));
    uint32_t row1[4];
    std::memcpy(row1, t->pixels + 16, 16);
    EXPECT_EQ(row1[0], 6u);
    EXPECT_EQ(row1[3], 9u);
    // 4 x 2 pixels of 4 bytes need 32, one more than is offered.
    EXPECT_FALSE(Graphics::CopySurface(t, 4, 2, reinterpret_cast<const uint8_t*>(wide), 31, SURFACE_RGBA8UNORM));
    EXPECT_TRUE(LogCapture::Has("does not have enough data"));
    // Enough bytes this time, so the format alone is the reason for the refusal.
    EXPECT_FALSE(Graphics::CopySurface(t, 4, 2, reinterpret_cast<const uint8_t*>(wide), 40, SURFACE_R8UNORM));
    EXPECT_TRUE(LogCapture::Has("does not match format"));
    // An empty copy succeeds before the format or the pointer is looked at: this one has a
    // mismatched format and null data.
    EXPECT_TRUE(Graphics::CopySurface(t, 0, 2, nullptr, 0, SURFACE_R8UNORM));  // nothing to copy
}

TEST_F(Textures, BindingWhatIsInPlaceIsSkippedAndAFlushedTextureComesBackFromItsData) {
    GPUTexture* t = Keep(FromData(Raw(2, 2, 0, 16)));
    Graphics::SetTexture(1, t);
    const int32_t switches = g_TextureSwitchCount;
    Graphics::SetTexture(1, t);
    EXPECT_EQ(g_TextureSwitchCount, switches);
    const std::vector<uint32_t> before = ReadLevel(t->glTexture, 0, 2, 2);
    Graphics::FlushTexture(t);
    EXPECT_EQ(t->glTexture, kNoGLName);
    EXPECT_FALSE(t->flags & GPUTEX_RESIDENT);
    EXPECT_EQ(Graphics::BoundTexture(1), nullptr);
    Graphics::SetTexture(1, t);
    ASSERT_NE(t->glTexture, kNoGLName);
    EXPECT_EQ(ReadLevel(t->glTexture, 0, 2, 2), before);
    EXPECT_EQ(gltest::GetInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(t->glTexture));
    // Freed while bound: the stage and the render state forget it.
    Graphics::FreeTexture(t);
    // Already freed, so it must leave the list before TearDown walks it.
    made.pop_back();
    EXPECT_EQ(Graphics::BoundTexture(1), nullptr);
    EXPECT_EQ(g_RenderStates.GetStageTexture(1), nullptr);
    // Binding to stage 1 left that unit active. Later tests query the texture of the active unit
    // and expect stage 0.
    Graphics::SetActiveStage(0);
}

// ---------------------------------------------------------------------------
// Render targets.

TEST_F(Textures, TargetsPushAndPopAndATargetIsNotBoundAsItsOwnSampler) {
    LogCapture log;
    GPUTexture* target = Keep(Graphics::NewTexture(32, 16, 0, NEWTEX_RENDERTARGET | NEWTEX_DEPTH,
                                                   SURFACE_RGBA8UNORM, nullptr));
    ASSERT_NE(target->framebuffer, kNoGLName);
    EXPECT_TRUE(target->flags & GPUTEX_DEPTH);
    EXPECT_FALSE(LogCapture::Has("Kaput"));
    EXPECT_EQ(ReadLevel(target->glTexture, 0, 1, 1)[0], 0u);  // starts cleared

    const uint32_t screen = Graphics::CurrentFramebuffer();
    // The push comes before the target is set, so the change lands on a new entry and the pop can
    // bring the screen back.
    ASSERT_TRUE(Graphics::PushRenderTarget());
    ASSERT_TRUE(Graphics::SetRenderTargetSlot(0, target));
    EXPECT_EQ(Graphics::CurrentFramebuffer(), target->framebuffer);
    EXPECT_EQ(g_Graphics.fullTargetWidth, 32);
    EXPECT_EQ(g_Graphics.defaultTarget, -1);
    EXPECT_EQ(gltest::GetInt(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(target->framebuffer));
    EXPECT_FALSE(Graphics::SetRenderTargetSlot(1, target));  // one colour attachment only

    GR_SetViewport(0, 0, 32, 16);
    GR_Clear(0xFF00FF00u, 0, 1, 1.0f);
    Graphics::SetTexture(0, nullptr);
    // Compared with what the stage reports after a null bind, whatever that is, so the check
    // proves just that the refused bind changed nothing.
    const GPUTexture* before = Graphics::BoundTexture(0);
    Graphics::SetTexture(0, target);
    EXPECT_TRUE(LogCapture::Has("Trying to set texture that is also bound as surface - bailing..."));
    EXPECT_EQ(Graphics::BoundTexture(0), before);

    ASSERT_TRUE(Graphics::PopRenderTarget());
    EXPECT_EQ(Graphics::CurrentFramebuffer(), screen);
    EXPECT_EQ(g_Graphics.defaultTarget, 1);
    // The clear was issued while the target was current and has to land there, even if it was
    // still pending when the stack was popped.
    EXPECT_EQ(ReadLevel(target->glTexture, 0, 1, 1)[0], 0xFF00FF00u);
    EXPECT_FALSE(Graphics::PopRenderTarget());
    Graphics::SetTexture(0, target);  // no longer the target: bound
    EXPECT_EQ(Graphics::BoundTexture(0), target);

    // Flushed, the target comes back empty at its next bind.
    Graphics::FlushTexture(target);
    Graphics::SetTexture(0, target);
    ASSERT_NE(target->framebuffer, kNoGLName);
    EXPECT_EQ(ReadLevel(target->glTexture, 0, 1, 1)[0], 0u);
}

TEST_F(Textures, TheStackHoldsAHundredEntries) {
    int32_t pushes = 0;
    while (Graphics::PushRenderTarget()) ++pushes;
    // The entry at index 0 is there from the start, so 99 pushes fill the hundred and the index
    // ends at 99.
    EXPECT_EQ(pushes, 99);
    EXPECT_EQ(Graphics::RenderTargetIndex(), 99);
    // A refused push must leave the index alone, or the pops below would no longer match the
    // pushes.
    EXPECT_FALSE(Graphics::PushRenderTarget());
    EXPECT_EQ(Graphics::RenderTargetIndex(), 99);
    int32_t pops = 0;
    while (Graphics::PopRenderTarget()) ++pops;
    EXPECT_EQ(pops, 99);
    EXPECT_EQ(Graphics::RenderTargetIndex(), 0);
}

}  // namespace

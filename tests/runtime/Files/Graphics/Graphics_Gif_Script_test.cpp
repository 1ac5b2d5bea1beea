// GIF capture from compiled script, headless on llvmpipe: the sample draws
// colour bars on a 64 x 48 surface and records them into a save-area file and
// into a buffer; both are read back with giflib.
#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "runtime/Files/Graphics/Graphics_GifTest.h"
#include "support/GLDevice.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Camera/Camera_Manager.h"
#include "Graphics/Graphics_Gif.h"
#include "Graphics/Graphics_Surface.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs the compiled script gif_capture once and checks the two GIFs it leaves, one on disk and one
// in a buffer. The fixture prepares the GL device and points the save area at a temporary
// directory before the script starts. The script answers with an array holding a status and a
// buffer reference; both results are then loaded as bytes and go through the same checks. Frames 0
// and 1 are compared by colour with a tolerance, frame 2 by exact palette index.
ZK_DECLARE_SCRIPT(gif_capture);

namespace {

using giftest::Decoded;

struct GifScript : kit::KitFixture {
    testsupport::TempDir temp{"zentrik-gifscript"};
    // Initialised from temp, so it must stay declared after it.
    std::string dir = temp.String();
    void SetUp() override {
        KitFixture::SetUp();
        ASSERT_TRUE(gltest::EnsureDevice());
        gltest::ResetDevice(640, 480);
        gltest::ResetSurfacesAndCamera();
        // Must be set before the script runs, since the file is later looked for under this
        // directory.
        setenv("ZENTRIK_SAVE_DIR", dir.c_str(), 1);
    }
    // GIFs, surfaces and the camera are released before the base fixture shuts down, and the
    // variable is removed so that later tests do not inherit the directory.
    void TearDown() override {
        Gif_FreeAll();
        Surface_FreeAll();
        CCameraManager::Clear();
        unsetenv("ZENTRIK_SAVE_DIR");
        KitFixture::TearDown();
    }
};

TEST_F(GifScript, ColourBarsAreRecordedIntoAFileAndABuffer) {
    zk::Value result = Run(zkc_Script_gif_capture, nullptr, {zk::Value::String("shots/bars.gif")});
    ASSERT_EQ(KindOf(result), KIND_ARRAY);
    EXPECT_EQ(RValue_ToReal(&result.pArray->m_pArray[0]), 0.0);
    const RValue& reference = result.pArray->m_pArray[1];
    ASSERT_EQ(KindOf(reference), KIND_REF);
    // The buffer's id is in the low 32 bits of the reference; the mask drops the rest.
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(reference.v64 & 0xFFFFFFFF));
    ASSERT_NE(buffer, nullptr);

    // If the file is missing, the stream yields no bytes and the decoder check in the loop fails
    // for "file".
    std::ifstream in(dir + "/shots/bars.gif", std::ios::binary);
    std::vector<std::vector<uint8_t>> files = {
        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}),
        std::vector<uint8_t>(buffer->m_pData, buffer->m_pData + buffer->m_UsedSize)};
    const uint8_t bars[4][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const uint8_t grey[3] = {128, 128, 128};
    for (size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(f == 0 ? "file" : "buffer");
        Decoded d(files[f]);
        ASSERT_NE(d.gif, nullptr);
        EXPECT_EQ(d.gif->SWidth, 64);
        EXPECT_EQ(d.gif->SHeight, 48);
        EXPECT_EQ(d.gif->SBackGroundColor, f == 0 ? 3 : 0);  // blue's fixed-palette index, or none
        ASSERT_EQ(d.gif->ImageCount, 3);
        const int32_t delays[3] = {5, 10, 20};
        for (int32_t i = 0; i < 3; ++i) {
            GraphicsControlBlock control{};
            ASSERT_EQ(DGifSavedExtensionToGCB(d.gif, i, &control), GIF_OK);
            EXPECT_EQ(control.DelayTime, delays[i]);
            const SavedImage& image = d.gif->SavedImages[i];
            // The loop extension must come first in each frame. The count is asserted before block
            // 0 is read, and the name is compared over exactly 11 bytes.
            ASSERT_GE(image.ExtensionBlockCount, 2);
            EXPECT_EQ(image.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
            EXPECT_EQ(std::memcmp(image.ExtensionBlocks[0].Bytes, "NETSCAPE2.0", 11), 0);
        }
        // Quantised: within 8 per channel, the bars on the top rows.
        for (int32_t frame = 0; frame < 2; ++frame)
            for (int32_t y = 0; y < 48; y += 5)
                for (int32_t x = 0; x < 64; x += 7) {
                    // Each bar is 16 pixels wide, so x / 16 picks it: x = 63 gives 3, blue. Rows 0
                    // to 30 of those sampled fall on bars, rows from 35 on grey.
                    const uint8_t* want = y < 32 ? bars[x / 16] : grey;
                    int32_t got[3];
                    d.Colour(frame, x, y, got);
                    for (int32_t c = 0; c < 3; ++c)
                        ASSERT_LE(std::abs(got[c] - want[c]), 8) << "frame " << frame << " at " << x << "," << y;
                }
        // Fixed palette from (-8, 4): exact indices, the background outside.
        EXPECT_EQ(d.Index(2, 8, 0), 255);
        EXPECT_EQ(d.Index(2, 24, 0), 224);
        EXPECT_EQ(d.Index(2, 0, 0), d.gif->SBackGroundColor);
        EXPECT_EQ(d.Index(2, 30, 47), d.gif->SBackGroundColor);
    }
}

}  // namespace

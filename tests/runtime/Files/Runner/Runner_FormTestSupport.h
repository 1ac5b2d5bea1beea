// Shared by the loader's tests: an exact-size image (so a read past its end
// is caught), chunk lookup in a written file, and a fixture that keeps the
// built-in table and the loader's state of other tests apart.
#pragma once
#include "Code/Code_Function.h"
#include "Instance/Instance_GC.h"
#include "MemoryManager.h"
#include "Pack_Game.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormInternal.h"
#include "Base/Runner_FormLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace formtest {

// A heap block of exactly the file's size.
class ExactImage {
public:
    explicit ExactImage(const std::vector<uint8_t>& bytes) : m_size(static_cast<uint32_t>(bytes.size())) {
        m_data = static_cast<uint8_t*>(MemoryManager::Alloc(m_size ? m_size : 1, __FILE__, __LINE__, false));
        if (m_size) std::memcpy(m_data, bytes.data(), m_size);
    }
    ~ExactImage() { MemoryManager::Free(m_data); }
    ExactImage(const ExactImage&) = delete;
    ExactImage& operator=(const ExactImage&) = delete;
    uint8_t* data() const { return m_data; }
    uint32_t size() const { return m_size; }

private:
    uint8_t* m_data;
    uint32_t m_size;
};

inline uint32_t ReadU32(const std::vector<uint8_t>& image, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, &image[at], 4);
    return v;
}
inline void WriteU32(std::vector<uint8_t>& image, uint32_t at, uint32_t v) { std::memcpy(&image[at], &v, 4); }
inline uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The file offset of the body of the first chunk with the tag; 0 when none.
inline uint32_t ChunkBody(const std::vector<uint8_t>& image, uint32_t tag) {
    for (uint32_t at = FormLayout::kContainerHeaderSize; at + 8 <= image.size(); at += 8 + ReadU32(image, at + 4))
        if (ReadU32(image, at) == tag) return at + 8;
    return 0;
}

inline std::vector<uint8_t> Write(const Pack::Game& game) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(Pack::WriteGameFile(game, &image, &error)) << error;
    return image;
}

// One chunk of a written file read by its loader after the header pass over
// an exact-size copy, which *image keeps alive; false when either fails.
inline bool LoadOneChunk(const std::vector<uint8_t>& bytes, uint32_t tag, bool (*load)(uint8_t*, uint32_t, uint8_t*),
                         std::unique_ptr<ExactImage>* image) {
    *image = std::make_unique<ExactImage>(bytes);
    GameFile_ClearError();
    if (!LoadGameHeader((*image)->data(), (*image)->size())) return false;
    const uint32_t body = ChunkBody(bytes, tag);
    EXPECT_NE(body, 0u);
    return load((*image)->data() + body, ReadU32(bytes, body - 4), (*image)->data());
}

// A function every test can name in a FUNC chunk.
inline void TestBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Keeps the built-in table, the compiled game and the loader's globals of
// the other tests apart: the table is emptied for the test and put back
// afterwards.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_rows = g_BuiltinFunctions;
        m_count = g_BuiltinFunctionCount;
        m_capacity = g_BuiltinFunctionCapacity;
        g_BuiltinFunctions = nullptr;
        g_BuiltinFunctionCount = g_BuiltinFunctionCapacity = 0;
        m_game = g_pCompiledGame;
        g_pCompiledGame = nullptr;
        GameFile_ClearError();
    }
    void TearDown() override {
        // The chunk pass starts the collector thread; other tests start their own.
        GC_StopThread();
        Form_ForgetImage();
        GameFile_ClearError();
        FreeBuiltinFunctions();
        g_BuiltinFunctions = m_rows;
        g_BuiltinFunctionCount = m_count;
        g_BuiltinFunctionCapacity = m_capacity;
        g_pCompiledGame = m_game;
        g_NewCodeLayout = true;
    }

    // Both passes over a copy of the image; false when either fails.
    bool Load(const std::vector<uint8_t>& bytes) {
        m_image = std::make_unique<ExactImage>(bytes);
        if (!LoadGameHeader(m_image->data(), m_image->size())) return false;
        return LoadGameChunks(m_image->data(), m_image->size());
    }
    std::string Error() const {
        const char* e = GameFile_GetError();
        return e ? e : "";
    }

    std::unique_ptr<ExactImage> m_image;

private:
    BuiltinFunctionEntry* m_rows = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    CompiledGameDescriptor* m_game = nullptr;
};

}  // namespace formtest

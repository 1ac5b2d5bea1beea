// The game data file writer: what it refuses, where chunks go, and what the
// compiled game's registrations put in the file.
#include "Pack_Game.h"

#include "Runner/Runner_FormCompiled.h"
#include "Base/Runner_FormLayout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace Tag = FormLayout::Tag;

uint32_t U32(const std::vector<uint8_t>& image, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, &image[at], 4);
    return v;
}

std::vector<uint32_t> Tags(const std::vector<uint8_t>& image) {
    std::vector<uint32_t> tags;
    for (uint32_t at = 8; at + 8 <= image.size(); at += 8 + U32(image, at + 4)) tags.push_back(U32(image, at));
    return tags;
}

TEST(PackWriter, RefusesWhatTheLoaderCouldNotRead) {
    struct Case {
        const char* name;
        void (*describe)(Pack::Game&);
        const char* message;
    };
    const Case cases[] = {
        {"old version", [](Pack::Game& g) { g.header.version = 14; }, "version 14"},
        {"reference past the code",
         [](Pack::Game& g) {
             g.code.push_back({"c", std::vector<uint8_t>(8, 0)});
             g.variables.push_back({"v", -1, 0, {{0, 4}}});
         },
         "outside the bytecode of c"},
        {"reference to no code", [](Pack::Game& g) { g.functions.push_back({"f", {{3, 0}}}); }, "no written code"},
        {"grandchild code",
         [](Pack::Game& g) {
             g.code.push_back({"a", std::vector<uint8_t>(8, 0)});
             g.code.push_back({"b", {}, 0, 0, 0});
             g.code.push_back({"c", {}, 0, 0, 1});
         },
         "parent"},
    };
    for (const Case& c : cases) {
        Pack::Game game;
        c.describe(game);
        std::vector<uint8_t> image{1, 2, 3};
        std::string error;
        EXPECT_FALSE(Pack::WriteGameFile(game, &image, &error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(image.empty()) << c.name;
    }
}

TEST(PackWriter, ChunksGoInFileOrderAndUnknownTagsLast) {
    Pack::Game game;
    game.rawChunks.push_back({FormLayout::TagOf("ZZZZ"), {1}});
    game.rawChunks.push_back({Tag::OPTN, {2, 0, 0, 0}});
    game.rawChunks.push_back({Tag::SCPT, {0, 0, 0, 0}});
    game.globalInit = {1};
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(Pack::WriteGameFile(game, &image, &error)) << error;
    EXPECT_EQ(U32(image, 0), Tag::FORM);
    EXPECT_EQ(U32(image, 4), image.size() - 8);
    const std::vector<uint32_t> expected = {Tag::GEN8, Tag::OPTN, Tag::SCPT, Tag::GLOB, Tag::STRG,
                                            FormLayout::TagOf("ZZZZ")};
    EXPECT_EQ(Tags(image), expected);
}

TEST(PackWriter, TextsArePlacedOnceWithTheirLength) {
    Pack::Game game;
    game.header.projectName = "same";
    game.header.displayName = "same";
    game.strings = {"same"};
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(Pack::WriteGameFile(game, &image, &error)) << error;
    const uint32_t header = 16;
    const uint32_t project = U32(image, header + FormLayout::Gen8::ProjectName);
    EXPECT_EQ(project, U32(image, header + FormLayout::Gen8::DisplayName));
    EXPECT_EQ(U32(image, project - 4), 4u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&image[project]), "same");
    // The string table's entry points at the length word.
    uint32_t strg = 8;
    while (U32(image, strg) != Tag::STRG) strg += 8 + U32(image, strg + 4);
    EXPECT_EQ(U32(image, strg + 8 + 4), project - 4);
}

TEST(PackWriter, CompiledGameGivesTheGlobalScriptsToRunAtStart) {
    CompiledFunctionEntry functions[3] = {};
    functions[0].m_name = "zkc_GlobalScript_Setup";
    functions[1].m_name = "zkc_Script_Setup";
    functions[2].m_name = "zkc_GlobalScript_Tweens";
    CompiledGameDescriptor game{};
    game.m_codeCount = 3;
    game.m_functions = functions;
    Pack::Game out;
    Pack::AddCompiledGame(game, &out);
    EXPECT_EQ(out.globalInit, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Pack::CompiledCodeIndex(game, "zkc_Script_Setup"), 1);
    EXPECT_EQ(Pack::CompiledCodeIndex(game, "zkc_Script_Nothing"), -1);
}

}  // namespace

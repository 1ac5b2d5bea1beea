// The game's texts as the packed bundle carries them: the text table
// "gametext.csv" beside the data file holds every key the game reads (the
// catalogue's keys, the 45 character names, the 45 saw-blade names, the 22
// background names and the 12 rank titles) with a text in all 12 locales, and
// the credits and testers files are there for the credits screen.
#include "support/GameBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The build's bundle folder, packed by this process before its texts are
// read (a folder an earlier build packed may hold older texts).
fs::path Bundle() {
    static const std::string packed = [] {
        std::string error;
        const std::string file = testsupport::EnsureGameBundle(&error);
        EXPECT_FALSE(file.empty()) << error;
        return file;
    }();
    (void)packed;
    return testsupport::GameBundleFolder();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The keys the game reads (the catalogue's localised text keys).
std::vector<std::string> CatalogueKeys() {
    std::vector<std::string> keys = {
        "achievements", "all_time", "daily", "audio", "back", "background", "background_full", "background_fx",
        "barrage_fx", "barrage_mode_requirement", "barrage_mode_requirement2", "button_y", "button_arrow_x",
        "button_jump_x", "button_size", "button_space", "camera", "camera_shake", "change_character", "characters",
        "cloud_save", "confirm", "controls", "feedback", "credits", "customization", "settings", "stats",
        "event_halloween", "everything", "game_center", "game_mode", "gameplay", "language", "haptics", "reset",
        "highscore", "include_in_random", "jump", "landscape", "portrait", "leaderboard", "mode", "mode_all",
        "mode_barrage", "mode_classic", "mode_phantom", "music", "sfx", "new_background", "new_character",
        "new_sawblade", "new_mode_unlock", "not_enough_tickets", "not_signed_in", "out_of_order", "unlock", "paused",
        "phantom_fx", "phantom_mode_description", "phantom_mode_requirement", "phantom_mode_requirement2", "phone",
        "tablet", "play_ad", "play_tutorial", "pos_size", "pos_x", "pos_y", "size", "processing", "quit", "random",
        "rank", "reset_displayscore", "restart", "resume", "return_to_menu", "score_display", "timeup_display",
        "signing_in", "sponsor", "sponsor_prompt", "start_game", "ticket_cost", "tickets_earned", "total",
        "time_running_out", "you_are_invisible", "total_rounds", "total_saws", "tutorial_1", "tutorial_1a",
        "tutorial_2", "tutorial_2a", "tutorial_3", "tutorial_4", "tutorial_5", "visibility", "vudirivud",
        "work_in_progress"};
    for (const char* name :
         {"GeneralGinger", "Sakana", "Varaduv", "SheetMan", "King", "Nerd", "SelfInsert", "NinNin", "Wily", "BotBot",
          "BlockOfWood", "Bakon", "Monstar", "Kong", "CoderDog", "MaxDog", "CheeseLord", "Speedy", "Skelly", "Noct",
          "Potatoman", "Biker", "Dave", "ABottleOfWater", "BigMork", "Dribbler", "FreddyFrog", "Jerboa",
          "MisterCottons", "MoAye", "Merlion", "Pineapple", "LeFluff", "Lebooski", "Santa", "Clowny", "TrunksGuy",
          "GoodBoi", "ChilliCrab", "Sunny", "Deeno", "McArmor", "Tree", "GoldenGoose", "MrGlitch"}) {
        std::string key = std::string("name_") + name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        keys.push_back(key);
    }
    for (const char* saw :
         {"sawblade", "flower", "donut", "tennisball", "basketball", "orange", "fancydonut", "ninjastar", "ogring",
          "8ball", "cd", "daisy", "smiley", "checkerboardcookie", "cherrycookie", "football", "pizza", "toast",
          "gianteyeball", "wheel", "riceball", "coin", "bowlingball", "beachball", "swirlycandy", "mintydelight",
          "jawbreaker", "toadstool", "volleyball", "tomato", "targetboard", "fancybracelet", "mochidonut", "stopsign",
          "nut", "sunnysideup", "globe", "currypuff", "ketupat", "yibua", "kuelapis", "meteorite", "shield",
          "cloverleaf", "judastreeleaf"})
        keys.push_back(std::string("sawname_") + saw);
    for (const char* background :
         {"classic", "cityscape", "beach", "rocky", "monogreen", "desert", "lioncity", "monoblu", "forest", "holidays",
          "starfield", "underwater", "candyworld", "doggopark", "bleakwood", "trainingground", "rooftop",
          "gingerbread", "scoringgauge", "dinoplace", "castle", "terra"})
        keys.push_back(std::string("bg_") + background);
    for (const char* rank : {"none", "first_steps", "greenhorn", "hardened", "veteran", "expert", "grandmaster",
                             "superhuman", "overlord", "godlike", "beyond_godlike", "ultimate_being"})
        keys.push_back(std::string("rank_") + rank);
    return keys;
}

TEST(ContentText, EveryKeyTheGameReadsHasATextInAllTwelveLocales) {
    const std::vector<std::string> lines = Split(ReadFile(Bundle() / "gametext.csv"), '\n');
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi");
    EXPECT_EQ(lines.back(), "");  // the last row ends its line
    std::map<std::string, std::vector<std::string>> rows;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::vector<std::string> fields = Split(lines[i], '|');
        ASSERT_EQ(fields.size(), 13u) << lines[i];
        const std::string key = fields[0];
        EXPECT_TRUE(rows.emplace(key, std::vector<std::string>(fields.begin() + 1, fields.end())).second)
            << key << " is given twice";
    }
    const std::vector<std::string> keys = CatalogueKeys();
    EXPECT_EQ(keys.size(), 225u);
    for (const std::string& key : keys) {
        auto row = rows.find(key);
        ASSERT_NE(row, rows.end()) << key;
        for (size_t locale = 0; locale < 12; ++locale) {
            const std::string& text = row->second[locale];
            EXPECT_FALSE(text.empty()) << key << " in locale " << locale;
            EXPECT_EQ(text.find_first_of("\r\t\""), std::string::npos) << key << " in locale " << locale;
            EXPECT_FALSE(!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
                << key << " in locale " << locale;
        }
    }
    // Nothing but the keys the game reads.
    const std::set<std::string> known(keys.begin(), keys.end());
    for (const auto& [key, texts] : rows) EXPECT_TRUE(known.count(key)) << key << " is not read by the game";
}

TEST(ContentText, TheCreditsAndTestersFilesLieBesideTheDataFile) {
    const std::vector<std::string> credits = Split(ReadFile(Bundle() / "credits.txt"), '\n');
    const auto headings = std::count_if(credits.begin(), credits.end(),
                                        [](const std::string& line) { return !line.empty() && line[0] == '*'; });
    EXPECT_GE(headings, 3);
    for (const std::string& line : credits) EXPECT_NE(line, "*") << "a heading without a title";
    const std::vector<std::string> testers = Split(ReadFile(Bundle() / "testers.txt"), '\n');
    ASSERT_GE(testers.size(), 2u);
    const std::set<std::string> names(testers.begin(), testers.end() - 1);
    EXPECT_EQ(names.size(), testers.size() - 1) << "one tester per line, each once";
    EXPECT_EQ(names.count(""), 0u);
}

// The tutorial steps' instructions in the locales drawn wrapped (all but
// the Chinese, Japanese and Korean ones, drawn as they stand): each line fits
// the play panel's wrap width, 18 characters of the font at the step's
// scale, so no word wraps alone onto a line of its own; and the scoring
// step's text (and the one that follows it there) keeps to two lines, clear
// of the "0/3" counter under it.
TEST(ContentText, TheTutorialLinesFitThePlayPanel) {
    const std::vector<std::string> lines = Split(ReadFile(Bundle() / "gametext.csv"), '\n');
    const size_t wrapped[] = {0, 1, 2, 3, 4, 5, 6, 11};
    int rows = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = Split(line, '|');
        if (fields.size() != 13 || fields[0].rfind("tutorial_", 0) != 0) continue;
        ++rows;
        for (size_t locale : wrapped) {
            SCOPED_TRACE(fields[0] + " in locale " + std::to_string(locale));
            std::vector<std::string> parts;
            const std::string& text = fields[1 + locale];
            for (size_t start = 0;;) {
                const size_t at = text.find("\\n", start);
                parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
                if (at == std::string::npos) break;
                start = at + 2;
            }
            for (const std::string& part : parts) {
                // Characters, not bytes: the continuation bytes of UTF-8 are not counted.
                const auto characters = std::count_if(part.begin(), part.end(), [](char c) {
                    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                });
                EXPECT_LE(characters, 18) << part;
            }
            if (fields[0] == "tutorial_4" || fields[0] == "tutorial_5") { EXPECT_LE(parts.size(), 2u) << text; }
        }
    }
    EXPECT_EQ(rows, 7);
}

}  // namespace

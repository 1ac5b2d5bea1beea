// The unlock rules, costs and rewards on set dates, the dated unlocks and
// random locked items, the random choices among unlocked items and the
// cloud merge.
#include "game/progression/ProgressionTestSupport.h"

#include "Platform/Timing.h"

#include <set>

namespace {

using namespace progressiontest;

// Each test gets a game of its own with the bus log switched on. The tests call the game's scripts
// directly, write JSON into members of its live save record and read the results back, with the
// date fixed where a rule depends on it.
struct HarnessProgressionRules : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", StartSetting().c_str()},
                      {"ZENTRIK_BUS_LOG", "1"}},
                     "-noaudio"};
    // A fatal failure here keeps the test body from running. The messages of the start-up and the
    // two settling frames are cleared last, so that a test counts only those its own calls cause.
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        Messages().clear();
    }
    // Runs after every test, also one that set no date, so a date fixed here does not reach the
    // next test in the same process.
    void TearDown() override { Timing_SetDate(nullptr); }
    Value S() { return Save(game); }
    // Replaces one member of the live record with the value the JSON text describes. The record is
    // looked up anew at each call, and what is written stays for the later rows of the same test.
    void Member(const char* name, const char* json) { SetJson(game, S(), name, json); }
    double Call(CompiledScriptFunction script, std::initializer_list<Value> args = {}) {
        return Script(script, args).Real();
    }
    bool Is(CompiledScriptFunction script, double arg) { return static_cast<bool>(Script(script, {Value(arg)})); }
    // ASSERT_TRUE returns only from this helper. A refused date is reported as a failure, but the
    // calling test goes on with the date it had before.
    void Date(const char* date) { ASSERT_TRUE(Timing_SetDate(date)) << date; }
    // The results of `n` calls of a script, as a set.
    std::set<double> Draws(CompiledScriptFunction script, int n = 40) {
        // The set drops order and repeats: one element means that all n calls agreed, and a larger
        // size shows that the results vary.
        std::set<double> out;
        for (int i = 0; i < n; ++i) out.insert(Call(script));
        return out;
    }
};

TEST_F(HarnessProgressionRules, UnlockTestsRecordsAndModeRules) {
    EXPECT_TRUE(Is(zkc_Script_is_character_unlocked, 0) && Is(zkc_Script_is_sawblade_unlocked, 0) &&
                Is(zkc_Script_is_background_unlocked, 0));
    EXPECT_FALSE(Is(zkc_Script_is_character_unlocked, 1) || Is(zkc_Script_is_sawblade_unlocked, 1) ||
                 Is(zkc_Script_is_background_unlocked, 1));
    // 43 and 44 count as unlocked without being in the list, which reads just [0,5] after the
    // unlock below.
    EXPECT_TRUE(Is(zkc_Script_is_character_unlocked, 43) && Is(zkc_Script_is_character_unlocked, 44));

    Script(zkc_Script_unlock_character, {Value(5.0)});
    Script(zkc_Script_unlock_sawblade, {Value(5.0)});
    Script(zkc_Script_unlock_background, {Value(5.0)});
    EXPECT_EQ(Json(game, S(), "unlockedCharacters"), "[0,5]");
    EXPECT_EQ(Json(game, S(), "unlockedVudirivud"), "[0,5]");
    // One unlock of each kind has been made by now and the count reads 1, so it is not a total
    // over the three kinds.
    EXPECT_EQ(game.Member(S(), "unlockCount").Real(), 1);
    struct Again {
        CompiledScriptFunction unlock;
        double index;
        const char* error;
    } again[] = {{zkc_Script_unlock_background, 5, "Background already unlocked"},
                 {zkc_Script_unlock_character, 43, "Character already unlocked"},
                 {zkc_Script_unlock_sawblade, 0, "Sawblade already unlocked"}};
    // thrown starts empty in each row, so a script that wrongly accepts a repeated unlock fails
    // the comparison with the error text. Character 43 is refused although no list names it, and
    // sawblade 0 because a new record already holds it.
    for (const Again& a : again) {
        std::string thrown;
        try {
            Script(a.unlock, {Value(a.index)});
        } catch (const zk::Exception& e) {
            thrown = entitiestest::Text(zk::Caught(e));
        }
        EXPECT_EQ(thrown, a.error);
    }
    game.Frames(1);
    EXPECT_EQ(entitiestest::MessagesOf(70).size(), 3u);  // one per recorded unlock, none for a refusal

    EXPECT_TRUE(Is(zkc_Script_is_mode_unlocked, 0));
    EXPECT_FALSE(Is(zkc_Script_is_mode_unlocked, 1));
    // unlockedModes is a bit mask with one bit per mode. Mode 1 opens at a high score of 40 with
    // 1000 saws; 39 or 999 is too little. Mode 2 takes a 55 from either high score. With a phantom
    // high score of 55 its edge lies between 1944 and 1945 saws, where the two add up to 2000. A
    // mode whose bit is set is not unlocked again: 3 holds mode 1, 5 holds mode 2 and 1 holds mode
    // 0.
    struct Mode {
        double modes, high, phantomHigh, saws, mode;
        bool unlock;
    } modes[] = {
        {1, 40, 0, 1000, 1, true},    {1, 39, 0, 99999, 1, false}, {1, 40, 0, 999, 1, false},
        {3, 40, 0, 1000, 1, false},   {1, 10, 55, 1945, 2, true},  {1, 10, 55, 1944, 2, false},
        {1, 55, 0, 2000, 2, true},    {5, 99, 99, 9999, 2, false}, {1, 99, 99, 9999, 0, false},
    };
    // Every row writes all four members, because the record keeps what the row before left in it.
    for (const Mode& m : modes) {
        entitiestest::Set(game, S(), "unlockedModes", Value(m.modes));
        entitiestest::Set(game, S(), "highscore", Value(m.high));
        entitiestest::Set(game, S(), "phantomHighscore", Value(m.phantomHigh));
        entitiestest::Set(game, S(), "totalSaws", Value(m.saws));
        EXPECT_EQ(Is(zkc_Script_should_unlock_mode, m.mode), m.unlock) << m.mode << " " << m.high << " " << m.saws;
    }
    // 5 is binary 101: modes 0 and 2 are open and mode 1 is not, so a higher mode does not imply
    // the ones below it. Only 7, with all three bits set, counts as everything unlocked.
    entitiestest::Set(game, S(), "unlockedModes", Value(5.0));
    EXPECT_TRUE(Is(zkc_Script_is_mode_unlocked, 2));
    EXPECT_FALSE(Is(zkc_Script_is_mode_unlocked, 1));
    EXPECT_FALSE(static_cast<bool>(Script(zkc_Script_has_unlocked_all_modes)));
    entitiestest::Set(game, S(), "unlockedModes", Value(7.0));
    EXPECT_TRUE(static_cast<bool>(Script(zkc_Script_has_unlocked_all_modes)));
}

TEST_F(HarnessProgressionRules, CostsAndRewardsOnSetDates) {
    // On 31 October phantom rounds earn double.
    Date("2024-10-31T12:00:00");
    // The base reward is a tenth of the score, 3.7 for 37, and doubling makes it 7.4. The
    // tolerance is there because tenths have no exact binary form.
    EXPECT_NEAR(Call(zkc_Script_get_rewarded_tickets, {Value(37.0), Value(1.0)}), 7.4, 1e-12);
    // The doubling holds for mode 1 from the first moment of 27 October to the end of 31 October,
    // in any year tried: 15 earns 3 at midnight on the 27th and 1.5 a minute earlier. On 28
    // October modes 0 and 2 still earn the plain tenth, 3.7 for 37, and a score of 0 earns
    // nothing.
    struct Reward {
        const char* date;
        double score, mode, tickets;
    } rewards[] = {
        {"2024-11-01T00:00:01", 37, 1, 3.7}, {"2024-10-28T09:00:00", 37, 2, 3.7}, {"2024-10-28T09:00:00", 37, 0, 3.7},
        {"2030-10-27T00:00:00", 15, 1, 3},   {"2024-10-26T23:59:00", 15, 1, 1.5}, {"2024-10-29T12:00:00", 0, 1, 0},
    };
    for (const Reward& r : rewards) {
        Date(r.date);
        EXPECT_NEAR(Call(zkc_Script_get_rewarded_tickets, {Value(r.score), Value(r.mode)}), r.tickets, 1e-12) << r.date;
    }
    Date("2024-10-26T12:00:00");
    // The event lookup keeps the same first day as the doubled reward: undefined on the 26th, an
    // object on the 27th. A caller therefore has to test for undefined before reading a member.
    EXPECT_EQ(Script(zkc_Script_get_ticket_bonus_event, {Value(1.0)}).Kind(), KIND_UNDEFINED);
    Date("2024-10-27T12:00:00");
    const Value halloween = Script(zkc_Script_get_ticket_bonus_event, {Value(1.0)});
    EXPECT_EQ(halloween.Kind(), KIND_OBJECT);

    // The cost grows by 5 tickets with each item held and stops at 200. The character rows fit 5 *
    // (n + 1), so 18 held cost 95 and 39 cost 200. The sawblade and background rows fit 5 * (n +
    // 2), so 7 held cost 45 and 22 cost 120. The rows with 45 held would come to more than 200 and
    // show the cap.
    struct Cost {
        CompiledScriptFunction cost;
        const char* list;
        int n;
        double tickets;
    } costs[] = {
        {zkc_Script_get_unlock_cost, "unlockedCharacters", 1, 10},
        {zkc_Script_get_unlock_cost, "unlockedCharacters", 18, 95},
        {zkc_Script_get_unlock_cost, "unlockedCharacters", 19, 100},
        {zkc_Script_get_unlock_cost, "unlockedCharacters", 39, 200},
        {zkc_Script_get_unlock_cost, "unlockedCharacters", 45, 200},
        {zkc_Script_get_sawblade_unlock_cost, "unlockedVudirivud", 7, 45},
        {zkc_Script_get_sawblade_unlock_cost, "unlockedVudirivud", 8, 50},
        {zkc_Script_get_sawblade_unlock_cost, "unlockedVudirivud", 38, 200},
        {zkc_Script_get_sawblade_unlock_cost, "unlockedVudirivud", 45, 200},
        {zkc_Script_get_background_unlock_cost, "unlockedBackgrounds", 1, 15},
        {zkc_Script_get_background_unlock_cost, "unlockedBackgrounds", 22, 120},
    };
    for (const Cost& c : costs) {
        std::string list = "[";
        // Builds the list 0 to n - 1, so n = 3 gives [0,1,2]. The comma goes before every number
        // but the first, as JSON allows no trailing one.
        for (int i = 0; i < c.n; ++i) list += (i ? "," : "") + std::to_string(i);
        Member(c.list, (list + "]").c_str());
        EXPECT_EQ(Call(c.cost), c.tickets) << c.list << " " << c.n;
    }
}

TEST_F(HarnessProgressionRules, DatedUnlocksComeFirstAndRandomLockedItemsAfter) {
    // While a dated rule applies, its items are handed out in a fixed order before chance decides:
    // on 25 December 34 comes first, then 39, and with both held the pick is random. Some rules
    // end with their year: 20 October gives sawblade 37 in 2024 but a random one in 2025. One date
    // can serve several kinds with different items, as 3 June does for backgrounds and sawblades.
    struct Case {
        const char* date;
        CompiledScriptFunction pick;
        const char* list;
        const char* unlocked;
        double expected;  // -2: a random locked item
    } cases[] = {
        {"2024-12-25T10:00:00", zkc_Script_get_random_locked_character, "unlockedCharacters", "[0]", 34},
        {"2024-12-25T10:00:00", zkc_Script_get_random_locked_character, "unlockedCharacters", "[0,34]", 39},
        {"2024-12-25T10:00:00", zkc_Script_get_random_locked_character, "unlockedCharacters", "[0,34,39]", -2},
        {"2024-08-09T10:00:00", zkc_Script_get_random_locked_character, "unlockedCharacters", "[0]", 30},
        {"2024-08-09T10:00:00", zkc_Script_get_random_locked_background, "unlockedBackgrounds", "[0]", 6},
        {"2024-08-30T10:00:00", zkc_Script_get_random_locked_character, "unlockedCharacters", "[0]", 37},
        {"2024-08-30T10:00:00", zkc_Script_get_random_locked_background, "unlockedBackgrounds", "[0]", 13},
        {"2024-10-20T10:00:00", zkc_Script_get_random_locked_sawblade, "unlockedVudirivud", "[0]", 37},
        {"2024-10-20T10:00:00", zkc_Script_get_random_locked_sawblade, "unlockedVudirivud", "[0,37,38]", 39},
        {"2025-10-20T10:00:00", zkc_Script_get_random_locked_sawblade, "unlockedVudirivud", "[0]", -2},
        {"2024-06-03T10:00:00", zkc_Script_get_random_locked_background, "unlockedBackgrounds", "[0]", 12},
        {"2024-06-03T10:00:00", zkc_Script_get_random_locked_sawblade, "unlockedVudirivud", "[0]", 24},
        {"2025-04-02T10:00:00", zkc_Script_get_random_locked_character, "unlockedCharacters", "[0]", 42},
        {"2025-04-02T10:00:00", zkc_Script_get_random_locked_background, "unlockedBackgrounds", "[0]", 21},
        {"2025-03-02T10:00:00", zkc_Script_get_random_locked_sawblade, "unlockedVudirivud", "[0]", 42},
        {"2026-04-02T10:00:00", zkc_Script_get_random_locked_character, "unlockedCharacters", "[0]", -2},
        {"2027-03-02T10:00:00", zkc_Script_get_random_locked_sawblade, "unlockedVudirivud", "[0]", -2},
    };
    for (const Case& c : cases) {
        Date(c.date);
        Member(c.list, c.unlocked);
        const std::set<double> got = Draws(c.pick);
        if (c.expected >= 0) {
            // All 40 draws have to give the dated item; a random pick that hits it now and then
            // would leave other numbers in the set.
            EXPECT_EQ(got, std::set<double>{c.expected}) << c.date << " " << c.unlocked;
        } else {
            EXPECT_GT(got.size(), 5u) << c.date << " " << c.unlocked;  // drawn, not fixed
            // The test script is chosen by the list's name: "unlocked" has eight letters, so index
            // 8 is the first letter of the kind, C, V or otherwise B. Every drawn item must still
            // be locked.
            for (double d : got) EXPECT_FALSE(Is(c.list[8] == 'C' ? zkc_Script_is_character_unlocked
                                                 : c.list[8] == 'V' ? zkc_Script_is_sawblade_unlocked
                                                                    : zkc_Script_is_background_unlocked, d)) << d;
        }
    }
    // Nothing locked: -1; one locked candidate: always that one (no rule today).
    Date("2024-02-02T10:00:00");
    // The string stays without its closing bracket so that both uses below can add it. 43 and 44
    // are left out, since they count as unlocked anyway.
    std::string all = "[";
    for (int i = 0; i <= 42; ++i) all += (i ? "," : "") + std::to_string(i);
    Member("unlockedCharacters", (all + "]").c_str());
    EXPECT_EQ(Draws(zkc_Script_get_random_locked_character), std::set<double>{-1});
    // Cutting at the last comma removes ",42", which leaves 42 as the only locked character.
    Member("unlockedCharacters", (all.substr(0, all.rfind(',')) + "]").c_str());
    EXPECT_EQ(Draws(zkc_Script_get_random_locked_character), std::set<double>{42});
    // The candidates end where the catalogue ends, however long a script
    // made it (the characters less 43 and 44).
    struct Shorter {
        const char* catalogue;
        double length;
        CompiledScriptFunction pick;
        const char* list;
    } shorter[] = {
        {"backgrounds", 6, zkc_Script_get_random_locked_background, "unlockedBackgrounds"},
        {"characters", 8, zkc_Script_get_random_locked_character, "unlockedCharacters"},
        {"vudirivud", 6, zkc_Script_get_random_locked_sawblade, "unlockedVudirivud"},
    };
    // Backgrounds and sawblades of length 6 leave the candidates 0 to 5, and so do 8 characters
    // once the last two are taken off. With 0 to 4 unlocked only 5 remains; reading past the
    // shortened end would bring in other numbers. The date is still the one in February, so no
    // dated rule interferes.
    for (const Shorter& c : shorter) {
        const Value whole = Keep(game, game.Global(c.catalogue));
        game.SetGlobal(c.catalogue, game.Call("array_create", {Value(c.length)}));
        Member(c.list, "[0,1,2,3,4]");
        EXPECT_EQ(Draws(c.pick), std::set<double>{5}) << c.catalogue;
        // The full catalogue has to be back before the midnight check below, which expects
        // character 34, far beyond a catalogue of 8.
        game.SetGlobal(c.catalogue, whole);
    }
    // The date is read at each call: just before and just after midnight.
    Member("unlockedCharacters", "[0]");
    Date("2024-12-24T23:59:59");
    game.Frames(1);
    EXPECT_NE(Call(zkc_Script_get_random_locked_character), 34);  // 39 (December) or a drawn one
    // No frame runs between this date and the next call, so a date remembered once per frame would
    // still give the pick of the 24th.
    Date("2024-12-25T00:00:01");
    EXPECT_EQ(Call(zkc_Script_get_random_locked_character), 34);
}

TEST_F(HarnessProgressionRules, RandomChoicesAmongUnlockedItems) {
    // The pool is the unlocked items less the excluded ones, and for characters 43 and 44 belong
    // to it without being listed: [0,3] less [0,43] leaves 3 and 44. When everything is excluded
    // the answer falls back to 0, even if 0 itself is excluded. alternate marks the rows with two
    // candidates, where the same item must not come twice running.
    struct Case {
        CompiledScriptFunction pick;
        const char* unlockedList;
        const char* unlocked;
        const char* excludedList;
        const char* excluded;
        std::set<double> results;
        bool alternate;
    } cases[] = {
        {zkc_Script_character_get_random_unlocked, "unlockedCharacters", "[0,3]", "excludedCharacters", "[3,43,44]", {0}, false},
        {zkc_Script_character_get_random_unlocked, "unlockedCharacters", "[0,3]", "excludedCharacters", "[0,3,43,44]", {0}, false},
        {zkc_Script_character_get_random_unlocked, "unlockedCharacters", "[0,3]", "excludedCharacters", "[0,43]", {3, 44}, true},
        // an exclusion list that leaves nothing while the count test passes: 0, no draw
        {zkc_Script_character_get_random_unlocked, "unlockedCharacters", "[0]", "excludedCharacters", "[0,43,44]", {0}, false},
        {zkc_Script_background_get_random_unlocked, "unlockedBackgrounds", "[0,5]", "excludedBackgrounds", "[5]", {0}, false},
        {zkc_Script_background_get_random_unlocked, "unlockedBackgrounds", "[0,5]", "excludedBackgrounds", "[0,5]", {0}, false},
        {zkc_Script_background_get_random_unlocked, "unlockedBackgrounds", "[]", "excludedBackgrounds", "[]", {0}, false},
        {zkc_Script_background_get_random_unlocked, "unlockedBackgrounds", "[0,5]", "excludedBackgrounds", "[]", {0, 5}, true},
        {zkc_Script_background_get_random_unlocked, "unlockedBackgrounds", "[0,5,7]", "excludedBackgrounds", "[0,7]", {5}, false},
        // duplicates count towards the all-excluded test
        {zkc_Script_background_get_random_unlocked, "unlockedBackgrounds", "[0,5,7]", "excludedBackgrounds", "[0,7,7]", {0}, false},
    };
    for (const Case& c : cases) {
        Member(c.unlockedList, c.unlocked);
        Member(c.excludedList, c.excluded);
        double previous = -1;
        std::set<double> got;
        // With two candidates and no immediate repeat the draws must swing between them, so got is
        // certain to hold both and the comparison with results does not depend on luck.
        for (int i = 0; i < 30; ++i) {
            const double r = Call(c.pick);
            if (c.alternate && i > 0) { EXPECT_NE(r, previous) << c.unlocked << " " << c.excluded; }
            previous = r;
            got.insert(r);
        }
        EXPECT_EQ(got, c.results) << c.unlocked << " " << c.excluded;
    }
}

TEST_F(HarnessProgressionRules, TheMergeKeepsEveryUnlockOfBothRecords) {
    // Each row merges source into target and compares one member of target, as JSON text, with
    // merged. Joined lists keep the target's order and append what is new: [0,5] with [0,3,7]
    // gives [0,5,3,7]. Mode masks are or-ed, 3 | 5 = 7.
    struct Case {
        const char* what;
        // Tickets follow the unlock counts: a source ahead in every kind brings its 3 tickets over
        // the target's 12, equal counts take the larger number, and a source behind in one kind
        // changes nothing. Settings such as locale follow the saws summed over the modes; 500 +
        // 300 against 800 is a tie, and the source's value is taken.
        const char* source;
        const char* target;
        // A time stamp moves only together with its selection. A source that is later but names no
        // characterIndex leaves the target's 1000 in place, so the stamp always describes the
        // selection beside it.
        const char* member;
        const char* merged;
    } cases[] = {
        {"larger high score", R"({"highscore":50})", R"({"highscore":70})", "highscore", "70"},
        {"a flag set in either", R"({"playedTutorial":true})", R"({"playedTutorial":false})", "playedTutorial", "true"},
        {"unlock lists joined", R"({"unlockedCharacters":[0,3,7]})", R"({"unlockedCharacters":[0,5]})",
         "unlockedCharacters", "[0,5,3,7]"},
        {"modes or-ed", R"({"unlockedModes":3})", R"({"unlockedModes":5})", "unlockedModes", "7"},
        {"equal counts: more tickets", R"({"tickets":30,"unlockedCharacters":[0,1]})",
         R"({"tickets":12,"unlockedCharacters":[0,2]})", "tickets", "30"},
        {"source ahead in every kind: its tickets", R"({"tickets":3,"unlockedCharacters":[0,1]})",
         R"({"tickets":12})", "tickets", "3"},
        {"source behind in one kind: target keeps", R"({"tickets":30,"unlockedCharacters":[0,1],"unlockedBackgrounds":[0]})",
         R"({"tickets":12,"unlockedBackgrounds":[0,4]})", "tickets", "12"},
        {"later selection wins", R"({"characterTimeStamp":2000,"characterIndex":7,"excludedCharacters":[0],"unlockedCharacters":[0,7]})",
         R"({"characterTimeStamp":1000,"characterIndex":0})", "characterIndex", "7"},
        {"and its time stamp", R"({"characterTimeStamp":2000,"characterIndex":7})",
         R"({"characterTimeStamp":1000,"characterIndex":0})", "characterTimeStamp", "2000"},
        {"a later stamp without a selection: target's stamp stays", R"({"characterTimeStamp":2000,"totalSaws":900})",
         R"({"characterTimeStamp":1000,"characterIndex":0})", "characterTimeStamp", "1000"},
        {"equal time: nothing", R"({"characterTimeStamp":1000,"characterIndex":7})",
         R"({"characterTimeStamp":1000,"characterIndex":0})", "characterIndex", "0"},
        {"fewer saws: target keeps", R"({"totalSaws":500,"locale":3,"playMusic":false})",
         R"({"totalSaws":800,"locale":1,"playMusic":true})", "locale", "1"},
        {"saws in all modes count", R"({"totalSaws":500,"phantomTotalSaws":300,"locale":3})",
         R"({"totalSaws":800,"locale":1})", "locale", "3"},
        {"missing in the target: taken", R"({"phantomTotalSaws":9})", R"({"totalSaws":1})", "phantomTotalSaws", "9"},
        {"target keeps its display", R"({"display":1,"totalSaws":900})", R"({"display":0})", "display", "0"},
        {"only in the target: untouched", R"({"totalSaws":900})", R"({"futureMember":5})", "futureMember", "5"},
        {"undeclared in the source: dropped", R"({"totalSaws":900,"futureMember":5})", R"({"totalSaws":1})",
         "futureMember", "null"},  // no such member
        {"damaged source fixed before", R"({"unlockedCharacters":[0,"x",99,4,4],"tickets":-5})",
         R"({"unlockedCharacters":[0]})", "unlockedCharacters", "[0,4]"},
    };
    for (const Case& c : cases) {
        // Both records are parsed anew for each row, since the merge writes into its target.
        const Value source = Keep(game, game.Call("json_parse", {Value::String(c.source)}));
        const Value target = Keep(game, game.Call("json_parse", {Value::String(c.target)}));
        Script(zkc_Script_overwrite_savedata, {source, target});
        EXPECT_EQ(Json(game, target, c.member), c.merged) << c.what;
    }
    // From the live record holding every character (as the cheats make it)
    // into an empty copy: the copy gets the stored ones, 0..42; the record
    // keeps all 45.
    std::string every = "[0";
    // The string already starts with 0, so every number added here can bring its own comma. The
    // list gets 45 entries, 43 and 44 included.
    for (int i = 1; i < 45; ++i) every += "," + std::to_string(i);
    Member("unlockedCharacters", (every + "]").c_str());
    const Value empty = Keep(game, game.Call("json_parse", {Value::String("{}")}));
    // The live record is the source this time. A source is cleaned for the merge, as the damaged
    // row above shows, and this must not shorten the player's own list.
    Script(zkc_Script_overwrite_savedata, {S(), empty});
    EXPECT_EQ(game.Call("array_length", {game.Member(S(), "unlockedCharacters")}).Real(), 45);
    EXPECT_EQ(game.Call("array_length", {game.Member(empty, "unlockedCharacters")}).Real(), 43);

    // Into the live record: the union, then the record sanitised.
    Member("unlockedCharacters", "[0,5]");
    // The cloud copy below has no exclusion list, so the record's own must survive the merge.
    Member("excludedCharacters", "[5]");
    // The copy's names of the record's methods are dropped, though its saws
    // would carry every other name.
    const Value cloud = Keep(game, game.Call("json_parse", {Value::String(
        R"({"unlockedCharacters":[0,3,7],"version":1,"totalSaws":1e6,"SaveToFile":131,"LoadFromFile":132})")}));
    // The upgrade comes before the merge: the copy says version 1 and has the saws to win, so its
    // old number could otherwise replace the record's 4.
    Script(zkc_Script_HandleSaveDataVersionUpgrade, {cloud});
    Script(zkc_Script_overwrite_savedata, {cloud, S()});
    EXPECT_EQ(Json(game, S(), "unlockedCharacters"), "[0,5,3,7]");
    EXPECT_EQ(Json(game, S(), "excludedCharacters"), "[5]");
    EXPECT_EQ(game.Member(S(), "version").Real(), 4);
    // The copy's saws arrived, so the merge did take its values; the methods checked next survived
    // because their names were dropped, not because the copy lost.
    EXPECT_EQ(game.Member(S(), "totalSaws").Real(), 1e6);
    // Had the copy's 131 and 132 been taken, these members would be plain numbers and is_method
    // would be false.
    EXPECT_TRUE(game.Call("is_method", {game.Member(S(), "SaveToFile")}));
    EXPECT_TRUE(game.Call("is_method", {game.Member(S(), "LoadFromFile")}));
}

}  // namespace

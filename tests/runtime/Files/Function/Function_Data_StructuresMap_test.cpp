// Maps: key identity, iteration order, the set and replace forms, the find
// walks, nested structures and the entry points by index.
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include "Code/Code_MainArray.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Digest.h"
#include "Hash.h"

#include <algorithm>

using namespace dstest;

namespace {

// Drives the ds_map_ functions by name through Call, and a few C++ entry points directly, against
// a map that the fixture creates at index 0. Keys are found by a hash of their bytes, and the low
// bits of that hash choose a bucket; lookups, iteration order and key identity all follow from
// this. Tests that need a predictable order create a map with one bucket, where keys come back in
// insertion order. Nested lists and maps are entries with a mark, and the tests watch through
// ds_exists what happens to them when their holder is cleared, copied or destroyed.
struct MapTest : DsTest {
    Result map = Result();
    void SetUp() override {
        DsTest::SetUp();
        map = Call("ds_map_create");
    }
    CDS_Map* M(int32_t index = 0) { return g_DSMaps.At(index); }
    // Kind 1 stands for maps and kind 2 for lists. The arguments are swapped on the way, as
    // ds_exists wants the index first.
    bool Exists(double kind, int32_t index) { return Call("ds_exists", {N(index), N(kind)}).v.val != 0.0; }

    // The keys in iteration order, as shown by Show.
    std::vector<std::string> Keys(const RValue& handle) {
        std::vector<std::string> keys;
        Result key = Call("ds_map_find_first", {handle});
        // Undefined ends the walk, so a map holding undefined as a key would be cut short at that
        // key. No test calls this helper on such a map.
        while (key.Kind() != KIND_UNDEFINED) {
            // A text key gives its own text. Other kinds, and a string without text, go through
            // Show, so expected values for number keys must be built with Show too.
            keys.push_back(key.Kind() == KIND_STRING && key.Text() ? key.Text() : Show(key.v));
            key = Call("ds_map_find_next", {handle, key});
        }
        return keys;
    }
};

}  // namespace

TEST_F(MapTest, KeysThatConvertToOneNumberAreOneKey) {
    struct Case {
        RValue first, second;
        bool sameKey;
    };
    // Keys match when they convert to one number with the same bytes and the comparison also
    // accepts them. 0 and -0.0 are equal as numbers but differ in the sign bit, so they hash apart
    // and become two keys. A string without text counts as the empty string.
    const Case cases[] = {
        {N(1), I32(1), true},
        {N(1), I64(1), true},
        {N(1), B(true), true},
        {N(7), Handle(REFTYPE_DS_LIST, 7), true},
        {I32(7), Handle(REFTYPE_DS_LIST, 7), false},  // an int32 and a reference never compare equal
        {N(1), S("1"), false},
        {N(0), N(-0.0), false},
        {N(1), N(1 + 1e-12), false},  // other bytes, another hash
        {S("a"), S("a"), true},
        {S("a"), S("A"), false},
        {U(), U(), true},
        {S(""), S(nullptr), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.first) + " / " + Show(c.second));
        Call("ds_map_clear", {map});
        EXPECT_EQ(Num("ds_map_add", {map, Copy(c.first), N(1)}), 1);
        // A second add under the same key returns 0 and leaves the first value, 1. Under a
        // different key it returns 1, and the lookup then finds 2.
        EXPECT_EQ(Num("ds_map_add", {map, Copy(c.second), N(2)}), c.sameKey ? 0 : 1);
        EXPECT_EQ(Num("ds_map_find_value", {map, Copy(c.second)}), c.sameKey ? 1 : 2);
        EXPECT_EQ(Num("ds_map_exists", {map, Copy(c.first)}), 1);
    }
    for (const Case& c : cases) {
        // The table is const, so its values are released through local records once all cases have
        // run.
        RValue a = c.first, b = c.second;
        RValue_Free(&a);
        RValue_Free(&b);
    }
}

// The usual CRC-32 of "abc" is 0x352441C2, and its complement is the 0xCADBBE3D expected here. A
// string without text feeds no bytes, which leaves the starting value of all ones.
TEST_F(MapTest, KeysHashByKindWithTheCrcWithoutFinalInversion) {
    RValue text = S("abc");
    EXPECT_EQ(DS_MapKeyHash(&text), 0xCADBBE3Du);
    RValue_Free(&text);
    RValue none = S(nullptr);
    EXPECT_EQ(DS_MapKeyHash(&none), 0xFFFFFFFFu);
    RValue_Free(&none);
    RValue one = N(1), i32 = I32(1), undefined = U();
    EXPECT_EQ(DS_MapKeyHash(&one), CRC32_Bytes(&one.val, 8));
    // An int32 is widened to a double before hashing, so both forms of 1 land in the same bucket.
    // Hashing its four bytes directly would make them separate keys.
    EXPECT_EQ(DS_MapKeyHash(&i32), DS_MapKeyHash(&one));
    EXPECT_EQ(DS_MapKeyHash(&undefined), 0u);
}

TEST_F(MapTest, IterationFollowsBucketsThenInsertion) {
    // 256 buckets: bucket (hash & 255) first, insertion order within a bucket.
    std::vector<std::string> words;
    // With 300 keys in 256 buckets some must share one, so the order within a bucket is tested as
    // well.
    for (int i = 0; i < 300; ++i) words.push_back("key" + std::to_string(i));
    for (const std::string& w : words) Call("ds_map_add", {map, S(w.c_str()), N(0)});
    std::vector<std::string> expected = words;
    // The stable sort compares only the bucket number, so words of the same bucket keep the order
    // in which they were added. That is the order the map has to produce.
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return (CRC32_String(a.c_str()) & 255) < (CRC32_String(b.c_str()) & 255);
    });
    EXPECT_EQ(Keys(map), expected);
    EXPECT_STREQ(Call("ds_map_find_last", {map}).Text(), expected.back().c_str());

    // One bucket: insertion order, kept when a key goes; a new value keeps its place.
    Result single = Call("ds_map_create", {N(1)});
    for (const char* k : {"c", "a", "d", "b"}) Call("ds_map_add", {single, S(k), N(0)});
    Call("ds_map_delete", {single, S("a")});
    Call("ds_map_replace", {single, S("c"), N(5)});
    EXPECT_EQ(Keys(single), (std::vector<std::string>{"c", "d", "b"}));
}

TEST_F(MapTest, ABucketCountBelowOneGetsOneBucket) {
    for (double size : {0.0, -5.0}) {
        Result small = Call("ds_map_create", {N(size)});
        CDS_Map* made = M(small.Index());
        // The mask is the bucket count minus one, so one bucket gives 0 and any hash & 0 selects
        // bucket 0. A count of 0 taken as it stands would give a mask of -1 and buckets that do
        // not exist.
        EXPECT_EQ(made->m_hash->m_mask, 0);
        for (const char* k : {"z", "y", "x"}) Call("ds_map_add", {small, S(k), N(0)});
        EXPECT_EQ(Keys(small), (std::vector<std::string>{"z", "y", "x"}));
    }
    // The fixture's map was made without a count and has the default of 256 buckets.
    EXPECT_EQ(M(0)->m_hash->m_mask, 255);
    Result sized = Call("ds_map_create", {N(1024)});
    EXPECT_EQ(M(sized.Index())->m_hash->m_mask, 1023);
}

TEST_F(MapTest, SetOverwritesTheStoredKeyAndReplaceKeepsIt) {
    Call("ds_map_add", {map, N(1), S("one")});
    Call("ds_map_set", {map, I32(1), S("uno")});
    // The key was added as a double, but set stored the int32 it was given in its place. The kind
    // of the first key shows which record is now kept.
    EXPECT_EQ(Call("ds_map_find_first", {map}).Kind(), static_cast<uint32_t>(KIND_INT32));
    EXPECT_STREQ(Call("ds_map_find_value", {map, N(1)}).Text(), "uno");
    Call("ds_map_replace", {map, N(1), S("eins")});
    // Replace was given a double again, yet the stored int32 stays: only the value changes.
    EXPECT_EQ(Call("ds_map_find_first", {map}).Kind(), static_cast<uint32_t>(KIND_INT32));
    // Replace also adds a missing key. Its answer tells the cases apart: 0 when the key was new, 1
    // when a value was replaced.
    EXPECT_EQ(Num("ds_map_replace", {map, S("new"), N(1)}), 0);
    EXPECT_EQ(Num("ds_map_replace", {map, S("new"), N(2)}), 1);
    EXPECT_EQ(Num("ds_map_add", {map, S("new"), N(3)}), 0);
    EXPECT_EQ(Num("ds_map_find_value", {map, S("new")}), 2);
    EXPECT_EQ(Num("ds_map_size", {map}), 2);

    // With no old value to hand back, the post form answers with the new one. From the second call
    // on it returns the value it replaced, while the pre form returns the one just stored.
    EXPECT_EQ(Num("ds_map_set_post", {map, S("p"), N(10)}), 10);
    EXPECT_EQ(Num("ds_map_set_post", {map, S("p"), N(11)}), 10);
    EXPECT_EQ(Num("ds_map_set_pre", {map, S("p"), N(12)}), 12);
    EXPECT_EQ(Num("ds_map_find_value", {map, S("p")}), 12);

    RValue null;
    null.v64 = 0;
    null.flags = 0;
    null.kind = KIND_NULL;
    EXPECT_EQ(ErrorOf("ds_map_set", {map, null, N(0)}), "Illegal key type for ds_map");
    EXPECT_EQ(ErrorOf("ds_map_set_pre", {map, null, N(0)}), "Illegal key type for ds_map");
    // The keys are 1, "new" and "p". The refused null key must not have left an entry behind in
    // either form.
    EXPECT_EQ(Num("ds_map_size", {map}), 3);
}

TEST_F(MapTest, FindWalksAnswerUndefinedAtTheEnds) {
    // One bucket fixes the order as "a", "1", "c", so the neighbours below are known.
    Result single = Call("ds_map_create", {N(1)});
    EXPECT_EQ(Call("ds_map_find_first", {single}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Call("ds_map_find_last", {single}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    Call("ds_map_add", {single, S("a"), N(0)});
    Call("ds_map_add", {single, S("1"), N(0)});
    Call("ds_map_add", {single, S("c"), N(0)});
    EXPECT_EQ(Call("ds_map_find_next", {single, S("c")}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    // A key that is not in the map gives the same answer as the last key, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(Call("ds_map_find_next", {single, S("zz")}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_EQ(Call("ds_map_find_previous", {single, S("a")}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_STREQ(Call("ds_map_find_previous", {single, S("c")}).Text(), "1");
    // The number 1 finds the string "1" going back, which no other lookup does.
    EXPECT_STREQ(Call("ds_map_find_previous", {single, N(1)}).Text(), "a");
    // Going forward, the number 1 is looked up as a key and misses, because it and the text "1"
    // are different keys.
    EXPECT_EQ(Call("ds_map_find_next", {single, N(1)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_STREQ(Call("ds_map_find_next", {single, S("1")}).Text(), "c");
}

TEST_F(MapTest, KeysAndValuesToArrays) {
    Result empty = Call("ds_map_create");
    // An empty map gives an array of length 0, not undefined, so a script can loop over the result
    // without a check.
    Result none = Call("ds_map_keys_to_array", {empty});
    ASSERT_EQ(none.Kind(), static_cast<uint32_t>(KIND_ARRAY));
    EXPECT_EQ(none.v.pArray->m_length, 0);

    Result single = Call("ds_map_create", {N(1)});
    Call("ds_map_add", {single, S("k1"), N(10)});
    Call("ds_map_add", {single, S("k2"), S("v2")});
    Result keys = Call("ds_map_keys_to_array", {single});
    ASSERT_EQ(keys.v.pArray->m_length, 2);
    EXPECT_STREQ(testvalues::TextOf(keys.v.pArray->m_pArray[1]), "k2");

    // A given array is extended after its own elements.
    RValue given;
    RValue_SetUndefined(&given);
    // The first store turns the undefined value into an array, which then holds 0 to 4.
    for (int i = 0; i < 5; ++i) {
        RValue element = N(i);
        RValue_ArraySet(&given, &element, nullptr, i);
    }
    Result values = Call("ds_map_values_to_array", {single, Copy(given)});
    ASSERT_EQ(values.Kind(), static_cast<uint32_t>(KIND_ARRAY));
    // The call extends the given array in place and returns that same array. The copy passed in
    // shares it, so the change shows through the local record as well.
    EXPECT_EQ(values.v.pArray, given.pArray);
    // Five elements of its own plus two values make 7: positions 0 to 4 are untouched, and the
    // map's values follow at 5 and 6.
    ASSERT_EQ(given.pArray->m_length, 7);
    EXPECT_EQ(given.pArray->m_pArray[4].val, 4);
    EXPECT_EQ(given.pArray->m_pArray[5].val, 10);
    EXPECT_STREQ(testvalues::TextOf(given.pArray->m_pArray[6]), "v2");
    Result unchanged = Call("ds_map_keys_to_array", {empty, Copy(given)});
    EXPECT_EQ(given.pArray->m_length, 7);
    RValue_Free(&given);

    EXPECT_EQ(ErrorOf("ds_map_keys_to_array", {single, N(3)}), "expected array got number\n");
}

TEST_F(MapTest, NestedStructuresGoWithTheMapButNotWithADelete) {
    Result list = Call("ds_list_create");
    Result inner = Call("ds_map_create");
    EXPECT_EQ(Num("ds_map_add_list", {map, S("list"), list}), 1);
    EXPECT_EQ(Num("ds_map_add_map", {map, S("map"), inner}), 1);
    // The key exists already, so nothing is stored and the first entry keeps its mark.
    EXPECT_EQ(Num("ds_map_add_map", {map, S("map"), inner}), 0);
    Call("ds_map_add", {map, S("plain"), N(1)});
    EXPECT_EQ(Call("ds_map_is_list", {map, S("list")}).v.val, 1.0);
    EXPECT_EQ(Call("ds_map_is_map", {map, S("map")}).v.val, 1.0);
    EXPECT_EQ(Call("ds_map_is_map", {map, S("plain")}).v.val, 0.0);
    EXPECT_EQ(Call("ds_map_is_map", {map, S("absent")}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    // The whole kind word is compared, so the value handed out must not carry the mark bit.
    EXPECT_EQ(Call("ds_map_find_value", {map, S("list")}).v.kind, static_cast<uint32_t>(KIND_REF));

    // Clearing destroys the marked list 0 and map 1, while the cleared map itself, index 0, stays
    // usable.
    Call("ds_map_clear", {map});
    EXPECT_FALSE(Exists(2, 0));
    EXPECT_FALSE(Exists(1, 1));
    EXPECT_TRUE(Exists(1, 0));

    Result kept = Call("ds_list_create");
    Call("ds_map_add_list", {map, S("k"), kept});
    // Delete drops the entry with its mark but leaves the list alive. The destroy after it finds
    // nothing to take along, so the script still owns that list.
    Call("ds_map_delete", {map, S("k")});
    Call("ds_map_destroy", {map});
    EXPECT_TRUE(Exists(2, 0));
    EXPECT_FALSE(Exists(1, 0));
}

TEST_F(MapTest, ReplaceFormsCheckTheirIndexes) {
    Result list = Call("ds_list_create");
    Result other = Call("ds_map_create");
    EXPECT_EQ(Num("ds_map_replace_list", {map, S("l"), list}), 0);
    // A plain number works as an index too; the entry is marked as a list either way.
    EXPECT_EQ(Num("ds_map_replace_list", {map, S("l"), N(0)}), 1);
    EXPECT_EQ(Call("ds_map_is_list", {map, S("l")}).v.val, 1.0);
    EXPECT_EQ(ErrorOf("ds_map_replace_list", {map, S("l"), N(4)}), "Invalid list index for value");
    EXPECT_EQ(ErrorOf("ds_map_replace_map", {map, S("m"), map}), "Unable to use same map for replace");
    EXPECT_EQ(ErrorOf("ds_map_replace_map", {map, S("m"), N(7)}), "Invalid map index for value");
    EXPECT_EQ(Num("ds_map_replace_map", {map, S("m"), other}), 0);
    EXPECT_EQ(Call("ds_map_is_map", {map, S("m")}).v.val, 1.0);
    // Only "l" and "m" are present: a refused replace neither adds an entry nor disturbs an
    // existing one.
    EXPECT_EQ(Num("ds_map_size", {map}), 2);
    EXPECT_EQ(ErrorOf("ds_map_add_list", {map, S("x"), N(3)}),
              "ds_map_add_list argument 3 invalid reference to (ds_list) - requested 3 max is 1");
}

TEST_F(MapTest, NestingAMapInsideItselfIsRefused) {
    EXPECT_EQ(ErrorOf("ds_map_add_map", {map, S("self"), map}), "Invalid map index for value");
    Result inner = Call("ds_map_create");
    Result list = Call("ds_list_create");
    Call("ds_map_add_map", {map, S("inner"), inner});
    // The chain is now map, inner, list. Each later attempt to put map back under inner would
    // close a loop made of maps, and must be found at any depth.
    Call("ds_map_add_list", {inner, S("list"), list});
    // list is inside inner inside map: inner may not take map in. A list
    // may (lists can be nested inside themselves).
    Call("ds_list_add", {list, map});
    EXPECT_EQ(Call("ds_list_mark_as_map", {list, N(0)}).Index(), map.Index());
    EXPECT_EQ(ErrorOf("ds_map_add_map", {inner, S("up"), map}), "Invalid map index for value");
    EXPECT_EQ(ErrorOf("ds_map_replace_map", {inner, S("up"), map}), "Invalid map index for value");
    Result top = Call("ds_list_create");
    Call("ds_list_add", {top, map});
    Call("ds_list_mark_as_map", {top, N(0)});
    // top is a list, but it holds map, which holds inner. The check therefore has to follow marks
    // through lists and maps alike, and not just compare the two handles.
    EXPECT_EQ(ErrorOf("ds_map_add_list", {inner, S("top"), top}), "Invalid list index for value");
    EXPECT_EQ(Num("ds_map_size", {inner}), 1);

    // Destroying top reaches map, inner and list in turn. list names map once more, and that
    // second visit has to end without destroying it again.
    Call("ds_list_destroy", {top});
    for (int32_t i : {0, 1}) EXPECT_FALSE(Exists(1, i));
    EXPECT_FALSE(Exists(2, 0));
}

TEST_F(MapTest, CopiesShareNestedStructuresAndCopyOntoItselfChangesNothing) {
    Result list = Call("ds_list_create");
    Call("ds_map_add_list", {map, S("l"), list});
    Call("ds_map_add", {map, S("s"), S("text")});
    Result copy = Call("ds_map_create");
    Call("ds_map_add", {copy, S("old"), N(0)});
    // The target's old entry goes and both source entries arrive, the list with its mark. From
    // here two maps name the same nested list.
    Call("ds_map_copy", {copy, map});
    EXPECT_EQ(Num("ds_map_size", {copy}), 2);
    EXPECT_EQ(Call("ds_map_is_list", {copy, S("l")}).v.val, 1.0);
    EXPECT_EQ(Call("ds_map_exists", {copy, S("old")}).v.val, 0.0);
    // Emptying the target first would lose the source here, because they are one map.
    Call("ds_map_copy", {map, map});
    EXPECT_EQ(Num("ds_map_size", {map}), 2);
    EXPECT_STREQ(Call("ds_map_find_value", {map, S("s")}).Text(), "text");

    Call("ds_map_destroy", {map});
    EXPECT_FALSE(Exists(2, 0));
    Result newer = Call("ds_list_create");  // takes the freed index
    // The copy still names list index 0, but the list it meant went with the first map. The new
    // list at that index must survive, so the stale mark has to be recognised.
    Call("ds_map_destroy", {copy});
    EXPECT_TRUE(Exists(2, 0));
}

// DS_MapAdd raises for an index without a map, while DS_MapAddKeyNumber answers 0 for one. Callers
// of the two need different error handling.
TEST_F(MapTest, EntryPointsByIndex) {
    RValue key = S("k"), value = N(3);
    EXPECT_EQ(DS_MapAdd(0, &key, &value), 1);
    EXPECT_EQ(DS_MapAdd(0, &key, &value), 0);
    try {
        DS_MapAdd(5, &key, &value);
        ADD_FAILURE() << "no error";
    } catch (const QBZKCException& e) {
        EXPECT_STREQ(e.Message(), "Data structure with index 5, does not exist");
    }
    // DS_MapAdd leaves the key with its caller, which is why one record serves all three calls and
    // is freed only now, also after the raised error.
    RValue_Free(&key);
    EXPECT_EQ(DS_MapAddKeyNumber(0, "n", 2.5), 1);
    EXPECT_EQ(DS_MapAddKeyString(0, "s", "text"), 1);
    EXPECT_EQ(DS_MapAddKeyString(0, "s", "other"), 0);
    EXPECT_EQ(DS_MapAddKeyNumber(9, "n", 1), 0);
    EXPECT_EQ(Num("ds_map_find_value", {map, S("n")}), 2.5);
    EXPECT_STREQ(Call("ds_map_find_value", {map, S("s")}).Text(), "text");
}

// Deleting each other key as a walk passes it, in a map grown through several
// sizes with text and number keys: the walk visits the keys in the order they
// had, and afterwards every kept key is found (texts also through new
// records), every deleted one is not.
TEST_F(MapTest, DeletingKeysDuringAWalkKeepsTheOrderAndTheLookups) {
    for (int i = 0; i < 400; ++i) {
        Call("ds_map_add", {map, S(("key" + std::to_string(i)).c_str()), N(i)});
        Call("ds_map_add", {map, N(i), N(-i)});
    }
    // The order is recorded before any deletion, and both the walk and the final state are
    // measured against it.
    const std::vector<std::string> before = Keys(map);
    ASSERT_EQ(before.size(), 800u);
    std::vector<std::string> visited;
    Result key = Call("ds_map_find_first", {map});
    for (size_t n = 0; key.Kind() != KIND_UNDEFINED; ++n) {
        visited.push_back(key.Kind() == KIND_STRING ? key.Text() : Show(key.v));
        // The next key must be fetched before the current one is deleted. Afterwards the current
        // key is absent, find_next would answer undefined and the walk would stop too early.
        Result next = Call("ds_map_find_next", {map, key});
        if (n % 2) Call("ds_map_delete", {map, key});
        key = std::move(next);
    }
    EXPECT_EQ(visited, before);
    EXPECT_EQ(Num("ds_map_size", {map}), 400);
    std::vector<std::string> kept;
    // The walk deletes at odd steps, so the keys at even positions remain: 400 of the 800, still
    // in their old order.
    for (size_t n = 0; n < before.size(); n += 2) kept.push_back(before[n]);
    EXPECT_EQ(Keys(map), kept);
    for (int i = 0; i < 400; ++i) {
        const std::string text = "key" + std::to_string(i);
        const bool keptText = std::find(kept.begin(), kept.end(), text) != kept.end();
        // The text is built anew, so the lookup must match by content and cannot rely on the
        // record stored in the map.
        EXPECT_EQ(Num("ds_map_exists", {map, S(text.c_str())}), keptText ? 1 : 0) << text;
        if (keptText) { EXPECT_EQ(Num("ds_map_find_value", {map, S(text.c_str())}), i); }
        // Keys wrote number keys with Show, so the same form is needed to find them in kept.
        const bool keptNumber = std::find(kept.begin(), kept.end(), Show(N(i))) != kept.end();
        EXPECT_EQ(Num("ds_map_exists", {map, N(i)}), keptNumber ? 1 : 0) << i;
        if (keptNumber) { EXPECT_EQ(Num("ds_map_find_value", {map, N(i)}), -i); }
    }
}

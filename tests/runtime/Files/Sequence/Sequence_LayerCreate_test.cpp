// layer_sequence_create finds a writer-made sequence by name, by index and
// by its struct, and layer_sequence_get_length answers its length; the
// element's instance is still a bare playback state.
#include "runtime/Files/Function/Function_LayerTest.h"

#include "Room/Room_Layout.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Main.h"

namespace {

using namespace layertest;
namespace RL = FormLayout::RoomLayer;

struct SequenceAssetsOnLayers : GameWorld {
    Pack::Game Game() override {
        Pack::Game game;
        game.header.roomOrder = {0};
        Pack::Room room;
        room.name = "rm_Seq";
        Pack::RoomLayer assets;
        assets.name = "Assets";
        assets.id = 1;
        assets.type = RL::kAssets;
        room.layers = {assets};
        game.rooms = {room};
        Pack::Sequence a, b;
        a.name = "seq_a";
        // The two lengths differ so that the length read back tells which sequence a look-up
        // found.
        a.length = 12;
        b.name = "seq_b";
        b.length = 40;
        game.sequences = {a, b};
        return game;
    }
    void SetUp() override {
        GameWorld::SetUp();
        // Writes the game a second time just to find the chunk, then applies the offset to
        // m_image. Game() must therefore return the same content on each call, or the offset would
        // point elsewhere.
        const std::vector<uint8_t> bytes = formtest::Write(Game());
        const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::SEQN);
        // The 32-bit word just before the chunk body holds the chunk's size.
        ASSERT_TRUE(Sequence_Load(m_image->data() + body, formtest::ReadU32(bytes, body - 4), m_image->data()));
    }
    void TearDown() override {
        SequenceAssets::FreeAll();
        GameWorld::TearDown();
    }
};

TEST_F(SequenceAssetsOnLayers, CreateFindsASequenceByNameIndexAndStruct) {
    // Hands over sequence 1's script object by its address, so this case must answer 40, as index
    // 1 does.
    const A byStruct = A::Kind(KIND_OBJECT, reinterpret_cast<intptr_t>(Sequence_GetObject(SequenceManager_GetSequence(1))));
    const struct {
        A sequence;
        const char* length;
    } cases[] = {{"seq_a", "12"}, {1, "40"}, {Ref(REFTYPE_SEQUENCE, 0), "12"}, {byStruct, "40"}};
    for (const auto& c : cases) {
        const std::string element = R("layer_sequence_create", {"Assets", 0, 0, c.sequence});
        // Has to stop the test before std::stod, which throws on text that is not a number.
        // Searching with rfind from position 0 tests only for a prefix.
        ASSERT_EQ(element.rfind("error", 0), std::string::npos) << c.length << ": " << element;
        EXPECT_EQ(R("layer_sequence_get_length", {std::stod(element)}), c.length);
    }
    EXPECT_EQ(R("layer_sequence_create", {"Assets", 0, 0, "seq_none"}),
              "error: layer_sequence_create() - couldn't find specified sequence\n");
}

}  // namespace

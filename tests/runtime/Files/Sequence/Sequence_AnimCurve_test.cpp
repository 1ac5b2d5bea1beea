// Animation curves from a writer-made ACRV chunk (linear, catmull-rom and
// bezier channels, an empty position, a shared name): evaluation and its edge
// cases, the curve table, the built-ins and properties as rows of (call,
// result or error), sample rebuilding, and damaged chunks.
#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "runtime/Files/Function/Function_TestCall.h"
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include "Code/Code_MainConvert.h"
#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Resource.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_AnimCurveLayout.h"
#include "Sequence/Sequence_Class.h"
#include "Tags/TagManager.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/BuiltinCall.h"

namespace {

using fntest::A;

// The empty TestBody makes the fixture class concrete, so AnimCurves can hold one as a plain
// member and call its SetUp and TearDown itself instead of inheriting a second fixture.
struct Values : fntest::BuiltinTest {
    void TestBody() override {}
};

// The console hook is a bare function pointer with no context argument, so captured lines have to
// land in a global. SetUp empties it, and a test that checks the lines row by row must clear it
// itself before each row.
std::vector<std::string> g_lines;
void Capture(const char* line) { g_lines.emplace_back(line); }

// The iteration count sets the sampling density of catmull-rom and bezier channels. Linear ones
// sample only their points, so the default of 16 has no effect on them.
Pack::AnimCurveChannel Channel(const char* name, int32_t type, std::vector<Pack::AnimCurvePoint> points,
                               int32_t iterations = 16) {
    return {name, type, iterations, std::move(points)};
}

// 0 "Lin" linear (0,0)-(1,10); 1 none; 2 "Cat" catmull-rom through three
// points; 3 "Bez" bezier with handles; 4 a second "Lin".
Pack::Game CurveGame() {
    // The tests refer to these curves by position and to their points by value, so reordering or
    // editing an entry changes expected ids, sample counts and error texts further down. Channel
    // "b" deliberately starts after 0 and ends before 1, which leaves room to test extension past
    // its points.
    Pack::Game game;
    game.curves = {
        {true, "Lin", {Channel("a", 0, {{0, 0}, {1, 10}}), Channel("b", 0, {{0.2f, 1}, {0.4f, 3}})}},
        {false, "", {}},
        {true, "Cat", {Channel("c", 1, {{0, 0}, {0.5f, 1}, {1, 0}})}},
        {true, "Bez", {Channel("d", 2, {{0, 0, 0, 0, 0.3f, 0.9f}, {1, 1, -0.3f, 0, 0, 0}})}},
        {true, "Lin", {}},
    };
    return game;
}

struct AnimCurves : kit::KitFixture {
    // Held by composition, so nothing sets it up automatically: the fixture has to bring it up
    // after the kit and take it down before it.
    Values values;
    std::vector<uint8_t> bytes;
    // The loaded image has to outlive the reads made from it. As a member it is still alive
    // throughout TearDown, so the form code is told to forget it before the buffer goes away.
    std::unique_ptr<formtest::ExactImage> image;

    // The order matters: the kit comes up before the values that work on top of it, and the
    // captured lines are cleared before the hook is installed, so each test begins with an empty
    // list.
    void SetUp() override {
        KitFixture::SetUp();
        values.SetUp();
        Function_ResourceSequence_Register();
        AnimCurve_ForgetPrototypes();
        g_lines.clear();
        Console_SetSystemLog(&Capture);
    }
    // Undoes SetUp roughly in reverse. The hook goes first so that nothing printed during cleanup
    // is captured, and the curves are freed while the values and the kit are still up.
    void TearDown() override {
        Console_SetSystemLog(nullptr);
        AnimCurveManager::FreeAll();
        Form_ForgetImage();
        GameFile_ClearError();
        values.TearDown();
        KitFixture::TearDown();
    }
    // Writes the game and reads its ACRV chunk; the error text, "" when read.
    std::string Load(const Pack::Game& game, const std::function<void(std::vector<uint8_t>&, uint32_t)>& damage = {}) {
        // Damage is applied to the written bytes before they are copied into the image, so the
        // loader sees only the damaged version. The chunk's length is the 32-bit word just before
        // its body, hence body - 4. The previous error is cleared first, since a message left by
        // an earlier load would make a good read look failed.
        bytes = formtest::Write(game);
        const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::ACRV);
        if (damage) damage(bytes, body);
        image = std::make_unique<formtest::ExactImage>(bytes);
        GameFile_ClearError();
        EXPECT_TRUE(LoadGameHeader(image->data(), image->size()));
        const bool read = AnimCurve_Load(image->data() + body, formtest::ReadU32(bytes, body - 4), image->data());
        const char* error = GameFile_GetError();
        // The return value and the error slot must agree: a failed read without a message, or a
        // message after a successful read, is a test failure in its own right.
        EXPECT_EQ(read, error == nullptr);
        return error ? error : "";
    }
    AnimationCurveChannel* ChannelOf(int32_t curve, size_t channel) {
        return AnimCurve_Get(curve)->m_channels[channel];
    }
    // Calls a built-in by its script name and turns each outcome into text, so that one table
    // column can hold values, classes and errors alike. An object is shown by its class name
    // because its address differs from run to run, and a thrown error becomes "error: " plus its
    // message.
    std::string Run(const char* name, const std::vector<A>& args) {
        int id = -1;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        RValue* result = values.Keep(RValue{});
        // Starting from undefined means that a built-in which never writes its result shows up as
        // undefined rather than as some leftover value.
        RValue_SetUndefined(result);
        try {
            CallBuiltinRow(id, *result, nullptr, nullptr, static_cast<int>(args.size()), values.Args(args));
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
        if (KindOf(*result) == KIND_OBJECT) return result->pObj ? result->pObj->m_class : "null";
        return fntest::Show(*result);
    }
    // Wraps a raw object pointer as a call argument, so rows can pass a curve or channel struct
    // where a script could pass either an id or a struct.
    static A Obj(CObjectBase* object) { return A::Kind(KIND_OBJECT, reinterpret_cast<intptr_t>(object)); }
    // Property access as a member read or write finds the accessor.
    static RValue* Cell(CObjectBase* object, const char* name) {
        // Names registered as built-in variables have their own slots and are tried first; a
        // negative answer means the name is an ordinary variable, whose slot is found or added.
        // The accessor cell lives on the prototype, not on the object, which is why Get and Set
        // pass the object along separately.
        int32_t slot = Variable_BuiltIn_Find(name);
        if (slot < 0) slot = Variable_GetOrAddSlot(nullptr, name);
        return object->m_prototype->FindOwnVar(slot);
    }
    // Reads through the accessor. With the default index the whole property is asked for, and any
    // other index asks for one element. Arrays are reduced to their length and objects to their
    // class so that rows stay comparable as text.
    std::string Get(CObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
        testbuiltins::Result r;
        try {
            RValue_GetOrCallProperty(&r.v, Cell(object, name), object, index);
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
        if (KindOf(r.v) == KIND_ARRAY) return "array of " + std::to_string(r.v.pArray->m_length);
        if (KindOf(r.v) == KIND_OBJECT) return r.v.pObj->m_class;
        return fntest::Show(r.v);
    }
    // Returns "" when the write is accepted, including one the property silently ignores, so a row
    // that must prove a change needs a read row after it.
    std::string Set(CObjectBase* object, const char* name, const A& value, int32_t index = ARRAY_INDEX_WHOLE) {
        try {
            RValue_AssignOrSetProperty(Cell(object, name), values.Make(value), object, index);
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
        return "";
    }
};

TEST_F(AnimCurves, DataFileCurvesEvaluateAndKeepTheSlotsOfTheirPositions) {
    ASSERT_EQ(Load(CurveGame()), "");
    // Position 1 is empty and keeps its slot: every curve sits at its index.
    EXPECT_FALSE(AnimCurve_Exists(1));
    // The curve's own index has to match its table position. Had the empty position been squeezed
    // out, "Cat" would sit at 1 and every id after it would be off by one.
    EXPECT_EQ(AnimCurve_Get(2)->m_index, 2);
    int type = -1;
    EXPECT_EQ(Asset_FindByName("Cat", &type), 2);
    EXPECT_EQ(type, 10);
    EXPECT_STREQ(Asset_GetName(3, 10), "Bez");
    EXPECT_EQ(AnimCurve_Find("Lin"), 0);  // the lower of two with the name
    std::vector<int32_t> ids;
    AnimCurve_GetIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3, 4}));

    // Channel "b" rises by 2 over 0.2, a slope of 10, so its line reaches 1 - 0.2 x 10 = -1 at x 0
    // and 1 + 0.8 x 10 = 9 at x 1. Channel "a" shows the other rule: x is clamped before the
    // lookup, so 2.0 gives the value at 1, which is 10, and not 20.
    struct Row {
        int32_t curve;
        size_t channel;
        float x;
        float value;
    } rows[] = {
        {0, 0, 0.25f, 2.5f}, {0, 0, -1.0f, 0.0f}, {0, 0, 2.0f, 10.0f},  // clamped to [0, 1]
        {0, 1, 0.0f, -1.0f}, {0, 1, 1.0f, 9.0f},                         // one segment extended both ways
        {2, 0, 0.0f, 0.0f},  {2, 0, 0.5f, 1.0f},  {2, 0, 1.0f, 0.0f},   // catmull-rom through its points
        {3, 0, 0.0f, 0.0f},  {3, 0, 1.0f, 1.0f},
    };
    for (const Row& r : rows) EXPECT_FLOAT_EQ(ChannelOf(r.curve, r.channel)->Evaluate(r.x), r.value) << r.curve << " " << r.x;
    // Catmull-rom: 3 points x 16 iterations give 33 samples, the first on the
    // first point and the last the last point; bezier: 2 x 2 x 16 + 1.
    const AnimationCurveChannel* cat = ChannelOf(2, 0);
    // Three points make two segments, so 2 x 16 + 1 = 33. This is an ASSERT because front() and
    // back() below are undefined on an empty vector.
    ASSERT_EQ(cat->m_samples.size(), 33u);
    EXPECT_FLOAT_EQ(cat->m_samples.front().x, 0.0f);
    EXPECT_FLOAT_EQ(cat->m_samples.front().y, 0.0f);
    EXPECT_FLOAT_EQ(cat->m_samples.back().x, 1.0f);
    // A bezier channel takes two samples per iteration and segment. Two points make one segment,
    // so 2 x 1 x 16 + 1 is again 33. At x 0.25 a straight line would give 0.25, so a value above
    // 0.4 can only come from the handles.
    EXPECT_EQ(ChannelOf(3, 0)->m_samples.size(), 33u);
    // The ease rises above the straight line early on.
    EXPECT_GT(ChannelOf(3, 0)->Evaluate(0.25f), 0.4f);
    // The built-in rows rely on the same distinction: animcurve_destroy refuses curve 0, which
    // came from the data file, but accepts one made by animcurve_create.
    EXPECT_TRUE(AnimCurve_Get(0)->m_fromDataFile);
}

TEST_F(AnimCurves, SamplesFollowTheirEdgeCases) {
    // Each row gives the points, the expected sample count, one evaluation and the first console
    // line. With no iterations a catmull-rom channel still gets its closing sample, 1 x 0 + 1 = 1,
    // so it evaluates to the last point's value, 1, at x 0.5. In the last row 2 x 2 x 0x40000000 +
    // 1 is 4294967297, which would wrap to 1 in 32 bits and pass under the limit, so the count has
    // to be made in a wider type.
    struct Row {
        const char* name;
        int32_t type, iterations;
        std::vector<std::pair<float, float>> points;
        size_t samples;
        float x, value;  // an evaluation
        const char* line;
    } rows[] = {
        {"no point", 0, 16, {}, 0, 0.5f, 0.0f, ""},
        {"one point", 0, 16, {{0.3f, 4}}, 1, 0.9f, 4.0f, ""},
        {"catmull-rom of one point", 1, 16, {{0, 1}}, 0, 0.5f, 0.0f,
         "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required"},
        {"bezier of one point", 2, 16, {{0, 1}}, 0, 0.5f, 0.0f,
         "Cannot evaluate bezier animation curve, a minimum of 2 points is required"},
        {"catmull-rom without iterations", 1, 0, {{0, 0}, {1, 1}}, 1, 0.5f, 1.0f, ""},
        {"type 7 samples as linear", 7, 16, {{0, 0}, {1, 2}}, 2, 0.5f, 1.0f, ""},
        // Values within a span below 1 are shifted only: the line stays straight.
        {"catmull-rom of a small span", 1, 4, {{0, 5.0f}, {1, 5.5f}}, 5, 0.5f, 5.25f, ""},
        // Coincident points give knots 0.1 apart, not 0: values stay finite.
        {"coincident points", 1, 4, {{0, 0}, {0, 0}, {1, 1}}, 9, 0.0f, 0.0f, ""},
        // (n - 1) x iterations would overflow 32 bits: no samples, one line.
        {"too many samples", 2, 0x40000000, {{0, 0}, {1, 1}, {2, 2}}, 0, 0.5f, 0.0f,
         "Animation curve channel needs 4294967297 samples (more than 1048576) and is left without any"},
    };
    for (const Row& r : rows) {
        auto* channel = new AnimationCurveChannel();
        // These channels and points belong to no curve in the table, so freeing the curves would
        // not reach them. Each is handed to values as soon as it is made.
        values.objects.push_back(channel);
        channel->m_type = r.type;
        channel->m_iterations = r.iterations;
        std::vector<CurvePoint*> points;
        for (const auto& [x, v] : r.points) {
            auto* point = new CurvePoint();
            values.objects.push_back(point);
            point->m_x = x;
            point->m_value = v;
            points.push_back(point);
        }
        // Setting the points does not sample them; that waits for the next evaluation. Type and
        // iterations are therefore in place well before they are used.
        channel->SetPoints(points);
        // Cleared right before the evaluation, so a captured line belongs to this row and comes
        // from sampling.
        g_lines.clear();
        // This must come before the checks on m_samples, because the evaluation is what fills
        // them.
        EXPECT_NEAR(channel->Evaluate(r.x), r.value, 1e-4) << r.name;
        EXPECT_EQ(channel->m_samples.size(), r.samples) << r.name;
        EXPECT_EQ(g_lines.empty() ? "" : g_lines[0], r.line) << r.name;
        // One evaluation could miss a bad sample elsewhere in the list. Equal knots would mean a
        // division by zero, and the resulting NaN or infinity might sit at an x the row never asks
        // for.
        for (const auto& s : channel->m_samples) EXPECT_TRUE(std::isfinite(s.y)) << r.name;
    }
}

TEST_F(AnimCurves, BuiltinsAnswerAndRefuseAsRows) {
    // Stops the test at once on failure, since the rows are built from pointers into the loaded
    // curves.
    ASSERT_EQ(Load(CurveGame()), "");
    AnimationCurve* lin = AnimCurve_Get(0);
    // The rows run in order against one shared table, and some depend on earlier ones: the curve
    // made by animcurve_create takes slot 1, is seen to exist, is destroyed and is seen gone.
    // Moving or removing one of them changes the results of the others. A missing curve also has
    // two answers: animcurve_get_channel returns -1 for it, while animcurve_get_channel_index
    // raises an error.
    struct Row {
        const char* call;
        std::vector<A> args;
        const char* result;
    } rows[] = {
        {"animcurve_get", {}, "error: animcurve_get() - requires a curve ID"},
        {"animcurve_get", {0}, "AnimationCurve"},
        {"animcurve_get", {1}, "error: animcurve_get() - specified curve not valid"},
        {"animcurve_get", {Obj(lin->m_channels[0])}, "error: animcurve_get() - specified curve not valid"},
        {"animcurve_get_channel", {0}, "error: animcurve_get_channel() - wrong number of arguments"},
        {"animcurve_get_channel", {Obj(lin->m_channels[0]), 0},
         "error: animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)"},
        {"animcurve_get_channel", {0, "b"}, "AnimationCurveChannel"},
        {"animcurve_get_channel", {0, "zz"}, "-1"},
        {"animcurve_get_channel", {1, 0}, "-1"},
        {"animcurve_get_channel", {0, 2}, "error: animcurve_get_channel() - specified channel index out of range"},
        {"animcurve_get_channel_index", {0, "b"}, "1"},
        {"animcurve_get_channel_index", {0, "zz"}, "-1"},
        {"animcurve_get_channel_index", {0, 1}, "error: animcurve_get_channel() - second parameter must be channel name"},
        {"animcurve_get_channel_index", {1, "b"}, "error: animcurve_get() - specified curve not valid"},
        {"animcurve_get_channel_index", {0}, "error: animcurve_get_channel_index() - wrong number of arguments"},
        {"animcurve_channel_evaluate", {Obj(lin->m_channels[0]), 0.25}, "2.5"},
        {"animcurve_channel_evaluate", {Obj(lin), 0.25},
         "error: animcurvechannel_evaluate() - first parameter is not valid animation curve channel"},
        {"animcurve_channel_evaluate", {0}, "error: animcurvechannel_evaluate() - wrong number of arguments"},
        {"animcurve_exists", {0}, "1"},
        {"animcurve_exists", {1}, "0"},
        {"animcurve_exists", {99}, "0"},
        {"animcurve_exists", {Obj(lin)}, "1"},
        {"animcurve_exists", {}, "error: animcurve_exists() - requires an animcurve ID or struct"},
        {"animcurve_destroy", {0}, "error: animcurve_destroy() - can't delete a curve created in the IDE"},
        {"animcurve_destroy", {1}, "error: animcurve_destroy() - specified curve not valid"},
        {"animcurve_create", {}, "AnimationCurve"},  // into free slot 1
        {"animcurve_exists", {1}, "1"},
        {"animcurve_destroy", {1}, "-1"},
        {"animcurve_exists", {1}, "0"},
        {"animcurve_channel_new", {}, "AnimationCurveChannel"},
        {"animcurve_point_new", {}, "CurvePoint"},
        {"sequence_exists", {0}, "0"},
        {"sequence_get", {0}, "error: sequence_get argument 1 invalid reference to (sequence) - requested 0 max is 0"},
        {"sequence_track_new", {12}, "error: Unsupported track type"},
        {"sequence_get_objects", {0},
         "error: sequence_get_objects argument 1 invalid reference to (sequence) - requested 0 max is 0"},
    };
    for (const Row& r : rows) EXPECT_EQ(Run(r.call, r.args), r.result) << r.call;
    // After the middle curve goes, every remaining curve is still listed.
    std::vector<int32_t> ids;
    // Creating and destroying in slot 1 must leave the list as it was after loading: the slot is
    // skipped again and curves 2 to 4 keep their ids.
    AnimCurve_GetIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3, 4}));
}

// The curve and sequence tables read from the data file take the capacity
// doubling from 1 gives: an index past the last entry but inside that
// capacity is an empty slot, not a reference out of range.
TEST_F(AnimCurves, LoadedTablesBoundTheirArgumentsByTheDoubledCapacity) {
    // Capacity doubles from 1 until it holds the count: 1 stays 1, 3 and 4 give 4, and 5 gives 8.
    // So with 3 entries index 3 is an empty slot and reports "not valid", while index 4 is out of
    // range and the message names 4, the capacity, as its maximum. The counts 1 and 4 fill their
    // tables exactly and have no empty slot to hit.
    const struct {
        size_t count;
        int32_t index;
        const char* curve;
        const char* sequence;
    } rows[] = {
        {1, 0, "AnimationCurve", "Sequence"},
        {1, 1, "error: animcurve_get argument 1 invalid reference to (animcurve) - requested 1 max is 1",
         "error: sequence_get argument 1 invalid reference to (sequence) - requested 1 max is 1"},
        {3, 3, "error: animcurve_get() - specified curve not valid", "error: sequence_get() - specified sequence not valid"},
        {3, 4, "error: animcurve_get argument 1 invalid reference to (animcurve) - requested 4 max is 4",
         "error: sequence_get argument 1 invalid reference to (sequence) - requested 4 max is 4"},
        {4, 3, "AnimationCurve", "Sequence"},
        {4, 4, "error: animcurve_get argument 1 invalid reference to (animcurve) - requested 4 max is 4",
         "error: sequence_get argument 1 invalid reference to (sequence) - requested 4 max is 4"},
        {5, 7, "error: animcurve_get() - specified curve not valid", "error: sequence_get() - specified sequence not valid"},
        {5, 8, "error: animcurve_get argument 1 invalid reference to (animcurve) - requested 8 max is 8",
         "error: sequence_get argument 1 invalid reference to (sequence) - requested 8 max is 8"},
    };
    for (const auto& r : rows) {
        Pack::Game game;
        game.curves.assign(r.count, {true, "c", {Channel("a", 0, {{0, 0}, {1, 1}})}});
        // Default sequences are enough here, because only the size of the table and the presence
        // of an entry are tested.
        game.sequences.resize(r.count);
        ASSERT_EQ(Load(game), "");
        // Load reads only the curve chunk, so the sequence chunk of the same image is located and
        // read here. Its offset is looked up again on each pass because the bytes are rewritten
        // with every game.
        const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::SEQN);
        ASSERT_TRUE(Sequence_Load(image->data() + body, formtest::ReadU32(bytes, body - 4), image->data()));
        EXPECT_EQ(Run("animcurve_get", {r.index}), r.curve) << r.count << " curves, index " << r.index;
        EXPECT_EQ(Run("sequence_get", {r.index}), r.sequence) << r.count << " sequences, index " << r.index;
        // TearDown frees the curves but not the sequences, so each pass has to free its own, the
        // last one included.
        SequenceAssets::FreeAll();
    }
}

TEST_F(AnimCurves, PropertiesReadWriteAndRefuseAsRows) {
    ASSERT_EQ(Load(CurveGame()), "");
    AnimationCurve* curve = AnimCurve_Get(0);
    AnimationCurveChannel* channel = curve->m_channels[0];
    // The point at x 1 with value 10, which the posx and value rows expect to find before any
    // write.
    CurvePoint* point = channel->m_points[1];
    // A channel outside any curve can have its points emptied and its type changed without
    // altering the loaded curves that the other rows read.
    auto* loose = new AnimationCurveChannel();
    values.objects.push_back(loose);
    // Rows share their objects, so a write is checked by the read that follows it. Writing the
    // number 5 to name reads back as the string '5'. A refused write must leave the property
    // whole: after an array whose second entry is not a point, the channel still has its 2 points,
    // even though the first entry was valid.
    struct Row {
        CObjectBase* object;
        const char* name;
        bool write;
        A value;
        int32_t index;
        const char* result;  // of the read, or the write's error
    } rows[] = {
        {curve, "name", false, {}, ARRAY_INDEX_WHOLE, "'Lin'"},
        {curve, "name", true, A(5), ARRAY_INDEX_WHOLE, ""},
        {curve, "name", false, {}, ARRAY_INDEX_WHOLE, "'5'"},
        {curve, "name", false, {}, 0, "error: trying to index a property which is not an array"},
        {curve, "channels", false, {}, ARRAY_INDEX_WHOLE, "array of 2"},
        {curve, "channels", false, {}, 1, "AnimationCurveChannel"},
        {curve, "channels", false, {}, 2, "error: Trying to access entry 2 in an array with 2 elements"},
        {curve, "channels", true, A::Arr({}), 0, "error: Can't currently set an individual element of the channels property"},
        {curve, "channels", true, A::Arr({A(1)}), ARRAY_INDEX_WHOLE,
         "error: Entry 0 in array passed to channels property is not an animation curve channel"},
        {curve, "channels", true, A(3), ARRAY_INDEX_WHOLE, ""},  // not an array: nothing happens
        {curve, "channels", false, {}, ARRAY_INDEX_WHOLE, "array of 2"},
        {channel, "name", false, {}, ARRAY_INDEX_WHOLE, "'a'"},
        {channel, "type", false, {}, ARRAY_INDEX_WHOLE, "0"},
        {channel, "iterations", false, {}, ARRAY_INDEX_WHOLE, "16"},
        {channel, "iterations", true, A(3), 0, "error: trying to index a property which is not an array"},
        {channel, "points", false, {}, ARRAY_INDEX_WHOLE, "array of 2"},
        {channel, "points", false, {}, 0, "CurvePoint"},
        {channel, "points", true, A::Arr({}), 0, "error: Can't currently set an individual element of the points property"},
        {channel, "points", true, A::Arr({Obj(point), A(5)}), ARRAY_INDEX_WHOLE,
         "error: Entry 1 in array passed to points property is not a point"},
        {channel, "points", false, {}, ARRAY_INDEX_WHOLE, "array of 2"},
        {point, "posx", false, {}, ARRAY_INDEX_WHOLE, "1"},
        {point, "value", false, {}, ARRAY_INDEX_WHOLE, "10"},
        {point, "value", true, A(1.1), ARRAY_INDEX_WHOLE, ""},
        {point, "value", false, {}, ARRAY_INDEX_WHOLE, "1.1"},  // stored as float32
        {point, "posx", false, {}, 0, "error: trying to index a property which is not an array"},
        {loose, "points", true, A::Arr({}), ARRAY_INDEX_WHOLE, ""},
        {loose, "points", false, {}, 0, "error: Trying to access entry 0 in an array with 0 elements"},
        {loose, "type", true, A(7), ARRAY_INDEX_WHOLE, ""},
        {loose, "type", false, {}, ARRAY_INDEX_WHOLE, "7"},
    };
    for (const Row& r : rows) {
        const std::string got = r.write ? Set(r.object, r.name, r.value, r.index) : Get(r.object, r.name, r.index);
        const std::string want = r.result;
        // The value is stored as a float32, and 1.1 widened back to a double is about 1.10000002.
        // The expected text is therefore made by sending the same rounded number through Show,
        // instead of relying on how many digits it prints.
        if (want == "1.1")
            EXPECT_EQ(got, fntest::Show(testvalues::rv::Real(static_cast<float>(1.1)))) << r.name;
        else
            EXPECT_EQ(got, want) << r.name;
    }
    // An emptied channel evaluates to 0.
    EXPECT_FLOAT_EQ(loose->Evaluate(0.5f), 0.0f);
}

TEST_F(AnimCurves, AChangedPointRebuildsAtTheNextEvaluationAndNothingElseDoes) {
    ASSERT_EQ(Load(CurveGame()), "");
    AnimationCurveChannel* channel = ChannelOf(0, 0);
    // The first evaluation builds the samples, so the rebuild count is taken after it and serves
    // as the baseline.
    EXPECT_FLOAT_EQ(channel->Evaluate(0.5f), 5.0f);
    const int64_t built = channel->m_rebuilds;
    for (int i = 0; i < 3; ++i) channel->Evaluate(0.5f);
    // Touching a point of "Cat" must not make this channel stale. A single change flag shared by
    // all channels would fail here.
    ChannelOf(2, 0)->m_points[1]->Touch();  // another curve changed
    channel->Evaluate(0.5f);
    EXPECT_EQ(channel->m_rebuilds, built);
    // posx of the last point moves from 1 to 2: the next evaluation rebuilds.
    EXPECT_EQ(Set(channel->m_points[1], "posx", A(2)), "");
    // The write itself only marks the channel as changed; the count must not move until something
    // is evaluated.
    EXPECT_EQ(channel->m_rebuilds, built);
    // The line now runs from (0, 0) to (2, 10), so x 1 gives 5. The old samples would still give
    // 10, which makes this a check that the new ones are in use.
    EXPECT_FLOAT_EQ(channel->Evaluate(1.0f), 5.0f);
    EXPECT_EQ(channel->m_rebuilds, built + 1);
    channel->Evaluate(0.5f);
    // The rebuild must also clear the changed state, or every later evaluation would sample again.
    EXPECT_EQ(channel->m_rebuilds, built + 1);
}

TEST_F(AnimCurves, DamagedChunksFailWithOneMessageNamingTheCurve) {
    namespace R = FormLayout::AnimCurveRecord;
    using Damage = std::function<void(std::vector<uint8_t>&, uint32_t)>;
    // The chunk holds a table of 4-byte entries, one per position, each giving where its record
    // starts counted from the beginning of the file. That is why the result indexes the whole byte
    // buffer and is not added to body.
    auto recordOf = [](std::vector<uint8_t>& b, uint32_t body, uint32_t i) {
        return formtest::ReadU32(b, body + R::Offsets + 4 * i);
    };
    // Each row overwrites a single 32-bit field in an otherwise good file, so the message can only
    // come from that field. The counts reappear in the text as unsigned decimals: 0x0FFFFFFF as
    // 268435455 and 0xFFFFFFFF as 4294967295, not -1.
    struct Row {
        const char* name;
        Damage damage;
        const char* error;
    } rows[] = {
        {"count past the chunk", [](auto& b, uint32_t body) { formtest::WriteU32(b, body + R::Count, 0x10000000); },
         "Damaged game file: the animation curve count does not fit in its chunk"},
        {"record past the file", [&](auto& b, uint32_t body) { formtest::WriteU32(b, body + R::Offsets + 8, 0xFFFFFF00); },
         "Damaged game file: animation curve 2 lies outside the file"},
        {"name past the file",
         [&](auto& b, uint32_t body) { formtest::WriteU32(b, recordOf(b, body, 3) + R::CurveName, 0x7FFFFFFF); },
         "Damaged game file: the name of animation curve 3 lies outside the file"},
        {"channel count past the file",
         [&](auto& b, uint32_t body) { formtest::WriteU32(b, recordOf(b, body, 2) + R::CurveChannelCount, 0x0FFFFFFF); },
         "Damaged game file: animation curve 2 lists 268435455 channels, more than the file holds"},
        {"point count past the file",
         [&](auto& b, uint32_t body) {
             // A curve's channels follow its fixed-size header directly, so record + CurveSize is
             // the start of channel 0.
             formtest::WriteU32(b, recordOf(b, body, 0) + R::CurveSize + R::ChannelPointCount, 0xFFFFFFFF);
         },
         "Damaged game file: animation curve 0: channel 0 lists 4294967295 points, more than the file holds"},
        {"channel name past the file",
         [&](auto& b, uint32_t body) {
             formtest::WriteU32(b, recordOf(b, body, 3) + R::CurveSize + R::ChannelName, 0xFFFFFFF0);
         },
         "Damaged game file: animation curve 3: the name of channel 0 lies outside the file"},
    };
    for (const Row& r : rows) {
        const std::string error = Load(CurveGame(), r.damage);
        // Only the beginning of the message is compared, so further detail may follow it. A load
        // that wrongly succeeds returns "", which matches no row.
        EXPECT_EQ(error.substr(0, std::string(r.error).size()), r.error) << r.name;
        // Nothing was made from a damaged chunk.
        EXPECT_EQ(AnimCurveManager::Capacity(), 0) << r.name;
    }
}

TEST_F(AnimCurves, AnEmbeddedRecordIsReadAtItsCursorAndCheckedLikeTheChunk) {
    namespace R = FormLayout::AnimCurveRecord;
    // Loaded only to obtain a well-formed channel with its points, which is then copied behind a
    // hand-made header.
    ASSERT_EQ(Load(CurveGame()), "");
    // The channels of curve 2's record after an embedded header.
    const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::ACRV);
    const uint8_t* base = image->data();
    const uint32_t record = formtest::ReadU32(base + body + R::Offsets + 8);
    // The header starts as zeros and only its channel count is set. The copied range is one
    // channel header plus its three points, which must match that count exactly for the cursor
    // check below to hold.
    std::vector<uint8_t> embedded(R::EmbeddedSize, 0);
    formtest::WriteU32(embedded, R::EmbeddedChannelCount, 1);
    embedded.insert(embedded.end(), base + record + R::CurveSize, base + record + R::CurveSize + R::ChannelSize + 3 * R::PointSize);
    const uint8_t* cursor = embedded.data();
    AnimationCurve* curve = AnimCurve_ReadRecord(&cursor, embedded.data() + embedded.size(), false);
    ASSERT_NE(curve, nullptr);
    values.objects.push_back(curve);
    // The reader has to leave the cursor right after the last point, since whoever embeds a record
    // continues reading from there.
    EXPECT_EQ(cursor, embedded.data() + embedded.size());
    // An embedded curve is not entered in the table, so it has no index, and no table will free
    // it. The curve, its channel and each of its points are therefore handed to values one by one.
    EXPECT_EQ(curve->m_index, -1);
    EXPECT_FLOAT_EQ(curve->m_channels[0]->Evaluate(0.5f), 1.0f);
    values.objects.push_back(curve->m_channels[0]);
    for (CurvePoint* p : curve->m_channels[0]->m_points) values.objects.push_back(p);
    // One byte short: refused with its message.
    GameFile_ClearError();
    // The first read moved the cursor to the end, so it is set back before the second. The buffer
    // itself stays complete; only the end passed to the reader is one byte short, which cuts into
    // the last point.
    cursor = embedded.data();
    EXPECT_EQ(AnimCurve_ReadRecord(&cursor, embedded.data() + embedded.size() - 1, false), nullptr);
    EXPECT_NE(std::string(GameFile_GetError()).find("an embedded animation curve"), std::string::npos);
}

}  // namespace

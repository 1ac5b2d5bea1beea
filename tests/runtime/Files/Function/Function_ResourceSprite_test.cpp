// The sprite built-ins over real files and the real loader: sprite_add of a
// PNG strip from the save area, sprite_add_ext with its image-loaded events,
// argument readings (quiet, typed, strict), duplicating, masks, saving
// frames and strips, texture coordinates and the sprite description.
#include "Function/Function_Resource.h"

#include "../IO/FileAreaTest.h"
#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/JPEG_Main.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Instance/Instance_Object.h"
#include "Instance/Instance_Types.h"
#include "Room/Room_Types.h"
#include "JobManager.h"
#include "Pack_Image.h"
#include "Sequence/Sequence_Class.h"
#include "Base/Run_Async.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_TextureLoader.h"
#include "Support/Support_Data_StructuresMap.h"
#include "support/GLDevice.h"
#include "support/TestValues.h"
#include "Function/Function_GraphicsBuiltins.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Builtin = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);
using testvalues::rv::Number;
using testvalues::rv::Str;

// The type tag and the index share the 64-bit payload. Call::Sprite reads the index back through
// v32, so a reference built here and one returned by a built-in can be compared by index.
RValue SpriteRef(int32_t index) {
    RValue v{};
    v.v64 = RefType_Encode(REFTYPE_SPRITE, static_cast<uint32_t>(index));
    v.kind = KIND_REF;
    return v;
}

// Runs one built-in with null for both instances and keeps its outcome. The object owns the
// result, so arrays and structs reached through it must be read while the Call lives; a temporary
// Call is good for one expression. A QBZKCException becomes text in error, and an empty error
// means the built-in threw none.
struct Call {
    RValue result{};
    std::string error;
    Call(Builtin fn, std::vector<RValue> args) {
        // The result starts as undefined, so a built-in that writes nothing is told apart from one
        // that answers 0.
        result.kind = KIND_UNDEFINED;
        try {
            fn(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        } catch (const QBZKCException& e) {
            error = e.Message();
        }
    }
    ~Call() { RValue_Free(&result); }
    // -99 marks a result of the wrong kind. It differs from -1, which several built-ins here
    // return as a real answer, so a test expecting -1 also proves the kind.
    double Real() const { return KindOf(result) == KIND_NUMBER || KindOf(result) == KIND_BOOL ? result.val : -99; }
    // Accepts references alone: a failed sprite_add must still answer a reference holding -1,
    // since a plain number -1 would read as -99 here.
    int32_t Sprite() const { return KindOf(result) == KIND_REF ? result.v32 : -99; }
};

struct Event {
    std::string filename;
    double id, http, status;
};
// Async_ForEachPending takes a bare function, so Collect finds its destination through this
// pointer. It is set just around that call in RunRequests and is null otherwise.
std::vector<Event>* s_events = nullptr;
// Reads a number from an event map by name, with -99 for a missing key. The value's kind is not
// checked, so it suits numeric fields; Collect reads the filename separately for that reason.
double Field(CDS_Map* map, const char* name) {
    RValue key;
    RValue_InitString(&key, name);
    const CHashEntry* e = map->Find(&key);
    RValue_Free(&key);
    return e != nullptr ? e->m_value.val : -99;
}
// Turns a pending record into an Event. Records without event data, with a subtype other than 60,
// or whose map is gone are skipped, so the counts in the tests cover image-loaded events alone.
void Collect(HTTP_REQ_CONTEXT* record) {
    const auto* event = static_cast<const AsyncEventRecord*>(record->m_pUserData);
    if (event == nullptr || event->m_subtype != 60) return;
    CDS_Map* map = DS_MapGet(event->m_map);
    if (map == nullptr) return;
    RValue key;
    RValue_InitString(&key, "filename");
    const CHashEntry* f = map->Find(&key);
    RValue_Free(&key);
    // The filename is copied into a std::string, so the Event does not depend on the map once
    // RunRequests frees the pending records.
    s_events->push_back({f != nullptr && f->m_value.pRefString ? f->m_value.pRefString->m_text : "", Field(map, "id"),
                         Field(map, "http_status"), Field(map, "status")});
}

// Gives each test a GL device, temporary file areas, a running job manager and empty sprite and
// event tables. Sprite indices therefore start at 0, which many tests rely on.
class SpriteBuiltins : public GLDeviceTest, public filetest::FileAreaDirs {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        MakeArea();
        // The global manager is swapped for the fixture's own before the loader starts, so that
        // background reads and decodes run on threads that TearDown can stop.
        m_savedJobs = g_pJobManager;
        g_pJobManager = &m_jobs;
        m_jobs.Init();
        m_jobs.StartThreads();
        TextureLoadManager::Init();
        Sprite_Init();
        // Drops events left pending by earlier code, because RunRequests returns whatever is
        // pending and the tests check exact counts.
        Async_FreeAll();
    }
    void TearDown() override {
        // The loader is cleared while the workers still run, and the threads stop before the
        // global pointer is put back. The pointer must be restored because m_jobs dies with the
        // fixture.
        TextureLoadManager::Clear();
        Async_FreeAll();
        Sprite_Init();
        m_jobs.StopThreads();
        g_pJobManager = m_savedJobs;
        RemoveArea();
    }
    void PutFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read straight away by the built-in under test.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // Runs loader frames until no file request is left; the events posted.
    std::vector<Event> RunRequests() {
        // The loop is bounded: 3000 frames with a sleep of at least 1 ms give the workers three
        // seconds or more. A stuck request then shows up as a wrong event count instead of a hang.
        for (int frame = 0; frame < 3000 && TextureLoadManager::FileRequestCount(); ++frame) {
            TextureLoadManager::Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::vector<Event> events;
        s_events = &events;
        // Events are gathered before Async_FreeAll clears them. Clearing also keeps one step's
        // events out of the next call's list.
        Async_ForEachPending(&Collect);
        s_events = nullptr;
        Async_FreeAll();
        return events;
    }
    // A strip of three 10 x 8 frames: a 2 x 3 red block at (1 + 10i, 2 + i); frame 1 is empty.
    static Pack::Image Strip() {
        Pack::Image image(30, 8, 0);
        // Pixel words hold red in the low byte, so 0xFF0000FF is opaque red and 0xFF00FF00 opaque
        // green. The green block at x 23 lies in frame 2, which covers columns 20 to 29, so its
        // place inside the frame is (3, 4).
        image.FillRect(1, 2, 2, 3, 0xFF0000FFu);
        image.FillRect(23, 4, 2, 3, 0xFF00FF00u);
        return image;
    }

    JobManager m_jobs;
    JobManager* m_savedJobs = nullptr;
};

}  // namespace

TEST_F(SpriteBuiltins, SpriteAddReadsAStripFromTheSaveArea) {
    PutFile(save / "art" / "strip.png", Pack::EncodePNG(Strip()));
    Call missing(&F_SpriteAdd, {Str("art/none.png"), Number(3), Number(0), Number(0), Number(0), Number(0)});
    EXPECT_EQ(missing.Sprite(), -1);
    // A JPEG libjpeg gives up on (its frame header's length cut to 5): a
    // runtime error with libjpeg's text, and no slot left behind.
    std::vector<uint8_t> jpeg = Pack::EncodeJPEG(Pack::Image(8, 8, 0xFF2080E0u));
    // Starts after the two-byte start-of-image marker and looks for FF C0, the baseline frame
    // header. The bound keeps the two length bytes at sof + 2 and sof + 3 inside the data, and the
    // assertion below catches a header that was not found.
    size_t sof = 2;
    while (sof + 3 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) ++sof;
    ASSERT_LT(sof + 3, jpeg.size());
    // The length is big-endian, so 0 and 5 store 5. That is shorter than the header's fixed
    // fields, and libjpeg rejects it as a bad marker length.
    jpeg[sof + 2] = 0;
    jpeg[sof + 3] = 5;
    PutFile(save / "art" / "bad.jpg", jpeg);
    if (!Variable_NameMapExists()) Variable_InitTables(8, 8);  // errors are thrown from here on
    Call bad(&F_SpriteAdd, {Str("art/bad.jpg"), Number(1), Number(0), Number(0), Number(0), Number(0)});
    EXPECT_NE(bad.error.find("Bogus marker length"), std::string::npos) << bad.error;
    EXPECT_EQ(Sprite_TableSize(), 0);
    Call added(&F_SpriteAdd, {Str("art/strip.png"), Number(3), Number(0), Number(0), Number(4), Number(5)});
    ASSERT_EQ(added.Sprite(), 0);  // the failed addition left no slot behind
    EXPECT_STREQ(Sprite_GetName(0), "__newsprite0");
    EXPECT_EQ(Sprite_Find("__newsprite0"), 0);
    const CSprite* s = Sprite_Data(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_numb, 3);
    EXPECT_EQ(s->m_width, 10);
    EXPECT_EQ(s->m_height, 8);
    EXPECT_EQ(s->m_xOrigin, 4);
    // The box joins the frames' visible pixels and its edges are inclusive. The blocks sit at (1,
    // 2) and (3, 4) and are 2 wide and 3 high, so left is 1 and bottom is 4 + 3 - 1 = 6.
    EXPECT_EQ(s->m_bboxLeft, 1.0f);
    EXPECT_EQ(s->m_bboxBottom, 6.0f);
    EXPECT_EQ(Call(&F_SpriteGetNumber, {SpriteRef(0)}).Real(), 3);
    EXPECT_EQ(Call(&F_SpriteGetYOffset, {SpriteRef(0)}).Real(), 5);

    // The frames save back as PNG files at their own sizes, and as a strip.
    Call(&F_SpriteSave, {SpriteRef(0), Number(2), Str("out/frame2.png")});
    Call(&F_SpriteSaveStrip, {SpriteRef(0), Str("out/strip.png")});
    uint32_t size = 0;
    void* png = LoadSave_ReadSaveFile("out/frame2.png", &size);
    ASSERT_NE(png, nullptr);
    int32_t w = 0, h = 0;
    uint8_t* pixels = ReadPNG(png, size, &w, &h, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 10);
    // Row 4, column 3 of the saved 10-wide frame is the top left of the green block, which stood
    // at column 23 of the source strip.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(pixels)[4 * 10 + 3], 0xFF00FF00u);
    MM_FREE(pixels);
    MM_FREE(png);
    png = LoadSave_ReadSaveFile("out/strip.png", &size);
    ASSERT_NE(png, nullptr);
    pixels = ReadPNG(png, size, &w, &h, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(pixels)[2 * 30 + 1], 0xFF0000FFu);
    MM_FREE(pixels);
    MM_FREE(png);
    // 70 frames of 1000 x 1 make a strip 70000 wide, written whole.
    const int32_t wide = Sprite_AddEmpty();
    const std::vector<uint32_t> row(70000, 0xFF00FF00u);
    // 70000 columns over 70 frames give 1000 columns a frame. Saving has to join them again into
    // one row.
    ASSERT_TRUE(Sprite_Data(wide)->LoadFromPixels(reinterpret_cast<const uint8_t*>(row.data()), 70000, 1, 70, 0, false,
                                                  false, 0, 0, true));
    ASSERT_EQ(Sprite_Data(wide)->m_bitmapCount, 70);
    Call(&F_SpriteSaveStrip, {SpriteRef(wide), Str("out/wide.png")});
    png = LoadSave_ReadSaveFile("out/wide.png", &size);
    ASSERT_NE(png, nullptr);
    // Width and height end at byte 24: 8 of signature, 4 of chunk length, 4 of tag and 4 for each
    // size. This check keeps word(20) within the file.
    ASSERT_GT(size, 24u);
    // The header's width and height (big-endian words after the signature
    // and the IHDR tag); the decoders refuse images this wide.
    const auto* header = static_cast<const uint8_t*>(png);
    // The first three bytes are widened to unsigned before the shift, since a byte would otherwise
    // be promoted to signed int and a high one shifted by 24 would not fit.
    const auto word = [&](size_t at) {
        return uint32_t{header[at]} << 24 | uint32_t{header[at + 1]} << 16 | uint32_t{header[at + 2]} << 8 |
               header[at + 3];
    };
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header) + 12, 4), "IHDR");
    // 70000 does not fit in 16 bits; a width cut to 16 bits would read 70000 - 65536 = 4464.
    EXPECT_EQ(word(16), 70000u);
    EXPECT_EQ(word(20), 1u);
    MM_FREE(png);
    Sprite_Delete(wide);

    // Replacing keeps the index and name.
    PutFile(games / "one.png", Pack::EncodePNG(Pack::Image(6, 4, 0xFFFFFFFFu)));
    EXPECT_EQ(Call(&F_SpriteReplace, {SpriteRef(0), Str("one.png"), Number(1), Number(0), Number(0), Number(0),
                                      Number(0)})
                  .Sprite(),
              0);
    EXPECT_EQ(Sprite_Data(0)->m_width, 6);
    EXPECT_EQ(Sprite_Find("__newsprite0"), 0);
}

TEST_F(SpriteBuiltins, SpriteAddExtPostsItsEvents) {
    PutFile(save / "strip.png", Pack::EncodePNG(Strip()));
    PutFile(games / "bundled.png", Pack::EncodePNG(Strip()));
    // Sixty-four bytes of 7 carry no PNG signature, so the file is found and read but fails at
    // decoding.
    PutFile(save / "junk.png", std::vector<uint8_t>(64, 7));
    PutFile(save / "rig.json", std::vector<uint8_t>{'{', '}'});

    // Success from the save area: frames, the empty middle frame as 1 x 1, the box.
    Call ok(&F_SpriteAddExt, {Str("strip.png"), Number(3), Number(1), Number(2), Number(0)});
    ASSERT_GE(ok.Sprite(), 0);
    const int32_t index = ok.Sprite();
    EXPECT_EQ(Sprite_Data(index)->m_numb, 0);  // nothing until the event
    // An instance of the current room showing the sprite recomputes its box
    // once the frames arrive.
    CRoom room;
    auto* shower = new CInstance(100123, 0, false, 0.0f, 0.0f);
    shower->i_spriteindex = index;
    // The flag is cleared first, so finding it set after the requests have run shows that the
    // arrival of the frames marked the box for recomputing.
    shower->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    // The instance is linked by hand as the sole member of the active list, with first, last and
    // count kept in agreement.
    room.m_active.m_pFirst = room.m_active.m_pLast = shower;
    room.m_active.m_count = 1;
    CRoom* const savedRoom = Run_Room;
    Run_Room = &room;
    std::vector<Event> events = RunRequests();
    EXPECT_NE(shower->m_Instflags & INSTANCE_BBOX_DIRTY, 0u);
    Run_Room = savedRoom;
    // The list is emptied before the instance is deleted, so the local room holds no dangling
    // pointer when it goes out of scope.
    room.m_active.m_pFirst = room.m_active.m_pLast = nullptr;
    room.m_active.m_count = 0;
    delete shower;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 0);
    EXPECT_EQ(events[0].id, index);
    EXPECT_EQ(events[0].filename, "strip.png");
    const CSprite* s = Sprite_Data(index);
    ASSERT_EQ(s->m_numb, 3);
    EXPECT_EQ(s->m_width, 10);
    ASSERT_EQ(s->m_entryCount, 3);
    // Entries are cropped to the visible block: x is the place on the page and xOffset the place
    // inside the frame. Frame 2 has x 23 = 20 + 3 with xOffset 3, while the empty frame 1 keeps a
    // single pixel at its own start, column 10.
    EXPECT_EQ(s->m_ppEntries[0]->xOffset, 1);
    EXPECT_EQ(s->m_ppEntries[0]->width, 2);
    EXPECT_EQ(s->m_ppEntries[1]->width, 1);
    EXPECT_EQ(s->m_ppEntries[1]->x, 10);
    EXPECT_EQ(s->m_ppEntries[2]->x, 23);
    EXPECT_EQ(s->m_ppEntries[2]->xOffset, 3);
    EXPECT_EQ(s->m_bboxLeft, 1.0f);
    EXPECT_EQ(s->m_bboxRight, 4.0f);
    EXPECT_EQ(s->m_bboxTop, 2.0f);
    EXPECT_EQ(s->m_bboxBottom, 6.0f);
    EXPECT_TRUE(TextureEntry_IsKnown(s->m_ppEntries[2]));
    // It draws: frame 2's block from its cropped place on the page.
    GR_Clear(0xFF000000u, 0, 3, 1.0f);
    // The origin is (1, 2), so drawing at (101, 102) puts the frame's corner at (100, 100) and the
    // green block's corner at (103, 104).
    Sprite_Data(index)->DrawSimple(2, 101, 102);
    VertexBatch_Flush();
    // GL counts rows from the bottom, hence 479 minus the row: 479 - 104 = 375. The mask leaves
    // alpha out of the comparison.
    EXPECT_EQ(gltest::GLPixel(100 + 3, 479 - (100 + 4)) & 0xFFFFFF, 0x00FF00u);

    // From the bundle through a worker read, with the pixels prefetched.
    Call bundled(&F_SpriteAddExt, {Str("bundled.png"), Number(3), Number(0), Number(0), Number(1)});
    events = RunRequests();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 0);
    EXPECT_EQ(Sprite_Data(bundled.Sprite())->m_numb, 3);

    // Missing: -3 at once with id -1, and no sprite; a skeleton file without
    // its atlas: a sprite, then -4 when the background load finds no text.
    const int32_t before = Sprite_TableSize();
    EXPECT_EQ(Call(&F_SpriteAddExt, {Str("nowhere.png"), Number(1), Number(0), Number(0), Number(0)}).Sprite(), -1);
    // An unchanged table size shows that the missing file took no slot, unlike the skeleton file
    // below, which gets a sprite before its load fails.
    EXPECT_EQ(Sprite_TableSize(), before);
    EXPECT_GE(Call(&F_SpriteAddExt, {Str("rig.json"), Number(1), Number(0), Number(0), Number(0)}).Sprite(), 0);
    events = RunRequests();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, -3);
    EXPECT_EQ(events[0].id, -1);
    EXPECT_EQ(events[0].filename, "nowhere.png");
    EXPECT_EQ(events[1].status, -4);

    // Data that does not decode: -5.
    EXPECT_GE(Call(&F_SpriteAddExt, {Str("junk.png"), Number(1), Number(0), Number(0), Number(0)}).Sprite(), 0);
    events = RunRequests();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, -5);
    // More frames than the strip's 30 columns: status 0, every frame 0 wide
    // with an empty 1 x 1 entry at column 0, the box all 0. It draws and
    // collides in every way without reading outside what it has.
    Call narrow(&F_SpriteAddExt, {Str("strip.png"), Number(40), Number(0), Number(0), Number(0)});
    events = RunRequests();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 0);
    CSprite* thin = Sprite_Data(narrow.Sprite());
    ASSERT_EQ(thin->m_numb, 40);
    // Integer division gives 30 / 40 = 0 for the frame width, while the height stays that of the
    // strip.
    EXPECT_EQ(thin->m_width, 0);
    EXPECT_EQ(thin->m_height, 8);
    ASSERT_EQ(thin->m_entryCount, 40);
    for (int32_t i : {0, 39}) {
        const TPE* e = thin->m_ppEntries[i];
        EXPECT_EQ(e->x, 0) << i;
        EXPECT_EQ(e->width, 1) << i;
        EXPECT_EQ(e->targetWidth, 1) << i;
        EXPECT_EQ(e->frameWidth, 0) << i;
        EXPECT_EQ(e->frameHeight, 8) << i;
    }
    EXPECT_EQ(thin->m_bboxRight, 0.0f);
    EXPECT_EQ(thin->m_bboxBottom, 0.0f);
    // The values cover the first frame, a middle one, the last of the 40 and one past the end. The
    // draws have no expected picture; the step passes by completing.
    for (float f : {0.0f, 17.0f, 39.0f, 41.0f}) {
        thin->DrawSimple(f, 10, 10);
        thin->Draw(0xFFFFFF, f, 10, 10, 3, 2, 30, 1);
        thin->DrawStretched(0xFFFFFF, f, 10, 10, 20, 20, 1);
        thin->DrawPart(0xFFFFFF, f, 0, 0, 4, 4, 10, 10, 1, 1, 1);
        thin->DrawTiled(true, true, 0xFFFFFF, f, 0, 0, 1, 1, 0, 0, 64, 64, 1);
    }
    VertexBatch_Flush();
    const InstanceBBox none{0, 0, 0, 0}, near{0, 0, 4, 4};
    // The same collision calls run first with the sprite as loaded and then after
    // sprite_collision_mask has changed it, so the zero width meets both set-ups. Their answers
    // are not checked.
    for (bool precise : {false, true}) {
        if (precise)
            Call(&F_SpriteCollisionMask, {SpriteRef(narrow.Sprite()), Number(1), Number(0), Number(0), Number(0),
                                          Number(0), Number(0), Number(0), Number(0)});
        for (int32_t f : {0, 39}) {
            thin->CollisionPoint(f, 0, 0, 1, 1, 0, 0.5f, 0.5f);
            thin->CollisionPointInt(f, 0, 0, 0, 0, 1, 1, 0);
            thin->CollisionSprite(f, none, thin, f, none, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0);
            thin->CollisionRectangle(f, none, near, 0, 0, 2, 2, 45);
        }
    }

    // Deleted while decoding: -2.
    Call doomed(&F_SpriteAddExt, {Str("strip.png"), Number(3), Number(0), Number(0), Number(0)});
    ASSERT_GE(doomed.Sprite(), 0);
    // No loader frame has run since the request was made, so the sprite goes while its load is
    // pending. The request must still end in exactly one event.
    EXPECT_EQ(Call(&F_SpriteDelete, {SpriteRef(doomed.Sprite())}).Real(), 1);
    events = RunRequests();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, -2);
}

TEST_F(SpriteBuiltins, ArgumentReadingsDuplicatesMasksAndDescriptions) {
    PutFile(save / "strip.png", Pack::EncodePNG(Strip()));
    const int32_t index =
        Call(&F_SpriteAdd, {Str("strip.png"), Number(3), Number(0), Number(0), Number(0), Number(0)}).Sprite();
    ASSERT_EQ(index, 0);

    // Quiet, typed and strict readings.
    EXPECT_EQ(Call(&F_SpriteExists, {testvalues::rv::Bits(KIND_UNDEFINED, 0)}).Real(), 0);
    EXPECT_EQ(Call(&F_SpriteExists, {Number(0)}).Real(), 1);
    // The same bad index is answered in two ways: the width getter returns -1 without an error,
    // and the height getter throws. Scripts can see the difference, so the two must not be
    // unified.
    Call width(&F_SpriteGetWidth, {Number(9999)});
    EXPECT_EQ(width.Real(), -1);
    EXPECT_EQ(width.error, "");
    Call height(&F_SpriteGetHeight, {Number(9999)});
    EXPECT_NE(height.error.find("invalid reference"), std::string::npos) << height.error;
    EXPECT_EQ(Call(&F_SpriteDuplicate, {SpriteRef(9999)}).error.empty(), false);

    // Duplicates own their frames; the collision mask kinds on the copy.
    Call dup(&F_SpriteDuplicate, {SpriteRef(0)});
    const int32_t copy = dup.Sprite();
    ASSERT_EQ(copy, 1);
    CSprite* c = Sprite_Data(copy);
    EXPECT_EQ(c->m_bitmapCount, 3);
    // Kind 2 builds masks from a shape, not from the picture: pixel (5, 4) is set although frame
    // 0's block covers just x 1 to 2 and y 2 to 4, and the corner (0, 0) stays clear.
    Call(&F_SpriteCollisionMask, {SpriteRef(copy), Number(1), Number(1), Number(0), Number(0), Number(0), Number(0),
                                  Number(2), Number(0)});
    EXPECT_EQ(c->m_collisionKind, SPRITE_COLLISION_PRECISE);
    EXPECT_TRUE(c->TestMaskPixel(5, 4, c->GetMaskData(0)));
    EXPECT_FALSE(c->TestMaskPixel(0, 0, c->GetMaskData(0)));
    Call(&F_SpriteCollisionMask, {SpriteRef(copy), Number(0), Number(0), Number(0), Number(0), Number(0), Number(0),
                                  Number(1), Number(0)});
    EXPECT_EQ(c->m_collisionKind, SPRITE_COLLISION_BOX);
    // Going back to a box collision drops the masks, so code must not expect m_pMasks to outlive a
    // change of kind.
    EXPECT_EQ(c->m_pMasks, nullptr);

    // Offsets and boxes through the built-ins.
    Call(&F_SpriteSetOffset, {SpriteRef(copy), Number(3), Number(-2)});
    EXPECT_EQ(c->m_xOrigin, 3);
    // Moving the origin has to refresh the culling radius too, because it depends on the frame
    // size and the origin; a stale one would cull by the old position.
    EXPECT_EQ(c->m_cullRadius, Sprite_BoundingRadius(10, 8, 3, -2));
    Call(&F_SpriteSetBBoxMode, {SpriteRef(copy), Number(2)});
    // The last of the four values is the bottom edge, which is what the getter below returns.
    Call(&F_SpriteSetBBox, {SpriteRef(copy), Number(1), Number(2), Number(3), Number(4)});
    EXPECT_EQ(Call(&F_SpriteGetBBoxBottom, {SpriteRef(copy)}).Real(), 4);

    // Assigning and merging: the kind and existence checks first.
    EXPECT_EQ(Call(&F_SpriteAssign, {SpriteRef(copy), Number(9999)}).error.empty(), false);
    Call(&F_SpriteMerge, {SpriteRef(copy), SpriteRef(0)});
    // Merging appends the source's 3 frames to the copy's 3. Sprite 0 keeps its own, as the
    // description further down still lists 3.
    EXPECT_EQ(c->m_numb, 6);

    // Texture coordinates and the description.
    Call uvs(&F_SpriteGetUVs, {SpriteRef(0), Number(0)});
    ASSERT_EQ(KindOf(uvs.result), KIND_ARRAY);
    EXPECT_EQ(uvs.result.pArray->m_length, 8);
    EXPECT_DOUBLE_EQ(uvs.result.pArray->m_pArray[2].val, 1.0);  // the frame's own texture, 10 wide
    Call info(&F_SpriteGetInfo, {SpriteRef(0)});
    ASSERT_EQ(KindOf(info.result), KIND_OBJECT);
    RValue* frames = info.result.pObj->FindVariable("frames");
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(KindOf(*frames), KIND_ARRAY);
    EXPECT_EQ(frames->pArray->m_length, 3);
    EXPECT_EQ(info.result.pObj->FindVariable("num_subimages")->val, 3);
    EXPECT_EQ(KindOf(*info.result.pObj->FindVariable("messages")), KIND_UNDEFINED);
    Call texture(&F_SpriteGetTexture, {SpriteRef(0), Number(4)});
    ASSERT_EQ(KindOf(texture.result), KIND_PTR);
    // Frame 4 of 3 wraps to 4 - 3 = 1. The pointer handed out is the sprite's own entry, not a
    // copy.
    EXPECT_EQ(texture.result.ptr, Sprite_Data(0)->m_ppEntries[1]);

    // A sprite of the data file has no bitmaps to save.
    Call(&F_SpriteSave, {SpriteRef(0), Number(9), Str("none.png")});
    // Frame 9 of this three-frame sprite writes no file: saving does not wrap the frame number as
    // the texture lookup above does.
    EXPECT_FALSE(LoadSave_SaveFileExists("none.png"));
}

TEST_F(SpriteBuiltins, PrefetchFlushAndSpeed) {
    PutFile(save / "strip.png", Pack::EncodePNG(Strip()));
    const int32_t index =
        Call(&F_SpriteAdd, {Str("strip.png"), Number(3), Number(0), Number(0), Number(0), Number(0)}).Sprite();
    ASSERT_EQ(index, 0);
    std::string log;
    // The hook is a lambda without captures, so it reaches the local log through a static pointer,
    // which is set anew on each run.
    static std::string* s_capture = nullptr;
    s_capture = &log;
    ConsoleOutputHook = [](const char* text) { *s_capture += text; };
    EXPECT_EQ(Call(&F_SpritePrefetch, {SpriteRef(0)}).Real(), 0);
    // Prefetching gives the last frame's texture a GL name, and the flush below takes it away
    // again while the texture slot itself stays in use.
    EXPECT_NE(Texture_GetIfUsed(Sprite_Data(0)->m_pTextures[2])->texture->glTexture, kNoGLName);
    EXPECT_EQ(Call(&F_SpriteFlush, {SpriteRef(0)}).Real(), 0);
    EXPECT_EQ(Texture_GetIfUsed(Sprite_Data(0)->m_pTextures[2])->texture->glTexture, kNoGLName);
    EXPECT_EQ(Call(&F_SpritePrefetch, {Number(77)}).Real(), 0);
    EXPECT_EQ(Call(&F_SpritePrefetchMulti, {Number(0)}).Real(), -1);
    Call(&F_SpriteSetSpeed, {SpriteRef(0), Number(12), Number(1)});
    EXPECT_EQ(Call(&F_SpriteGetSpeed, {SpriteRef(0)}).Real(), 12);
    EXPECT_EQ(Call(&F_SpriteGetSpeedType, {SpriteRef(0)}).Real(), 1);
    EXPECT_EQ(Call(&F_SpriteGetSpeed, {Number(77)}).Real(), -1);
    // A sprite that plays through its own sequence: the speed is the sequence's.
    auto* sequence = new CSequence();
    // The sequence is made a garbage collection root before the sprite points to it, so a
    // collection during the test cannot free it.
    GC_AddRoot(sequence);
    Sprite_Data(0)->m_pSequence = sequence;
    Call(&F_SpriteSetSpeed, {SpriteRef(0), Number(24), Number(0)});
    EXPECT_EQ(sequence->m_playbackSpeed, 24);
    EXPECT_EQ(sequence->m_playbackSpeedType, 0);
    // The fields are changed behind the built-ins' back, so reading 5 and 1 proves that the
    // getters ask the sequence and not the 12 stored on the sprite earlier.
    sequence->m_playbackSpeed = 5;
    sequence->m_playbackSpeedType = 1;
    EXPECT_EQ(Call(&F_SpriteGetSpeed, {SpriteRef(0)}).Real(), 5);
    EXPECT_EQ(Call(&F_SpriteGetSpeedType, {SpriteRef(0)}).Real(), 1);
    // The hook writes into a local string, so it must be removed before the test returns.
    ConsoleOutputHook = nullptr;
    // The whole log is compared, so an extra message fails too. The third line comes from the
    // speed getter for sprite 77, whose text has no function name in front.
    EXPECT_EQ(log,
              "sprite_prefetch: Sprite id 77 not found\n"
              "sprite_prefetch_multi: parameter should be array of sprite indices\n"
              "Sprite id 77 not found\n");
}

TEST_F(SpriteBuiltins, CacheSizesAndPageEntriesAnswerZero) {
    PutFile(save / "strip.png", Pack::EncodePNG(Strip()));
    ASSERT_EQ(Call(&F_SpriteAdd, {Str("strip.png"), Number(3), Number(0), Number(0), Number(0), Number(0)}).Sprite(), 0);
    EXPECT_EQ(Call(&F_SpriteSetCacheSize, {SpriteRef(0), Number(4)}).Real(), 0);
    EXPECT_EQ(Call(&F_SpriteSetCacheSizeExt, {SpriteRef(0), Number(4), Number(1)}).Real(), 0);
    EXPECT_EQ(Call(&F_FontSetCacheSize, {Number(0), Number(4)}).Real(), 0);
    Call tpe(&F_SpriteGetTpe, {SpriteRef(0), Number(1)});
    EXPECT_EQ(tpe.Real(), 0);
    EXPECT_EQ(tpe.error, "");
    // Argument numbers in these messages count from 0: the frame is the second argument and is
    // reported as argument 1. A string is refused even when it spells a number.
    EXPECT_NE(Call(&F_SpriteGetTpe, {SpriteRef(0), Str("1")}).error.find("sprite_get_tpe argument 1 should be a Real!"),
              std::string::npos);
    EXPECT_NE(Call(&F_SpriteGetTpe, {SpriteRef(9999), Number(0)}).error.find("invalid reference"), std::string::npos);
}

TEST_F(SpriteBuiltins, SurfaceRectanglesBecomeFrames) {
    const int32_t surface = Surface_Create(8, 8, -1, 6);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    GR_Clear(0xFF336699u, 0, 3, 1.0f);  // red 0x99, green 0x66, blue 0x33, opaque
    // Drawing goes back to the previous target before the surface is read as a source.
    ASSERT_TRUE(Surface_ResetTarget());
    RValue ref{};
    ref.v64 = RefType_Encode(REFTYPE_SURFACE, static_cast<uint32_t>(surface));
    ref.kind = KIND_REF;

    // A 4 x 3 rectangle inside, alpha kept, origin (1, 2).
    const int32_t index = Call(&F_SpriteCreateFromSurface, {ref, Number(1), Number(1), Number(4), Number(3), Number(0),
                                                            Number(0), Number(1), Number(2)})
                              .Sprite();
    ASSERT_GE(index, 0);
    CSprite* sprite = Sprite_Data(index);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_width, 4);
    EXPECT_EQ(sprite->m_height, 3);
    EXPECT_EQ(sprite->m_xOrigin, 1);
    EXPECT_EQ(sprite->m_yOrigin, 2);
    ASSERT_EQ(sprite->m_bitmapCount, 1);
    const uint8_t* p = sprite->m_ppBitmaps[0]->m_pixels;
    // Pixels lie in memory as red, green, blue, alpha, so the clear colour 0xFF336699 reads as the
    // bytes 99 66 33 FF.
    EXPECT_EQ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3], 0x996633FF);

    // A rectangle over the surface's edge adds a frame that is clear outside it.
    Call(&F_SpriteAddFromSurface,
         {SpriteRef(index), ref, Number(6), Number(6), Number(4), Number(3), Number(0), Number(0)});
    // The same sprite object is extended in place, so the pointer taken before the call still
    // serves. The new frame covers x 6 to 9 and y 6 to 8, of which the 8 x 8 surface fills just
    // the 2 x 2 corner at (6, 6).
    ASSERT_EQ(sprite->m_bitmapCount, 2);
    EXPECT_EQ(sprite->m_numb, 2);
    const CBitmap32* edge = sprite->m_ppBitmaps[1];
    EXPECT_EQ(edge->m_pixels[3], 0xFF);                       // (6, 6) is on the surface
    EXPECT_EQ(edge->m_pixels[(1 * edge->m_width + 2) * 4 + 3], 0);  // (8, 7) is not
    Surface_Free(surface, true);
}

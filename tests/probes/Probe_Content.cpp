// The probe games built by hand: the input, network, drawing, text and scene probes
// (the others have files of their own), and the objects' event tables from
// the registrations.
#include "Probe_Content.h"

#include "Game_Content.h"
#include "Pack_Content.h"
#include "Pack_Image.h"
#include "Pack_Sprite.h"

// Fills a Pack::Game in memory with the content of one small test game per Probe_Add function.
// Each of them sets the header, replaces the object list, appends one room and makes room 0 the
// whole room order, so the game passed in must not hold a room yet. Objects, sprites, page entries
// and emitters refer to each other by position in their lists, so the order in which they are
// added is part of the content. ProbeObject ties an object to its code: it picks the registered
// events by the object's name, which must therefore match the name used in the registrations.
Pack::Object ProbeObject(const char* name, int32_t sprite) {
    Pack::Object object;
    object.name = name;
    object.sprite = sprite;
    object.events = Pack::EventsOf(Pack::RegisteredEvents(), name);
    return object;
}

namespace {

// A room with a background layer and one instance layer holding its instances.
Pack::Room MakeRoom(const char* name, std::vector<Pack::RoomInstance> instances, int32_t firstLayerId) {
    Pack::Room room;
    room.name = name;
    room.caption = name;
    room.width = 800;
    room.height = 480;
    room.speed = 60;
    Pack::RoomLayer background;
    background.name = "Background";
    // The background takes firstLayerId and the instance layer the id after it, so a caller that
    // adds a layer of its own must start at firstLayerId + 2.
    background.id = firstLayerId;
    background.type = 1;
    background.depth = 100;
    background.background.colour = 0xFF202830;
    Pack::RoomLayer layer;
    layer.name = "Instances";
    layer.id = firstLayerId + 1;
    layer.type = 2;
    layer.depth = 0;
    // The layer lists instances by id only, and the ids must be copied before the move on the next
    // line empties the vector.
    for (const Pack::RoomInstance& instance : instances) layer.instances.push_back(instance.id);
    room.instances = std::move(instances);
    // The instance layer is at index 0 and the background at index 1; the text and particle probes
    // recolour the background through layers[1].
    room.layers = {layer, background};
    return room;
}

}  // namespace

void Probe_AddInput(Pack::Game* game) {
    game->header.displayName = "Zentrik input probe";
    game->header.gameSpeed = 60.0f;
    game->objects = {ProbeObject("o_input_probe")};
    // The second argument of ProbePlace is the index in game->objects, here 0, the only object.
    game->rooms.push_back(MakeRoom("rm_probe", {ProbePlace(100001, 0, 0, 0)}, 1));
    game->header.roomOrder = {0};
    // Equals the highest instance id placed in the room; raise it together with any instance
    // added.
    game->header.lastInstanceId = 100001;
}

void Probe_AddNetwork(Pack::Game* game) {
    game->header.displayName = "Zentrik network probe";
    game->header.gameSpeed = 60.0f;
    game->objects = {ProbeObject("o_net_probe")};
    game->rooms.push_back(MakeRoom("rm_network_probe", {ProbePlace(100001, 0, 0, 0)}, 1));
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100001;
}

namespace {
// A 16 x 16 sprite of one colour (0xAABBGGRR) with its origin at the centre.
Pack::SpriteSource Square(const char* name, uint32_t colour) {
    Pack::SpriteSource source;
    source.name = name;
    source.frames.emplace_back(16, 16, colour);
    // Half of 16, so a square placed at (200, 60) is centred there and reaches from 192 to 208
    // across.
    source.xOrigin = source.yOrigin = 8;
    return source;
}
// Makes a 160 x 240 view shown at its own size, at portX in the window. The borders are half the
// view (80 of 160, 120 of 240), which leaves the followed object no free play: the view moves as
// soon as it does, except where the room's edge holds it. The follow argument is an object index,
// not an instance id.
Pack::RoomView FollowingView(int32_t portX, int32_t follow) {
    Pack::RoomView view;
    view.visible = true;
    view.viewWidth = 160;
    view.viewHeight = 240;
    view.portX = portX;
    view.portWidth = 160;
    view.portHeight = 240;
    view.borderH = 80;
    view.borderV = 120;
    view.follow = follow;
    return view;
}
}  // namespace

void Probe_AddDraw(Pack::Game* game) {
    game->header.displayName = "Zentrik drawing probe";
    game->header.gameSpeed = 60.0f;
    game->options.write = true;
    game->options.windowColour = 0xFF00FF;  // magenta where nothing covers the window
    // Or-ed in, so flags already set in the header stay.
    game->header.displayFlags |= 0x10;  // the application surface keeps its aspect ratio
    // AddSprites returns the index of the first sprite added and the others follow in list order,
    // which is what the + 1 and + 2 below rely on. Reordering the list swaps the colours.
    const int32_t green = Pack::AddSprites(game, {Square("s_probe_green", 0xFF00FF00u), Square("s_probe_blue", 0xFFFF0000u),
                                                 Square("s_probe_yellow", 0xFF00FFFFu)});
    const int32_t blue = green + 1, yellow = green + 2;

    game->objects = {ProbeObject("o_probe_controller"), ProbeObject("o_probe_mover", blue),
                     ProbeObject("o_probe_drawer")};

    Pack::Room room;
    room.name = "rm_draw_probe";
    room.width = 320;
    room.height = 240;
    room.speed = 60;
    room.colour = 0x0000FF;  // red
    room.showColour = true;
    room.enableViews = true;
    room.clearViewBackground = true;
    // Both views follow object 1, the mover, and their ports at 0 and 160 lie side by side,
    // together 320 wide like the room. The same scene is thus drawn twice.
    room.views = {FollowingView(0, 1), FollowingView(160, 1)};
    room.instances = {ProbePlace(100001, 0, 0, 0), ProbePlace(100002, 1, 150, 116), ProbePlace(100003, 2, 170, 150)};

    Pack::RoomLayer instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.type = 2;
    instances.depth = 0;
    // Must name the same ids as room.instances above.
    instances.instances = {100001, 100002, 100003};
    Pack::RoomLayer assets;
    assets.name = "Assets";
    assets.id = 2;
    assets.type = 3;
    assets.depth = 50;
    Pack::LayerSprite element;
    element.name = "probe_element";
    element.sprite = yellow;
    element.x = 200;
    element.y = 60;
    // The depths 0, 50 and 100 put the instances in front, this yellow square behind them and the
    // green background last.
    assets.sprites = {element};
    Pack::RoomLayer background;
    background.name = "Background";
    background.id = 3;
    background.type = 1;
    background.depth = 100;
    background.background.sprite = green;
    background.background.htiled = true;
    room.layers = {instances, assets, background};
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100003;
}

namespace {

// The text probe's page: blocks for the data-file font's glyphs and the
// sprite font's frames, white on transparent, with gaps between them.
void AddTextProbePage(Pack::Game* game) {
    // The clear pixels are white too, so that filtering at a block's edge changes only the alpha
    // and does not darken the colour.
    Pack::Image page(64, 32, 0x00FFFFFF);
    page.FillRect(2, 2, 8, 12, 0xFFFFFFFF);   // A
    page.FillRect(14, 2, 8, 12, 0xFFFFFFFF);  // V
    for (int32_t i = 0; i < 3; ++i) page.FillRect(30 + 10 * i, 2, 6, 12, 0xFFFFFFFF);
    Pack::Texture texture;
    texture.width = 64;
    texture.height = 32;
    texture.data = Pack::EncodePNG(page);
    game->textures.push_back(texture);
    Pack::PageEntry whole;
    whole.sourceWidth = whole.targetWidth = whole.frameWidth = 64;
    whole.sourceHeight = whole.targetHeight = whole.frameHeight = 32;
    whole.texturePage = 0;
    // Entry 0 is the whole page, used by the font; the loop below adds entries 1 to 3, the
    // sprite's frames. Both the font and the sprite name these numbers directly, so the lists of
    // textures and entries must be empty on entry.
    game->pageEntries.push_back(whole);
    for (int16_t i = 0; i < 3; ++i) {
        Pack::PageEntry frame;
        // Must match the blocks filled above: 30, 40 and 50, each 6 wide with a gap of 4.
        frame.sourceX = static_cast<int16_t>(30 + 10 * i);
        frame.sourceY = 2;
        frame.sourceWidth = frame.targetWidth = 6;
        frame.sourceHeight = frame.targetHeight = 12;
        // The 6 pixel block sits one pixel into an 8 pixel frame, leaving a clear column on each
        // side.
        frame.targetX = 1;
        frame.frameWidth = 8;
        frame.frameHeight = 12;
        frame.texturePage = 0;
        game->pageEntries.push_back(frame);
    }
}

}  // namespace

void Probe_AddText(Pack::Game* game) {
    game->header.displayName = "Zentrik text probe";
    game->header.gameSpeed = 60.0f;
    AddTextProbePage(game);
    Pack::Font blocks;
    blocks.name = "fnt_blocks";
    blocks.faceName = "Blocks";
    blocks.pageEntry = 0;
    Pack::FontGlyph space;
    space.ch = ' ';
    space.shift = 6;
    Pack::FontGlyph a;
    a.ch = 'A';
    // Glyph positions are pixels in the font's page entry; as that entry is the whole page, they
    // equal the coordinates given to FillRect.
    a.x = 2;
    a.y = 2;
    a.w = 8;
    a.h = 12;
    a.shift = 10;
    // Copied from A, so V shares its size, row and shift; only the character, column and kerning
    // differ.
    Pack::FontGlyph v = a;
    v.ch = 'V';
    v.x = 14;
    // Tightens the pair of V and A by 2 pixels: the advance of 10 becomes 8.
    v.kerning = {{'A', -2}};
    blocks.glyphs = {space, a, v};
    game->fonts = {blocks};
    Pack::Sprite glyphs;
    glyphs.name = "spr_glyphs";
    glyphs.width = 8;
    glyphs.height = 12;
    // The box edges are inclusive, hence width - 1 and, below, height - 1.
    glyphs.bboxRight = 7;
    glyphs.bboxBottom = 11;
    glyphs.frames = {1, 2, 3};
    game->sprites = {glyphs};
    game->objects = {ProbeObject("o_text_probe")};
    Pack::Room room = MakeRoom("rm_text", {ProbePlace(100001, 0, 0, 0)}, 1);
    // Opaque black behind the text, since the test that reads the captured frame expects glyph
    // edges to blend toward black.
    room.layers[1].background.colour = 0xFF000000;
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100001;
    Game_AddSDFShaders(game);
}

void Probe_AddScene(Pack::Game* game) {
    game->header.displayName = "Zentrik scene probe";
    game->header.gameSpeed = 60.0f;
    // The application surface starts at the header's window size: the room's.
    game->header.windowWidth = 320;
    game->header.windowHeight = 240;
    // The textured primitive's sprite: its left half dark red, its right half teal.
    Pack::SpriteSource halves;
    halves.name = "s_scene_halves";
    Pack::Image image(16, 16, 0xFF000080u);
    image.FillRect(8, 0, 8, 16, 0xFF808000u);
    halves.frames.push_back(image);
    Pack::AddSprites(game, {halves});
    game->objects = {ProbeObject("o_scene_probe")};
    Pack::Room room;
    room.name = "rm_scene";
    room.width = 320;
    room.height = 240;
    room.speed = 60;
    room.instances = {ProbePlace(100001, 0, 0, 0)};
    Pack::RoomLayer instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.type = 2;
    instances.instances = {100001};
    room.layers = {instances};
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100001;
}

void Probe_AddParticles(Pack::Game* game) {
    game->header.displayName = "Zentrik particle probe";
    game->header.gameSpeed = 60.0f;
    game->header.windowWidth = 320;
    game->header.windowHeight = 240;
    Pack::SpriteSource frames = Square("s_particle_frames", 0xFFFFFFFFu);
    frames.frames.emplace_back(16, 16, 0xFFFFFF00u);  // white, then cyan
    Pack::SpriteSource star;
    star.name = "s_star_replacement";
    star.frames.emplace_back(64, 64, 0xFFFF00FFu);  // magenta
    const int32_t first = Pack::AddSprites(game, {frames, star});
    // Binds the name to the star sprite's page entry. AddSprites must have run first, as it
    // creates that entry, and first + 1 is the star because it is second in the list.
    game->embeddedImages.push_back({"probe_pt_shape_star_image", game->sprites[first + 1].frames[0]});
    game->objects = {ProbeObject("o_particle_probe")};

    // A burst of one red square after a delay of 3 steps, and a stream of one
    // green square every 5 steps; both still, drawn by the asset layer.
    Pack::ParticleEmitterAsset burst;
    burst.name = "em_probe_burst";
    burst.mode = 1;
    burst.number = 1;
    burst.delayMin = burst.delayMax = 3;
    burst.centreX = 120;
    burst.centreY = 120;
    burst.particleShape = 2;
    burst.size[0] = burst.size[1] = burst.size[2] = burst.size[3] = 0.25f;
    burst.colours[0] = burst.colours[1] = burst.colours[2] = 0xFF0000FFu;
    // Long enough that the burst's particle, born after 3 steps, is still there some 1000 steps
    // later.
    burst.lifeMin = burst.lifeMax = 1000;
    // Copied after the burst is complete, so the stream keeps its count, shape, size, lifetime and
    // centreY; only what differs is set below.
    Pack::ParticleEmitterAsset stream = burst;
    stream.name = "em_probe_stream";
    stream.mode = 0;
    stream.delayMin = stream.delayMax = 0;
    stream.intervalMin = stream.intervalMax = 5;
    stream.centreX = 200;
    stream.colours[0] = stream.colours[1] = stream.colours[2] = 0xFF00FF00u;
    game->particleEmitters = {burst, stream};
    // The last list holds indexes into particleEmitters: 0 is the burst, 1 the stream.
    game->particleSystems.push_back({"ps_probe", 0, 0, 0, false, {0, 1}});

    Pack::Room room = MakeRoom("rm_particle_probe", {ProbePlace(100001, 0, 0, 0)}, 1);
    // Replaces the 800 x 480 that MakeRoom sets, to match the window size in the header.
    room.width = 320;
    room.height = 240;
    room.colour = 0x000000;
    room.showColour = true;
    // Has to come before the insert below, which moves the background from index 1 to index 2.
    room.layers[1].background.colour = 0xFF000000u;  // black
    Pack::RoomLayer assets;
    assets.name = "Assets";
    // MakeRoom, called with 1, has used the ids 1 and 2.
    assets.id = 3;
    assets.type = 3;
    assets.depth = 50;
    assets.particles = {Pack::LayerParticles{"probe_particles", 0, 0, 0, 1.0f, 1.0f, 0xFFFFFFFFu, 0.0f}};
    // Goes between the two existing layers, so the list stays in order of depth: 0, 50, 100.
    room.layers.insert(room.layers.begin() + 1, assets);
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100001;
}

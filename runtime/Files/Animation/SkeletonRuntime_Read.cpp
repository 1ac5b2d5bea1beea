// The skeleton runtime's readers: atlas text and skeleton JSON
// (docs/skeleton-formats.md). Damaged input gives an error text and nothing
// else: no partly read data leaves a reader.
//   ---- Atlas
//   ---- JSON helpers
//   ---- Skeleton data
#include "Animation/SkeletonRuntime.h"

#include "Base/Debug_Console.h"

#include <json-c/json.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace skel {

namespace {
// One pair of hooks serves every atlas. Either may be null, in which case that step is skipped.
PageCreateHook s_createPage = nullptr;
PageDisposeHook s_disposePage = nullptr;
// Bounds the integers of an atlas line, so sums such as x + width reach 32768 at most and cannot
// overflow.
constexpr int32_t MaxSide = 16384;
}  // namespace

// Set these before the first Atlas_Create. Atlas_Dispose calls whichever dispose hook is set at
// that moment, not the one set when the atlas was made.
void SetPageHooks(PageCreateHook create, PageDisposeHook dispose) {
    s_createPage = create;
    s_disposePage = dispose;
}

void Color::Clamp() {
    auto clamp = [](float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); };
    r = clamp(r), g = clamp(g), b = clamp(b), a = clamp(a);
}

// ---- Atlas

namespace {
// Reads into a wider type so that the range is checked before narrowing: 5000000000 is refused
// instead of wrapping into a plausible size. On failure out keeps its old value.
bool ReadInt(std::istringstream& in, int32_t* out, int32_t low, int32_t high) {
    long long v = 0;
    if (!(in >> v) || v < low || v > high) return false;
    *out = static_cast<int32_t>(v);
    return true;
}
bool ReadFloat(std::istringstream& in, float* out) {
    double v = 0;
    if (!(in >> v) || !std::isfinite(v)) return false;
    *out = static_cast<float>(v);
    return true;
}
}  // namespace

// Works in two passes: the text is parsed into plain specs and regions, then the pages are built,
// handed to the hook and joined with their regions. The caller owns the result and releases it
// with Atlas_Dispose. The folder is put straight before the page name, so it must bring its own
// separator.
Atlas* Atlas_Create(const char* text, int32_t length, const char* folder, void* rendererObject, std::string* error) {
    // Returns null so that a check can report and leave in one statement. Passing no error string
    // is allowed.
    auto fail = [&](int32_t line, const char* what) -> Atlas* {
        if (error) *error = "atlas line " + std::to_string(line) + ": " + what;
        return nullptr;
    };
    if (!text || length < 0) return fail(0, "no text");
    // Read whole before any page hook runs: a damaged atlas makes no texture.
    struct PageSpec { std::string file; int32_t w, h; };
    std::vector<PageSpec> pages;
    // Regions remember their page by index because no AtlasPage exists yet during parsing.
    std::vector<std::pair<int32_t, AtlasRegion>> regions;  // page index, region
    std::istringstream lines(std::string(text, static_cast<size_t>(length)));
    std::string line;
    int32_t lineNumber = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so an error names the line as an
        // editor shows it.
        ++lineNumber;
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        if (word == "page") {
            PageSpec page;
            // Words are split at white space, so neither a page file nor a region name can contain
            // a blank.
            if (!(in >> page.file) || !ReadInt(in, &page.w, 1, MaxSide) || !ReadInt(in, &page.h, 1, MaxSide))
                return fail(lineNumber, "a page needs a file, a width and a height");
            pages.push_back(page);
        } else if (word == "region") {
            // A region belongs to the latest page line above it, so the order of lines carries
            // meaning.
            if (pages.empty()) return fail(lineNumber, "a region before any page");
            AtlasRegion r;
            int32_t rotate = 0;
            if (!(in >> r.name) || !ReadInt(in, &r.x, 0, MaxSide) || !ReadInt(in, &r.y, 0, MaxSide) ||
                !ReadInt(in, &r.width, 0, MaxSide) || !ReadInt(in, &r.height, 0, MaxSide) ||
                !ReadInt(in, &rotate, 0, 1) || !ReadFloat(in, &r.offsetX) || !ReadFloat(in, &r.offsetY) ||
                !ReadInt(in, &r.originalWidth, 0, MaxSide) || !ReadInt(in, &r.originalHeight, 0, MaxSide))
                return fail(lineNumber, "a region needs a name, x, y, width, height, rotate, offsets and original size");
            r.rotate = rotate != 0;
            const PageSpec& page = pages.back();
            // Width and height are those of the upright image; a rotated one takes them swapped on
            // the page. A 40 by 10 region with rotate 1 covers 10 across and 40 down. Touching the
            // page's edge exactly is allowed.
            const int32_t w = r.rotate ? r.height : r.width, h = r.rotate ? r.width : r.height;
            if (r.x + w > page.w || r.y + h > page.h) return fail(lineNumber, "a region lies outside its page");
            regions.emplace_back(static_cast<int32_t>(pages.size() - 1), r);
        } else {
            return fail(lineNumber, "unknown line");
        }
    }
    auto* atlas = new Atlas();
    atlas->rendererObject = rendererObject;
    std::vector<AtlasPage*> made;
    // Points at the link to fill next, first the atlas's head and then each page's next, so pages
    // are appended in order without a special case for the first.
    AtlasPage** tail = &atlas->pages;
    for (const PageSpec& spec : pages) {
        auto* page = new AtlasPage();
        page->name = spec.file;
        page->width = spec.w;
        page->height = spec.h;
        *tail = page;
        tail = &page->next;
        made.push_back(page);
    }
    // Pages are made in page order; a hook may change a page's size. A page
    // starts with the atlas's renderer object, which the hook replaces.
    // A hook that raises (a page file that does not decode) takes the atlas
    // down with it.
    try {
        for (AtlasPage* page : made) {
            page->rendererObject = rendererObject;
            // The path is a temporary string that ends with this statement; a hook that needs it
            // later must copy it.
            if (s_createPage) s_createPage(page, (std::string(folder ? folder : "") + page->name).c_str());
        }
    } catch (...) {
        // The page list is fully linked by now and no region has been added yet, so this frees
        // everything made so far, including pages the hook has not reached.
        Atlas_Dispose(atlas);
        // Passes the hook's own exception on to the caller; this case does not use the error text.
        throw;
    }
    for (auto& [index, r] : regions) {
        auto* region = new AtlasRegion(r);
        region->page = made[static_cast<size_t>(index)];
        // Divides by the size written in the text and not by page->width, which the hook may have
        // changed. Region coordinates are measured on the written size: x 64 and width 128 on a
        // page of 256 give u 0.25 and u2 0.75 whatever the texture's real size.
        const float pw = static_cast<float>(pages[static_cast<size_t>(index)].w);
        const float ph = static_cast<float>(pages[static_cast<size_t>(index)].h);
        const int32_t w = r.rotate ? r.height : r.width, h = r.rotate ? r.width : r.height;
        region->u = r.x / pw;
        region->v = r.y / ph;
        region->u2 = (r.x + w) / pw;
        region->v2 = (r.y + h) / ph;
        atlas->regions.push_back(region);
    }
    return atlas;
}

// Wraps one image that the caller already has as an atlas of one page and one region. The create
// hook is not called, as the renderer object is passed in, but Atlas_Dispose still gives the page
// to the dispose hook.
Atlas* Atlas_CreateSingle(const std::string& pageName, int32_t width, int32_t height, void* rendererObject,
                          const std::string& regionName, int32_t regionWidth, int32_t regionHeight, float u,
                          float v, float u2, float v2) {
    auto* atlas = new Atlas();
    auto* page = new AtlasPage();
    page->name = pageName;
    page->width = width;
    page->height = height;
    page->rendererObject = rendererObject;
    atlas->pages = page;
    auto* region = new AtlasRegion();
    region->name = regionName;
    region->page = page;
    // Equal original and region sizes mean no trimmed border, so UpdateOffset places the image
    // over the attachment's full size.
    region->width = region->originalWidth = regionWidth;
    region->height = region->originalHeight = regionHeight;
    region->u = u, region->v = v, region->u2 = u2, region->v2 = v2;
    atlas->regions.push_back(region);
    return atlas;
}

// Frees the pages and regions along with the atlas. Attachments hold bare region pointers, so
// skeleton data read with this atlas must not be drawn afterwards.
void Atlas_Dispose(Atlas* atlas) {
    if (!atlas) return;
    for (AtlasPage* page = atlas->pages; page;) {
        // Read before the page is deleted, as the link goes with it.
        AtlasPage* next = page->next;
        if (s_disposePage) s_disposePage(page);
        delete page;
        page = next;
    }
    for (AtlasRegion* region : atlas->regions) delete region;
    delete atlas;
}

AtlasRegion* Atlas_FindRegion(const Atlas* atlas, const std::string& name) {
    if (!atlas) return nullptr;
    // Atlas_Create does not refuse repeated names; the first region in the text is the one found.
    for (AtlasRegion* region : atlas->regions)
        if (region->name == name) return region;
    return nullptr;
}

// ---- JSON helpers

namespace {
// Deepest nesting a skeleton text may have (as for scripts' JSON).
constexpr int32_t MaxDepth = 128;

// Carries the error text from any depth of the reader up to ReadSkeletonJson, which turns it into
// the caller's error string. It must not escape from there.
struct ReadError {
    std::string text;
};

[[noreturn]] void Fail(const std::string& what) { throw ReadError{what}; }

// Gives null for a missing key, for a JSON null and for an object argument that is not an object,
// so those cases look alike to callers. The result is borrowed from the root and must not be
// released by itself.
json_object* Member(json_object* object, const char* key) {
    json_object* value = nullptr;
    if (object && json_object_is_type(object, json_type_object) && json_object_object_get_ex(object, key, &value))
        return value;
    return nullptr;
}

float Number(json_object* object, const char* key, float fallback, const std::string& where) {
    json_object* value = Member(object, key);
    if (!value) return fallback;
    // The type is checked first because json-c would convert other types, such as the text "3",
    // into a number.
    if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int))
        Fail(where + ": \"" + key + "\" is not a number");
    const double v = json_object_get_double(value);
    // The bound lies well below the largest float, about 3.4e38, so the narrowing below cannot
    // turn a finite value into infinity.
    if (!std::isfinite(v) || std::fabs(v) > 1e30) Fail(where + ": \"" + key + "\" is out of range");
    return static_cast<float>(v);
}

std::string Text(json_object* object, const char* key, const std::string& where, bool required,
                 const char* fallback = "") {
    json_object* value = Member(object, key);
    if (!value) {
        // Required means that the key is present; an empty text still passes. An optional key may
        // be absent, but a value of the wrong type is refused either way.
        if (required) Fail(where + ": \"" + key + "\" is missing");
        return fallback;
    }
    if (!json_object_is_type(value, json_type_string)) Fail(where + ": \"" + key + "\" is not a text");
    return json_object_get_string(value);
}

// A missing array gives null, which Count takes as 0, so a loop over an optional section simply
// does not run.
json_object* Array(json_object* object, const char* key, const std::string& where) {
    json_object* value = Member(object, key);
    if (!value) return nullptr;
    if (!json_object_is_type(value, json_type_array)) Fail(where + ": \"" + key + "\" is not an array");
    return value;
}

size_t Count(json_object* array) { return array ? json_object_array_length(array) : 0; }

// For arrays whose entries must be objects; a number or null among them ends the reading.
json_object* Item(json_object* array, size_t i, const std::string& where) {
    json_object* item = json_object_array_get_idx(array, i);
    if (!item || !json_object_is_type(item, json_type_object)) Fail(where + ": an entry is not an object");
    return item;
}

// "rrggbbaa" (or "rrggbb" with alpha 1).
Color ParseColor(const std::string& text, const std::string& where) {
    if (text.size() != 8 && text.size() != 6) Fail(where + ": a colour is not rrggbb or rrggbbaa");
    // Checked digit by digit because strtol would also accept a sign or leading blanks and stop
    // quietly at a bad character.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) Fail(where + ": a colour is not hexadecimal");
    // Each pair of digits becomes 0 to 1: "ff8000" gives red 1, green 128 / 255 or about 0.502,
    // blue 0, and alpha 1 for want of a fourth pair.
    auto channel = [&](size_t i) { return std::strtol(text.substr(i, 2).c_str(), nullptr, 16) / 255.0f; };
    return Color{channel(0), channel(2), channel(4), text.size() == 8 ? channel(6) : 1.0f};
}
}  // namespace

// ---- Skeleton data

namespace {
// Fills the SkeletonData it is given, section by section, and throws ReadError at the first fault.
// The data may then be half filled, so its owner has to discard it. One reader serves one text, as
// the clipping ends and skip counts gather in its fields.
class Reader {
public:
    Reader(SkeletonData* data, Atlas* atlas) : m_data(data), m_atlas(atlas) {}

    void Read(json_object* root) {
        if (!json_object_is_type(root, json_type_object)) Fail("the text is not a JSON object");
        // The order matters: slots name bones, skins name slots, and animations name bones, slots
        // and events. Sections are fetched by key, so their order within the text is free.
        Bones(Array(root, "bones", "skeleton"));
        Slots(Array(root, "slots", "skeleton"));
        Skins(Array(root, "skins", "skeleton"));
        Events(Array(root, "events", "skeleton"));
        Animations(Array(root, "animations", "skeleton"));
    }

private:
    void Bones(json_object* bones) {
        if (Count(bones) == 0) Fail("a skeleton needs at least one bone");
        for (size_t i = 0; i < Count(bones); ++i) {
            json_object* b = Item(bones, i, "bones");
            auto bone = std::make_unique<BoneData>();
            // Equals the bone's place in m_data->bones, since each pass appends exactly one.
            // Skeleton uses it to find the matching Bone.
            bone->index = static_cast<int32_t>(i);
            bone->name = Text(b, "name", "bone " + std::to_string(i), true);
            const std::string where = "bone \"" + bone->name + "\"";
            if (m_data->FindBone(bone->name)) Fail(where + " is named twice");
            const std::string parent = Text(b, "parent", where, false);
            // A parent must come earlier, so no bone can be its own ancestor.
            if (!parent.empty()) {
                // The bone itself is not in the list yet, so naming itself as parent fails as
                // well. This also gives UpdateWorldTransform its order, parents before children.
                bone->parent = m_data->FindBone(parent);
                if (!bone->parent) Fail(where + ": parent \"" + parent + "\" is no earlier bone");
            } else if (i > 0) {
                Fail(where + ": only the first bone has no parent");
            }
            bone->length = Number(b, "length", 0, where);
            bone->x = Number(b, "x", 0, where);
            bone->y = Number(b, "y", 0, where);
            bone->rotation = Number(b, "rotation", 0, where);
            // Scales default to 1 and the other values to 0, so a bone that gives none of them
            // sits on its parent unchanged.
            bone->scaleX = Number(b, "scaleX", 1, where);
            bone->scaleY = Number(b, "scaleY", 1, where);
            bone->shearX = Number(b, "shearX", 0, where);
            bone->shearY = Number(b, "shearY", 0, where);
            m_data->bones.push_back(std::move(bone));
        }
    }

    void Slots(json_object* slots) {
        for (size_t i = 0; i < Count(slots); ++i) {
            json_object* s = Item(slots, i, "slots");
            auto slot = std::make_unique<SlotData>();
            slot->index = static_cast<int32_t>(i);
            slot->name = Text(s, "name", "slot " + std::to_string(i), true);
            const std::string where = "slot \"" + slot->name + "\"";
            if (m_data->FindSlot(slot->name)) Fail(where + " is named twice");
            const std::string bone = Text(s, "bone", where, true);
            slot->boneData = m_data->FindBone(bone);
            if (!slot->boneData) Fail(where + ": bone \"" + bone + "\" names nothing");
            // Tested for presence first, so that an absent colour keeps SlotData's own default
            // instead of failing in ParseColor.
            if (Member(s, "color")) slot->color = ParseColor(Text(s, "color", where, true), where);
            if (Member(s, "dark")) {
                slot->darkColor = ParseColor(Text(s, "dark", where, true), where);
                // The flag records that a dark colour was given at all, which the colour value
                // alone could not tell.
                slot->hasDarkColor = true;
            }
            slot->attachmentName = Text(s, "attachment", where, false);
            const std::string blend = Text(s, "blend", where, false, "normal");
            static const char* const kBlends[] = {"normal", "additive", "multiply", "screen"};
            // The blend mode is the name's position in the table, so "multiply" gives 2.
            // Reordering the table would change the stored numbers; -1 marks a name not found.
            slot->blendMode = -1;
            for (int32_t k = 0; k < 4; ++k)
                if (blend == kBlends[k]) slot->blendMode = k;
            if (slot->blendMode < 0) Fail(where + ": blend \"" + blend + "\" is unknown");
            m_data->slots.push_back(std::move(slot));
        }
    }

    void Skins(json_object* skins) {
        for (size_t i = 0; i < Count(skins); ++i) {
            json_object* s = Item(skins, i, "skins");
            auto skin = std::make_unique<Skin>();
            skin->name = Text(s, "name", "skin " + std::to_string(i), true);
            const std::string where = "skin \"" + skin->name + "\"";
            if (m_data->FindSkin(skin->name)) Fail(where + " is named twice");
            json_object* entries = Array(s, "attachments", where);
            for (size_t k = 0; k < Count(entries); ++k) {
                json_object* e = Item(entries, k, where);
                const std::string slotName = Text(e, "slot", where, true);
                // Looked up by name once; the skin then keys its entries by the slot's index,
                // which is what Skeleton::GetAttachment passes in.
                const SlotData* slot = m_data->FindSlot(slotName);
                if (!slot) Fail(where + ": slot \"" + slotName + "\" names nothing");
                Attachment* attachment = ReadAttachment(e, where);
                // Null means a kind that is left out, so the skin gets no entry and a look-up of
                // that name finds nothing here.
                if (attachment) skin->SetAttachment(slot->index, attachment->name, attachment);
            }
            // Taken before the move below; moving the unique_ptr does not move the skin itself, so
            // the pointer stays valid.
            if (skin->name == "default") m_data->defaultSkin = skin.get();
            m_data->skins.push_back(std::move(skin));
        }
        // Clipping ends name slots, which are all known now.
        for (auto& [clip, end] : m_clipEnds) {
            clip->endSlot = m_data->FindSlot(end);
            // A clipping without an end is allowed; a name that matches no slot is not.
            if (!end.empty() && !clip->endSlot) Fail("clipping \"" + clip->name + "\": end slot \"" + end + "\" names nothing");
        }
    }

    // Accepts two layouts of the same array, plain x, y pairs or weighted runs, and stores them in
    // the form that VertexAttachment::ComputeWorldVertices walks.
    void Vertices(json_object* e, VertexAttachment* a, int32_t vertexCount, const std::string& where) {
        json_object* v = Array(e, "vertices", where);
        if (!v) Fail(where + ": \"vertices\" is missing");
        const size_t n = Count(v);
        std::vector<float> values(n);
        for (size_t i = 0; i < n; ++i) {
            json_object* item = json_object_array_get_idx(v, i);
            if (!item || (!json_object_is_type(item, json_type_double) && !json_object_is_type(item, json_type_int)))
                Fail(where + ": a vertex value is not a number");
            const double d = json_object_get_double(item);
            if (!std::isfinite(d) || std::fabs(d) > 1e30) Fail(where + ": a vertex value is out of range");
            values[i] = static_cast<float>(d);
        }
        a->worldVerticesLength = vertexCount * 2;
        // The length tells the layouts apart. Four plain vertices take 8 values, while weighted
        // ones take at least 5 each and so 20 or more, which rules out a clash. Leaving bones
        // empty is what marks the attachment as plain.
        if (values.size() == size_t(vertexCount) * 2) {
            a->vertices = std::move(values);
            return;
        }
        // Weighted: per vertex a bone count, then bone, x, y, weight each.
        size_t i = 0;
        for (int32_t vertex = 0; vertex < vertexCount; ++vertex) {
            if (i >= values.size()) Fail(where + ": weighted vertices end early");
            // The values 1, 0, 5, 6, 1 describe one vertex with a single bone: bones receives 1, 0
            // and vertices receives 5, 6, 1.
            const float count = values[i++];
            // A count below 1 would leave the vertex with no bone to place it. A fraction is
            // refused because the counts steer the parsing.
            if (count < 1 || count > 64 || count != std::floor(count)) Fail(where + ": a vertex's bone count is bad");
            a->bones.push_back(static_cast<int32_t>(count));
            for (int32_t k = 0; k < static_cast<int32_t>(count); ++k) {
                if (i + 4 > values.size()) Fail(where + ": weighted vertices end early");
                const float bone = values[i];
                // Checked here because ComputeWorldVertices indexes the skeleton's bones with this
                // number unchecked.
                if (bone < 0 || bone >= static_cast<float>(m_data->bones.size()) || bone != std::floor(bone))
                    Fail(where + ": a weighted vertex names a bone past the bones");
                a->bones.push_back(static_cast<int32_t>(bone));
                a->vertices.push_back(values[i + 1]);
                a->vertices.push_back(values[i + 2]);
                a->vertices.push_back(values[i + 3]);
                i += 4;
            }
        }
        // Left-over values point to a wrong vertex count or a slipped run, so the attachment is
        // refused instead of read in part.
        if (i != values.size()) Fail(where + ": vertices hold more values than the vertex count");
    }

    AtlasRegion* Region(const std::string& path, const std::string& where) {
        // Without an atlas the data can still be read, with attachments that have no region. With
        // one, a missing region is an error.
        if (!m_atlas) return nullptr;
        AtlasRegion* region = Atlas_FindRegion(m_atlas, path);
        if (!region) Fail(where + ": region \"" + path + "\" is not in the atlas");
        return region;
    }

    // Builds one attachment according to its type, hands ownership to m_data->attachments and
    // returns a borrowed pointer, so several skins can refer to attachments without owning them.
    Attachment* ReadAttachment(json_object* e, const std::string& skinWhere) {
        const std::string name = Text(e, "name", skinWhere, true);
        const std::string where = skinWhere + " attachment \"" + name + "\"";
        const std::string type = Text(e, "type", where, false, "region");
        std::unique_ptr<Attachment> made;
        if (type == "region") {
            auto r = std::make_unique<RegionAttachment>();
            // The path names the region in the atlas. It defaults to the attachment's name and is
            // needed just where the two differ.
            r->path = Text(e, "path", where, false, name.c_str());
            r->x = Number(e, "x", 0, where);
            r->y = Number(e, "y", 0, where);
            r->scaleX = Number(e, "scaleX", 1, where);
            r->scaleY = Number(e, "scaleY", 1, where);
            r->rotation = Number(e, "rotation", 0, where);
            r->width = Number(e, "width", 32, where);
            r->height = Number(e, "height", 32, where);
            if (Member(e, "color")) r->color = ParseColor(Text(e, "color", where, true), where);
            r->region = Region(r->path, where);
            if (r->region) r->SetUVs(r->region->u, r->region->v, r->region->u2, r->region->v2, r->region->rotate);
            // Comes after size, scale, rotation, position and region are set, since the corners
            // are computed from all of them.
            r->UpdateOffset();
            made = std::move(r);
        } else if (type == "mesh") {
            auto m = std::make_unique<MeshAttachment>();
            m->path = Text(e, "path", where, false, name.c_str());
            if (Member(e, "color")) m->color = ParseColor(Text(e, "color", where, true), where);
            json_object* uvs = Array(e, "uvs", where);
            // Three pairs make the smallest triangle. The upper bound allows 65535 vertices, so
            // the largest index, 65534, still fits the 16-bit triangle list.
            if (!uvs || Count(uvs) < 6 || Count(uvs) % 2 != 0 || Count(uvs) > 2 * 65535)
                Fail(where + ": \"uvs\" needs at least three pairs");
            for (size_t i = 0; i < Count(uvs); ++i)
                m->regionUVs.push_back(static_cast<float>(json_object_get_double(json_object_array_get_idx(uvs, i))));
            // A mesh takes its vertex count from the UV pairs, and the vertices and triangle
            // indices below are checked against it.
            const int32_t vertexCount = static_cast<int32_t>(Count(uvs) / 2);
            Vertices(e, m.get(), vertexCount, where);
            json_object* triangles = Array(e, "triangles", where);
            if (!triangles || Count(triangles) == 0 || Count(triangles) % 3 != 0)
                Fail(where + ": \"triangles\" is not a list of index triples");
            for (size_t i = 0; i < Count(triangles); ++i) {
                json_object* item = json_object_array_get_idx(triangles, i);
                // Anything but an integer becomes -1, so the range check below refuses wrong types
                // and bad indices together.
                const int64_t index = item && json_object_is_type(item, json_type_int) ? json_object_get_int64(item) : -1;
                if (index < 0 || index >= vertexCount) Fail(where + ": a triangle index is past the vertices");
                m->triangles.push_back(static_cast<uint16_t>(index));
            }
            m->region = Region(m->path, where);
            // Needs both regionUVs and region, so it follows them.
            m->UpdateUVs();
            made = std::move(m);
        } else if (type == "boundingbox" || type == "clipping") {
            const int32_t count = static_cast<int32_t>(Number(e, "vertexCount", 0, where));
            // These kinds have no UVs to count, so the number must be given; an absent one reads
            // as 0 and is refused here.
            if (count < 1 || count > 4096) Fail(where + ": \"vertexCount\" is out of range");
            std::unique_ptr<VertexAttachment> v;
            if (type == "clipping") {
                auto clip = std::make_unique<ClippingAttachment>();
                // The end slot's name is kept for Skins to resolve after its loop. The bare
                // pointer stays good when ownership moves on, as the object keeps its address.
                m_clipEnds.emplace_back(clip.get(), Text(e, "end", where, false));
                v = std::move(clip);
            } else {
                v = std::make_unique<BoundingBoxAttachment>();
            }
            Vertices(e, v.get(), count, where);
            made = std::move(v);
        } else {
            // Kinds this runtime does not draw are left out, and named once
            // per file when it has been read.
            ++m_skipped;
            // Cut short before the comparison, so a long type from the text cannot swell the log
            // line; types that agree in their first 32 characters count as one.
            const std::string shown = type.substr(0, kSkippedTypeLength);
            if (std::find(m_skippedTypes.begin(), m_skippedTypes.end(), shown) == m_skippedTypes.end()) {
                // Names four types at most; a further one just sets the flag that LogSkipped shows
                // as ", ...".
                if (m_skippedTypes.size() < kSkippedTypesNamed) m_skippedTypes.push_back(shown);
                else m_moreSkippedTypes = true;
            }
            return nullptr;
        }
        // Set in one place for every kind that is kept.
        made->name = name;
        m_data->attachments.push_back(std::move(made));
        return m_data->attachments.back().get();
    }

    void Events(json_object* events) {
        for (size_t i = 0; i < Count(events); ++i) {
            json_object* e = Item(events, i, "events");
            auto event = std::make_unique<EventData>();
            event->name = Text(e, "name", "event " + std::to_string(i), true);
            const std::string where = "event \"" + event->name + "\"";
            if (m_data->FindEvent(event->name)) Fail(where + " is named twice");
            event->intValue = static_cast<int32_t>(Number(e, "int", 0, where));
            event->floatValue = Number(e, "float", 0, where);
            // Lets a user of the event tell an empty text that was given from no text at all.
            event->hasString = Member(e, "string") != nullptr;
            event->stringValue = Text(e, "string", where, false);
            m_data->events.push_back(std::move(event));
        }
    }

    // Keys of one timeline: times non-decreasing, each with its values.
    void Keys(json_object* keys, Timeline& t, const std::string& where, float* duration,
              void (*values)(json_object*, Timeline&, const std::string&)) {
        // Fills times and curves with one element per key, and the callback adds that key's
        // values, so the lists stay in step and a key's position finds its data in each.
        if (!keys || Count(keys) == 0) Fail(where + ": a timeline has no keys");
        for (size_t i = 0; i < Count(keys); ++i) {
            json_object* k = Item(keys, i, where);
            if (!Member(k, "time")) Fail(where + ": a key has no time");
            const float time = Number(k, "time", 0, where);
            if (time < 0) Fail(where + ": a key's time is negative");
            // Equal times are allowed, which lets a value jump at one moment.
            if (!t.times.empty() && time < t.times.back()) Fail(where + ": keys are not sorted by time");
            t.times.push_back(time);
            // Shared by all timelines of an animation, so it ends up as the latest key time among
            // them.
            if (time > *duration) *duration = time;
            // Stays at its default both when no curve is given and when it is "linear", which is
            // why that branch below is empty.
            Curve curve;
            if (json_object* c = Member(k, "curve")) {
                if (json_object_is_type(c, json_type_string) && std::strcmp(json_object_get_string(c), "stepped") == 0) {
                    curve.kind = Curve::STEPPED;
                } else if (json_object_is_type(c, json_type_string) &&
                           std::strcmp(json_object_get_string(c), "linear") == 0) {
                } else if (json_object_is_type(c, json_type_array) && Count(c) == 4) {
                    float p[4];
                    for (size_t n = 0; n < 4; ++n) {
                        const double d = json_object_get_double(json_object_array_get_idx(c, n));
                        if (!std::isfinite(d)) Fail(where + ": a curve point is not a number");
                        p[n] = static_cast<float>(d);
                    }
                    // p[0] and p[2] are the x parts of the two control points. Within 0 to 1 the
                    // curve never runs back in time, while the y parts are free, so a value may
                    // overshoot.
                    if (p[0] < 0 || p[0] > 1 || p[2] < 0 || p[2] > 1) Fail(where + ": a curve's x lies outside 0 to 1");
                    curve = Curve{Curve::BEZIER, p[0], p[1], p[2], p[3]};
                } else {
                    Fail(where + ": a curve is not \"linear\", \"stepped\" or four numbers");
                }
            }
            t.curves.push_back(curve);
            // Draw order and event timelines pass null and fill their own lists after this call.
            if (values) values(k, t, where);
        }
    }

    // For values without a sensible default. Number would quietly take its fallback, so a
    // forgotten key would go unnoticed.
    static void Need(json_object* k, const char* key, const std::string& where) {
        if (!Member(k, key)) Fail(where + ": a key has no \"" + key + "\"");
    }

    void Animations(json_object* animations) {
        for (size_t i = 0; i < Count(animations); ++i) {
            json_object* a = Item(animations, i, "animations");
            auto animation = std::make_unique<Animation>();
            animation->name = Text(a, "name", "animation " + std::to_string(i), true);
            const std::string where = "animation \"" + animation->name + "\"";
            if (m_data->FindAnimation(animation->name)) Fail(where + " is named twice");
            // Starts at 0, which is also the length of an animation without timelines.
            float duration = 0;
            json_object* bones = Array(a, "bones", where);
            for (size_t b = 0; b < Count(bones); ++b) {
                json_object* entry = Item(bones, b, where);
                const std::string name = Text(entry, "bone", where, true);
                const BoneData* bone = m_data->FindBone(name);
                if (!bone) Fail(where + ": bone \"" + name + "\" names nothing");
                const std::string bw = where + " bone \"" + name + "\"";
                struct Kind { const char* key; TimelineKind kind; };
                for (Kind kind : {Kind{"rotate", TIMELINE_ROTATE}, Kind{"translate", TIMELINE_TRANSLATE},
                                  Kind{"scale", TIMELINE_SCALE}, Kind{"shear", TIMELINE_SHEAR}}) {
                    json_object* keys = Array(entry, kind.key, bw);
                    if (!keys) continue;
                    Timeline t;
                    t.kind = kind.kind;
                    // Timelines hold the index and not a pointer, so one animation can serve any
                    // skeleton made from this data.
                    t.target = bone->index;
                    if (kind.kind == TIMELINE_ROTATE) {
                        Keys(keys, t, bw, &duration, [](json_object* k, Timeline& tl, const std::string& w) {
                            // One value per key here, two for the other bone timelines; the reader
                            // of values has to step accordingly.
                            Need(k, "angle", w);
                            tl.values.push_back(Number(k, "angle", 0, w));
                        });
                    } else {
                        // Scale keys default to 1, translate and shear keys to 0.
                        Keys(keys, t, bw, &duration, kind.kind == TIMELINE_SCALE
                             ? +[](json_object* k, Timeline& tl, const std::string& w) {
                                   // The plus before each lambda turns it into a plain function
                                   // pointer, giving both arms of the conditional one type. Key
                                   // n's pair sits at values[2n] and values[2n + 1].
                                   tl.values.push_back(Number(k, "x", 1, w));
                                   tl.values.push_back(Number(k, "y", 1, w));
                               }
                             : +[](json_object* k, Timeline& tl, const std::string& w) {
                                   tl.values.push_back(Number(k, "x", 0, w));
                                   tl.values.push_back(Number(k, "y", 0, w));
                               });
                    }
                    animation->timelines.push_back(std::move(t));
                }
            }
            json_object* slots = Array(a, "slots", where);
            for (size_t s = 0; s < Count(slots); ++s) {
                json_object* entry = Item(slots, s, where);
                const std::string name = Text(entry, "slot", where, true);
                const SlotData* slot = m_data->FindSlot(name);
                if (!slot) Fail(where + ": slot \"" + name + "\" names nothing");
                const std::string sw = where + " slot \"" + name + "\"";
                if (json_object* keys = Array(entry, "attachment", sw)) {
                    Timeline t;
                    t.kind = TIMELINE_ATTACHMENT;
                    t.target = slot->index;
                    Keys(keys, t, sw, &duration, [](json_object* k, Timeline& tl, const std::string& w) {
                        // A key without a name still adds an empty text, keeping names in step
                        // with times.
                        tl.names.push_back(Text(k, "name", w, false));
                    });
                    animation->timelines.push_back(std::move(t));
                }
                for (const char* key : {"color", "dark"}) {
                    json_object* keys = Array(entry, key, sw);
                    if (!keys) continue;
                    Timeline t;
                    // Both kinds share the key layout: the value is called "color" inside the keys
                    // of a "dark" timeline too.
                    t.kind = std::strcmp(key, "color") == 0 ? TIMELINE_COLOR : TIMELINE_DARK;
                    t.target = slot->index;
                    Keys(keys, t, sw, &duration, [](json_object* k, Timeline& tl, const std::string& w) {
                        Need(k, "color", w);
                        const Color c = ParseColor(Text(k, "color", w, true), w);
                        // Four floats per key, so key n starts at values[4n].
                        tl.values.insert(tl.values.end(), {c.r, c.g, c.b, c.a});
                    });
                    animation->timelines.push_back(std::move(t));
                }
            }
            if (json_object* keys = Array(a, "drawOrder", where)) {
                Timeline t;
                t.kind = TIMELINE_DRAW_ORDER;
                // Runs first to check times and objects; the loop below then adds one order per
                // key.
                Keys(keys, t, where, &duration, nullptr);
                for (size_t k = 0; k < Count(keys); ++k) t.drawOrders.push_back(DrawOrder(Item(keys, k, where), where));
                animation->timelines.push_back(std::move(t));
            }
            if (json_object* keys = Array(a, "events", where)) {
                Timeline t;
                t.kind = TIMELINE_EVENT;
                Keys(keys, t, where, &duration, nullptr);
                for (size_t k = 0; k < Count(keys); ++k) {
                    json_object* key = Item(keys, k, where);
                    const std::string name = Text(key, "name", where, true);
                    const EventData* data = m_data->FindEvent(name);
                    if (!data) Fail(where + ": event \"" + name + "\" names nothing");
                    Event event;
                    event.data = data;
                    // Keys has stored exactly one time per key, so the same index fits.
                    event.time = t.times[k];
                    // Number and float fall back to the event's own defaults. The text does not:
                    // hasString stays false and the text empty when the key gives none.
                    event.intValue = static_cast<int32_t>(Number(key, "int", static_cast<float>(data->intValue), where));
                    event.floatValue = Number(key, "float", data->floatValue, where);
                    event.hasString = Member(key, "string") != nullptr;
                    event.stringValue = Text(key, "string", where, false);
                    t.events.push_back(event);
                }
                animation->timelines.push_back(std::move(t));
            }
            animation->duration = duration;
            m_data->animations.push_back(std::move(animation));
        }
    }

    // A key's offsets: each named slot moves that many places from its setup
    // position; the others keep their order in the remaining places.
    std::vector<int32_t> DrawOrder(json_object* key, const std::string& where) {
        // With four slots and slot 0 moved by 2, order[2] becomes 0 and slots 1, 2 and 3 are
        // unchanged. Filling the free places gives 1, 2, 0, 3.
        json_object* offsets = Array(key, "offsets", where);
        const int32_t n = static_cast<int32_t>(m_data->slots.size());
        // No offsets gives an empty list and not a written-out order, so code that uses drawOrders
        // has to expect one.
        if (Count(offsets) == 0) return {};
        std::vector<int32_t> order(static_cast<size_t>(n), -1), unchanged;
        int32_t original = 0;
        for (size_t i = 0; i < Count(offsets); ++i) {
            json_object* o = Item(offsets, i, where);
            const std::string name = Text(o, "slot", where, true);
            const SlotData* slot = m_data->FindSlot(name);
            if (!slot) Fail(where + ": draw order slot \"" + name + "\" names nothing");
            // original already stands one past the last slot handled, so this refuses a slot named
            // twice as well as one out of order.
            if (slot->index < original) Fail(where + ": draw order offsets are not in slot order");
            while (original != slot->index) unchanged.push_back(original++);
            const int32_t to = original + static_cast<int32_t>(Number(o, "offset", 0, where));
            // -1 marks a free place; two slots cannot be sent to the same one.
            if (to < 0 || to >= n || order[static_cast<size_t>(to)] != -1) Fail(where + ": a draw order offset is bad");
            order[static_cast<size_t>(to)] = original++;
        }
        while (original < n) unchanged.push_back(original++);
        size_t u = unchanged.size();
        // Fills from the back, taking the unchanged slots from their end, which keeps their order
        // among themselves.
        for (int32_t i = n - 1; i >= 0; --i)
            if (order[static_cast<size_t>(i)] == -1) {
                if (u == 0) Fail(where + ": a draw order offset is bad");
                order[static_cast<size_t>(i)] = unchanged[--u];
            }
        return order;
    }

public:
    // One log line for the attachments skipped, naming their first types.
    void LogSkipped() const {
        // Called after a complete read, so a text that fails logs nothing here. Three attachments
        // of two unknown types give one line with the count 3 and both names.
        if (m_skipped == 0) return;
        std::string types;
        for (const std::string& type : m_skippedTypes) types += (types.empty() ? "\"" : ", \"") + type + "\"";
        Console_Output("skeleton: %d attachment%s of types this runtime does not draw skipped (%s%s)\n", m_skipped,
                       m_skipped == 1 ? "" : "s", types.c_str(), m_moreSkippedTypes ? ", ..." : "");
    }

private:
    static constexpr size_t kSkippedTypesNamed = 4;
    static constexpr size_t kSkippedTypeLength = 32;

    // Both are borrowed: ReadSkeletonJson deletes the data on an error, and the atlas belongs to
    // its caller.
    SkeletonData* m_data;
    Atlas* m_atlas;
    std::vector<std::pair<ClippingAttachment*, std::string>> m_clipEnds;
    int32_t m_skipped = 0;
    std::vector<std::string> m_skippedTypes;  // the first few, distinct
    bool m_moreSkippedTypes = false;
};
}  // namespace

// Returns data that the caller owns, or null. Attachments keep pointers to the atlas's regions, so
// the atlas must outlive the data. A null atlas is allowed and leaves the regions unset.
SkeletonData* ReadSkeletonJson(const char* text, int32_t length, Atlas* atlas, std::string* error) {
    if (!text || length <= 0) {
        if (error) *error = "no skeleton text";
        return nullptr;
    }
    // The depth limit makes deeply nested text a parse error instead of a deep recursion.
    json_tokener* tokener = json_tokener_new_ex(MaxDepth);
    if (!tokener) return nullptr;
    json_object* root = json_tokener_parse_ex(tokener, text, length);
    const json_tokener_error status = json_tokener_get_error(tokener);
    // Text that stops in the middle of a value does not report success, so it is refused here
    // along with wrong syntax.
    bool whole = status == json_tokener_success;
    // The parser stops after the first complete value. White space may follow it, but anything
    // else makes the text invalid. The offset lives in the tokener, so this runs before the
    // tokener is freed.
    for (int32_t i = static_cast<int32_t>(tokener->char_offset); whole && i < length; ++i)
        whole = std::isspace(static_cast<unsigned char>(text[i])) != 0;
    json_tokener_free(tokener);
    if (!root || !whole) {
        if (error)
            *error = std::string("skeleton JSON: ") +
                     (status == json_tokener_success ? "text after the JSON value" : json_tokener_error_desc(status));
        // A value may have been parsed even though text follows it, so it is released here too;
        // json-c accepts null.
        json_object_put(root);
        return nullptr;
    }
    auto* data = new SkeletonData();
    try {
        Reader reader(data, atlas);
        reader.Read(root);
        // Comes after Read, when the skip counts are final.
        reader.LogSkipped();
    } catch (const ReadError& e) {
        if (error) *error = e.text;
        // Drops the bones, slots and attachments read before the fault, so the caller never sees a
        // half-filled skeleton.
        delete data;
        data = nullptr;
    }
    // Reached with or without an error. The reader copies texts and numbers out, so nothing in
    // data points into the JSON tree.
    json_object_put(root);
    return data;
}

}  // namespace skel

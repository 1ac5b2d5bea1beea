// Writes game data files and debug information files from a description.
#include "Pack_Game.h"
#include "Pack_Font.h"

#include "Option/Option_Layout.h"
#include "Room/Room_Layout.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace Pack {

using namespace FormLayout;

namespace {

// The file being built, with text references patched once the texts are placed.
class Image {
public:
    // The caller's buffer, not a copy. Positions are indexes from its start, so they equal file
    // offsets when the buffer is empty as the Image is made.
    std::vector<uint8_t>& m_bytes;
    explicit Image(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    // File offsets are 32-bit, so the size is narrowed to that width here.
    uint32_t Pos() const { return static_cast<uint32_t>(m_bytes.size()); }
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
    }
    void U8(uint8_t v) { m_bytes.push_back(v); }
    // This and the other fixed-width writers copy the value's bytes as they lie in memory, so the
    // file takes the byte order of the machine that packs it.
    void U16(uint16_t v) { Bytes(&v, 2); }
    void I16(int16_t v) { Bytes(&v, 2); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void I32(int32_t v) { Bytes(&v, 4); }
    void U64(uint64_t v) { Bytes(&v, 8); }
    void F32(float v) { Bytes(&v, 4); }
    void Zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    // The outer remainder keeps an aligned position from gaining four bytes: at size 10 it adds 4
    // - 2 = 2 zeros, at size 12 it adds (4 - 0) % 4 = 0.
    void Align4() { Zeros((4 - m_bytes.size() % 4) % 4); }
    // Overwrites four bytes that must already be in the buffer, as a rule a zero put there as a
    // placeholder. The file does not grow, so offsets taken earlier stay right.
    void PatchU32(uint32_t at, uint32_t v) { std::memcpy(&m_bytes[at], &v, 4); }
    // Copies the bytes out because `at` need not be aligned for a 32-bit load. WriteVariables uses
    // it to keep part of a word it rewrites.
    uint32_t ReadU32(uint32_t at) const {
        uint32_t v;
        std::memcpy(&v, &m_bytes[at], 4);
        return v;
    }

    // Texts: every text is placed once in the string chunk; references point
    // at the first character, the string table's entries at the length word.
    void AddText(const std::string& text) {
        // The index given is the text's coming place in m_texts. For a text already known emplace
        // inserts nothing, so the first index stands and no second copy is stored.
        if (m_textIndex.emplace(text, static_cast<uint32_t>(m_texts.size())).second) m_texts.push_back(text);
    }
    // Leaves a zero now and records where it lies; ResolveTexts fills it in. The text must have
    // been through AddText, because at() throws for an unknown one, so a new reference needs a
    // matching line in RegisterTexts.
    void TextRef(const std::string& text) {
        m_fixups.push_back({Pos(), m_textIndex.at(text), kTextLengthSize});
        U32(0);
    }
    // Empty text: none (offset 0).
    void TextRefOrNone(const std::string& text) {
        if (text.empty())
            U32(0);
        else
            TextRef(text);
    }
    // A text reference at a place already written.
    void TextRefAt(uint32_t at, const std::string& text) { m_fixups.push_back({at, m_textIndex.at(text), kTextLengthSize}); }
    // The added 0 makes the entry point at the length word. For a text placed at 1000 the entry
    // holds 1000, while a TextRef to the same text holds 1000 + kTextLengthSize.
    void StringTableRef(const std::string& text) {
        m_fixups.push_back({Pos(), m_textIndex.at(text), 0});
        U32(0);
    }
    // Writes every registered text as length, characters and a closing zero, with no padding
    // between: "cat" takes 4 + 3 + 1 = 8 bytes, and its length word says 3. A text added after
    // this call would have no offset, so registration must be finished by now.
    void PlaceTexts() {
        m_textOffsets.resize(m_texts.size());
        for (size_t i = 0; i < m_texts.size(); ++i) {
            m_textOffsets[i] = Pos();
            U32(static_cast<uint32_t>(m_texts[i].size()));
            Bytes(m_texts[i].data(), m_texts[i].size());
            U8(0);
        }
        m_placed = true;
    }
    // Runs after the last chunk, since chunks behind the string chunk refer to texts too. With
    // references waiting but no texts placed there is nothing to point them at, and it returns
    // false without patching.
    bool ResolveTexts() {
        if (!m_placed && !m_fixups.empty()) return false;
        for (const Fixup& f : m_fixups) PatchU32(f.at, m_textOffsets[f.text] + f.add);
        return true;
    }

    // Returns the position of the tag, which EndChunk needs. The size word stays 0 until then, so
    // the two calls must come in pairs around the body.
    uint32_t BeginChunk(uint32_t tag) {
        const uint32_t start = Pos();
        U32(tag);
        U32(0);
        return start;
    }
    // The size counts the body alone. A chunk whose tag is at 100 and whose body ends at 128 gets
    // 128 - 100 - 8 = 20, the 8 being the tag and size words.
    void EndChunk(uint32_t start) { PatchU32(start + kChunkSizeField, Pos() - start - kChunkHeaderSize); }

private:
    // One reference waiting for its text: the field's file position, the text's index in m_texts,
    // and what to add to the place where the text starts.
    struct Fixup {
        uint32_t at;
        uint32_t text;
        uint32_t add;
    };
    // Kept in the order of first registration, which is also the order PlaceTexts writes them in;
    // m_textOffsets runs parallel to it.
    std::vector<std::string> m_texts;
    std::map<std::string, uint32_t> m_textIndex;
    std::vector<uint32_t> m_textOffsets;
    std::vector<Fixup> m_fixups;
    bool m_placed = false;
};

// The order chunks take in a file: the header first, the script table
// before the functions, the page entries and texture groups before the
// textures.
const uint32_t kChunkOrder[] = {
    Tag::GEN8, Tag::OPTN, Tag::LANG, Tag::EXTN, Tag::SOND, Tag::AGRP, Tag::SPRT, Tag::BGND, Tag::PATH,
    Tag::SCPT, Tag::GLOB, Tag::SHDR, Tag::FONT, Tag::TMLN, Tag::OBJT, Tag::FEAT, Tag::ACRV, Tag::SEQN,
    Tag::TAGS, Tag::ROOM, Tag::DAFL, Tag::EMBI, Tag::TPAG, Tag::TGIN, Tag::CODE, Tag::VARI, Tag::FUNC,
    Tag::STRG, Tag::TXTR, Tag::AUDO, Tag::PSEM, Tag::PSYS, Tag::FEDS, Tag::NINE, Tag::STAT, Tag::HELP,
    Tag::RASP, Tag::PSPS, Tag::ZKEN,
};

// Builds the whole data file front to back in one buffer. Offsets to things not yet written are
// left as zeros and patched later: list entries when their record starts, page entry references
// when WritePageEntries runs, text references at the very end. The order in kChunkOrder matters to
// this, because references to page entries must be gathered before the entries are written, and
// variables and functions edit bytecode that must already be in the buffer.
class Writer {
public:
    Writer(const Game& game, std::vector<uint8_t>* out) : m_game(game), m_image(*out) {}

    // On failure the buffer keeps whatever was written up to that point; WriteGameFile empties it.
    // A Writer is meant for one call, as texts, references and positions gather in its members.
    bool Write(std::string* error) {
        m_error = error;
        const Header& h = m_game.header;
        // The header stores the version in a single byte, hence the upper limit. The lower one is
        // where the code layout that WriteCode produces begins.
        if (h.version < kNewCodeLayoutVersion || h.version > 255)
            return Fail("data-file version " + std::to_string(h.version) + " cannot be written (15 to 255)");
        // Must come before any chunk, because TextRef throws for a text that has not been
        // registered.
        RegisterTexts();
        // The container's tag and a placeholder for its size, which is known only once the last
        // chunk is written.
        m_image.U32(Tag::FORM);
        m_image.U32(0);
        for (uint32_t tag : kChunkOrder) {
            if (!WriteChunk(tag)) return false;
            // Ready-made chunks follow the built chunk of the same tag. When the description has
            // no data for a tag, most writers put out nothing and the raw chunk stands alone; when
            // both are there, both are written.
            for (const RawChunk& raw : m_game.rawChunks)
                if (raw.tag == tag) WriteRaw(raw);
        }
        // Raw chunks with a tag outside the fixed order go last, in the order given. The search
        // leaves out those the loop above has already written.
        for (const RawChunk& raw : m_game.rawChunks)
            if (std::find(std::begin(kChunkOrder), std::end(kChunkOrder), raw.tag) == std::end(kChunkOrder))
                WriteRaw(raw);
        // Has to wait until here: chunks behind the string chunk, the effects for example, add
        // text references of their own.
        if (!m_image.ResolveTexts()) return Fail("texts were referenced but no string chunk was written");
        m_image.PatchU32(kContainerBodySize, m_image.Pos() - kContainerHeaderSize);
        return true;
    }

private:
    // Returns false so that a caller can report and leave in one statement. A null error pointer
    // is allowed and drops the message.
    bool Fail(const std::string& message) {
        if (m_error) *m_error = message;
        return false;
    }

    // Goes through the description and adds each text the chunk writers will refer to, under
    // conditions that match theirs: a text written with TextRef is added even when empty, one
    // written with TextRefOrNone may be skipped when empty. A writer that gains a text field needs
    // its line here as well. The order of the lines sets the order of the texts in the file.
    void RegisterTexts() {
        const Header& h = m_game.header;
        for (const std::string* t : {&h.fileName, &h.configName, &h.projectName, &h.displayName})
            if (!t->empty()) m_image.AddText(*t);
        // Added even when empty or repeated, since the string table holds an entry for each one;
        // equal strings share a single placed text.
        for (const std::string& s : m_game.strings) m_image.AddText(s);
        for (const Code& c : m_game.code) m_image.AddText(c.name);
        for (const Variable& v : m_game.variables) m_image.AddText(v.name);
        for (const Function& f : m_game.functions) m_image.AddText(f.name);
        for (const CodeLocals& row : m_game.codeLocals) {
            m_image.AddText(row.codeName);
            for (const std::string& n : row.names) m_image.AddText(n);
        }
        for (const std::string& f : m_game.features) m_image.AddText(f);
        for (const Font& f : m_game.fonts)
            if (f.present)
                for (const std::string* t : {&f.name, &f.faceName}) m_image.AddText(*t);
        for (const TextureGroup& g : m_game.textureGroups)
            for (const std::string* t : {&g.name, &g.directory, &g.extension}) m_image.AddText(*t);
        for (const EmbeddedImage& e : m_game.embeddedImages) m_image.AddText(e.name);
        for (const ParticleEmitterAsset& e : m_game.particleEmitters)
            if (e.present) m_image.AddText(e.name);
        for (const ParticleSystemAssetDesc& p : m_game.particleSystems) m_image.AddText(p.name);
        for (const Sound& sound : m_game.sounds) {
            if (!sound.present) continue;
            m_image.AddText(sound.name);
            // WriteSounds refers to the file name under the same test, for kind 100 alone. The two
            // conditions have to change together.
            if (sound.kind == 100 && !sound.fileName.empty()) m_image.AddText(sound.fileName);
        }
        for (const AudioGroup& g : m_game.audioGroups) m_image.AddText(g.name);
        for (const EffectDefinition& e : m_game.effects)
            for (const std::string* t : {&e.name, &e.json})
                if (!t->empty()) m_image.AddText(*t);
        for (const Sprite& sp : m_game.sprites)
            if (sp.present) m_image.AddText(sp.name);
        for (const Background& b : m_game.backgrounds)
            if (b.present) m_image.AddText(b.name);
        for (const Path& p : m_game.paths)
            if (p.present) m_image.AddText(p.name);
        for (const Timeline& t : m_game.timelines)
            if (t.present) m_image.AddText(t.name);
        for (const AnimCurve& c : m_game.curves) {
            if (!c.present) continue;
            if (!c.name.empty()) m_image.AddText(c.name);
            for (const AnimCurveChannel& channel : c.channels)
                if (!channel.name.empty()) m_image.AddText(channel.name);
        }
        // Sequences hold texts at several depths, so SequenceTexts gathers them into a list first.
        // The body parts built from these sequences name their texts, and PlacePart looks them up
        // by value.
        std::vector<std::string> sequenceTexts;
        for (const Sequence& s : m_game.sequences)
            if (s.present) SequenceTexts(s, &sequenceTexts);
        for (const Sprite& sp : m_game.sprites)
            for (const Sequence& s : sp.sequence) SequenceTexts(s, &sequenceTexts);
        for (const std::string& t : sequenceTexts) m_image.AddText(t);
        for (const Object& o : m_game.objects)
            if (o.present && !o.name.empty()) m_image.AddText(o.name);
        for (const Script& sc : m_game.scripts)
            if (!sc.name.empty()) m_image.AddText(sc.name);
        for (const Shader& sh : m_game.shaders) {
            if (!sh.present) continue;
            for (const std::string* t : {&sh.name, &sh.vertex, &sh.fragment}) m_image.AddText(*t);
            for (const std::string& t : sh.otherTexts)
                if (!t.empty()) m_image.AddText(t);
            for (const std::string& t : sh.attributes)
                if (!t.empty()) m_image.AddText(t);
        }
        // Names and values are both added unconditionally, because WriteOptions uses TextRef for
        // the pair and an empty value must be found too.
        for (const auto& [name, value] : m_game.options.constants) {
            m_image.AddText(name);
            m_image.AddText(value);
        }
        for (const std::string& e : m_game.languageEntries) m_image.AddText(e);
        for (const Language& l : m_game.languages)
            for (const std::string* t : {&l.name, &l.region}) m_image.AddText(*t);
        for (const Language& l : m_game.languages)
            for (const std::string& t : l.texts) m_image.AddText(t);
        // Gathered by a helper for the same reason as the sequence texts: the chunk body comes
        // ready built, with its texts listed by value.
        for (const std::string& t : ExtensionTexts(m_game.extensions)) m_image.AddText(t);
        for (const std::string& t : m_game.tags) m_image.AddText(t);
        for (const TaggedAsset& a : m_game.taggedAssets)
            for (const std::string& t : a.tags) m_image.AddText(t);
        // Rooms that are not present are passed over here and in WriteRooms alike. The layer
        // element names cover sprites, sequences and particles; tiles carry no text.
        for (const Room& r : m_game.rooms) {
            if (!r.present) continue;
            for (const std::string* t : {&r.name, &r.caption})
                if (!t->empty()) m_image.AddText(*t);
            for (const RoomLayer& l : r.layers) {
                for (const std::string* t : {&l.name, &l.effectType})
                    if (!t->empty()) m_image.AddText(*t);
                for (const EffectProperty& p : l.properties)
                    for (const std::string* t : {&p.name, &p.value})
                        if (!t->empty()) m_image.AddText(*t);
                for (const LayerSprite& e : l.sprites)
                    if (!e.name.empty()) m_image.AddText(e.name);
                for (const LayerSequence& e : l.sequences)
                    if (!e.name.empty()) m_image.AddText(e.name);
                for (const LayerParticles& e : l.particles)
                    if (!e.name.empty()) m_image.AddText(e.name);
            }
        }
    }

    // With no scripts there is no chunk at all, rather than one with a zero count.
    void WriteScripts() {
        if (m_game.scripts.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::SCPT);
        const auto n = static_cast<uint32_t>(m_game.scripts.size());
        m_image.U32(n);
        const uint32_t list = m_image.Pos();
        m_image.Zeros(4 * n);
        for (uint32_t i = 0; i < n; ++i) {
            const Script& sc = m_game.scripts[i];
            // A script without a name keeps offset 0 in the list, so the scripts after it keep
            // their indexes.
            if (sc.name.empty()) continue;
            m_image.PatchU32(list + 4 * i, m_image.Pos());
            m_image.TextRef(sc.name);
            m_image.I32(sc.codeIndex);
        }
        m_image.EndChunk(chunk);
    }

    // The data blobs of an extended shader are written straight after its record and before the
    // next one, so record sizes differ and the list must be patched as each record starts.
    void WriteShaders() {
        if (m_game.shaders.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::SHDR);
        const auto n = static_cast<uint32_t>(m_game.shaders.size());
        m_image.U32(n);
        const uint32_t list = m_image.Pos();
        m_image.Zeros(kListEntrySize * n);
        for (uint32_t i = 0; i < n; ++i) {
            const Shader& sh = m_game.shaders[i];
            if (!sh.present) continue;
            const uint32_t record = m_image.Pos();
            m_image.PatchU32(list + kListEntrySize * i, record);
            m_image.TextRef(sh.name);
            // The extended bit is taken from `extended`, whatever the type value already had in
            // that place. The bit and the longer record below therefore agree in the file.
            m_image.U32((sh.type & ~Shdr::TypeExtendedBit) | (sh.extended ? Shdr::TypeExtendedBit : 0u));
            m_image.TextRef(sh.vertex);
            m_image.TextRef(sh.fragment);
            for (const std::string& t : sh.otherTexts) m_image.TextRefOrNone(t);
            m_image.U32(static_cast<uint32_t>(sh.attributes.size()));
            for (const std::string& t : sh.attributes) m_image.TextRefOrNone(t);
            // A plain record ends with its attributes. An extended one goes on with its version,
            // and from version 1 with the table of data pairs.
            if (!sh.extended) continue;
            m_image.U32(sh.extendedVersion);
            if (sh.extendedVersion < 1) continue;
            // Each pair is an offset and a size. The whole table is laid down as zeros before the
            // first blob, and the pair of an empty blob stays 0, 0.
            const uint32_t pairs = m_image.Pos();
            m_image.Zeros(Shdr::DataPairs * Shdr::DataPairSize);
            for (uint32_t d = 0; d < Shdr::DataPairs; ++d) {
                const std::vector<uint8_t>& blob = sh.data[d];
                if (blob.empty()) continue;
                m_image.PatchU32(pairs + d * Shdr::DataPairSize, m_image.Pos());
                m_image.PatchU32(pairs + d * Shdr::DataPairSize + 4, static_cast<uint32_t>(blob.size()));
                m_image.Bytes(blob.data(), blob.size());
                // Pads after a blob, so whatever follows it, another blob or the next shader's
                // record, starts on a multiple of four.
                m_image.Align4();
            }
        }
        m_image.EndChunk(chunk);
    }

    // FEDS: a first word (1), the count, then each record's offset; a record
    // is two text offsets, the name and the JSON description (0 for empty).
    void WriteEffects() {
        if (m_game.effects.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::FEDS);
        const auto n = static_cast<uint32_t>(m_game.effects.size());
        m_image.U32(1);
        m_image.U32(n);
        const uint32_t list = m_image.Pos();
        m_image.Zeros(kListEntrySize * n);
        for (uint32_t i = 0; i < n; ++i) {
            m_image.PatchU32(list + kListEntrySize * i, m_image.Pos());
            m_image.TextRefOrNone(m_game.effects[i].name);
            m_image.TextRefOrNone(m_game.effects[i].json);
        }
        m_image.EndChunk(chunk);
    }

    // The chunk depends on the `write` flag and not on whether there are constants, so it can
    // appear with a constant count of 0.
    void WriteOptions() {
        const Options& o = m_game.options;
        if (!o.write) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::OPTN);
        namespace OL = OptionLayout;
        // The fixed part is zeroed in one go and its fields are then set by their offsets. The
        // order of the patches does not matter, and a field not set here reads as 0.
        const uint32_t body = m_image.Pos();
        m_image.Zeros(OL::Fixed);
        m_image.PatchU32(body + OL::LayoutWord, static_cast<uint32_t>(-1));
        m_image.PatchU32(body + OL::Version, OL::LayoutVersion);
        // The 64-bit flags are split with the low word first: 0x100000002 is stored as 2, then 1.
        m_image.PatchU32(body + OL::Flags, static_cast<uint32_t>(o.flags));
        m_image.PatchU32(body + OL::Flags + 4, static_cast<uint32_t>(o.flags >> 32));
        m_image.PatchU32(body + OL::Scale, static_cast<uint32_t>(o.scale));
        m_image.PatchU32(body + OL::WindowColour, o.windowColour);
        m_image.PatchU32(body + OL::ConstantCount, static_cast<uint32_t>(o.constants.size()));
        // The constants start right behind the fixed part, two text references each, with no
        // offset list; the count patched above is what tells a reader where they end.
        for (const auto& [name, value] : o.constants) {
            m_image.TextRef(name);
            m_image.TextRef(value);
        }
        m_image.EndChunk(chunk);
    }

    // Writes the entry keys once, then for each language its name, its region and one text per
    // entry. A text belongs to its key by position alone, so every row must have the same length
    // as the key list.
    void WriteLanguages() {
        if (m_game.languages.empty() && m_game.languageEntries.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::LANG);
        m_image.U32(1);
        m_image.U32(static_cast<uint32_t>(m_game.languages.size()));
        m_image.U32(static_cast<uint32_t>(m_game.languageEntries.size()));
        for (const std::string& e : m_game.languageEntries) m_image.TextRef(e);
        for (const Language& l : m_game.languages) {
            m_image.TextRef(l.name);
            m_image.TextRef(l.region);
            // Runs over the entries and not over the language's own texts. With three entries and
            // two texts the third reference is 0; texts beyond the number of entries are not
            // written.
            for (size_t e = 0; e < m_game.languageEntries.size(); ++e)
                m_image.TextRefOrNone(e < l.texts.size() ? l.texts[e] : std::string());
        }
        m_image.EndChunk(chunk);
    }

    // Two tables in one chunk: the plain list of tags, then the tagged assets behind an offset
    // list, as their records differ in length. Either table may be empty as long as the other is
    // not.
    void WriteTags() {
        if (m_game.tags.empty() && m_game.taggedAssets.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::TAGS);
        m_image.U32(1);
        m_image.U32(static_cast<uint32_t>(m_game.tags.size()));
        for (const std::string& t : m_game.tags) m_image.TextRef(t);
        const auto n = static_cast<uint32_t>(m_game.taggedAssets.size());
        m_image.U32(n);
        const uint32_t list = m_image.Pos();
        m_image.Zeros(4 * n);
        for (uint32_t i = 0; i < n; ++i) {
            const TaggedAsset& a = m_game.taggedAssets[i];
            m_image.PatchU32(list + 4 * i, m_image.Pos());
            m_image.U32(a.key);
            m_image.U32(static_cast<uint32_t>(a.tags.size()));
            for (const std::string& t : a.tags) m_image.TextRef(t);
        }
        m_image.EndChunk(chunk);
    }

    // The body goes in byte for byte. Nothing is patched or aligned, so any file offsets inside it
    // must already suit the place where the chunk lands.
    void WriteRaw(const RawChunk& raw) {
        m_image.U32(raw.tag);
        m_image.U32(static_cast<uint32_t>(raw.body.size()));
        m_image.Bytes(raw.body.data(), raw.body.size());
    }

    // Only the code, variable and function writers can fail; they check references and parents.
    // The rest answer true, also when they had nothing to write.
    bool WriteChunk(uint32_t tag) {
        switch (tag) {
        case Tag::GEN8: WriteHeader(); return true;
        case Tag::SCPT: WriteScripts(); return true;
        case Tag::OPTN: WriteOptions(); return true;
        case Tag::LANG: WriteLanguages(); return true;
        case Tag::TAGS: WriteTags(); return true;
        case Tag::GLOB: WriteCodeList(Tag::GLOB, m_game.globalInit); return true;
        case Tag::ZKEN: WriteCodeList(Tag::ZKEN, m_game.gameEnd); return true;
        case Tag::FEAT: WriteFeatures(); return true;
        case Tag::TPAG: WritePageEntries(); return true;
        case Tag::TGIN: WriteTextureGroups(); return true;
        case Tag::EMBI: WriteEmbeddedImages(); return true;
        case Tag::SOND: WriteSounds(); return true;
        case Tag::SPRT: WriteSprites(); return true;
        case Tag::BGND:
            if (!m_game.backgrounds.empty()) WritePart(Tag::BGND, BackgroundChunk(m_game.backgrounds));
            return true;
        case Tag::EXTN:
            if (!m_game.extensions.empty()) WritePart(Tag::EXTN, ExtensionChunk(m_game.extensions));
            return true;
        case Tag::PATH:
            if (!m_game.paths.empty()) WritePart(Tag::PATH, PathChunk(m_game.paths));
            return true;
        case Tag::TMLN:
            if (!m_game.timelines.empty()) WritePart(Tag::TMLN, TimelineChunk(m_game.timelines));
            return true;
        case Tag::ACRV:
            if (!m_game.curves.empty()) WritePart(Tag::ACRV, AnimCurveChunk(m_game.curves));
            return true;
        case Tag::PSEM:
            if (!m_game.particleEmitters.empty()) WritePart(Tag::PSEM, ParticleEmitterChunk(m_game.particleEmitters));
            return true;
        case Tag::PSYS:
            if (!m_game.particleSystems.empty()) WritePart(Tag::PSYS, ParticleSystemChunk(m_game.particleSystems));
            return true;
        case Tag::SEQN:
            // A sequence chunk is built for a known place in the file, so it is told where its
            // body will start. The header is not written yet at this point, hence the added header
            // size.
            if (!m_game.sequences.empty())
                WritePart(Tag::SEQN, SequenceChunk(m_game.sequences, m_image.Pos() + kChunkHeaderSize));
            return true;
        case Tag::AGRP: WriteAudioGroups(); return true;
        case Tag::AUDO: WriteGroupZeroAudio(); return true;
        case Tag::CODE: return WriteCode();
        case Tag::VARI: return WriteVariables();
        case Tag::FUNC: return WriteFunctions();
        case Tag::STRG: WriteStrings(); return true;
        case Tag::TXTR: WriteTextures(); return true;
        case Tag::OBJT: WriteObjects(); return true;
        case Tag::ROOM: WriteRooms(); return true;
        case Tag::SHDR: WriteShaders(); return true;
        case Tag::FEDS: WriteEffects(); return true;
        case Tag::FONT: WriteFonts(); return true;
        // Tags in the order without a writer come here, such as DAFL or HELP. They can still
        // appear in the file as raw chunks, which Write adds after this call.
        default: return true;
        }
    }

    // A chunk whose body was built beside the writer.
    void WritePart(uint32_t tag, const BodyPart& part) {
        // Suits bodies whose contents were built apart from the file; PlacePart then ties them to
        // their final position.
        const uint32_t chunk = m_image.BeginChunk(tag);
        PlacePart(part);
        m_image.EndChunk(chunk);
    }

    // A body part written at the current position, its references resolved.
    void PlacePart(const BodyPart& part) {
        // Everything the part records is relative to its first byte, so the base is taken before
        // the bytes go in.
        const uint32_t base = m_image.Pos();
        m_image.Bytes(part.bytes.data(), part.bytes.size());
        // Turns an offset inside the part into a file offset. With the part placed at 5000, a
        // field at 12 that refers to 40 becomes the value 5040 at 5012.
        for (const auto& [at, offset] : part.local) m_image.PatchU32(base + at, base + offset);
        for (const auto& [at, text] : part.texts) m_image.TextRefAt(base + at, text);
        // Joins the fields to those waiting in m_entryRefs, which WritePageEntries patches. A
        // negative entry means none, and its field keeps the value it was built with.
        for (const auto& [at, entry] : part.entries)
            if (entry >= 0) m_entryRefs[entry].push_back(base + at);
    }

    // Fields go out in file order, and the gaps are filled by offset from the body's start. Adding
    // a field before a gap shrinks the gap and leaves the later fields in place.
    void WriteHeader() {
        const Header& h = m_game.header;
        const uint32_t chunk = m_image.BeginChunk(Tag::GEN8);
        const uint32_t body = m_image.Pos();
        m_image.U8(h.debuggerEvents);
        // The cast loses nothing, because Write has already turned down versions above 255.
        m_image.U8(static_cast<uint8_t>(h.version));
        m_image.Zeros(2);
        m_image.TextRefOrNone(h.fileName);
        m_image.TextRefOrNone(h.configName);
        m_image.U32(h.lastInstanceId);
        m_image.U32(h.lastTileId);
        m_image.U32(h.gameId);
        m_image.Bytes(h.guid.data(), h.guid.size());
        m_image.TextRefOrNone(h.projectName);
        // Fills up to the window size's fixed offset. The fields before it must not reach past
        // that offset: the subtraction is unsigned and would wrap to a huge count.
        m_image.Zeros(Gen8::WindowWidth - (m_image.Pos() - body));
        m_image.I32(h.windowWidth);
        m_image.I32(h.windowHeight);
        m_image.U32(h.displayFlags);
        m_image.Zeros(Gen8::DisplayName - (m_image.Pos() - body));
        m_image.TextRefOrNone(h.displayName);
        m_image.U64(0);
        m_image.U64(h.featureMask);
        m_image.U32(0);
        m_image.U32(0);
        // From the room order on, positions depend on the number of rooms, so the closing block
        // and the game speed have no fixed offset in the body.
        m_image.U32(static_cast<uint32_t>(h.roomOrder.size()));
        for (uint32_t room : h.roomOrder) m_image.U32(room);
        m_image.Zeros(Gen8::BlockAfterRoomOrder);
        m_image.F32(h.gameSpeed);
        m_image.EndChunk(chunk);
    }

    // An offset list whose entries are patched as their targets are written.
    uint32_t BeginList(size_t count) {
        // The count comes first, but the position returned is that of the first entry, which is
        // what PatchEntry expects. An entry that is not patched stays 0.
        m_image.U32(static_cast<uint32_t>(count));
        const uint32_t at = m_image.Pos();
        m_image.Zeros(count * kListEntrySize);
        return at;
    }
    // Stores the current position, so it must be called directly before the record is written,
    // with no bytes in between.
    void PatchEntry(uint32_t list, size_t i) { m_image.PatchU32(list + static_cast<uint32_t>(i) * kListEntrySize, m_image.Pos()); }

    // The event table of an object follows its fields directly, so records vary in length and are
    // found through the list.
    void WriteObjects() {
        const auto& objects = m_game.objects;
        if (objects.empty()) return;
        const int32_t version = m_game.header.version;
        const uint32_t chunk = m_image.BeginChunk(Tag::OBJT);
        const uint32_t list = BeginList(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            const Object& o = objects[i];
            // Leaves the list entry at 0 but still counts the object, so the indexes used
            // elsewhere, such as `parent`, keep their meaning.
            if (!o.present) continue;
            PatchEntry(list, i);
            m_image.TextRefOrNone(o.name);
            m_image.I32(o.sprite);
            m_image.U32(o.visible);
            m_image.U32(o.managed);
            m_image.U32(o.solid);
            m_image.I32(o.depth);
            m_image.U32(o.persistent);
            m_image.I32(o.parent);
            m_image.I32(o.mask);
            // Two floats make one vertex: 8 floats give 4 vertices. An odd float at the end is not
            // written, since the loop below runs to twice this count.
            const uint32_t vertexCount = static_cast<uint32_t>(o.vertices.size() / 2);
            // Older versions leave out the whole physics block, the vertices included, and go
            // straight on to the events.
            if (version >= Objt::kPhysicsVersion) {
                m_image.U32(o.usesPhysics);
                m_image.U32(o.sensor);
                m_image.I32(o.collisionShape);
                m_image.F32(o.density);
                m_image.F32(o.restitution);
                m_image.I32(o.collisionGroup);
                m_image.F32(o.linearDamping);
                m_image.F32(o.angularDamping);
                m_image.U32(vertexCount);
                // Friction and the two flags after it sit between the vertex count and the
                // vertices, so this test cannot be moved behind the loop.
                if (version >= Objt::kMaterialVersion) {
                    m_image.F32(o.friction);
                    m_image.U32(o.awake);
                    m_image.U32(o.kinematic);
                }
                for (size_t v = 0; v < 2 * vertexCount; ++v) m_image.F32(o.vertices[v]);
            }
            WriteEventTable(o.events);
        }
        m_image.EndChunk(chunk);
    }

    // Each room is a record of fixed size followed by its lists. The record's list fields are
    // patched one by one as each list starts, which allows the lists to have any length.
    void WriteRooms() {
        namespace RF = FormLayout::Room;
        const auto& rooms = m_game.rooms;
        if (rooms.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::ROOM);
        const uint32_t list = BeginList(rooms.size());
        for (size_t i = 0; i < rooms.size(); ++i) {
            const Room& r = rooms[i];
            if (!r.present) continue;
            PatchEntry(list, i);
            const uint32_t record = m_image.Pos();
            m_image.TextRefOrNone(r.name);
            m_image.TextRefOrNone(r.caption);
            m_image.I32(r.width);
            m_image.I32(r.height);
            m_image.I32(r.speed);
            m_image.U32(r.persistent);
            m_image.U32(r.colour);
            m_image.U32(r.showColour);
            m_image.I32(r.creationCode);
            // The record version shares the word with the flags and takes the upper half: version
            // 2 with no flag set is 0x00020000. It must be the same number that decides below
            // whether layers and sequences are written.
            uint32_t flags = static_cast<uint32_t>(r.recordVersion) << 16;
            if (r.enableViews) flags |= RF::kFlagEnableViews;
            if (r.clearViewBackground) flags |= RF::kFlagClearViewBackground;
            if (r.keepDisplayBuffer) flags |= RF::kFlagKeepDisplayBuffer;
            m_image.U32(flags);
            // Completes the record with zeros so that all its fields exist before they are patched
            // by offset. The fields written so far must fit in RecordSize, or the unsigned
            // difference wraps.
            m_image.Zeros(RF::RecordSize - (m_image.Pos() - record));
            m_image.PatchU32(record + RF::PhysicsWorld, r.physics);
            PatchFloat(record + RF::GravityX, r.gravityX);
            PatchFloat(record + RF::GravityY, r.gravityY);
            PatchFloat(record + RF::PixelsToMetres, r.pixelsToMetres);
            // Empty background and tile lists.
            m_image.PatchU32(record + RF::Backgrounds, m_image.Pos());
            m_image.U32(0);
            m_image.PatchU32(record + RF::Tiles, m_image.Pos());
            m_image.U32(0);
            // Views and instances get their lists even when empty, so these fields always lead to
            // a count, if only to 0.
            m_image.PatchU32(record + RF::Views, m_image.Pos());
            const uint32_t views = BeginList(r.views.size());
            for (size_t v = 0; v < r.views.size(); ++v) {
                const RoomView& w = r.views[v];
                PatchEntry(views, v);
                m_image.U32(w.visible);
                for (int32_t value : {w.viewX, w.viewY, w.viewWidth, w.viewHeight, w.portX, w.portY, w.portWidth,
                                      w.portHeight, w.borderH, w.borderV, w.speedH, w.speedV, w.follow})
                    m_image.I32(value);
            }
            m_image.PatchU32(record + RF::Instances, m_image.Pos());
            const uint32_t instances = BeginList(r.instances.size());
            for (size_t n = 0; n < r.instances.size(); ++n) {
                const RoomInstance& in = r.instances[n];
                PatchEntry(instances, n);
                m_image.I32(in.x);
                m_image.I32(in.y);
                m_image.I32(in.object);
                m_image.I32(in.id);
                m_image.I32(in.creationCode);
                m_image.F32(in.xscale);
                m_image.F32(in.yscale);
                m_image.F32(in.imageSpeed);
                m_image.I32(in.imageIndex);
                m_image.U32(in.colour);
                m_image.F32(in.angle);
                m_image.I32(in.preCreationCode);
            }
            // For an older record version the layer field stays 0 and there is no list, in
            // contrast to the empty lists written above.
            if (r.recordVersion >= RF::kLayersRecordVersion) {
                m_image.PatchU32(record + RF::Layers, m_image.Pos());
                const uint32_t layers = BeginList(r.layers.size());
                for (size_t l = 0; l < r.layers.size(); ++l) {
                    PatchEntry(layers, l);
                    WriteLayer(r.layers[l]);
                }
            }
            // A plain list of indexes: unlike the other lists of the room it has no offsets, as
            // each item is a single word.
            if (r.recordVersion >= RF::kSequencesRecordVersion) {
                m_image.PatchU32(record + RF::Sequences, m_image.Pos());
                m_image.U32(static_cast<uint32_t>(r.sequences.size()));
                for (int32_t index : r.sequences) m_image.I32(index);
            }
        }
        m_image.EndChunk(chunk);
    }

    // Passes the float's bits on unchanged. A cast would convert the value: 1.0 has to be stored
    // as 0x3F800000, not as 1.
    void PatchFloat(uint32_t at, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        m_image.PatchU32(at, bits);
    }

    // An s32 count and record offsets; each record is written by `write`.
    template <typename T, typename Fn>
    void WriteRecordList(uint32_t listField, const std::vector<T>& items, Fn write) {
        // An empty list leaves its field at 0 and adds nothing to the file. Otherwise `write` must
        // put out one whole record at the current position, because the entry has just been
        // patched to point there.
        if (items.empty()) return;
        m_image.PatchU32(listField, m_image.Pos());
        const uint32_t list = BeginList(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            PatchEntry(list, i);
            write(items[i]);
        }
    }

    // A layer starts with the same fields whatever its type, then its effect properties, then a
    // part that depends on the type. The properties vary in number, so that last part has no fixed
    // offset.
    void WriteLayer(const RoomLayer& l) {
        namespace RL = FormLayout::RoomLayer;
        m_image.TextRefOrNone(l.name);
        m_image.I32(l.id);
        m_image.I32(l.type);
        m_image.I32(l.depth);
        m_image.F32(l.x);
        m_image.F32(l.y);
        m_image.F32(l.hspeed);
        m_image.F32(l.vspeed);
        m_image.U32(l.visible);
        m_image.U32(l.effectEnabled);
        m_image.TextRefOrNone(l.effectType);
        m_image.U32(static_cast<uint32_t>(l.properties.size()));
        for (const EffectProperty& p : l.properties) {
            m_image.I32(p.kind);
            m_image.TextRefOrNone(p.name);
            m_image.TextRefOrNone(p.value);
        }
        switch (l.type) {
        case RL::kBackground: {
            const LayerBackground& b = l.background;
            m_image.U32(b.visible);
            m_image.U32(b.foreground);
            m_image.I32(b.sprite);
            m_image.U32(b.htiled);
            m_image.U32(b.vtiled);
            m_image.U32(b.stretch);
            m_image.U32(b.colour);
            m_image.F32(b.imageIndex);
            m_image.F32(b.imageSpeed);
            m_image.I32(b.speedType);
            break;
        }
        // Holds ids of instances and not the instances themselves, which the room writes in its
        // own list.
        case RL::kInstances:
            m_image.U32(static_cast<uint32_t>(l.instances.size()));
            for (int32_t id : l.instances) m_image.I32(id);
            break;
        case RL::kAssets: {
            // Four offset fields stand here, at 0, 4, 8 and 12: tiles, sprites, sequences and
            // particles in that order. They are zeroed before any list is written, since each list
            // is placed behind them.
            const uint32_t lists = m_image.Pos();
            m_image.Zeros(RL::AssetListsSize);
            WriteRecordList(lists, l.tiles, [&](const LayerTile& t) {
                for (int32_t v : {t.x, t.y, t.sprite, t.left, t.top, t.width, t.height, t.depth, t.tileId}) m_image.I32(v);
                m_image.F32(t.xscale);
                m_image.F32(t.yscale);
                m_image.U32(t.colour);
            });
            WriteRecordList(lists + 4, l.sprites, [&](const LayerSprite& e) {
                m_image.TextRefOrNone(e.name);
                m_image.I32(e.sprite);
                m_image.I32(e.x);
                m_image.I32(e.y);
                m_image.F32(e.xscale);
                m_image.F32(e.yscale);
                m_image.U32(e.colour);
                m_image.F32(e.imageSpeed);
                m_image.I32(e.speedType);
                m_image.F32(e.imageIndex);
                m_image.F32(e.angle);
            });
            WriteRecordList(lists + 8, l.sequences, [&](const LayerSequence& e) {
                m_image.TextRefOrNone(e.name);
                m_image.I32(e.sequence);
                m_image.I32(e.x);
                m_image.I32(e.y);
                m_image.F32(e.xscale);
                m_image.F32(e.yscale);
                m_image.U32(e.colour);
                m_image.F32(e.speedScale);
                m_image.I32(e.speedType);
                m_image.F32(e.headPosition);
                m_image.F32(e.angle);
            });
            WriteRecordList(lists + 12, l.particles, [&](const LayerParticles& e) {
                m_image.TextRefOrNone(e.name);
                m_image.I32(e.system);
                m_image.I32(e.x);
                m_image.I32(e.y);
                m_image.F32(e.xscale);
                m_image.F32(e.yscale);
                m_image.U32(e.colour);
                m_image.F32(e.angle);
            });
            break;
        }
        case RL::kTilemap: {
            m_image.I32(l.tileset);
            m_image.I32(l.mapWidth);
            m_image.I32(l.mapHeight);
            // Cells already encoded are used as they are and take precedence over `cells`. Neither
            // form is compared with the map's width and height here.
            const std::vector<uint8_t> runs = l.encodedCells.empty() ? EncodeTilemapCells(l.cells) : l.encodedCells;
            m_image.Bytes(runs.data(), runs.size());
            // Encoded runs have uneven lengths, a repeat taking five bytes, so the end is padded
            // to bring the next record back to a multiple of four.
            m_image.Align4();
            break;
        }
        // A layer of any other type ends after its properties.
        default: break;
        }
    }

    // Writes three nested lists: event types, the events of each type, and the action of each
    // event. A type is found by its position in the outer list, so that list must run from 0 to
    // the highest type used.
    void WriteEventTable(const std::vector<ObjectEvent>& events) {
        int32_t types = 0;
        // Events of types 0 and 3 give four slots. With no events the result is 0 and the table is
        // a bare zero count.
        for (const ObjectEvent& e : events) types = std::max(types, e.type + 1);
        const uint32_t table = BeginList(static_cast<size_t>(types));
        for (int32_t t = 0; t < types; ++t) {
            std::vector<const ObjectEvent*> ofType;
            // Collects the events of one type in the order given, so a caller can rely on that
            // order in the file.
            for (const ObjectEvent& e : events)
                if (e.type == t) ofType.push_back(&e);
            // Done for types without events too: their slot leads to a list with count 0, not to
            // offset 0.
            PatchEntry(table, static_cast<size_t>(t));
            const uint32_t entries = BeginList(ofType.size());
            for (size_t i = 0; i < ofType.size(); ++i) {
                PatchEntry(entries, i);
                m_image.I32(ofType[i]->subtype);
                // The action list has one entry at most. Without an action it is just the count 0,
                // and the event ends there.
                const uint32_t actions = BeginList(ofType[i]->hasAction ? 1 : 0);
                if (!ofType[i]->hasAction) continue;
                PatchEntry(actions, 0);
                m_image.Zeros(Objt::ActionCodeIndex);  // the action fields the runtime does not read
                m_image.I32(ofType[i]->codeIndex);
            }
        }
    }

    // Shared by the global start code and the game end code, whose chunks have the same form: a
    // count and the code indexes. The order of the indexes is kept.
    void WriteCodeList(uint32_t tag, const std::vector<int32_t>& list) {
        if (list.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(tag);
        m_image.U32(static_cast<uint32_t>(list.size()));
        for (int32_t index : list) m_image.I32(index);
        m_image.EndChunk(chunk);
    }

    // Each feature is a single text reference, so the list needs no offsets.
    void WriteFeatures() {
        if (m_game.features.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::FEAT);
        m_image.U32(static_cast<uint32_t>(m_game.features.size()));
        for (const std::string& f : m_game.features) m_image.TextRef(f);
        m_image.EndChunk(chunk);
    }

    void WritePageEntries() {
        const auto& entries = m_game.pageEntries;
        if (entries.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::TPAG);
        m_image.U32(static_cast<uint32_t>(entries.size()));
        // Records have a fixed size, so their offsets can be worked out ahead. If the list starts
        // at 104 and there are 3 entries, the first record is at 104 + 12 = 116 and the next one
        // Tpe::RecordSize further.
        const uint32_t first = m_image.Pos() + 4 * static_cast<uint32_t>(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) m_image.U32(first + static_cast<uint32_t>(i) * Tpe::RecordSize);
        for (size_t i = 0; i < entries.size(); ++i) {
            const PageEntry& e = entries[i];
            // Fills all the fields that were waiting for this entry. References made after this
            // chunk, or to an index past the last entry, would keep their 0.
            for (const uint32_t at : m_entryRefs[static_cast<int32_t>(i)]) m_image.PatchU32(at, m_image.Pos());
            // Eleven 16-bit values, 22 bytes in all. Tpe::RecordSize must match, because the
            // offsets above were worked out with it.
            for (int16_t v : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY,
                              e.targetWidth, e.targetHeight, e.frameWidth, e.frameHeight, e.texturePage})
                m_image.I16(v);
        }
        m_image.EndChunk(chunk);
    }

    // A reference to a page entry, patched when the entries are written
    // (TPAG follows the chunks that refer to its entries); -1 writes none.
    void EntryRef(int32_t index) {
        // The position is noted before the placeholder is written, so it is the field's own.
        // Several fields may wait for the same entry.
        if (index >= 0) m_entryRefs[index].push_back(m_image.Pos());
        m_image.U32(0);
    }

    // There are two record forms, with the same head up to the origin. What follows it, a frame
    // count or the marker -1, tells a reader which form it has.
    void WriteSprites() {
        const auto& sprites = m_game.sprites;
        if (sprites.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::SPRT);
        const auto n = static_cast<uint32_t>(sprites.size());
        m_image.U32(n);
        const uint32_t list = m_image.Pos();
        m_image.Zeros(4 * n);
        for (uint32_t i = 0; i < n; ++i) {
            const Sprite& sp = sprites[i];
            if (!sp.present) continue;
            m_image.PatchU32(list + 4 * i, m_image.Pos());
            m_image.TextRef(sp.name);
            // The box sides go out as left, right, bottom, top. This order belongs to the format
            // and differs from the usual left, top, right, bottom.
            for (int32_t v : {sp.width, sp.height, sp.bboxLeft, sp.bboxRight, sp.bboxBottom, sp.bboxTop})
                m_image.I32(v);
            for (bool b : {sp.transparent, sp.smooth, sp.preload}) m_image.U32(b ? 1 : 0);
            for (int32_t v : {sp.bboxMode, sp.collisionKind, sp.xOrigin, sp.yOrigin}) m_image.I32(v);
            const auto frames = static_cast<uint32_t>(sp.frames.size());
            if (!sp.versioned) {
                // A first count of 0 is followed by a second word with the real count. Three
                // frames are stored as 3, or as 0, 3 when countAfterHead is set; a sprite without
                // frames is stored as 0, 0.
                if (sp.countAfterHead || frames == 0) {
                    m_image.U32(0);
                    m_image.U32(frames);
                } else {
                    m_image.U32(frames);
                }
                WriteFrameList(sp);
                WriteMasks(sp);
                continue;
            }
            // Stands where the other form has its frame count, a value no count takes.
            m_image.I32(-1);
            m_image.U32(sp.version);
            m_image.I32(sp.type);
            m_image.F32(sp.playbackSpeed);
            m_image.I32(sp.playbackSpeedType);
            // Position of the optional block offsets: the sequence at `blocks` from version 2, the
            // nine-slice block at `blocks + 4` from version 3. They stay 0 when the sprite has no
            // such block.
            const uint32_t blocks = m_image.Pos();
            if (sp.version >= 2) m_image.U32(0);
            if (sp.version >= 3) m_image.U32(0);
            // Types 0 and 2 both carry frames, but collision masks follow for type 0 alone. Other
            // types depend on typeData for their contents.
            if (sp.type == 0 || sp.type == 2) {
                m_image.U32(frames);
                WriteFrameList(sp);
                if (sp.type == 0) WriteMasks(sp);
            }
            if (!sp.typeData.empty()) m_image.Bytes(sp.typeData.data(), sp.typeData.size());
            // Holds the sequence in a container that may be empty; its first element is the one
            // written.
            if (sp.version >= 2 && !sp.sequence.empty()) {
                m_image.PatchU32(blocks, m_image.Pos());
                m_image.U32(0);  // the block's first word, not read
                // The position passed in equals the base PlacePart will use, since the argument is
                // worked out before any byte of the part is written.
                PlacePart(SequenceRecordPart(sp.sequence.front(), m_image.Pos()));
            }
            // Tests the version as well as the flag, because below version 3 the field at `blocks
            // + 4` does not exist and the patch would hit other data.
            if (sp.version >= 3 && sp.hasNineSlice) {
                m_image.PatchU32(blocks + 4, m_image.Pos());
                const SpriteNineSlice& ns = sp.nineSlice;
                for (int32_t v : {ns.left, ns.top, ns.right, ns.bottom, ns.enabled}) m_image.I32(v);
                for (int32_t v : ns.tileModes) m_image.I32(v);
            }
        }
        m_image.EndChunk(chunk);
    }

    // The font writer (Pack_Font.cpp) writes through this view of the image.
    class Sink final : public FontSink {
    public:
        // Keeps a reference to the writer, so a Sink must not outlive it; WriteFonts makes one for
        // the length of a call.
        explicit Sink(Writer& w) : m_w(w) {}
        uint32_t Pos() const override { return m_w.m_image.Pos(); }
        void U32(uint32_t v) override { m_w.m_image.U32(v); }
        void I32(int32_t v) override { m_w.m_image.I32(v); }
        void I16(int16_t v) override { m_w.m_image.I16(v); }
        void F32(float v) override { m_w.m_image.F32(v); }
        void PatchU32(uint32_t at, uint32_t v) override { m_w.m_image.PatchU32(at, v); }
        void TextRef(const std::string& text) override { m_w.m_image.TextRef(text); }
        // Goes through the writer and not the image, so that the fonts' page references join
        // m_entryRefs and are patched with the others.
        void EntryRef(int32_t index) override { m_w.EntryRef(index); }

    private:
        Writer& m_w;
    };

    void WriteFonts() {
        if (m_game.fonts.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::FONT);
        Sink sink(*this);
        // The font writer supplies the body only; the chunk header before it and the size after it
        // are handled here.
        WriteFontChunk(m_game, m_game.header.version, sink);
        m_image.EndChunk(chunk);
    }

    // Writes the references without a count. The caller writes that first, since its place differs
    // between the two sprite forms.
    void WriteFrameList(const Sprite& sp) {
        for (int32_t frame : sp.frames) EntryRef(frame);
    }

    // Masks follow one another without padding; only the end of the last is aligned. A reader must
    // therefore know a mask's size from the sprite itself.
    void WriteMasks(const Sprite& sp) {
        m_image.U32(static_cast<uint32_t>(sp.masks.size()));
        for (const auto& mask : sp.masks) m_image.Bytes(mask.data(), mask.size());
        m_image.Align4();
    }

    // Each record tells where the sound's data lies: its audio group and its index in that group.
    // The audio writers get their positions from the same SoundGroupIndices, which keeps both
    // sides in step.
    void WriteSounds() {
        const auto& sounds = m_game.sounds;
        if (sounds.empty()) return;
        const std::vector<int32_t> indices = SoundGroupIndices(m_game);
        const uint32_t chunk = m_image.BeginChunk(Tag::SOND);
        const auto n = static_cast<uint32_t>(sounds.size());
        m_image.U32(n);
        const uint32_t list = m_image.Pos();
        m_image.Zeros(4 * n);
        for (uint32_t i = 0; i < n; ++i) {
            const Sound& sound = sounds[i];
            if (!sound.present) continue;
            m_image.PatchU32(list + 4 * i, m_image.Pos());
            m_image.TextRef(sound.name);
            m_image.U32(sound.kind);
            m_image.U32(0);
            // For other kinds the field is 0 even if a file name is set, as RegisterTexts did not
            // add that name.
            m_image.TextRefOrNone(sound.kind == 100 ? sound.fileName : std::string());
            m_image.U32(0);
            m_image.F32(sound.volume);
            m_image.U32(0);
            m_image.I32(sound.group);
            m_image.I32(indices[i]);
        }
        m_image.EndChunk(chunk);
    }

    // A group's record is nothing but the reference to its name, yet it is still reached through
    // an offset list.
    void WriteAudioGroups() {
        const auto& groups = m_game.audioGroups;
        if (groups.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::AGRP);
        const auto n = static_cast<uint32_t>(groups.size());
        m_image.U32(n);
        const uint32_t list = m_image.Pos();
        m_image.Zeros(4 * n);
        for (uint32_t i = 0; i < n; ++i) {
            m_image.PatchU32(list + 4 * i, m_image.Pos());
            m_image.TextRef(groups[i].name);
        }
        m_image.EndChunk(chunk);
    }

    // Only group 0 is stored in the data file. The other groups have the same chunk in files of
    // their own, made by WriteAudioGroupFile.
    void WriteGroupZeroAudio() {
        const std::vector<std::vector<uint8_t>> entries = AudioGroupEntries(m_game, 0);
        if (entries.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::AUDO);
        const auto n = static_cast<uint32_t>(entries.size());
        m_image.U32(n);
        const uint32_t list = m_image.Pos();
        m_image.Zeros(4 * n);
        for (uint32_t i = 0; i < n; ++i) {
            // A gap between used indexes, or a sound stored elsewhere, keeps offset 0, so the
            // position in the list still equals the sound's group index.
            if (entries[i].empty()) continue;
            // Aligns before the offset is taken. The length word then lies on a multiple of four,
            // and so does the data after it.
            m_image.Align4();
            m_image.PatchU32(list + 4 * i, m_image.Pos());
            m_image.U32(static_cast<uint32_t>(entries[i].size()));
            m_image.Bytes(entries[i].data(), entries[i].size());
        }
        m_image.EndChunk(chunk);
    }

    // Comes before the page entries in the chunk order, so the references made here are still
    // patched.
    void WriteEmbeddedImages() {
        const auto& images = m_game.embeddedImages;
        if (images.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::EMBI);
        m_image.U32(m_game.embeddedImageVersion);
        m_image.U32(static_cast<uint32_t>(images.size()));
        for (const EmbeddedImage& e : images) {
            m_image.TextRef(e.name);
            EntryRef(e.pageEntry);
        }
        m_image.EndChunk(chunk);
    }

    // All fixed records are written first and the lists behind them, which is why the positions of
    // the list fields are kept in listFields.
    void WriteTextureGroups() {
        const auto& groups = m_game.textureGroups;
        if (groups.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::TGIN);
        m_image.U32(m_game.textureGroupVersion);
        m_image.U32(static_cast<uint32_t>(groups.size()));
        // Works only if Tgin::RecordSize equals what the loop below writes for a group: four words
        // and 16 bytes of list offsets, 32 in all.
        const uint32_t first = m_image.Pos() + 4 * static_cast<uint32_t>(groups.size());
        for (size_t i = 0; i < groups.size(); ++i) m_image.U32(first + static_cast<uint32_t>(i) * Tgin::RecordSize);
        std::vector<uint32_t> listFields;
        for (const TextureGroup& g : groups) {
            m_image.TextRef(g.name);
            m_image.TextRef(g.directory);
            m_image.TextRef(g.extension);
            m_image.U32(g.loadType);
            listFields.push_back(m_image.Pos());
            m_image.Zeros(16);
        }
        for (size_t i = 0; i < groups.size(); ++i) {
            const TextureGroup& g = groups[i];
            // The order of this array is the order of the four offset fields in the record. A list
            // is written even when empty, as a count of 0.
            const std::vector<uint32_t>* lists[] = {&g.pages, &g.sprites, &g.fonts, &g.tilesets};
            for (int k = 0; k < 4; ++k) {
                m_image.PatchU32(listFields[i] + 4 * k, m_image.Pos());
                m_image.U32(static_cast<uint32_t>(lists[k]->size()));
                for (uint32_t v : *lists[k]) m_image.U32(v);
            }
        }
        m_image.EndChunk(chunk);
    }

    // Page data follows after all the records, each piece aligned. A page without data keeps size
    // 0 and offset 0; PageFiles names the file for such a page when it has one.
    void WriteTextures() {
        const auto& textures = m_game.textures;
        if (textures.empty()) return;
        const uint32_t chunk = m_image.BeginChunk(Tag::TXTR);
        m_image.U32(static_cast<uint32_t>(textures.size()));
        const uint32_t first = m_image.Pos() + 4 * static_cast<uint32_t>(textures.size());
        for (size_t i = 0; i < textures.size(); ++i) m_image.U32(first + static_cast<uint32_t>(i) * Txtr::RecordSize);
        std::vector<uint32_t> dataAt;
        for (const Texture& t : textures) {
            m_image.U32(t.flags);
            m_image.U32(t.value);
            m_image.U32(static_cast<uint32_t>(t.data.size()));
            m_image.U32(t.width);
            m_image.U32(t.height);
            // The same number that PageFiles puts into the page's file name.
            m_image.U32(t.groupIndex);
            dataAt.push_back(m_image.Pos());
            m_image.U32(0);
        }
        for (size_t i = 0; i < textures.size(); ++i) {
            if (textures[i].data.empty()) continue;
            m_image.Align4();
            m_image.PatchU32(dataAt[i], m_image.Pos());
            m_image.Bytes(textures[i].data.data(), textures[i].data.size());
        }
        m_image.EndChunk(chunk);
    }

    // Writes the entries first and the bytecode after them. The code positions left in m_blobs are
    // what Locate uses, so this must run before the variables and functions.
    bool WriteCode() {
        const auto& code = m_game.code;
        // Without code the chunk is normally left out; writeCodeChunk asks for it with a count of
        // 0.
        if (code.empty() && !m_game.writeCodeChunk) return true;
        // Checked before anything is written: a parent must exist and have no parent itself.
        // Deeper nesting would lead to an entry without bytecode of its own, whose place in
        // m_blobs is 0.
        for (const Code& c : code)
            if (c.parent >= static_cast<int32_t>(code.size()) || (c.parent >= 0 && code[c.parent].parent >= 0))
                return Fail("code " + c.name + " names a parent that is not a top-level code entry");
        const uint32_t chunk = m_image.BeginChunk(Tag::CODE);
        m_image.U32(static_cast<uint32_t>(code.size()));
        const uint32_t first = m_image.Pos() + 4 * static_cast<uint32_t>(code.size());
        for (size_t i = 0; i < code.size(); ++i) m_image.U32(first + static_cast<uint32_t>(i) * FormLayout::Code::EntrySize);
        std::vector<uint32_t> offsetField(code.size());
        for (size_t i = 0; i < code.size(); ++i) {
            const Code& c = code[i];
            const bool child = c.parent >= 0;
            m_image.TextRef(c.name);
            // A child gives the length of its parent's whole bytecode, not of its own part;
            // offsetInParent then says where it starts.
            m_image.U32(static_cast<uint32_t>(child ? code[c.parent].bytecode.size() : c.bytecode.size()));
            m_image.U16(c.locals);
            m_image.U16(c.argumentWord);
            // The field is filled relative to its own position, so that position is remembered.
            offsetField[i] = m_image.Pos();
            m_image.I32(0);
            m_image.U32(child ? c.offsetInParent : 0);
        }
        // Children keep 0 here. That the list is no longer empty also tells Locate that code has
        // been written.
        m_blobs.assign(code.size(), 0);
        for (size_t i = 0; i < code.size(); ++i) {
            if (code[i].parent >= 0) continue;
            m_image.Align4();
            m_blobs[i] = m_image.Pos();
            m_image.Bytes(code[i].bytecode.data(), code[i].bytecode.size());
        }
        // A child shares its parent's bytecode.
        for (size_t i = 0; i < code.size(); ++i) {
            // For a field at 400 and bytecode at 1000 the stored value is 600. Parent and child
            // point at the same bytes, but their values differ because their fields lie apart.
            const uint32_t blob = code[i].parent >= 0 ? m_blobs[code[i].parent] : m_blobs[i];
            m_image.PatchU32(offsetField[i], blob - offsetField[i]);
        }
        m_image.EndChunk(chunk);
        return true;
    }

    // The file offset of a reference's instruction word; false when the
    // instruction and its argument word do not lie inside the code.
    bool Locate(const Reference& ref, const std::string& name, uint32_t* at) {
        // Runs on the description's code sizes and the positions in m_blobs. A reference in a
        // child counts from the child's start and is moved to the parent's bytecode, where the
        // bytes really are.
        const auto& code = m_game.code;
        if (ref.code < 0 || ref.code >= static_cast<int32_t>(code.size()) || m_blobs.empty())
            return Fail("a reference to " + name + " names no written code entry");
        const Code& c = code[ref.code];
        const bool child = c.parent >= 0;
        const Code& owner = child ? code[c.parent] : c;
        // Added up in 64 bits, so that two large 32-bit offsets cannot wrap round and pass the
        // test below.
        const uint64_t offset = static_cast<uint64_t>(child ? c.offsetInParent : 0) + ref.offset;
        // Eight bytes are needed, the instruction and its argument word. In 40 bytes of bytecode
        // the last offset accepted is 32.
        if (offset + 8 > owner.bytecode.size())
            return Fail("a reference to " + name + " lies outside the bytecode of " + c.name);
        *at = m_blobs[child ? c.parent : ref.code] + static_cast<uint32_t>(offset);
        return true;
    }

    // Besides its own records this chunk rewrites the bytecode already in the buffer: the
    // references to a variable are threaded into a chain, with the record holding the start and
    // the number of links.
    bool WriteVariables() {
        const auto& variables = m_game.variables;
        if (variables.empty()) return true;
        const uint32_t chunk = m_image.BeginChunk(Tag::VARI);
        m_image.I32(m_game.globalVariables);
        m_image.I32(m_game.instanceVariables);
        m_image.I32(m_game.maxLocals);
        for (const Variable& v : variables) {
            // All positions are found before any word is changed, since each link needs the
            // position of the one after it.
            std::vector<uint32_t> at(v.references.size());
            for (size_t i = 0; i < at.size(); ++i)
                if (!Locate(v.references[i], v.name, &at[i])) return false;
            // Each argument word holds the distance to the next reference.
            for (size_t i = 0; i < at.size(); ++i) {
                // References at 1000 and 1040 give 40 for the first and 0 for the last. The order
                // is the one in the description, so a distance may be negative.
                const int64_t distance = i + 1 < at.size() ? static_cast<int64_t>(at[i + 1]) - at[i] : 0;
                // The distance has 28 bits with a sign, which allows -134217728 to 134217727.
                if (distance < -(1 << 27) || distance >= (1 << 27))
                    return Fail("references to " + v.name + " lie too far apart");
                // The upper four bits belong to the instruction and are kept; the lower 28 are
                // replaced. 0xA0000000 with distance 40 becomes 0xA0000028.
                const uint32_t word = m_image.ReadU32(at[i] + Vari::ArgumentWord);
                m_image.PatchU32(at[i] + Vari::ArgumentWord,
                                 (word & 0xF0000000u) | (static_cast<uint32_t>(distance) & 0x0FFFFFFFu));
            }
            m_image.TextRef(v.name);
            m_image.I32(v.instanceKind);
            m_image.I32(v.variableId);
            m_image.U32(static_cast<uint32_t>(at.size()));
            // An absolute file offset, unlike the links, and that of the instruction word. An
            // unused variable gets count 0 and offset 0.
            m_image.U32(at.empty() ? 0 : at[0]);
        }
        m_image.EndChunk(chunk);
        return true;
    }

    // Functions are chained like variables, with two differences: the positions are those of the
    // argument words, and the distance takes the whole word, so nothing of the old word is kept.
    // The names of each code's locals follow in the same chunk.
    bool WriteFunctions() {
        const auto& functions = m_game.functions;
        if (functions.empty() && m_game.codeLocals.empty()) return true;
        const uint32_t chunk = m_image.BeginChunk(Tag::FUNC);
        m_image.U32(static_cast<uint32_t>(functions.size()));
        for (const Function& f : functions) {
            std::vector<uint32_t> at(f.references.size());
            for (size_t i = 0; i < at.size(); ++i) {
                if (!Locate(f.references[i], f.name, &at[i])) return false;
                at[i] += 4;  // the argument word follows the instruction word
            }
            for (size_t i = 0; i < at.size(); ++i) {
                const int64_t distance = i + 1 < at.size() ? static_cast<int64_t>(at[i + 1]) - at[i] : 0;
                m_image.PatchU32(at[i], static_cast<uint32_t>(static_cast<int32_t>(distance)));
            }
            m_image.TextRef(f.name);
            m_image.U32(static_cast<uint32_t>(at.size()));
            m_image.U32(at.empty() ? 0 : at[0]);
        }
        // Written even when it is 0, because a reader finds the locals right behind the last
        // function.
        m_image.U32(static_cast<uint32_t>(m_game.codeLocals.size()));
        for (const CodeLocals& row : m_game.codeLocals) {
            m_image.U32(static_cast<uint32_t>(row.names.size()));
            m_image.TextRef(row.codeName);
            for (size_t i = 0; i < row.names.size(); ++i) {
                // The index within the code goes before each name and simply counts up from 0.
                m_image.U32(static_cast<uint32_t>(i));
                m_image.TextRef(row.names[i]);
            }
        }
        m_image.EndChunk(chunk);
        return true;
    }

    // Unlike the others this chunk is written even with nothing in its table: all texts of the
    // file are placed here, and without them ResolveTexts would fail. The table lists only the
    // game's own strings, while names and other texts are reached through their references.
    void WriteStrings() {
        const uint32_t chunk = m_image.BeginChunk(Tag::STRG);
        m_image.U32(static_cast<uint32_t>(m_game.strings.size()));
        for (const std::string& s : m_game.strings) m_image.StringTableRef(s);
        // Must stay between the table and EndChunk, so that the chunk's size covers the texts.
        m_image.PlaceTexts();
        m_image.EndChunk(chunk);
    }

    // Held by reference, so the description must stay alive and unchanged from RegisterTexts to
    // the end of Write.
    const Game& m_game;
    Image m_image;
    std::string* m_error = nullptr;
    std::vector<uint32_t> m_blobs;  // file offset of each top-level code's bytecode
    std::map<int32_t, std::vector<uint32_t>> m_entryRefs;  // page entry -> fields to patch
};

}  // namespace

// Packs cells into runs, each a head byte and then cells of four bytes. The cells 7, 8, 9, 9
// become a literal run of two (7 and 8) and a repeat of 9, 14 bytes instead of 16. No cells give
// an empty result.
std::vector<uint8_t> EncodeTilemapCells(const std::vector<uint32_t>& cells) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v) {
        // Takes the bytes out by shifting, lowest first, so the result does not depend on the
        // machine's byte order.
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    };
    size_t i = 0;
    while (i < cells.size()) {
        size_t same = 1;
        while (i + same < cells.size() && same < 128 && cells[i + same] == cells[i]) ++same;
        // Two equal cells are enough for a repeat. Its length is stored less one, so 2 to 128
        // become 1 to 127 and fit below the marker bit; 200 equal cells make runs of 128 and 72.
        if (same >= 2) {
            out.push_back(static_cast<uint8_t>(FormLayout::RoomLayer::kRunRepeat | (same - 1)));
            put(cells[i]);
            i += same;
            continue;
        }
        // Literal cells up to the next pair of equal neighbours.
        size_t n = 1;
        while (i + n < cells.size() && n < 127 && !(i + n + 1 < cells.size() && cells[i + n] == cells[i + n + 1])) ++n;
        // A literal run's head is its plain length, 1 to 127. It stops before a pair of equal
        // cells, so that the next round can turn them into a repeat.
        out.push_back(static_cast<uint8_t>(n));
        for (size_t k = 0; k < n; ++k) put(cells[i + k]);
        i += n;
    }
    return out;
}

// Gives each sound its place in its audio group. Called by both the sound records and the audio
// data, it must give the same answer for the same game, and it does as it depends on nothing else.
// Absent sounds get -1.
std::vector<int32_t> SoundGroupIndices(const Game& game) {
    std::vector<int32_t> indices(game.sounds.size(), -1);
    std::map<int32_t, std::set<int32_t>> taken;
    // Fixed indexes are collected first, so that a sound without one cannot take a place claimed
    // further on. In one group, the requests none, 0, none come out as 1, 0, 2.
    for (const Sound& sound : game.sounds)
        if (sound.present && sound.groupIndex >= 0) taken[sound.group].insert(sound.groupIndex);
    std::map<int32_t, int32_t> next;
    for (size_t i = 0; i < game.sounds.size(); ++i) {
        const Sound& sound = game.sounds[i];
        if (!sound.present) continue;
        // A given index is used as it stands; two sounds of a group that give the same one both
        // keep it.
        if (sound.groupIndex >= 0) {
            indices[i] = sound.groupIndex;
            continue;
        }
        // A reference into the map, so the search for this group goes on where it left off instead
        // of starting at 0 again.
        int32_t& candidate = next[sound.group];
        while (taken[sound.group].count(candidate)) ++candidate;
        indices[i] = candidate;
        // Marks the index as taken and then moves on, so the next search starts one higher.
        taken[sound.group].insert(candidate++);
    }
    return indices;
}

// Returns the data of one group, placed by group index. Sounds without data and streamed ones
// still use up an index, which leaves an empty element at that place or a shorter list.
std::vector<std::vector<uint8_t>> AudioGroupEntries(const Game& game, int32_t group) {
    const std::vector<int32_t> indices = SoundGroupIndices(game);
    std::vector<std::vector<uint8_t>> entries;
    for (size_t i = 0; i < game.sounds.size(); ++i) {
        const Sound& sound = game.sounds[i];
        // A streamed sound's data is a bundle file of its own (StreamFiles).
        if (!sound.present || sound.group != group || sound.data.empty() || sound.kind == 100) continue;
        const auto at = static_cast<size_t>(indices[i]);
        // Grows only as far as needed, because indexes can come in any order. Data at 0 and 3
        // alone gives four elements with 1 and 2 empty.
        if (entries.size() <= at) entries.resize(at + 1);
        entries[at] = sound.data;
    }
    return entries;
}

// Makes a complete file for one group: the container with a single audio chunk, laid out as in the
// data file. A group without data still gives a file, with count 0. `out` must be empty on entry,
// as offsets count from its start.
void WriteAudioGroupFile(const Game& game, int32_t group, std::vector<uint8_t>* out) {
    const std::vector<std::vector<uint8_t>> entries = AudioGroupEntries(game, group);
    Image image(*out);
    image.U32(Tag::FORM);
    image.U32(0);
    const uint32_t chunk = image.BeginChunk(Tag::AUDO);
    const auto n = static_cast<uint32_t>(entries.size());
    image.U32(n);
    const uint32_t list = image.Pos();
    image.Zeros(4 * n);
    for (uint32_t i = 0; i < n; ++i) {
        if (entries[i].empty()) continue;
        image.Align4();
        image.PatchU32(list + 4 * i, image.Pos());
        image.U32(static_cast<uint32_t>(entries[i].size()));
        image.Bytes(entries[i].data(), entries[i].size());
    }
    image.EndChunk(chunk);
    // Byte 4 is the container's size word, and the 8 bytes of tag and size are not counted.
    image.PatchU32(4, image.Pos() - 8);
}

// Lists the pages to be stored outside the data file, each with the name it gets and the file it
// comes from.
std::vector<PageFile> PageFiles(const Game& game) {
    std::vector<PageFile> files;
    for (size_t i = 0; i < game.textures.size(); ++i) {
        const Texture& texture = game.textures[i];
        // A page with data in the file needs nothing here, and neither does one without a source
        // file.
        if (!texture.data.empty() || texture.file.empty()) continue;
        // The last group that lists the page names its file, as at load.
        const TextureGroup* group = nullptr;
        // There is no break once a group is found, and that is what makes the last one win.
        for (const TextureGroup& g : game.textureGroups)
            for (uint32_t page : g.pages)
                if (page == i) group = &g;
        std::string name;
        if (group == nullptr)
            name = "texture_" + std::to_string(i) + ".qbtex";
        else
            name = (group->directory.empty() ? "" : group->directory + "/") + group->name + "_" +
                   std::to_string(texture.groupIndex) + group->extension;
        // Lowers the whole name, folder and extension included: group "Default", index 2 and
        // extension ".png" give "default_2.png". The cast to unsigned char is needed because
        // tolower is undefined for other negative values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        files.push_back({name, texture.file});
    }
    return files;
}

// The caller gets either a finished file or an empty buffer with a message in `error`. Earlier
// contents of the buffer are dropped first, since offsets count from its start.
bool WriteGameFile(const Game& game, std::vector<uint8_t>* image, std::string* error) {
    image->clear();
    Writer writer(game, image);
    if (writer.Write(error)) return true;
    image->clear();
    return false;
}

// Writes the debug information into a container of its own, with the same chunk scheme but without
// the shared text handling. Names and source texts are placed at the end, and the lists in the
// earlier chunks are patched to them.
void WriteDebugFile(const DebugInfo& info, std::vector<uint8_t>* bytes) {
    bytes->clear();
    Image image(*bytes);
    image.U32(Tag::FORM);
    image.U32(0);

    uint32_t chunk = image.BeginChunk(Tag::DBGI);
    // A count and one record number per code index, followed by the records themselves. Several
    // codes may thus share a record.
    image.U32(static_cast<uint32_t>(info.codeToRecord.size()));
    for (int32_t r : info.codeToRecord) image.I32(r);
    image.U32(static_cast<uint32_t>(info.records.size()));
    // The position of each record's offset field, filled in as that record is written. Records
    // have their own lengths, so the offsets cannot be worked out ahead.
    std::vector<uint32_t> recordAt(info.records.size());
    for (size_t i = 0; i < info.records.size(); ++i) {
        recordAt[i] = image.Pos();
        image.U32(0);
    }
    for (size_t i = 0; i < info.records.size(); ++i) {
        image.PatchU32(recordAt[i], image.Pos());
        image.U32(static_cast<uint32_t>(info.records[i].size()));
        for (uint32_t word : info.records[i]) image.U32(word);
    }
    image.EndChunk(chunk);

    chunk = image.BeginChunk(Tag::INST);
    image.U32(static_cast<uint32_t>(info.instanceNames.size()));
    // These fields wait longer than the others: the names they point to are written only in the
    // last chunk, after this one is closed.
    std::vector<uint32_t> nameAt(info.instanceNames.size());
    for (size_t i = 0; i < info.instanceNames.size(); ++i) {
        nameAt[i] = image.Pos();
        image.U32(0);
    }
    image.EndChunk(chunk);

    // Per code index: the offset of a word that holds the source text's
    // offset. The words and texts lie in a chunk of their own after it, which
    // the loader passes over.
    chunk = image.BeginChunk(Tag::SCPT);
    image.U32(0);
    std::vector<uint32_t> entryAt(info.sources.size());
    for (size_t i = 0; i < info.sources.size(); ++i) {
        entryAt[i] = image.Pos();
        image.U32(0);
    }
    image.EndChunk(chunk);
    chunk = image.BeginChunk(Tag::STRG);
    for (size_t i = 0; i < info.sources.size(); ++i) {
        // A code without source text keeps 0 in the list, and nothing is stored for it.
        if (info.sources[i].empty()) continue;
        // The list leads to this word and the word to the text just behind it. With the word at
        // 2000 it holds 2004, and the list entry holds 2000.
        const uint32_t word = image.Pos();
        image.U32(0);
        image.PatchU32(word, image.Pos());
        // The one extra byte is the closing zero, which c_str() guarantees; there is no length
        // word.
        image.Bytes(info.sources[i].c_str(), info.sources[i].size() + 1);
        image.Align4();
        image.PatchU32(entryAt[i], word);
    }
    for (size_t i = 0; i < info.instanceNames.size(); ++i) {
        if (info.instanceNames[i].empty()) continue;
        // Names are reached in one step: the list entry points at the characters themselves,
        // without a word in between as for the sources.
        image.PatchU32(nameAt[i], image.Pos());
        image.Bytes(info.instanceNames[i].c_str(), info.instanceNames[i].size() + 1);
        image.Align4();
    }
    image.EndChunk(chunk);
    image.PatchU32(kContainerBodySize, image.Pos() - kContainerHeaderSize);
}

// Searches from the start and returns the first match, or -1 if there is none. Codes without a
// name are skipped, as strcmp needs a real string.
int32_t CompiledCodeIndex(const CompiledGameDescriptor& game, const char* name) {
    for (int32_t i = 0; i < game.m_codeCount; ++i)
        if (game.m_functions[i].m_name != nullptr && std::strcmp(game.m_functions[i].m_name, name) == 0) return i;
    return -1;
}

// Sorts a compiled game's functions by the start of their names and adds them to the description.
// Lists that already have entries are extended, not replaced, and the order of the code indexes is
// kept.
void AddCompiledGame(const CompiledGameDescriptor& game, Game* out) {
    static const char kGlobalScript[] = "zkc_GlobalScript_";
    for (int32_t i = 0; i < game.m_codeCount; ++i) {
        const char* name = game.m_functions[i].m_name;
        // The array's size includes the closing zero. Leaving it out compares just the 17
        // characters of the prefix, so any name that begins with them matches.
        if (name != nullptr && std::strncmp(name, kGlobalScript, sizeof(kGlobalScript) - 1) == 0)
            out->globalInit.push_back(i);
    }
    // Cannot match the global scripts above, because the two prefixes already differ in their
    // fifth character.
    static const char kScript[] = "zkc_Script_";
    for (int32_t i = 0; i < game.m_codeCount; ++i) {
        const char* name = game.m_functions[i].m_name;
        // The script keeps its full name, prefix included. Its code index also carries the
        // constructor flag when the function is a constructor, so the index alone is had only
        // after that bit is masked off.
        if (name != nullptr && std::strncmp(name, kScript, sizeof(kScript) - 1) == 0)
            out->scripts.push_back(Script{name, static_cast<int32_t>(static_cast<uint32_t>(i) | (CompiledGame_IsConstructor(i) ? SCRIPT_CODE_CONSTRUCTOR : 0u))});
    }
}

}  // namespace Pack

// The EXTN chunk: a count and the extension record offsets, each record with
// its file list (files with their function records) and its option list,
// laid out by the loader's own field offsets; and the "options.ini" text
// that names the extension classes.
#include "Pack_Game.h"

#include "Base/Run_Base64.h"

#include <cstring>
#include <set>

namespace Pack {

namespace {

using namespace FormLayout;

// The buffer is sized for the Base64 text and its terminator, then cut at the first zero byte. A
// value of 4 bytes gets 4 * 4 / 3 + 8 = 13 characters, while its padded text takes 8.
std::string Encoded(const std::string& value) {
    std::string out(4 * value.size() / 3 + 8, '\0');
    Base64_EncodeBytes(value.data(), static_cast<int32_t>(value.size()), out.data(), static_cast<int32_t>(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Builds a chunk body by appending to it. Records are addressed by their offset in the body, not
// by pointer, since each Reserve may move the bytes. Offsets to other records and texts are not
// final here: they are noted in the part's local and texts lists beside the bytes.
class ChunkBuilder {
public:
    explicit ChunkBuilder(BodyPart* part) : m_part(*part) {}

    uint32_t Pos() const { return static_cast<uint32_t>(m_part.bytes.size()); }
    // Returns the offset where the new bytes start. They are zero, so a field that no caller sets
    // stays 0.
    uint32_t Reserve(size_t n) {
        const uint32_t at = Pos();
        m_part.bytes.resize(m_part.bytes.size() + n, 0);
        return at;
    }
    // The four bytes at `at` must already be reserved; nothing here checks or grows the body.
    void Set(uint32_t at, uint32_t v) { std::memcpy(m_part.bytes.data() + at, &v, 4); }
    void SetI(uint32_t at, int32_t v) { std::memcpy(m_part.bytes.data() + at, &v, 4); }
    // An offset field that the writer makes absolute: it points at `target` in the body.
    void Local(uint32_t at, uint32_t target) { m_part.local.emplace_back(at, target); }
    // A text field; an empty text stays none.
    void Text(uint32_t at, const std::string& text) {
        if (!text.empty()) m_part.texts.emplace_back(at, text);
    }
    // A list: count, then one offset per entry, filled by the caller.
    uint32_t List(size_t count) {
        // Returns the offset of the first slot, past the count, so entry i's slot is at the result
        // + 4 * i. An empty list is just its count of 0.
        const uint32_t at = Reserve(4 + 4 * count);
        Set(at, static_cast<uint32_t>(count));
        return at + 4;
    }

private:
    BodyPart& m_part;
};

void WriteFunction(ChunkBuilder& b, const ExtensionFunction& f) {
    // The argument types follow the fixed fields directly, so both are reserved in one step.
    const uint32_t r = b.Reserve(Extn::FunctionSize + 4 * f.argumentTypes.size());
    b.Text(r + Extn::FunctionName, f.name);
    b.SetI(r + Extn::Id, f.id);
    b.SetI(r + Extn::Kind, f.kind);
    b.SetI(r + Extn::ReturnType, f.returnType);
    b.Text(r + Extn::ExternalName, f.externalName);
    b.Set(r + Extn::ArgumentCount, static_cast<uint32_t>(f.argumentTypes.size()));
    for (size_t i = 0; i < f.argumentTypes.size(); ++i)
        b.SetI(r + Extn::FunctionSize + 4 * static_cast<uint32_t>(i), f.argumentTypes[i]);
}

void WriteFile(ChunkBuilder& b, const ExtensionFile& file) {
    const uint32_t r = b.Reserve(Extn::FileSize + 4 * file.functions.size());
    b.Text(r + Extn::FileName, file.fileName);
    b.Text(r + Extn::FinalName, file.finalName);
    b.Text(r + Extn::InitName, file.initName);
    b.Set(r + Extn::FileKind, file.kind);
    b.Set(r + Extn::FunctionCount, static_cast<uint32_t>(file.functions.size()));
    for (size_t k = 0; k < file.functions.size(); ++k) {
        // Pos() is read before WriteFunction reserves anything, so it is exactly where that
        // function's record will start. The slot must be noted first; afterwards Pos() would be
        // the record's end.
        b.Local(r + Extn::FileSize + 4 * static_cast<uint32_t>(k), b.Pos());
        WriteFunction(b, file.functions[k]);
    }
}

void WriteExtension(ChunkBuilder& b, const Extension& e) {
    // The fixed record comes first, then the file list with its records, then the option list with
    // its own. Each list's position is noted just before List reserves it.
    const uint32_t r = b.Reserve(Extn::ExtensionSize);
    b.Text(r + Extn::Origin, e.origin);
    b.Text(r + Extn::Name, e.name);
    b.Text(r + Extn::Version, e.version);
    b.Text(r + Extn::ClassName, e.className);

    b.Local(r + Extn::Files, b.Pos());
    const uint32_t files = b.List(e.files.size());
    for (size_t i = 0; i < e.files.size(); ++i) {
        // An absent file still counts in the list and keeps its slot, which stays 0, so the
        // indexes of the files after it do not shift. Absent options and extensions are treated
        // the same way.
        if (!e.files[i].present) continue;
        b.Local(files + 4 * static_cast<uint32_t>(i), b.Pos());
        WriteFile(b, e.files[i]);
    }

    b.Local(r + Extn::Options, b.Pos());
    const uint32_t options = b.List(e.options.size());
    for (size_t i = 0; i < e.options.size(); ++i) {
        const ExtensionOption& o = e.options[i];
        if (!o.present) continue;
        b.Local(options + 4 * static_cast<uint32_t>(i), b.Pos());
        const uint32_t at = b.Reserve(Extn::OptionSize);
        b.Text(at + Extn::OptionName, o.name);
        // ExtensionTexts must encode the value in the same way, or the text noted here would not
        // be among those it returns.
        b.Text(at + Extn::OptionValue, Encoded(o.value));
        b.SetI(at + Extn::OptionType, o.type);
    }
}

}  // namespace

BodyPart ExtensionChunk(const std::vector<Extension>& extensions) {
    BodyPart part;
    ChunkBuilder b(&part);
    // With two extensions the list takes 12 bytes: the count at 0 and the slots at 4 and 8. The
    // first present extension's record then starts at 12.
    const uint32_t list = b.List(extensions.size());
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (!extensions[i].present) continue;
        b.Local(list + 4 * static_cast<uint32_t>(i), b.Pos());
        WriteExtension(b, extensions[i]);
    }
    return part;
}

// Walks the extensions as the writers above do, with the same skipping of absent entries and empty
// texts, and returns the texts their records refer to. Repeated texts are kept. A text field added
// to a writer has to be added here too.
std::vector<std::string> ExtensionTexts(const std::vector<Extension>& extensions) {
    std::vector<std::string> texts;
    const auto add = [&texts](const std::string& t) {
        if (!t.empty()) texts.push_back(t);
    };
    for (const Extension& e : extensions) {
        if (!e.present) continue;
        for (const std::string* t : {&e.origin, &e.name, &e.version, &e.className}) add(*t);
        for (const ExtensionFile& f : e.files) {
            if (!f.present) continue;
            for (const std::string* t : {&f.fileName, &f.initName, &f.finalName}) add(*t);
            for (const ExtensionFunction& fn : f.functions) {
                add(fn.name);
                add(fn.externalName);
            }
        }
        for (const ExtensionOption& o : e.options) {
            if (!o.present) continue;
            add(o.name);
            add(Encoded(o.value));
        }
    }
    return texts;
}

// Class names are taken once each, in order of first appearance: extensions with classes A, B, A
// give a count of 2, then class 0 = A and class 1 = B.
std::string OptionsIniText(const Game& game) {
    std::vector<std::string> classes;
    std::set<std::string> seen;
    for (const Extension& e : game.extensions)
        if (e.present && !e.className.empty() && seen.insert(e.className).second) classes.push_back(e.className);
    // An empty result tells WriteGameFiles to write no options.ini.
    if (classes.empty() && game.iniOptions.empty()) return std::string();
    std::string text = "[iOS]\n";
    for (const auto& [key, value] : game.iniOptions) text += key + "=" + value + "\n";
    // Without classes, the section holds the plain keys alone and no class count.
    if (classes.empty()) return text;
    text += "QBNumExtensionClasses=" + std::to_string(classes.size()) + "\n";
    for (size_t i = 0; i < classes.size(); ++i)
        text += "QBExtensionClass" + std::to_string(i) + "=" + classes[i] + "\n";
    return text;
}

}  // namespace Pack

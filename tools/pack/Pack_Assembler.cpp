// The bytecode assembler: two passes over the lines (labels first, then the
// instructions), each instruction written as the interpreter reads it.
#include "Pack_Assembler.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace Pack {

namespace {

// Bit 30 of the word, which is bit 6 of the opcode byte. Opcodes such as 0x45, 0xc0 and 0xd9
// already contain it, so setting it on them changes nothing.
constexpr uint32_t kOperandBit = 0x40000000u;
// Type codes have to fit four bits, because an instruction word gives each of its two types one
// hexadecimal digit.
constexpr int32_t kTypeDouble = 0, kTypeFloat = 1, kTypeInt = 2, kTypeLong = 3, kTypeBool = 4, kTypeVariable = 5,
                  kTypeString = 6, kTypeDebugString = 7, kTypeDelete = 8, kTypeUndefined = 9, kTypeShort = 15;

// Gives -1 for an unknown suffix, an empty one included; callers test for a negative result.
int32_t TypeOf(const std::string& suffix) {
    static const std::map<std::string, int32_t> types = {
        {"d", kTypeDouble},   {"f", kTypeFloat},        {"i", kTypeInt},      {"l", kTypeLong},
        {"b", kTypeBool},     {"v", kTypeVariable},     {"s", kTypeString},   {"ds", kTypeDebugString},
        {"~", kTypeDelete},   {"u", kTypeUndefined},    {"e", kTypeShort}};
    auto it = types.find(suffix);
    return it == types.end() ? -1 : it->second;
}

// Targets by name.
bool TargetOf(const std::string& name, int32_t* target) {
    static const std::map<std::string, int32_t> targets = {
        {"self", -1},  {"other", -2},    {"all", -3},      {"noone", -4},   {"global", -5},   {"builtin", -6},
        {"local", -7}, {"localself", -8}, {"stack", -9},   {"key", -10},    {"scope", -13},   {"arg", -15},
        {"static", -16}};
    auto it = targets.find(name);
    if (it != targets.end()) {
        *target = it->second;
        return true;
    }
    char* end = nullptr;
    // Base 0 also accepts hexadecimal, and the whole text must be consumed, so "12x" is refused
    // rather than read as 12.
    const long value = std::strtol(name.c_str(), &end, 0);
    if (name.empty() || *end) return false;
    *target = static_cast<int32_t>(value);
    return true;
}

struct Opcode {
    uint8_t byte;
    int32_t types;  // suffixes the mnemonic takes: 0, 1 or 2
};

// The keys push.i, push.l, push.g and push.b contain their dot. Instruction must therefore decide
// whether the dot belongs to the mnemonic before it looks here.
const std::map<std::string, Opcode>& Opcodes() {
    static const std::map<std::string, Opcode> table = {
        {"popv", {0x05, 2}},  {"conv", {0x07, 2}},    {"mul", {0x08, 2}},    {"div", {0x09, 2}},
        {"rem", {0x0a, 2}},   {"mod", {0x0b, 2}},     {"add", {0x0c, 2}},    {"sub", {0x0d, 2}},
        {"and", {0x0e, 2}},   {"or", {0x0f, 2}},      {"xor", {0x10, 2}},    {"neg", {0x11, 1}},
        {"not", {0x12, 1}},   {"shl", {0x13, 2}},     {"shr", {0x14, 2}},    {"set", {0x15, 2}},
        {"pop", {0x45, 2}},   {"pushv", {0x80, 1}},   {"push.i", {0x84, 0}}, {"dup", {0x86, 1}},
        {"callv", {0x99, 1}}, {"ret", {0x9c, 1}},     {"exit", {0x9d, 1}},   {"popz", {0x9e, 1}},
        {"b", {0xb6, 0}},     {"bt", {0xb7, 0}},      {"bf", {0xb8, 0}},     {"pushenv", {0xba, 0}},
        {"popenv", {0xbb, 0}}, {"push", {0xc0, 1}},   {"push.l", {0xc1, 0}}, {"push.g", {0xc2, 0}},
        {"push.b", {0xc3, 0}}, {"call", {0xd9, 1}},   {"break", {0xff, 1}},
    };
    return table;
}

// These share opcode 0xff and are told apart by the negative number in the low 16 bits: chkindex,
// -1, becomes 0xFF0FFFFF.
const std::map<std::string, int32_t>& BreakOps() {
    static const std::map<std::string, int32_t> table = {
        {"chkindex", -1}, {"pushaf", -2},     {"popaf", -3},    {"pushac", -4},      {"setowner", -5}, {"isstaticok", -6},
        {"setstatic", -7}, {"savearef", -8},  {"restorearef", -9}, {"isnullish", -10}, {"pushref", -11}};
    return table;
}

// The number goes into bits 8 and up of a set instruction, so set.v.v eq becomes 0x15550300.
const std::map<std::string, int32_t>& Comparisons() {
    static const std::map<std::string, int32_t> table = {{"lt", 1},  {"le", 2},  {"eq", 3},  {"ne", 4},  {"ge", 5},
                                                         {"gt", 6},  {"jslt", 7}, {"jsgt", 8}, {"jsle", 9}, {"jsge", 10},
                                                         {"in", 11}, {"aeq", 12}, {"ane", 13}, {"seq", 14}, {"sne", 15}};
    return table;
}

// A variable operand: target.name (the name starts with a letter, "_" or "@").
bool IsVariableRef(const std::string& s) {
    // The character after the dot decides, which keeps a number such as 1.5 from being taken for a
    // variable.
    const size_t dot = s.find('.');
    if (dot == std::string::npos || dot + 1 >= s.size() || s[0] == '"') return false;
    const char c = s[dot + 1];
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@';
}

// Splits a line into tokens: words, and double-quoted strings kept with
// their quotes (with \" \\ \n \t escapes).
bool Tokens(const std::string& line, std::vector<std::string>* out, std::string* error) {
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++at;
            continue;
        }
        // A comment runs to the end of the line. Two slashes count only where a token would start,
        // while a semicolon also ends a word in progress. Neither is seen inside a string, which
        // is consumed whole below.
        if (c == ';' || (c == '/' && at + 1 < line.size() && line[at + 1] == '/')) break;
        if (c == '"') {
            // Only the opening quote is kept in the token. It marks the token as a string for the
            // operand checks, and users drop it with substr(1).
            std::string text = "\"";
            ++at;
            bool closed = false;
            while (at < line.size()) {
                char d = line[at++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && at < line.size()) {
                    const char e = line[at++];
                    d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
                text += d;
            }
            if (!closed) {
                *error = "a string has no closing quote";
                return false;
            }
            out->push_back(text);
            continue;
        }
        size_t end = at;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != ',' &&
               line[end] != ';')
            ++end;
        out->push_back(line.substr(at, end - at));
        at = end;
    }
    return true;
}

// State for one code entry while it is assembled. The bytes stay here until the end, but
// variables, functions and strings are entered in the game at once, so a failure has to be undone
// by the caller.
struct Assembler {
    Game* game;
    int32_t codeIndex;
    std::vector<uint8_t> bytes;
    // Byte offsets into bytes, kept until all lines are read so that a branch can name a label
    // further down.
    std::map<std::string, uint32_t> labels;
    // The offset is the byte position of the instruction word that is patched later.
    std::vector<std::pair<uint32_t, std::string>> branches;    // (word offset, label)
    std::vector<std::pair<uint32_t, std::string>> labelValues; // push.i @label: (word offset, label)
    int32_t args = 0, locals = 0, flags = 0;
    AssembledLines* lines = nullptr;

    void U32(uint32_t v) {
        // Lowest byte first, whatever machine this runs on.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    uint32_t Pos() const { return static_cast<uint32_t>(bytes.size()); }

    // Variables are matched by name alone. The kind is stored when the name is first seen, and a
    // later use under another target adds a reference to the same record. The position must be
    // that of the instruction word, not of the operand after it.
    void VariableRef(const std::string& name, int32_t kind, uint32_t at) {
        for (Pack::Variable& v : game->variables) {
            if (v.name == name) {
                v.references.push_back({codeIndex, at});
                return;
            }
        }
        Pack::Variable v;
        v.name = name;
        v.instanceKind = kind;
        v.variableId = static_cast<int32_t>(game->variables.size());
        v.references.push_back({codeIndex, at});
        game->variables.push_back(v);
    }
    // Like VariableRef, with one record per name gathering the places that call it.
    void FunctionRef(const std::string& name, uint32_t at) {
        for (Function& f : game->functions) {
            if (f.name == name) {
                f.references.push_back({codeIndex, at});
                return;
            }
        }
        game->functions.push_back({name, {{codeIndex, at}}});
    }
    // Reuses the index of an equal string and appends only new text, so existing indices stay
    // valid.
    uint32_t StringIndex(const std::string& text) {
        for (size_t i = 0; i < game->strings.size(); ++i)
            if (game->strings[i] == text) return static_cast<uint32_t>(i);
        game->strings.push_back(text);
        return static_cast<uint32_t>(game->strings.size() - 1);
    }

    // "target.name", "target.name[]" (index from the stack), "*.name" (target from the stack).
    bool VariableOperand(const std::string& text, uint32_t word, std::string* error) {
        const size_t dot = text.find('.');
        if (dot == std::string::npos) {
            *error = "a variable is written target.name: " + text;
            return false;
        }
        std::string name = text.substr(dot + 1);
        bool indexed = false;
        // The size test leaves a bare "[]" alone, since removing it would leave no name.
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0) {
            indexed = true;
            name.resize(name.size() - 2);
        }
        const std::string targetText = text.substr(0, dot);
        int32_t target = 0;
        uint32_t op = 0;
        if (targetText == "scope") {
            // scope.D:I: argument I (depth 0) or cell I of the scope D levels up.
            const size_t colon = name.find(':');
            char* end = nullptr;
            // Without a colon the depth is 0 and the whole name is the index, so scope.3 means the
            // same as scope.0:3.
            const long depth = colon == std::string::npos ? 0 : std::strtol(name.c_str(), &end, 10);
            const std::string indexText = colon == std::string::npos ? name : name.substr(colon + 1);
            const long index = std::strtol(indexText.c_str(), &end, 10);
            if (indexText.empty() || *end || depth < 0 || depth > 255 || index < 0 || index > 255) {
                *error = "a scope variable is written scope.depth:index: " + text;
                return false;
            }
            // Depth and index take one byte each, hence the limit of 255. For example scope.1:2
            // gives 0xA0000102.
            op = (1u << 29) | (indexed ? 0u : 1u << 31) | static_cast<uint32_t>(depth << 8 | index);
            // 0xFFF3 is the scope target, -13, in 16 bits. No variable reference is recorded,
            // because the cell is found by number and has no name.
            U32((word & 0xFFFF0000u) | 0xFFF3u | kOperandBit);
            U32(op);
            return true;
        }
        if (targetText == "*") {
            // The target is left at 0 and bit 29 stays clear, which tells a target taken from the
            // stack from one written in the instruction.
            target = 0;
        } else if (TargetOf(targetText, &target)) {
            op |= 1u << 29;
        } else {
            *error = "unknown target " + targetText;
            return false;
        }
        // Bit 31 marks a plain access with no index on the stack. So self.x has the operand
        // 0xA0000000, self.x[] has 0x20000000 and *.x has 0x80000000.
        if (!indexed) op |= 1u << 31;
        // The target field has only 16 bits, so numbers from 100000 up are stored less 100000 with
        // bit 30 set: 100005 becomes 5 plus the flag.
        if (target >= 100000) {
            target -= 100000;
            op |= 1u << 30;
        }
        word = (word & 0xFFFF0000u) | (static_cast<uint32_t>(target) & 0xFFFF);
        // Taken before the words are written, since the reference must point at the first of them.
        const uint32_t at = Pos();
        U32(word | kOperandBit);
        U32(op);
        VariableRef(name, target, at);
        return true;
    }

    // A line of the interpreter's listing ("[address] offset : bytes  mnemonic
    // operand"): its bytes as they stand, with the names in the operand column
    // made references again (variables, built-in functions, strings), so a
    // listing assembles back to the same bytes.
    bool ListingLine(const std::string& line, std::string* error) {
        const size_t colon = line.find(" : ");
        if (colon == std::string::npos) {
            *error = "a listing line has \" : \" after its offset";
            return false;
        }
        size_t at = colon + 3;
        std::vector<uint8_t> code;
        // Takes pairs of hexadecimal digits until the first other character, so the byte column
        // has to be unbroken and followed by a space.
        while (at + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[at])) &&
               std::isxdigit(static_cast<unsigned char>(line[at + 1]))) {
            code.push_back(static_cast<uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16)));
            at += 2;
        }
        if (code.size() < 4 || code.size() % 4 != 0) {
            *error = "a listing line's bytes are whole words";
            return false;
        }
        while (at < line.size() && line[at] == ' ') ++at;
        while (at < line.size() && line[at] != ' ') ++at;  // the mnemonic
        while (at < line.size() && line[at] == ' ') ++at;
        std::string text = line.substr(at);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
        uint32_t word;
        std::memcpy(&word, code.data(), 4);
        const uint32_t start = Pos();
        bytes.insert(bytes.end(), code.begin(), code.end());
        // A single word has no operand to turn into a reference, so its bytes are complete.
        if (code.size() < 8) return true;
        const uint32_t opcode = word >> 24;
        const int32_t type1 = static_cast<int32_t>((word >> 16) & 0xF);
        // A call whose operand column shows a number or <unknown> keeps its listed bytes; only a
        // real name can become a reference.
        if (opcode == 0xd9 && type1 == kTypeInt && !text.empty() && !std::isdigit(static_cast<unsigned char>(text[0])) &&
            text[0] != '-' && text != "<unknown>") {
            // The listed operand belongs to the game the listing came from. It is cleared, as for
            // a named call in Instruction, and the reference stands in for it.
            std::memset(&bytes[start + 4], 0, 4);
            FunctionRef(text, start);
        } else if ((opcode == 0x45 || (opcode >= 0xc0 && opcode <= 0xc3)) && type1 == kTypeVariable &&
                   text.size() > 2 && text.front() == '$' && text.back() == '$' && text != "$unknown$" &&
                   (word & 0xFFFF) != 0xFFF3u) {
            // The cast to 16 signed bits restores negative targets: 0xFFFF becomes -1, self.
            VariableRef(text.substr(1, text.size() - 2), static_cast<int16_t>(word & 0xFFFF), start);
        } else if ((type1 == kTypeString || type1 == 7) && text.size() >= 2 && text.front() == '"' && text.back() == '"') {
            // The string may have another index in this game, so the operand is replaced by the
            // index found or added here.
            const uint32_t index = StringIndex(text.substr(1, text.size() - 2));
            std::memcpy(&bytes[start + 4], &index, 4);
        }
        return true;
    }

    // Encodes one tokenised line. Operands are read before anything is written, because integer()
    // records the current position as the word to patch for an @label.
    bool Instruction(const std::vector<std::string>& t, std::string* error) {
        std::string mnemonic = t[0];
        std::vector<std::string> suffixes;
        // push.i, push.l, push.g and push.b are mnemonics of their own; the
        // rest take type suffixes.
        // push.i, push.l, push.g and push.b name both a variable form and a
        // constant of that type: a target.name operand selects the variable form.
        std::string base;
        // With a variable operand, push.l self.x keeps the whole mnemonic and uses opcode 0xc1.
        // With a constant, push.l 5 falls through to plain push with the suffix l.
        if (t.size() > 1 && mnemonic.size() == 6 && mnemonic.rfind("push.", 0) == 0 && IsVariableRef(t[1]) &&
            std::string("ilgb").find(mnemonic[5]) != std::string::npos && mnemonic[5] != 'i')
            base = mnemonic;
        else if (mnemonic == "push.i" && t.size() > 1 && !IsVariableRef(t[1]))
            base = mnemonic;
        if (base.empty()) base = mnemonic.substr(0, mnemonic.find('.'));
        std::string rest = mnemonic.size() > base.size() ? mnemonic.substr(base.size() + 1) : "";
        // Cuts the suffixes at the dots, so "v.v" gives two. A trailing dot gives an empty suffix,
        // which TypeOf refuses.
        for (size_t at = 0; !rest.empty() && at <= rest.size();) {
            const size_t dot = rest.find('.', at);
            suffixes.push_back(rest.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
            if (dot == std::string::npos) break;
            at = dot + 1;
        }
        // Break sub-operations by name.
        auto breakOp = BreakOps().find(base);
        // Tried before the opcode table, because these names are not in it and would be reported
        // as unknown.
        if (breakOp != BreakOps().end()) {
            const uint32_t word = 0xFF000000u | (static_cast<uint32_t>(kTypeShort) << 16) |
                                  (static_cast<uint32_t>(breakOp->second) & 0xFFFF);
            if (base == "pushref") {
                if (t.size() < 3) {
                    *error = "pushref takes a kind and an index";
                    return false;
                }
                // The type changes from short to int and a second word follows, with the kind in
                // its top byte and the index in the lower 24 bits. So pushref 1 5 becomes
                // 0xFF02FFF5, 0x01000005.
                U32((word & ~0x000F0000u) | (kTypeInt << 16) | kOperandBit);
                U32((static_cast<uint32_t>(std::strtoul(t[1].c_str(), nullptr, 0)) << 24) |
                    (static_cast<uint32_t>(std::strtoul(t[2].c_str(), nullptr, 0)) & 0xFFFFFF));
            } else {
                U32(word);
            }
            return true;
        }
        auto it = Opcodes().find(base);
        if (it == Opcodes().end()) {
            *error = "unknown instruction " + mnemonic;
            return false;
        }
        const Opcode op = it->second;
        int32_t type1 = 0, type2 = 0;
        // The count must match exactly, except that break may be written without a suffix.
        if (static_cast<int32_t>(suffixes.size()) != op.types && !(op.byte == 0xff && suffixes.empty())) {
            *error = mnemonic + " takes " + std::to_string(op.types) + " type suffixes";
            return false;
        }
        if (!suffixes.empty() && (type1 = TypeOf(suffixes[0])) < 0) {
            *error = "unknown type ." + suffixes[0];
            return false;
        }
        if (suffixes.size() > 1 && (type2 = TypeOf(suffixes[1])) < 0) {
            *error = "unknown type ." + suffixes[1];
            return false;
        }
        // Opcode in the top byte, then the second type, then the first: conv.i.v becomes
        // 0x07520000. The low 16 bits are left for the cases below.
        uint32_t word = (static_cast<uint32_t>(op.byte) << 24) | (static_cast<uint32_t>(type2) << 20) |
                        (static_cast<uint32_t>(type1) << 16);
        // Sets the error itself, so callers only need to return false on null.
        auto operand = [&](size_t i) -> const std::string* {
            if (t.size() > i) return &t[i];
            *error = mnemonic + " needs an operand";
            return nullptr;
        };
        auto integer = [&](const std::string& s, int64_t* v) {
            if (!s.empty() && s[0] == '@') {
                // The label may not be defined yet, so 0 is returned for now and the current
                // position is noted. The final loop in Assemble puts the label's offset into the
                // low half of that word.
                labelValues.push_back({Pos(), s.substr(1)});
                *v = 0;
                return true;
            }
            char* end = nullptr;
            *v = std::strtoll(s.c_str(), &end, 0);
            if (s.empty() || *end) {
                *error = "not a number: " + s;
                return false;
            }
            return true;
        };
        switch (op.byte) {
        case 0x84: {  // push.i immediate
            const std::string* s = operand(1);
            int64_t v;
            if (!s || !integer(*s, &v)) return false;
            // The immediate is 16 signed bits. A value such as 40000 becomes two words, 0xC0020000
            // and 0x00009C40, so the instruction's length depends on its operand.
            if (v < INT16_MIN || v > INT16_MAX) {
                // Beyond the immediate: push with an int operand.
                U32(0xC0000000u | (static_cast<uint32_t>(kTypeInt) << 16) | kOperandBit);
                U32(static_cast<uint32_t>(v));
                return true;
            }
            U32(word | (static_cast<uint32_t>(v) & 0xFFFF));
            return true;
        }
        case 0xb6:
        case 0xb7:
        case 0xb8:
        case 0xba:
        case 0xbb: {
            const std::string* s = operand(1);
            if (!s) return false;
            // Must come before the branch is recorded, or "leave" would be looked up as a label.
            // The fixed pattern fills the place of a distance.
            if (op.byte == 0xbb && *s == "leave") {
                U32(word | 0x00F00000u);
                return true;
            }
            // Bit 23 lies just above the 23 bits of the branch distance, so it survives when the
            // distance is filled in.
            if (op.byte == 0xba && t.size() > 2 && t[2] == "object") word |= 0x00800000u;
            // The distance stays 0 until all labels are known.
            branches.push_back({Pos(), *s});
            U32(word);
            return true;
        }
        case 0xd9: {  // call.i name argc
            const std::string* name = operand(1);
            const std::string* count = operand(2);
            int64_t n;
            if (!name || !count || !integer(*count, &n)) return false;
            const uint32_t at = Pos();
            U32(word | kOperandBit | (static_cast<uint32_t>(n) & 0xFFFF));
            char* end = nullptr;
            const long id = std::strtol(name->c_str(), &end, 0);
            // A name that reads entirely as a number is written as the function's id. Any other
            // name gets a zero operand and a reference at the call's first word.
            if (*end == 0) {
                U32(static_cast<uint32_t>(id));
            } else {
                U32(0);
                FunctionRef(*name, at);
            }
            return true;
        }
        case 0x99:  // callv.v argc
        case 0x86:  // dup.t immediate
        case 0xff: {
            const std::string* s = operand(1);
            int64_t v;
            if (!s || !integer(*s, &v)) return false;
            // The argument type is stored as variable whichever suffix was written.
            if (op.byte == 0x99) word = (word & 0xFF00FFFFu) | (static_cast<uint32_t>(kTypeVariable) << 16);
            if (op.byte == 0x86 && t.size() > 2) {
                // dup.t a b: swap mode, a items on top with b below.
                int64_t b;
                if (!integer(t[2], &b)) return false;
                // Bit 15 selects swap mode and b starts at bit 11, so dup.v 1 2 becomes
                // 0x86059001.
                v = 0x8000 | (b << 11) | v;
            }
            U32(word | (static_cast<uint32_t>(v) & 0xFFFF));
            return true;
        }
        case 0x15: {  // set.t.t kind
            const std::string* s = operand(1);
            if (!s) return false;
            auto kind = Comparisons().find(*s);
            if (kind == Comparisons().end()) {
                *error = "unknown comparison " + *s;
                return false;
            }
            // The comparison goes above the low byte, which stays zero.
            U32(word | (static_cast<uint32_t>(kind->second) << 8));
            return true;
        }
        case 0x45: {  // pop.t.t target.name, or pop.e.t n m (rotation)
            // The rotation form shares the mnemonic but takes no variable. Clearing the operand
            // bit turns opcode 0x45 into 0x05, and n and m take one byte each: pop.e.v 5 6 becomes
            // 0x055F0605.
            if (type1 == kTypeShort) {
                int64_t n = 0, m = 0;
                if (!operand(2) || !integer(t[1], &n) || !integer(t[2], &m)) return false;
                U32((word & ~kOperandBit) | ((static_cast<uint32_t>(m) & 0xFF) << 8) | (static_cast<uint32_t>(n) & 0xFF));
                return true;
            }
            const std::string* s = operand(1);
            return s && VariableOperand(*s, word, error);
        }
        case 0xc0:
        case 0xc1:
        case 0xc2:
        case 0xc3: {
            // push.l, push.g and push.b arrive here without a suffix, so the variable type has to
            // be put into the word by hand.
            if (op.byte != 0xc0) word = (word & 0xFF00FFFFu) | (static_cast<uint32_t>(kTypeVariable) << 16);
            const int32_t type = op.byte == 0xc0 ? type1 : kTypeVariable;
            const std::string* s = operand(1);
            if (!s) return false;
            switch (type) {
            case kTypeVariable: return VariableOperand(*s, word, error);
            case kTypeDouble: U32(word | kOperandBit); {
                double d = std::strtod(s->c_str(), nullptr);
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                // The bits are copied unchanged and written low word first: push.d 1.5 is followed
                // by 0x00000000 and 0x3FF80000.
                U64(bits);
            }
                return true;
            case kTypeFloat: {
                U32(word | kOperandBit);
                float f = std::strtof(s->c_str(), nullptr);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                U32(bits);
                return true;
            }
            case kTypeInt:
            case kTypeBool:
            case kTypeLong: {
                int64_t v;
                // true and false are accepted for int and long as well as bool, as 1 and 0.
                if (*s == "true" || *s == "false") v = *s == "true";
                else if (!integer(*s, &v)) return false;
                U32(word | kOperandBit);
                if (type == kTypeLong) U64(static_cast<uint64_t>(v));
                else U32(static_cast<uint32_t>(v));
                return true;
            }
            case kTypeString:
            case kTypeDebugString:
                // The tokeniser's opening quote tells a string from a bare word, so an unquoted
                // name is refused here.
                if (s->empty() || (*s)[0] != '"') {
                    *error = "a string operand is written in double quotes";
                    return false;
                }
                U32(word | kOperandBit);
                U32(StringIndex(s->substr(1)));
                return true;
            // A short fits in the low half of the instruction word, so no second word follows.
            case kTypeShort: {
                int64_t v;
                if (!integer(*s, &v)) return false;
                U32(word | (static_cast<uint32_t>(v) & 0xFFFF));
                return true;
            }
            default: *error = "push takes no operand of this type"; return false;
            }
        }
        default:
            // Instructions without an operand; a mode may follow (add.v.v 1),
            // and shr may clear the sign (shr.i.i unsigned).
            for (size_t k = 1; k < t.size(); ++k) {
                if (op.byte == 0x14 && t[k] == "unsigned") {
                    // Bit 15 is clear of the mode bits 8 to 11, so both may be given in either
                    // order.
                    word |= 0x8000u;
                    continue;
                }
                int64_t mode;
                if (!integer(t[k], &mode)) return false;
                // Only four bits are kept: add.v.v 1 becomes 0x0C550100.
                word |= (static_cast<uint32_t>(mode) & 0xF) << 8;
            }
            U32(word);
            return true;
        }
    }
};

}  // namespace

// Reads the lines once, writing instructions and noting labels, then fills in branches and label
// values when every label is known. On success the code is appended to the game and its index
// returned through codeIndex.
bool Assemble(const std::string& text, const std::string& name, Game* game, int32_t* codeIndex, std::string* error,
              AssembledLines* lines) {
    Assembler a;
    a.game = game;
    // The index the new code will have once it is appended. References recorded during assembly
    // already use it, so nothing else may be added to game->code before the end.
    a.codeIndex = static_cast<int32_t>(game->code.size());
    a.lines = lines;
    const size_t variablesBefore = game->variables.size(), functionsBefore = game->functions.size();
    // A full copy, because assembling adds variables, functions, strings and references one by
    // one. Any failure puts it back, so the game never keeps half a code entry.
    const Game saved = *game;
    std::istringstream in(text);
    std::string line;
    int32_t number = 0;
    auto fail = [&](const std::string& why) {
        *game = saved;
        *error = name + " line " + std::to_string(number) + ": " + why;
        return false;
    };
    (void)variablesBefore;
    (void)functionsBefore;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> t;
        std::string why;
        const size_t first = line.find_first_not_of(" \t");
        // An opening bracket marks a listing line, which goes in whole. The tokeniser would break
        // its columns apart.
        if (first != std::string::npos && line[first] == '[') {
            if (!a.ListingLine(line, &why)) return fail(why);
            continue;
        }
        if (!Tokens(line, &t, &why)) return fail(why);
        // Several labels may stand before one instruction, and a label may stand alone on its
        // line. Each marks the position of the next instruction written.
        while (!t.empty() && t[0].size() > 1 && t[0].back() == ':') {
            const std::string label = t[0].substr(0, t[0].size() - 1);
            if (a.labels.count(label)) return fail("label " + label + " is defined twice");
            a.labels[label] = a.Pos();
            t.erase(t.begin());
        }
        if (t.empty()) continue;
        // Directives write no bytes, so they leave label positions as they are.
        if (t[0][0] == '.') {
            if (t.size() < 2) return fail(t[0] + " needs a value");
            if (t[0] == ".args") a.args = std::atoi(t[1].c_str());
            else if (t[0] == ".locals") a.locals = std::atoi(t[1].c_str());
            else if (t[0] == ".flags") a.flags = std::atoi(t[1].c_str());
            else if (t[0] == ".line") {
                if (lines) {
                    // Words come in pairs: the byte position of the next instruction, then the
                    // number given for it.
                    lines->words.push_back(a.Pos());
                    lines->words.push_back(static_cast<uint32_t>(std::strtoul(t[1].c_str(), nullptr, 0)));
                }
            } else if (t[0] == ".source") {
                // Drops the opening quote that the tokeniser leaves on a string.
                if (lines) lines->source = t[1].substr(1);
            } else {
                return fail("unknown directive " + t[0]);
            }
            continue;
        }
        if (!a.Instruction(t, &why)) return fail(why);
    }
    for (const auto& [at, label] : a.branches) {
        auto it = a.labels.find(label);
        if (it == a.labels.end()) return fail("no label " + label);
        // Distances count words from the branch itself, and are negative going back. A branch at
        // byte 8 to a label at byte 20 stores 3; to a label at byte 0 it stores -2, or 0x7FFFFE in
        // 23 bits.
        const int32_t words = (static_cast<int32_t>(it->second) - static_cast<int32_t>(at)) / 4;
        uint32_t word;
        std::memcpy(&word, &a.bytes[at], 4);
        word = (word & 0xFF800000u) | (static_cast<uint32_t>(words) & 0x7FFFFF);
        std::memcpy(&a.bytes[at], &word, 4);
    }
    for (const auto& [at, label] : a.labelValues) {
        auto it = a.labels.find(label);
        if (it == a.labels.end()) return fail("no label " + label);
        uint32_t word;
        std::memcpy(&word, &a.bytes[at], 4);
        // Unlike a branch, this stores the label's byte offset from the start of the code, and
        // only its low 16 bits.
        word = (word & 0xFFFF0000u) | (it->second & 0xFFFF);
        std::memcpy(&a.bytes[at], &word, 4);
    }
    Code code;
    code.name = name;
    code.bytecode = std::move(a.bytes);
    code.locals = static_cast<uint16_t>(a.locals);
    // The argument count has the low 13 bits and the flags those above: 2 arguments with flags 1
    // give 0x2002.
    code.argumentWord = static_cast<uint16_t>((a.args & 0x1FFF) | (a.flags << 13));
    game->code.push_back(std::move(code));
    *codeIndex = a.codeIndex;
    return true;
}

void AddLines(int32_t codeIndex, const AssembledLines& lines, DebugInfo* info) {
    const size_t at = static_cast<size_t>(codeIndex);
    // Codes skipped over get -1, meaning no record. Sources are indexed by code as well, while
    // records are in the order they were added.
    if (info->codeToRecord.size() <= at) info->codeToRecord.resize(at + 1, -1);
    if (info->sources.size() <= at) info->sources.resize(at + 1);
    // Must be set before the record is appended, as the current size is the index it will get.
    info->codeToRecord[at] = static_cast<int32_t>(info->records.size());
    info->records.push_back(lines.words);
    info->sources[at] = lines.source;
}

}  // namespace Pack

// The bytecode listing and the source-line service.
//   ---- The listing
//   ---- Line tables
#include "Code/VM_Listing.h"

#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_Variable.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecInternal.h"
#include "Code/VM_PtrMap.h"
#include "Base/Debug_Console.h"
#include "Base/GameFile.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

bool g_VMListing = false;

// ---------------------------------------------------------------------------
// The listing

namespace {

const char* const kSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", ".~", ".u", "", "", "", "", "", ".e"};
const char* const kBreakNames[11] = {"pushref",    "isnullish", "restorearef", "savearef", "setstatic", "isstaticok",
                                     "setowner",   "pushac",    "popaf",       "pushaf",   "chkindex"};

void AppendF(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string* text, const char* format, ...) {
    char scratch[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(scratch, sizeof scratch, format, args);
    va_end(args);
    text->append(scratch);
}

}  // namespace

const char* VM_OpcodeName(uint32_t opcode, uint32_t immediate) {
    switch (opcode) {
    case 0x05: return "popv";
    case 0x07: return "conv";
    case 0x08: return "mul";
    case 0x09: return "div";
    case 0x0a: return "rem";
    case 0x0b: return "mod";
    case 0x0c: return "add";
    case 0x0d: return "sub";
    case 0x0e: return "and";
    case 0x0f: return "or";
    case 0x10: return "xor";
    case 0x11: return "neg";
    case 0x12: return "not";
    case 0x13: return "shl";
    case 0x14: return "shr";
    case 0x15: return "set";
    case 0x45: return "pop";
    case 0x80: return "pushv";
    case 0x84: return "push.i";
    case 0x86: return "dup";
    case 0x99: return "call";
    case 0x9c: return "ret";
    case 0x9d: return "exit";
    case 0x9e: return "popz";
    case 0xb6: return "b";
    case 0xb7: return "bt";
    case 0xb8: return "bf";
    case 0xba: return "pushenv";
    case 0xbb: return "popenv";
    case 0xc0: return "push";
    case 0xc1: return "push.l";
    case 0xc2: return "push.g";
    case 0xc3: return "push.b";
    case 0xd9: return "call";
    case 0xff: return (immediate & 0xFFFF) >= 0xFFF5 ? kBreakNames[(immediate & 0xFFFF) - 0xFFF5] : "break";
    default: return "unknown";
    }
}

uint32_t VM_ListInstruction(const uint8_t* code, uint32_t offset, CConsole* output) {
    const uint32_t word = VM_Read<uint32_t>(code + offset);
    const uint32_t length = VM_InstructionLength(word);
    const uint32_t opcode = word >> 24, type1 = VMWord::Type1(word), type2 = VMWord::Type2(word);
    std::string line;
    AppendF(&line, "[%08x] %08x : ", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code + offset)), offset);
    int32_t n = 11 + 2 * static_cast<int32_t>(length);
    for (uint32_t i = 0; i < length; ++i) AppendF(&line, "%02x", code[offset + i]);
    for (; n < 36; ++n) line += ' ';
    const char* name = VM_OpcodeName(opcode, word & 0xFFFF);
    line += name;
    n += static_cast<int32_t>(std::strlen(name));
    if ((opcode & 0xA0) == 0) {
        line += kSuffixes[type1];
        line += kSuffixes[type2];
        n += 4;
    } else if ((opcode & 0xA0) == 0x80) {
        line += kSuffixes[type1];
        n += 2;
    }
    for (; n < 46; ++n) line += ' ';
    const uint8_t* operand = code + offset + 4;
    if (opcode == 0x84) {
        AppendF(&line, "%d", VMWord::Immediate(word));
    } else if (word & VMWord::OperandBit) {
        switch (type1) {
        case VM_DOUBLE: AppendF(&line, "%f", VM_Read<double>(operand)); break;
        case VM_FLOAT: AppendF(&line, "%f", static_cast<double>(VM_Read<float>(operand))); break;
        case VM_INT: {
            const int32_t value = VM_Read<int32_t>(operand);
            if (opcode == 0xd9 && value < 100000)
                AppendF(&line, "%s", value >= 0 && value < g_BuiltinFunctionCount ? g_BuiltinFunctions[value].m_name
                                                                                : "<unknown>");
            else
                AppendF(&line, "%d", value);
            break;
        }
        case VM_LONG: AppendF(&line, "%lld", static_cast<long long>(VM_Read<int64_t>(operand))); break;
        case VM_BOOL: line += VM_Read<int32_t>(operand) == 1 ? "true" : "false"; break;
        case VM_VARIABLE: {
            const uint32_t op = VM_Read<uint32_t>(operand);
            if (op & (1u << 29))
                AppendF(&line, "$%s$", Variable_GetName(0, static_cast<int32_t>(op & 0x7FFFFFF)));
            else
                line += "$unknown$";
            break;
        }
        case VM_STRING: {
            const char* text = GameFile_GetString(VM_Read<uint32_t>(operand));
            AppendF(&line, "\"%s\"", text ? text : "");
            break;
        }
        case VM_DEBUGSTRING: {
            // The debugger's own table for the expression it sent.
            const uint32_t index = VM_Read<uint32_t>(operand);
            const char* text =
                g_VMDebugStrings != nullptr && index < g_VMDebugStringCount ? g_VMDebugStrings[index] : nullptr;
            AppendF(&line, "\"%s\"", text ? text : "");
            break;
        }
        case VM_SHORT: AppendF(&line, "%d", VMWord::Immediate(word)); break;
        default: break;
        }
    } else if (word & VMWord::BranchBit) {
        AppendF(&line, "0x%08x", offset + 4 * VMWord::BranchWords(word));
    }
    line += '\n';
    output->Output("%s", line.c_str());
    return offset + length;
}

void VM_ListCode(const VMBuffer* buffer, CConsole* output) {
    for (uint32_t offset = 0; offset + 4 <= buffer->m_length;)
        offset = VM_ListInstruction(buffer->m_bytecode, offset, output);
}

// ---------------------------------------------------------------------------
// Line tables

namespace {

struct LineEntry {
    uint32_t start;  // code-point index of the newline before the line (0 for the first)
    int32_t line;
    const char* file;
};

struct LineTable {
    std::vector<LineEntry> entries;  // count + 1, the last a sentinel
};

// The length of the UTF-8 sequence at p, from its first byte, cut at the
// text's end: a truncated sequence never steps past the zero byte.
uint32_t CodePointLength(const char* p) {
    const auto byte = static_cast<uint8_t>(*p);
    uint32_t length = 1;
    if ((byte & 0xE0) == 0xC0) length = 2;
    else if ((byte & 0xF0) == 0xE0) length = 3;
    else if ((byte & 0xF8) == 0xF0) length = 4;
    for (uint32_t i = 1; i < length; ++i)
        if (p[i] == '\0') return i;
    return length;
}

LineTable* Build(const char* text) {
    auto* table = new LineTable;
    table->entries.push_back({0, 1, nullptr});
    uint32_t k = 0;
    int32_t line = 1;
    const char* file = nullptr;
    const size_t length = std::strlen(text);
    for (size_t at = 0; at < length; ++k) {
        if (text[at] == '\n') {
            const char* next = text + at + 1;
            // A directive: "#line " in bytes 1 to 6 of the next line.
            if (next[0] != '\0' && std::strncmp(next + 1, "#line ", 6) == 0) {
                const char* name = next + 7;
                size_t n = 0;
                while (name[n] && !std::isspace(static_cast<unsigned char>(name[n]))) ++n;
                char* copy = static_cast<char*>(std::malloc(n + 1));
                std::memcpy(copy, name, n);
                copy[n] = 0;
                file = copy;
                line = std::atoi(name + n) - 1;
            }
            ++line;
            table->entries.push_back({k, line, file});
        }
        at += CodePointLength(text + at);
    }
    table->entries.push_back({k, line, nullptr});
    return table;
}

VMPtrMap<LineTable*>& LineTables() {
    // Kept until exit: never destroyed.
    static auto* map = new VMPtrMap<LineTable*>(&HashPtr);
    return *map;
}

}  // namespace

const VMDebugEntry* VM_FindDebugEntry(const VMBuffer* debug, uint32_t offset) {
    if (!debug || !debug->m_bytecode || debug->m_length < sizeof(VMDebugEntry)) return nullptr;
    const auto* entries = reinterpret_cast<const VMDebugEntry*>(debug->m_bytecode);
    const uint32_t count = debug->m_length / sizeof(VMDebugEntry);
    if (entries[0].m_offset > offset) return nullptr;
    uint32_t i = 0;
    while (i + 1 < count && entries[i + 1].m_offset <= offset) ++i;
    return &entries[i];
}

int32_t VM_GetSourceLine(const VMDebugEntry* entry, const char* text, char** file) {
    if (!entry || !text) return -1;
    LineTable** found = LineTables().Find(text);
    LineTable* table = found ? *found : nullptr;
    if (!table) {
        table = Build(text);
        LineTables().Insert(text, table);
    }
    const uint32_t position = entry->m_position;
    const auto& e = table->entries;
    int32_t lo = 0, hi = static_cast<int32_t>(e.size()) - 2;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (position < e[static_cast<size_t>(mid)].start) {
            hi = mid - 1;
        } else if (position >= e[static_cast<size_t>(mid) + 1].start) {
            lo = mid + 1;
        } else {
            if (file && e[static_cast<size_t>(mid)].file) *file = VM_StrDup(e[static_cast<size_t>(mid)].file);
            return e[static_cast<size_t>(mid)].line;
        }
    }
    return -1;
}

const char* VM_GetSourceLineText(const VMDebugEntry* entry, const char* text) {
    static char s_line[256];
    if (!entry || !text) return "<unknown source line>";
    uint32_t points = 0;
    for (const char* p = text; *p; p += CodePointLength(p)) ++points;
    uint32_t position = entry->m_position;
    if (position > points && points > 0) position = points - 1;
    const char* start = text;
    const char* cursor = text;
    for (uint32_t k = 0; k < position && *cursor; ++k) {
        if (*cursor == '\n') start = cursor + 1;
        cursor += CodePointLength(cursor);
    }
    size_t n = 0;
    for (const char* p = start; *p && *p != '\n';) {
        const uint32_t len = CodePointLength(p);
        if (n + len > 255) break;
        std::memcpy(s_line + n, p, len);
        n += len;
        p += len;
    }
    s_line[n] = 0;
    return s_line;
}

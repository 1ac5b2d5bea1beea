// The bytecode listing (one text line per instruction) and the source-line
// service: a code offset to a line number, a file name and the line's text,
// through a code object's line records and its script text.
#pragma once
#include <cstdint>

class CConsole;
class VMBuffer;

// The listing switch (off by default): the interpreter entry lists each code
// buffer before running it.
extern bool g_VMListing;

// Lists every instruction of the buffer.
void VM_ListCode(const VMBuffer* buffer, CConsole* output);
// Lists the instruction at the offset; returns the offset of the next one.
uint32_t VM_ListInstruction(const uint8_t* code, uint32_t offset, CConsole* output);
// The mnemonic of an opcode ("unknown" for a byte not in the table; the
// break sub-operation's name for 0xff with an immediate of 0xfff5 or above).
const char* VM_OpcodeName(uint32_t opcode, uint32_t immediate);

// A line record: {code offset, source position in code points}.
struct VMDebugEntry {
    uint32_t m_offset;
    uint32_t m_position;
};
// The record in force at the code offset, or null.
const VMDebugEntry* VM_FindDebugEntry(const VMBuffer* debug, uint32_t offset);
// The line number of the record in the text, -1 when unknown; a file name set
// by a "#line" directive goes to *file as a managed copy the caller frees.
int32_t VM_GetSourceLine(const VMDebugEntry* entry, const char* text, char** file);
// The text of the record's line (a static buffer the next call overwrites), or
// "<unknown source line>" for a null record.
const char* VM_GetSourceLineText(const VMDebugEntry* entry, const char* text);

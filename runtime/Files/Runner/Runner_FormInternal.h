// What the loader's own files share: code entries of the CODE chunk.
#pragma once
#include <cstdint>

// One code entry of the CODE chunk, checked against the image.
struct FormCodeEntry {
    const char* m_name;
    uint8_t* m_bytecode;
    uint32_t m_length;
    uint32_t m_locals;        // current layout only
    uint32_t m_argumentWord;  // current layout only
    uint32_t m_parentOffset;  // current layout only; nonzero for a child function
};

// Reads and checks the code entry at a file offset (current or old layout by
// the new-code-layout flag); reports damage and answers false.
bool Form_ReadCodeEntry(uint32_t entryOffset, FormCodeEntry* out);
// The header pass's CODE step: sets the code-chunk-present flag and, when the
// program holds no compiled game, takes the chunk's list as the code table.
bool Form_ReadCodeTable(uint8_t* body, uint32_t size);
// Code entry i of the code table, false when there is none.
bool Form_GetCodeEntry(int32_t index, FormCodeEntry* out);

// What the loader's own files share: code entries of the CODE chunk and the
// debug file.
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
// Checks every code entry's bytecode once the chunks are read: its operands
// (branches, string indices, call ids) and its use of the value stack (the
// check of VM_CheckCode); false after the load error.
bool Form_CheckCodeOperands();

// Reads the debug file beside the game file when the bundle has one; false
// (with the problem reported) when it is damaged.
bool Form_LoadDebugFile(const char* gameFilePath);
void Form_ForgetDebugFile();

// Forgets the image and every table that points into it (release, and the
// start of a new load).
void Form_ForgetImage();

// The CODE chunk's body: variable and function references must lie in it.
void Form_SetCodeChunk(const uint8_t* body, uint32_t size);
// True when [offset, offset + length) lies inside the CODE chunk's body.
bool Form_InCodeChunk(int64_t offset, uint32_t length);
// While muted, an error is only noted (GameFile_MutedError): a reader tries
// whether something reads without reporting anything yet.
void GameFile_MuteErrors(bool muted);
bool GameFile_MutedError();
// The CODE chunk's body as file offsets [*start, *end).
void Form_CodeChunkBounds(uint64_t* start, uint64_t* end);

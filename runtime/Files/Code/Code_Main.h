// The value machinery beyond the primitives of Code_Value.h: the scratch
// arena, text building and the text form of values, and managed texts.
#pragma once
#include "Base/Code_Value.h"
#include <cstddef>
#include <cstdint>

// Scratch arena: blocks live until the next Nursery_Reset and are never freed
// one by one. Every block starts on a 16-byte boundary, so values can be
// stored in it. Any thread may call these.
void* Nursery_Alloc(size_t size);
// Gives back the most recent allocation; any other block is ignored.
void Nursery_Release(void* block);
// Called once at the start of every frame: frees the overflow blocks and
// resizes the main block to the largest size the arena needed.
void Nursery_Reset();

// A growable text owned by its caller.
struct StringBuilder {
    char* m_text = nullptr;
    int32_t m_capacity = 0;
    int32_t m_length = 0;
};
// Makes room for n more bytes; returns the end of the text.
char* StringBuilder_Reserve(StringBuilder* builder, int32_t n);
// Appends the text form of a value.
void StringBuilder_AppendValue(StringBuilder* builder, const RValue* value);
void StringBuilder_Free(StringBuilder* builder);

// A text buffer given as cursor (at the terminating zero), base and capacity;
// the buffer is a memory-manager block and appending may move it.
void TextBuffer_Append(char** cursor, char** base, int32_t* capacity, const char* text);
// Appends the text form of a value.
void RValue_AppendText(char** cursor, char** base, int32_t* capacity, const RValue* value);

// Arrays and structs being converted to text or JSON right now (cycle guard).
void VisitedSet_Add(const void* pointer);
void VisitedSet_Remove(const void* pointer);
bool VisitedSet_Contains(const void* pointer);
// Nesting of value-to-text and JSON conversions: +1 on entry, -1 on exit.
extern int32_t g_ConversionNesting;

// Managed texts.
// Offset of the first NUL within max bytes, else max.
size_t StrNLen(const char* bytes, size_t max);
// A managed copy of a text (null for null).
char* VM_StrDup(const char* text);
// A managed text holding a followed by b; a copy of the other when one is
// null; null when both are.
char* VM_StrCat(const char* a, const char* b);
void VM_Free(void* text);
// The shared constant empty text.
extern const char VM_EmptyText[1];

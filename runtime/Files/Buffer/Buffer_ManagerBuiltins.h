// Buffer built-ins defined outside Buffer_Manager.cpp: the file and
// asynchronous rows, and the rows that read surfaces and vertex buffers.
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

#define BUFFER_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
BUFFER_BUILTIN(F_BufferSave);
BUFFER_BUILTIN(F_BufferSaveExt);
BUFFER_BUILTIN(F_BufferLoad);
BUFFER_BUILTIN(F_BufferLoadExt);
BUFFER_BUILTIN(F_BufferLoadPartial);
BUFFER_BUILTIN(F_BufferSaveAsync);
BUFFER_BUILTIN(F_BufferLoadAsync);
BUFFER_BUILTIN(F_BufferAsyncGroupBegin);
BUFFER_BUILTIN(F_BufferAsyncGroupEnd);
BUFFER_BUILTIN(F_BufferAsyncGroupOption);
BUFFER_BUILTIN(F_BufferGetSurface);
BUFFER_BUILTIN(F_BufferSetSurface);
BUFFER_BUILTIN(F_BufferCreateFromVertexBuffer);
BUFFER_BUILTIN(F_BufferCreateFromVertexBufferExt);
BUFFER_BUILTIN(F_BufferCopyFromVertexBuffer);
#undef BUFFER_BUILTIN

// The buffer a built-in's argument names: a reference or plain index inside
// the table (QBGetRef's errors), and a live slot ("Illegal Buffer Index %d").
class IBuffer;
namespace buffer_args {
int32_t Index(int argc, RValue* args, int index);
IBuffer* Live(int argc, RValue* args, int index, int32_t* resolved);
}  // namespace buffer_args

// buffer_copy_stride on plain indices, with its argument checks.
void Buffer_CopyStride(int32_t sourceIndex, int32_t sourceOffset, int32_t size, int32_t sourceStride, int32_t count,
                       int32_t destinationIndex, int32_t destinationOffset, int32_t destinationStride);

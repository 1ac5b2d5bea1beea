// Stands in until surfaces and vertex buffers exist: no surface or vertex
// buffer is ever live, so the built-ins that read them give the errors for a
// missing one, and the buffer's surface transfers do nothing.
#include "Buffer/Buffer_ManagerBuiltins.h"
#include "Buffer/IBuffer.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/VM_ExecError.h"
#include "Function/Function_Result.h"

namespace {

void MissingSurface(int argc, RValue* args) {
    if (buffer_args::Live(argc, args, 0, nullptr) == nullptr) return;
    const int32_t surface = QBGetRefValue(argc, args, 1, REFTYPE_SURFACE, 0);
    RuntimeError_Printf("surface does not exist %d", surface);
}

void MissingVertexBuffer(int argc, RValue* args, const char* message) {
    QBGetRefValue(argc, args, 0, REFTYPE_VERTEX_BUFFER, 0);
    RuntimeError_Printf("%s", message);
}

}  // namespace

void F_BufferGetSurface(RValue&, CInstance*, CInstance*, int argc, RValue* args) { MissingSurface(argc, args); }
void F_BufferSetSurface(RValue&, CInstance*, CInstance*, int argc, RValue* args) { MissingSurface(argc, args); }

void F_BufferCreateFromVertexBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    MissingVertexBuffer(argc, args, "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.");
}

void F_BufferCreateFromVertexBufferExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    MissingVertexBuffer(argc, args, "buffer_create_from_vertex_buffer_ext: Specified vertex buffer doesn't exist.");
}

void F_BufferCopyFromVertexBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    MissingVertexBuffer(argc, args, "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index");
}

void IBuffer::GetSurface(int32_t) {}
void IBuffer::SetSurface(int32_t, int32_t) {}

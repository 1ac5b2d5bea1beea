// Opening and closing a bytecode call inside a frame: the call record keeps
// the caller's state below the callee's arguments, the frame takes the
// callee's. The script call and the return use these; so does the step
// loop's own form of a plain call and return.
#pragma once
#include "Code/Code_MainCodeObject.h"
#include "Code/VM_ExecInternal.h"
#include "Script/Script_Main.h"

// Writes the record below the arguments at args (argc of them) and gives
// the frame the callee's code, buffer and first step (entryIndex); the
// locals, the record's try handlers, its callee locals and profiler mark
// are the caller's to set. prototype: self's, for a constructor's return.
inline VMCallRecord* VM_OpenCall(VMFrame* frame, CCode* code, VMBuffer* buffer, int32_t entryIndex, uint8_t* args,
                                 int32_t argc, CObjectBase* prototype) {
    auto* record = reinterpret_cast<VMCallRecord*>(args - sizeof(VMCallRecord));
    uint8_t* end = frame->m_stack + frame->m_stackLength;
    record->m_marker = kVMRecordMarker;
    record->m_ip = frame->m_ip;
    record->m_callWord = frame->m_callWord;
    record->m_argCount = g_ScriptArgumentCount;
    record->m_stackBasePos = frame->m_stackBase ? static_cast<int32_t>(end - frame->m_stackBase) : -1;
    record->m_localsBorrowed = frame->m_localsBorrowed;
    record->m_argBasePos = static_cast<int32_t>(end - reinterpret_cast<uint8_t*>(frame->m_argBase));
    record->m_nextIndex = frame->m_nextIndex;
    record->m_self = frame->m_self;
    record->m_other = frame->m_other;
    record->m_code = frame->m_code;
    record->m_buffer = frame->m_buffer;
    record->m_debug = frame->m_debug;
    record->m_source = frame->m_source;
    record->m_name = frame->m_name;
    record->m_locals = frame->m_locals;
    record->m_prototype = prototype;
    record->m_ownerStamp = g_CurrentArrayOwner;

    frame->m_ip = static_cast<int32_t>(buffer->m_entry);
    frame->m_size = static_cast<int32_t>(buffer->m_length);
    frame->m_buffer = buffer;
    frame->m_debug = code->m_pDebugLines;
    frame->m_source = code->m_source;
    frame->m_name = code->m_name;
    frame->m_callWord = 0;
    frame->m_bytes = buffer->m_bytecode;
    frame->m_stackBase = reinterpret_cast<uint8_t*>(record);
    frame->m_code = code;
    frame->m_argBase = reinterpret_cast<RValue*>(args);
    frame->m_argCount = argc;
    frame->m_handlers = buffer->m_handlers;
    frame->m_offsetMap = buffer->m_offsetMap;
    frame->m_steps = buffer->m_steps;
    frame->m_nextIndex = entryIndex > 0 ? entryIndex : 0;
    g_pScriptArguments = frame->m_argBase;
    g_ScriptArgumentCount = argc;
    g_CurrentArrayOwner = reinterpret_cast<int64_t>(frame->m_self);
    ++frame->m_depth;
    ++g_ScriptCallDepth;
    return record;
}

// Gives the frame its caller's state back from the innermost record; the
// callee's arguments, handlers, locals and profiler entry are already gone.
inline void VM_CloseCall(VMFrame* frame, const VMCallRecord* record) {
    uint8_t* end = frame->m_stack + frame->m_stackLength;
    frame->m_ip = record->m_ip;
    frame->m_callWord = record->m_callWord;
    frame->m_stackBase = record->m_stackBasePos < 0 ? nullptr : end - record->m_stackBasePos;
    frame->m_localsBorrowed = record->m_localsBorrowed;
    frame->m_argBase = reinterpret_cast<RValue*>(end - record->m_argBasePos);
    frame->m_self = record->m_self;
    frame->m_other = record->m_other;
    frame->m_code = record->m_code;
    frame->m_buffer = record->m_buffer;
    frame->m_debug = record->m_debug;
    frame->m_source = record->m_source;
    frame->m_name = record->m_name;
    frame->m_locals = record->m_locals;
    g_CurrentArrayOwner = record->m_ownerStamp;
    g_ScriptArgumentCount = record->m_argCount;
    frame->m_argCount = record->m_argCount;
    g_pScriptArguments = frame->m_argBase;
    VMBuffer* buffer = frame->m_buffer;
    if (!buffer->m_handlers) [[unlikely]]
        buffer->Convert();
    frame->m_bytes = buffer->m_bytecode;
    frame->m_size = static_cast<int32_t>(buffer->m_length);
    frame->m_handlers = buffer->m_handlers;
    frame->m_offsetMap = buffer->m_offsetMap;
    frame->m_steps = buffer->m_steps;
    frame->m_nextIndex = record->m_nextIndex;
    --frame->m_depth;
    --g_ScriptCallDepth;
}

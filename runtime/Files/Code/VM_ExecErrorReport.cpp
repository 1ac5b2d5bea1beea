// The error report: its header and call stack, the script exception that
// carries it or the error box that shows it, and the report of an exception
// nothing caught.
#include "Code/VM_Exec.h"
#include "Base/VM_ExecError.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCall.h"
#include "Code/VM_ExecCompiled.h"
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecInternal.h"
#include "Code/VM_Listing.h"
#include "Debug/Debug_NetworkInterface.h"
#include "IO/IO_Platform.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Base/GameFile.h"
#include "Shader/Shader_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

ErrorForm g_ErrorForm;

namespace {

// What the current event type holds while no event runs code.
constexpr int32_t kTimeLineMoment = 100000;
constexpr int32_t kShaderCompile = -1;
constexpr int32_t kRoomCreationCode = -2;
// The room change that ends the game at the end of the frame.
constexpr int32_t kEndGame = -400;

// Where the running bytecode is, for the report: its source line (-1 when
// unknown), that line's text and the script name its line records give.
struct InterpreterPlace {
    VMFrame* frame = nullptr;
    bool debug = false;
    int32_t line = -1;
    std::string script;
    std::string text;
};

InterpreterPlace CurrentPlace() {
    InterpreterPlace place;
    place.frame = VM_GetCurrentFrame();
    if (!place.frame || !place.frame->m_debug) return place;
    place.debug = true;
    const VMDebugEntry* entry = VM_FindDebugEntry(place.frame->m_debug, static_cast<uint32_t>(place.frame->m_current));
    char* file = nullptr;
    place.line = VM_GetSourceLine(entry, place.frame->m_source, &file);
    if (file) {
        place.script = file;
        VM_Free(file);
    }
    place.text = VM_GetSourceLineText(entry, place.frame->m_source);
    return place;
}

// Events and moments of compiled code are one action each; bytecode of an
// object event named by its line records gives the number that ends the name.
int32_t ActionNumber(const InterpreterPlace& place) {
    const std::string& name = place.script;
    if (name.compare(0, 10, "zkc_Object") != 0) return 1;
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    return digits < name.size() ? std::atoi(name.c_str() + digits) : 1;
}

// The header of a report: where the error happened, then the message.
void FormatHeader(char* header, size_t size, const char* message, int32_t action) {
    switch (g_EventType) {
    case kTimeLineMoment:
        std::snprintf(header, size, "ERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", action,
                      g_EventNumber, Timeline_GetName(g_EventObject), message);
        break;
    case kShaderCompile:
        std::snprintf(header, size, "FATAL ERROR in %s Shader compilation\n\nShaderName: %s\n\n\n%s\n",
                      g_ShaderCompiling.m_fragment ? "Fragment" : "Vertex",
                      g_ShaderCompiling.m_name ? g_ShaderCompiling.m_name : "", message);
        break;
    case kRoomCreationCode:
        std::snprintf(header, size, "FATAL ERROR in Room Creation Code for room %s\n\n\n%s\n",
                      Room_GetName(Room_GetCurrentIndex()), message);
        break;
    default:
        std::snprintf(header, size, "ERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", action,
                      EventType(g_EventType, g_EventNumber), Object_GetName(g_EventObject), message);
        break;
    }
}

// "name (line n)" for a frame with a line, its name alone otherwise; a
// managed block.
char* FrameText(const ScriptCallFrame* frame) {
    const char* name = frame->m_pName ? frame->m_pName : "";
    size_t size = std::strlen(name) + 32;
    auto* text = static_cast<char*>(MM_ALLOC(size));
    if (frame->m_line >= 0) std::snprintf(text, size, "%s (line %d)", name, frame->m_line);
    else std::snprintf(text, size, "%s", name);
    return text;
}

}  // namespace

void RuntimeError_Raise(const char* message, bool abort, bool forceShow) {
    if (!message) message = "";
    if (!Thread_IsMainThread()) {
        RuntimeError_ReportOffThread(message);
        return;
    }
    // The compiled and interpreted frames, innermost first.
    VM_RefreshCallFrames();
    ScriptCallFrame* head = ScriptCallFrame_Head();
    int32_t count = 0;
    for (ScriptCallFrame* frame = head; frame; frame = frame->m_pPrev) ++count;
    auto** stack = static_cast<char**>(MM_ALLOC(sizeof(char*) * static_cast<size_t>(count > 0 ? count : 1)));
    int32_t k = 0;
    for (ScriptCallFrame* frame = head; frame && k < count; frame = frame->m_pPrev) stack[k++] = FrameText(frame);

    const InterpreterPlace place = CurrentPlace();
    static constexpr size_t kHeaderSize = 32768;
    auto* header = static_cast<char*>(MM_ALLOC(kHeaderSize));
    FormatHeader(header, kHeaderSize, message, ActionNumber(place));
    VMTextBuilder report;
    VMTextBuilder::Init(&report);
    VM_StringAppendF(&report, "%s\n", header);
    MM_FREE(header);
    // The running bytecode's place: its script, line and source text.
    if (place.frame) {
        const char* code = place.frame->m_name ? place.frame->m_name : "";
        if (place.debug)
            VM_StringAppendF(&report, " at %s (line %d) - %s\n", place.script.empty() ? code : place.script.c_str(),
                             place.line, place.text.c_str());
        else
            VM_StringAppendF(&report, "at %s\n", code);
    }

    if (forceShow || !Variable_NameMapExists()) {
        for (int32_t i = 0; i < count; ++i) MM_FREE(stack[i]);
        MM_FREE(stack);
        RuntimeError_Show(report.m_text, abort);
        return;
    }
    auto* global = reinterpret_cast<CInstance*>(g_pGlobal);
    const int32_t line = place.frame && place.line >= 0 ? place.line : 0;
    QBZKCException exception(global, global, message, report.m_text, head ? head->m_pName : "unknown", line, stack,
                             count);
    MM_FREE(stack);
    throw exception;
}

void RuntimeError_Show(const char* text, bool abort) {
    if (g_ErrorFatal) return;
    if (!text) text = "";
    abort = abort || g_ErrorOptions.m_abortOnError;
    if (!g_ErrorOptions.m_hideErrorBoxes && g_ErrorOptions.m_showErrorMessages) {
        bool answer = RuntimeError_FormatBox(text, !abort);
        if (!abort) abort = answer;
    }
    IO_Clear();

    // The last error text, as error_last reads it.
    RValue last;
    RValue_InitString(&last, text);
    if (g_LastErrorText) RefString_Release(g_LastErrorText);
    g_LastErrorText = last.pRefString;

    if (!g_SilentErrors) DebugConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;
    if (abort) {
        g_ErrorFatal = true;
        NewRoom = kEndGame;
    }
}

bool RuntimeError_FormatBox(const char* text, bool allowContinue) {
    size_t length = std::strlen(text);
    size_t size = 2 * length + 256;
    auto* box = static_cast<char*>(MM_ALLOC(size));
    auto* line = static_cast<char*>(MM_ALLOC(size));
    size_t boxLength = 0, lineLength = 0;
    auto put = [size](char* into, size_t& used, const char* bytes, size_t count) {
        if (used + count >= size) count = size - 1 - used;  // longer layouts are cut
        std::memcpy(into + used, bytes, count);
        used += count;
        into[used] = '\0';
    };
    static const char kRule[] = "\r\n___________________________________________\r\n";
    put(box, boxLength, kRule, sizeof kRule - 1);
    line[0] = '\0';
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\t') {
            put(line, lineLength, "       ", 7);
        } else if (c == '\r' || c == '\n') {
            put(box, boxLength, line, lineLength);
            put(box, boxLength, "\r\n", 2);
            lineLength = 0;
            line[0] = '\0';
            if (i + 1 < length && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
        } else {
            put(line, lineLength, &c, 1);
        }
    }
    put(box, boxLength, line, lineLength);
    MM_FREE(line);

    MM_FREE(g_ErrorForm.m_text);
    g_ErrorForm.m_text = box;
    g_ErrorForm.m_allowContinue = allowContinue ? 1 : 0;
    // With a debugger connected the game waits in it, with the box as its
    // error text, instead of showing the box; it then continues.
    if (Debug_PauseOnError(box)) return false;
    return ErrorForm_Show(&g_ErrorForm);
}

void ErrorForm_Init(ErrorForm*) {}

bool ErrorForm_Show(ErrorForm* form) {
    Platform_ShowMessage(form->m_text ? form->m_text : "");
    return true;
}

// ---------------------------------------------------------------------------
// Unhandled exceptions

namespace {

// The text of a value for the report; a conversion that raises gives none.
std::string TextForm(const RValue& value) {
    RValue text;
    RValue_SetUndefined(&text);
    std::string out;
    try {
        if (JS_ToString(&text, &value) == JS_OK && KindOf(text) == KIND_STRING && text.pRefString &&
            text.pRefString->m_text)
            out = text.pRefString->m_text;
    } catch (const QBZKCException&) {
    }
    RValue_Free(&text);
    return out;
}

// Shows what an exception nothing caught holds: a runtime error's report
// framed by rules with its stack below, any other value as its text.
void ShowUnhandled(const RValue& value) {
    std::string text;
    if (QBZKCException_IsReport(value)) {
        const std::string rule = std::string(92, '#') + "\n";
        text = rule + QBZKCException_MemberText(value, "longMessage") + rule;
        int32_t slot = Variable_FindSlot(nullptr, "stacktrace");
        const RValue* trace = slot < 0 ? nullptr : value.pObj->FindOwnVar(slot);
        if (trace && KindOf(*trace) == KIND_ARRAY && trace->pArray) {
            for (int32_t i = 0; i < trace->pArray->m_length; ++i) {
                const RValue& line = trace->pArray->m_pArray[i];
                if (KindOf(line) == KIND_STRING && line.pRefString && line.pRefString->m_text)
                    text += line.pRefString->m_text;
                text += "\n";
            }
        }
    } else {
        text = TextForm(value) + "\n";
    }
    RuntimeError_Show(text.c_str(), true);
}

}  // namespace

int32_t g_UnhandledExitCatchers = 0;

void VM_ReportUnhandledException(const QBZKCException& exception) {
    const RValue* value = &exception.GetValue();
    int32_t status = 1;
    const RValue* handler = JS_GetUnhandledExceptionHandler();
    if (IsCallable(handler)) {
        auto* global = reinterpret_cast<CInstance*>(g_pGlobal);
        RValue argument;
        RValue_Copy(&argument, value);
        RValue* args[1] = {&argument};
        RValue result;
        RValue_SetUndefined(&result);
        try {
            CallMethodValue(global, global, &result, 1, handler, args);
            g_SilentErrors = 1;
            status = RValue_ToInt32(&result);
        } catch (const QBZKCException& raised) {
            // The handler failed: its own exception is reported instead.
            g_SilentErrors = 1;
            ShowUnhandled(raised.GetValue());
            status = 1;
        }
        RValue_Free(&result);
        RValue_Free(&argument);
    } else {
        ShowUnhandled(*value);
    }
    g_ExitStatus = status;
    g_CodeExecutionEnabled = false;
    if (g_UnhandledExitCatchers > 0) throw UnhandledExceptionExit{status};
    Runner_ExitAfterUnhandled(status);
}

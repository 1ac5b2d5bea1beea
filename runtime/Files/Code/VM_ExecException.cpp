// The script exception and the report struct it holds for a runtime error.
#include "Code/VM_ExecException.h"

#include "Code/Code_MainArray.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"

#include <cstring>

namespace {

// The report's prototype: a shared-prototype object with no prototype of its
// own, whose "toString" gives the struct text form.
CObjectBase* NewReportPrototype() {
    CObjectBase* prototype = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_PROTOTYPE, false);
    prototype->m_prototype = nullptr;
    prototype->m_flags |= OBJECT_FLAG_ALIVE;
    prototype->m_class = "[[QBZKCException]]";
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    prototype->SetVarObject("toString", JS_CreateNativeFunction(JS_Object_ToString, 0, false), JS_ATTR_METHOD);
    return prototype;
}

// Frees each text in stack but not the array itself, which stays with the caller:
// RuntimeError_Raise frees it after constructing the exception.
RValue NewReport(const char* message, const char* longMessage, const char* script, int32_t line, char** stack,
                 int32_t stackCount) {
    CObjectBase* report = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    report->m_flags |= OBJECT_FLAG_ALIVE;
    report->m_class = "QBZKCException";
    // Each report gets a prototype of its own.
    CObjectBase* prototype = NewReportPrototype();
    report->m_prototype = prototype;
    // The prototype pointer was stored directly, so the collector has to be told of the new
    // reference.
    GC_WriteBarrier(report, prototype);

    report->SetVarString("message", message ? message : "", 0);
    report->SetVarString("longMessage", longMessage ? longMessage : "", 0);
    report->SetVarString("script", script ? script : "", 0);
    report->SetVarReal("line", line, 0);
    RValue trace;
    trace.pArray = RValueArray_Create();
    trace.flags = 0;
    trace.kind = KIND_ARRAY;
    // Indexes are kept, so the innermost frame stays element 0. With a count of 0 the stack
    // pointer is never read and may be null.
    for (int32_t k = 0; k < stackCount; ++k) {
        RValue text;
        RValue_InitString(&text, stack[k]);
        RValue_ArraySet(&trace, &text, nullptr, k);
        RValue_Free(&text);
        MM_FREE(stack[k]);
    }
    report->SetVarValue("stacktrace", &trace, 0);
    RValue_Free(&trace);

    RValue value;
    value.pObj = report;
    value.flags = 0;
    value.kind = KIND_OBJECT;
    return value;
}

const RValue* Member(const RValue& value, const char* name) {
    if (KindOf(value) != KIND_OBJECT || !value.pObj) return nullptr;
    // A negative slot means the name is unknown, so no object lookup is made.
    int32_t slot = Variable_FindSlot(nullptr, name);
    return slot < 0 ? nullptr : value.pObj->FindOwnVar(slot);
}

std::string TextOf(const RValue* value) {
    // Accepts null so that the result of Member can be passed straight in, whether the member
    // exists or not.
    if (!value || KindOf(*value) != KIND_STRING || !value->pRefString || !value->pRefString->m_text) return "";
    return value->pRefString->m_text;
}

// What the exception reports as its message.
std::string MessageOf(const RValue& value) {
    // Works on the value passed in, as it runs for the base class before m_value is constructed.
    if (QBZKCException_IsReport(value)) return QBZKCException_MemberText(value, "message");
    return TextOf(&value);
}

int32_t LineOf(const RValue& value) {
    if (!QBZKCException_IsReport(value)) return 0;
    const RValue* line = Member(value, "line");
    // The kind is checked before val is read; a member that is missing or no number gives 0.
    return line && KindOf(*line) == KIND_NUMBER ? static_cast<int32_t>(line->val) : 0;
}

// Returns the copy by value so that the constructors can use it in their initializer lists.
RValue CopyOf(const RValue& value) {
    RValue copy;
    RValue_Copy(&copy, &value);
    return copy;
}

}  // namespace

bool QBZKCException_IsReport(const RValue& value) {
    // Compares the class name's text, not its pointer, and checks the kind before pObj is used as
    // an object.
    return KindOf(value) == KIND_OBJECT && value.pObj && value.pObj->m_class &&
           std::strcmp(value.pObj->m_class, "QBZKCException") == 0;
}

std::string QBZKCException_MemberText(const RValue& value, const char* name) { return TextOf(Member(value, name)); }

// Null message and script become empty strings here as well as in the struct, since neither
// std::runtime_error nor std::string takes a null pointer.
QBZKCException::QBZKCException(CInstance*, CInstance*, const char* message, const char* longMessage,
                               const char* script, int32_t line, char** stack, int32_t stackCount)
    : std::runtime_error(message ? message : ""),
      m_value(NewReport(message, longMessage, script, line, stack, stackCount)),
      m_script(script ? script : ""),
      m_line(line) {}

QBZKCException::QBZKCException(const char* message, const char* script, int32_t line)
    : QBZKCException(nullptr, nullptr, message, message, script, line, nullptr, 0) {}

// When a caught report is thrown again, its message, script and line are read back from the
// struct, so they survive the rethrow.
QBZKCException::QBZKCException(const RValue& value)
    : std::runtime_error(MessageOf(value)),
      m_value(CopyOf(value)),
      m_script(QBZKCException_IsReport(value) ? QBZKCException_MemberText(value, "script") : ""),
      m_line(LineOf(value)) {}

// Throwing a named exception may copy it. Each copy needs its own hold on the value because each
// destructor releases one.
QBZKCException::QBZKCException(const QBZKCException& other)
    : std::runtime_error(other), m_value(CopyOf(other.m_value)), m_script(other.m_script), m_line(other.m_line) {}

// Releases the value taken by NewReport or CopyOf; a reference from GetValue must not be used
// after this.
QBZKCException::~QBZKCException() { RValue_Free(&m_value); }

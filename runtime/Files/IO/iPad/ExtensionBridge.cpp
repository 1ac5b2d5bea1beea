// The extension calling bridge: the extension objects the options name, and
// a call of an extension function turned into a call of the first matching
// method of the named class, with the script's numbers and texts converted
// to the method's argument types and its result back.
#include "IO/iPad/ExtensionBridge.h"
#include "IO/iPad/ExtensionClass.h"

#include "Base/IniFile.h"
#include "Base/Debug_Console.h"
#include "Base/GameFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The extension objects; absent (no list) until SetupExtensions makes one.
struct ExtensionObjects {
    bool exists = false;
    std::vector<ExtensionObject*> objects;
};
// Lives until the process ends (no destructor runs at exit).
ExtensionObjects& s_objects = *new ExtensionObjects();

// The registry of classes by name: this platform's own, then any registered.
std::vector<const ExtensionClass*>& Classes() {
    static std::vector<const ExtensionClass*> classes = {&kGameCenterClass, &kTapticEngineClass,
                                                         &kMobileReviewClass, &kDeviceOrientationClass,
                                                         &kAdServiceClass};
    return classes;
}

// A number truncated toward zero into a signed 64-bit range (NaN gives 0),
// so no conversion leaves the type's range.
int64_t Truncated(double number) {
    if (!(number == number)) return 0;
    if (number <= -9223372036854775808.0) return INT64_MIN;
    if (number >= 9223372036854775807.0) return INT64_MAX;
    return static_cast<int64_t>(number);
}

bool IsText(char letter) { return letter == '*' || letter == '@'; }

// The first of the class's own methods that takes n arguments, whose selector
// begins with the name and whose arguments fit the declared kinds.
const ExtensionMethod* FindMethod(const ExtensionClass& cls, const ExtensionCall& call) {
    const size_t prefix = std::strlen(call.functionName);
    for (int32_t m = 0; m < cls.methodCount; ++m) {
        const ExtensionMethod& method = cls.methods[m];
        if (static_cast<int32_t>(std::strlen(method.argumentTypes)) != call.argc) continue;
        if (std::strncmp(method.selector, call.functionName, prefix) != 0) continue;
        bool fits = true;
        for (int32_t k = 0; k < call.argc && fits; ++k)
            fits = (call.kinds[k] == 1) == IsText(method.argumentTypes[k]);
        if (fits) return &method;
    }
    return nullptr;
}

// The method that answers the found method's selector on an object of the
// class: the first class from it upwards that defines that selector with the
// same argument types (the found method itself at the latest).
const ExtensionMethod* Answering(const ExtensionClass& cls, const ExtensionMethod& found) {
    for (const ExtensionClass* c = &cls; c != nullptr; c = c->parent)
        for (int32_t m = 0; m < c->methodCount; ++m) {
            const ExtensionMethod& method = c->methods[m];
            if (&method == &found) return &found;
            if (std::strcmp(method.selector, found.selector) == 0 &&
                std::strcmp(method.argumentTypes, found.argumentTypes) == 0)
                return &method;
        }
    return &found;
}

}  // namespace

bool ExtensionClass_IsKindOf(const ExtensionClass& cls, const ExtensionClass& other) {
    for (const ExtensionClass* c = &cls; c != nullptr; c = c->parent)
        if (c == &other) return true;
    return false;
}

const ExtensionClass* ExtensionClass_Find(const char* name) {
    if (name == nullptr) return nullptr;
    for (const ExtensionClass* cls : Classes())
        if (std::strcmp(cls->name, name) == 0) return cls;
    return nullptr;
}

void ExtensionClass_Register(const ExtensionClass& cls) {
    for (const ExtensionClass* known : Classes())
        if (known == &cls) return;
    Classes().push_back(&cls);
}

int32_t Extension_ObjectCount() { return static_cast<int32_t>(s_objects.objects.size()); }

ExtensionObject* Extension_Object(int32_t index) {
    if (index < 0 || index >= Extension_ObjectCount()) return nullptr;
    return s_objects.objects[static_cast<size_t>(index)];
}

void Extension_FreeObjects() {
    for (ExtensionObject* object : s_objects.objects) delete object;
    s_objects.objects.clear();
    s_objects.exists = false;
}

const char* GetInfoPlistValue(const char* key) {
    // There is no property list here: the options file's section "iOS" holds the keys.
    if (g_pOptionsIni == nullptr || key == nullptr) return nullptr;
    const char* value = g_pOptionsIni->GetValue("iOS", key);
    if (value == nullptr) return nullptr;
    static std::string s_value;
    s_value = value;
    if (s_value.size() >= 2 && s_value.front() == '"' && s_value.back() == '"')
        s_value = s_value.substr(1, s_value.size() - 2);
    return s_value.c_str();
}

void SetupExtensions() {
    // A later load replaces the objects with new ones.
    Extension_FreeObjects();
    const char* countText = GetInfoPlistValue("QBNumExtensionClasses");
    const int32_t count = countText != nullptr ? std::atoi(countText) : 0;
    LogConsole.Output("Expecting %d extensions\n", count);
    if (count < 1) return;
    s_objects.exists = true;
    for (int32_t i = 0; i < count; ++i) {
        char key[512];
        std::snprintf(key, sizeof key, "QBExtensionClass%d", i);
        const char* name = GetInfoPlistValue(key);
        if (name == nullptr || name[0] == '\0') continue;
        const ExtensionClass* cls = ExtensionClass_Find(name);
        if (cls == nullptr) {
            LogConsole.Output("Unable to create extension class %s\n", name);
            continue;
        }
        LogConsole.Output("Attempting to create extension class %s\n", name);
        s_objects.objects.push_back(cls->create());
    }
    LogConsole.Output("Created %d classes \n", Extension_ObjectCount());
    for (int32_t i = 0; i < Extension_ObjectCount(); ++i) {
        ExtensionObject* object = Extension_Object(i);
        if (object->RespondsToOnLaunch()) {
            LogConsole.Output("Calling onLaunch for extension %d\n", i);
            object->OnLaunch();
        }
        if (object->RespondsToInit()) {
            LogConsole.Output("Calling Init for extension %d \n", i);
            object->Init();
        }
    }
    LogConsole.Output("End SetupExtensions \n");
}

void Extension_InvokeMethod(const ExtensionCall& call) {
    if (!s_objects.exists) {
        LogConsole.Output("Attempting to call extension function without any extensions\n");
        return;
    }
    const char* className = call.className != nullptr ? call.className : "";
    const char* functionName = call.functionName != nullptr ? call.functionName : "";
    const ExtensionClass* cls = ExtensionClass_Find(className);
    ExtensionObject* target = nullptr;
    for (ExtensionObject* object : s_objects.objects) {
        if (cls != nullptr && ExtensionClass_IsKindOf(object->Class(), *cls)) {
            target = object;
            break;
        }
    }
    if (target == nullptr) {
        LogConsole.Output("Unable to find extension class for %s\n", className);
        return;
    }
    ExtensionCall named = call;
    named.functionName = functionName;
    // The method is searched among the named class's own methods; the
    // object answers its selector, with its own class's override when it is
    // of a subclass that has one.
    const ExtensionMethod* method = FindMethod(*cls, named);
    if (method == nullptr) {
        LogConsole.Output("Unable to find extension method %s on class %s\n", functionName, className);
        return;
    }
    const ExtensionMethod* answer = Answering(target->Class(), *method);

    ExtensionValue args[16];
    for (int32_t k = 0; k < call.argc && k < 16; ++k) {
        const double number = call.numbers[k];
        const char* text = call.texts[k] != nullptr ? call.texts[k] : "";
        ExtensionValue& a = args[k];
        switch (method->argumentTypes[k]) {
        case 'd': a.d = number; break;
        case '*':
        case '@': a.text = text; break;
        case 'f': a.f = static_cast<float>(number); break;
        case 'i':
        case 's':
        case 'c':
        case 'S':
        case 'C':
            // Through a signed 32-bit value.
            a.i = static_cast<int32_t>(static_cast<uint32_t>(Truncated(number)));
            a.u = static_cast<uint64_t>(a.i);
            break;
        case 'I':
            a.u = static_cast<uint32_t>(Truncated(number));
            a.i = static_cast<int64_t>(a.u);
            break;
        case 'l': a.i = Truncated(number); break;
        case 'L':
            a.u = number >= 18446744073709551615.0 ? UINT64_MAX
                  : number >= 9223372036854775808.0 ? static_cast<uint64_t>(number)
                                                    : static_cast<uint64_t>(Truncated(number));
            break;
        default: LogConsole.Output("Unknown argument type %c\n", method->argumentTypes[k]); break;
        }
    }
    const ExtensionValue r = answer->invoke(target, args);
    switch (method->resultType) {
    case 'd': *call.numberResult = r.d; break;
    case 'f': *call.numberResult = static_cast<double>(r.f); break;
    case 'i': *call.numberResult = static_cast<double>(static_cast<int32_t>(r.i)); break;
    case 'l': *call.numberResult = static_cast<double>(r.i); break;
    case 's': *call.numberResult = static_cast<double>(static_cast<int16_t>(r.i)); break;
    case 'c': *call.numberResult = static_cast<double>(static_cast<int8_t>(r.i)); break;
    case 'I': *call.numberResult = static_cast<double>(static_cast<uint32_t>(r.u)); break;
    case 'L': *call.numberResult = static_cast<double>(r.u); break;
    case 'S': *call.numberResult = static_cast<double>(static_cast<uint16_t>(r.u)); break;
    case 'C': *call.numberResult = static_cast<double>(static_cast<uint8_t>(r.u)); break;
    case '*':
    case '@': *call.textResult = r.text; break;
    case 'v': break;
    default: LogConsole.Output("Extension function returning unknown type %c\n", method->resultType); break;
    }
}

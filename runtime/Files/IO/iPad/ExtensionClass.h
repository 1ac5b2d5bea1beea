// Extension classes: the platform objects that extension functions reach by
// name. Each class lists its own methods in order with their names
// (selectors), the type letter of each argument and of the result:
//   d double, * text, @ string object, i I 32-bit, l L 64-bit, s S 16-bit,
//   c C 8-bit (lower case signed, upper unsigned), f float, v nothing.
// A call takes the first method whose selector begins with the function's
// name and whose arguments fit the declared kinds.
#pragma once
#include <cstdint>
#include <string>

// One argument or result, in the field its letter names.
struct ExtensionValue {
    double d = 0.0;
    int64_t i = 0;       // i l s c
    uint64_t u = 0;      // I L S C
    float f = 0.0f;
    const char* text = nullptr;  // *, @; the bridge keeps the texts of a call alive

    static ExtensionValue Number(double v) {
        ExtensionValue r;
        r.d = v;
        return r;
    }
    static ExtensionValue Int(int64_t v) {
        ExtensionValue r;
        r.i = v;
        return r;
    }
    static ExtensionValue Text(const char* v) {
        ExtensionValue r;
        r.text = v;
        return r;
    }
};

class ExtensionObject;

struct ExtensionMethod {
    const char* selector;
    const char* argumentTypes;  // one letter per argument
    char resultType;
    ExtensionValue (*invoke)(ExtensionObject* self, const ExtensionValue* args);
};

struct ExtensionClass {
    const char* name;
    const ExtensionClass* parent;  // null for a root class
    const ExtensionMethod* methods;
    int32_t methodCount;
    ExtensionObject* (*create)();
};

class ExtensionObject {
public:
    virtual ~ExtensionObject() = default;
    virtual const ExtensionClass& Class() const = 0;
    // The start-up messages; an object answers false when it has none.
    virtual bool RespondsToOnLaunch() const { return false; }
    virtual void OnLaunch() {}
    virtual bool RespondsToInit() const { return false; }
    virtual void Init() {}

    // A text result that outlives the call until the caller has copied it.
    const char* KeepText(std::string text) {
        m_text = std::move(text);
        return m_text.c_str();
    }

private:
    std::string m_text;
};

// True when the class is the other one or derives from it.
bool ExtensionClass_IsKindOf(const ExtensionClass& cls, const ExtensionClass& other);
// The class with exactly that name, or null.
const ExtensionClass* ExtensionClass_Find(const char* name);
// Adds a class to the registry (once).
void ExtensionClass_Register(const ExtensionClass& cls);

// The classes of this platform.
extern const ExtensionClass kGameCenterClass;
extern const ExtensionClass kTapticEngineClass;
extern const ExtensionClass kMobileReviewClass;
extern const ExtensionClass kDeviceOrientationClass;
extern const ExtensionClass kAdServiceClass;

// The extension objects made by SetupExtensions, in creation order.
int32_t Extension_ObjectCount();
ExtensionObject* Extension_Object(int32_t index);
// Deletes every extension object (shutdown, tests).
void Extension_FreeObjects();

// The property-list value of a key: here section "iOS" of the options file,
// one leading and one trailing double quote removed when it has both; null
// when the options file lacks it.
const char* GetInfoPlistValue(const char* key);

// The initialisation and finalisation passes: every file's function of that
// kind runs once, with a temporary instance as self and other.
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Main.h"

#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Object/Object_Main.h"
#include "Script/Script_Main.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Selects the file's name field, the temporary instance's object, the starting result and the
// wording of the error.
enum class Pass { Initialise, Finalise };

// An instance of the object that is no instance of the room: id 0 at (0, 0),
// in no instance list, released when the call is over (also when the call
// throws).
class TemporaryInstance {
public:
    // While the call runs only this C++ object holds the instance, so it is made a root to keep
    // the collector from reclaiming it.
    explicit TemporaryInstance(int32_t objectIndex) : m_instance(new CInstance(0, objectIndex, false, 0.0f, 0.0f)) {
        GC_AddRoot(m_instance);
    }
    ~TemporaryInstance() {
        GC_RemoveRoot(m_instance);
        // A running collector reclaims it; otherwise it goes now.
        if (g_GC.m_state == GC_STATE_IDLE) delete m_instance;
    }
    // A copy would remove the root and delete the same instance a second time.
    TemporaryInstance(const TemporaryInstance&) = delete;
    TemporaryInstance& operator=(const TemporaryInstance&) = delete;
    CInstance* Get() const { return m_instance; }

private:
    CInstance* m_instance;
};

// The extension's own descriptor of that name (files in order), or null.
CExtensionFunction* FindOwnFunction(CExtension* extension, const char* name) {
    // Searches this extension alone. Extension_FindFunctionId goes through the whole table and
    // could answer with another extension's function of the same name.
    for (CExtensionFile* file : extension->m_files)
        for (CExtensionFunction* function : file->m_functions)
            if (function->m_name != nullptr && std::strcmp(function->m_name, name) == 0) return function;
    return nullptr;
}

// For each named file a compiled script comes first, then the extension's own function. The first
// failure ends the pass, so later files do not run.
bool RunPass(Pass pass) {
    RValue result;
    RValue_SetUndefined(&result);
    if (pass == Pass::Initialise) {
        result.val = 0.0;
        result.kind = KIND_NUMBER;
    }
    for (int32_t e = 0; e < Extension_GetCount(); ++e) {
        CExtension* extension = Extension_Get(e);
        if (extension == nullptr) continue;
        for (CExtensionFile* file : extension->m_files) {
            const char* name = pass == Pass::Initialise ? file->m_initName : file->m_finalName;
            if (name == nullptr || name[0] == '\0') continue;
            // Made inside the loop, so each file gets a fresh instance that is released on every
            // way out of the round, including continue and return.
            TemporaryInstance instance(pass == Pass::Initialise ? InternalObjectIndex : 0);
            CInstance* self = instance.Get();
            // Finalisation starts each file with an undefined result, while initialisation hands
            // on what the previous file left.
            if (pass == Pass::Finalise) RValue_SetUndefined(RValue_Free(&result));

            // A file naming "Boot" looks for the script "zkc_Script_Boot".
            const std::string scriptName = std::string("zkc_Script_") + name;
            const int32_t script = Script_Find(scriptName.c_str());
            if (script >= 0) {
                if (!Script_Run(script, self, self, 0, &result, nullptr)) {
                    // Prefers the text of the last error and falls back to the script's name.
                    const char* failure =
                        g_LastErrorText && g_LastErrorText->m_text ? g_LastErrorText->m_text : scriptName.c_str();
                    RValue_Free(&result);
                    // Passed through "%s" so that a percent sign in the text is not taken for a
                    // format.
                    RuntimeError_Printf("%s", failure);
                    return false;
                }
                // The script replaces the extension function of that name; they do not both run.
                continue;
            }

            CExtensionFunction* function = FindOwnFunction(extension, name);
            if (function == nullptr) {
                char message[1024];
                std::snprintf(message, sizeof message,
                              pass == Pass::Initialise ? "Could not locate initialization function %s"
                                                       : "Could not locate finalization function %s",
                              name);
                // Released before the error is raised, in case raising it does not return here.
                RValue_Free(&result);
                RuntimeError_Printf("%s", message);
                return false;
            }
            const int32_t id = function->m_id;
            // A function that exists but has no valid id is passed over without an error, as is an
            // unbound route below.
            if (id < 0 || id > Extension_GetMaxId()) continue;
            switch (Extension_GetRoute(id)) {
            // Neither route reports failure, so the pass goes on whatever the call did.
            case EXTENSION_ROUTE_PLATFORM_CLASS: Extension_CallPlatformClass(self, self, id, 0, nullptr, &result); break;
            case EXTENSION_ROUTE_NATIVE:
                Extension_CallFunction(self, self, Extension_GetNativeIndex(id), 0, nullptr, &result);
                break;
            default: break;
            }
        }
    }
    RValue_Free(&result);
    return true;
}

}  // namespace

bool Extension_Initialize() { return RunPass(Pass::Initialise); }
bool Extension_Finalize() { return RunPass(Pass::Finalise); }

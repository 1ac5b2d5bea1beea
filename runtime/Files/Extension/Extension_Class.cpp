/*
 * Manages the ownership behind the extension descriptors: texts are copies held in the memory
 * manager, while files, functions and options are separate heap objects kept in pointer vectors.
 * Deleting an extension deletes its files and options, and each file deletes its functions, so one
 * delete releases the whole tree. Resizing a vector moves only pointers, so the descriptors that
 * remain keep their addresses.
 */
#include "Extension/Extension_Class.h"

#include "Base/Random.h"
#include "MemoryManager.h"

#include <cstdio>

// The old text is freed before the new one is copied, so text must not point into *target.
void Extension_SetText(char** target, const char* text) {
    MemoryManager::Free(*target);
    *target = text != nullptr ? MemoryManager::StrDup(text) : nullptr;
}

namespace {

// Resizes an owned pointer array: new slots get fresh default descriptors.
template <class T>
void Resize(std::vector<T*>* items, int32_t count) {
    if (count < 0) count = 0;
    const auto n = static_cast<size_t>(count);
    // Cuts from the back, so descriptors below count keep their index and contents.
    while (items->size() > n) {
        delete items->back();
        items->pop_back();
    }
    while (items->size() < n) items->push_back(new T());
}

template <class T>
void DeleteAll(std::vector<T*>* items) {
    for (T* item : *items) delete item;
    items->clear();
}

}  // namespace

CExtensionFunction::CExtensionFunction() {
    for (int32_t& type : m_argumentTypes) type = EXTENSION_TYPE_NUMBER;
}

CExtensionFunction::~CExtensionFunction() {
    MemoryManager::Free(m_name);
    MemoryManager::Free(m_externalName);
}

int32_t CExtensionFunction::GetArgumentType(int32_t index) const {
    if (index < 0 || index >= EXTENSION_MAX_ARGUMENT_TYPES) return EXTENSION_TYPE_NUMBER;
    return m_argumentTypes[index];
}

void CExtensionFunction::SetArgumentType(int32_t index, int32_t type) {
    if (index < 0 || index >= EXTENSION_MAX_ARGUMENT_TYPES) return;
    m_argumentTypes[index] = type;
}

CExtensionFile::~CExtensionFile() {
    MemoryManager::Free(m_fileName);
    MemoryManager::Free(m_initName);
    MemoryManager::Free(m_finalName);
    DeleteAll(&m_functions);
}

void CExtensionFile::SetFunctionCount(int32_t count) { Resize(&m_functions, count); }

CExtensionOption::~CExtensionOption() {
    MemoryManager::Free(m_name);
    MemoryManager::Free(m_value);
}

CExtension::CExtension() {
    char origin[32];
    // Random_Int is asked for 999 values, so the longest result is "temp998", well within the
    // buffer.
    std::snprintf(origin, sizeof origin, "temp%u", Random_Int(999));
    Extension_SetText(&m_origin, origin);
}

CExtension::~CExtension() {
    MemoryManager::Free(m_name);
    MemoryManager::Free(m_version);
    MemoryManager::Free(m_origin);
    MemoryManager::Free(m_className);
    DeleteAll(&m_files);
    DeleteAll(&m_options);
}

void CExtension::SetFileCount(int32_t count) { Resize(&m_files, count); }
void CExtension::SetOptionCount(int32_t count) { Resize(&m_options, count); }

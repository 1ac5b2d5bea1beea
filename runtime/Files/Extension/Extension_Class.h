// Extension descriptors read from the data file's EXTN chunk: an extension
// with its files, each file with its functions, and the extension's options.
// Every text is an owned copy in memory of the memory manager (null: none).
#pragma once
#include <cstdint>
#include <vector>

class CExtension;

// Declared argument and result types.
constexpr int32_t EXTENSION_TYPE_STRING = 1;
constexpr int32_t EXTENSION_TYPE_NUMBER = 2;
// Argument types a descriptor keeps; the rest read as numbers.
constexpr int32_t EXTENSION_MAX_ARGUMENT_TYPES = 16;

class CExtensionFunction {
public:
    CExtensionFunction();
    ~CExtensionFunction();
    CExtensionFunction(const CExtensionFunction&) = delete;
    CExtensionFunction& operator=(const CExtensionFunction&) = delete;

    // The type of argument i: 2 (number) for an index outside the kept types.
    int32_t GetArgumentType(int32_t index) const;
    // Ignored for an index outside the kept types.
    void SetArgumentType(int32_t index, int32_t type);

    char* m_name = nullptr;
    char* m_externalName = nullptr;
    int32_t m_kind = 0;
    int32_t m_id = 0;
    int32_t m_argumentCount = -1;
    int32_t m_argumentTypes[EXTENSION_MAX_ARGUMENT_TYPES];
    int32_t m_returnType = EXTENSION_TYPE_NUMBER;
    CExtension* m_pOwner = nullptr;  // set by the binding
};

class CExtensionFile {
public:
    CExtensionFile() = default;
    ~CExtensionFile();
    CExtensionFile(const CExtensionFile&) = delete;
    CExtensionFile& operator=(const CExtensionFile&) = delete;

    // Grows with default descriptors or shrinks, deleting the ones cut off.
    void SetFunctionCount(int32_t count);

    char* m_fileName = nullptr;
    uint32_t m_kind = 0;
    char* m_initName = nullptr;
    char* m_finalName = nullptr;
    std::vector<CExtensionFunction*> m_functions;
};

class CExtensionOption {
public:
    CExtensionOption() = default;
    ~CExtensionOption();
    CExtensionOption(const CExtensionOption&) = delete;
    CExtensionOption& operator=(const CExtensionOption&) = delete;

    char* m_name = nullptr;
    char* m_value = nullptr;  // still Base64-encoded
    int32_t m_type = 0;       // 0 boolean, 1 number, 2 string
};

class CExtension {
public:
    // The origin starts as "temp<random 0..998>" until the record sets it.
    CExtension();
    ~CExtension();
    CExtension(const CExtension&) = delete;
    CExtension& operator=(const CExtension&) = delete;

    void SetFileCount(int32_t count);
    void SetOptionCount(int32_t count);

    char* m_name = nullptr;
    char* m_version = nullptr;
    char* m_origin = nullptr;
    char* m_className = nullptr;
    std::vector<CExtensionFile*> m_files;
    std::vector<CExtensionOption*> m_options;
};

// Replaces *target with a copy of text (null: none).
void Extension_SetText(char** target, const char* text);

// Ini files held in memory as sections of key/value pairs: parsing, lookups,
// changes and writing back (the ini built-ins' current ini and the
// start-up's "options.ini"). Sections and keys are case-sensitive byte
// strings; the text is written back in the order of first appearance.
#pragma once
#include <cstdint>

struct IniSections;

class IniFile {
public:
    // An empty ini without a file name.
    IniFile();
    // Keeps a copy of the name and parses the file's text (the save area's
    // copy when there is one, else the bundle's). A file that cannot be read
    // gives an empty ini that keeps its name.
    IniFile(const char* fileName, bool preRead);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Keeps a copy of the text and parses it.
    void LoadFromText(const char* text);
    // Parses the held text, or reads the named file first when none is held;
    // 0 when nothing could be read, else 1.
    int Parse();
    // True when the section exists.
    bool FindSection(const char* section) const;
    // The value text, or null when the section or the key is missing.
    const char* GetValue(const char* section, const char* key) const;
    // The value by atoi, or the default when missing.
    int GetInt(const char* section, const char* key, int defaultValue) const;
    // Stores a copy of the value (empty for null), making the section and
    // key when missing; the section "SYSTEM_COMMAND" stores nothing and with
    // the key "INI_FILE_FLUSH" and the value "NOW" flushes at once. 0 for a
    // null section or key, else 1.
    int SetValue(const char* section, const char* key, const char* value);
    // 1 when the key (or the section with its keys) was there and is removed.
    int DeleteKey(const char* section, const char* key);
    int DeleteSection(const char* section);
    // The text of the whole ini (sections and keys in the order they first
    // appeared, values in double quotes, CR LF line ends) in a new block the
    // caller frees. When changed and named, the text is also written to the
    // save area as a whole file; the change mark is cleared either way. With
    // written given, it tells whether a write was due and failed (false) or
    // not (true).
    char* Flush(bool* written = nullptr);

    char* m_fileName = nullptr;
    char* m_text = nullptr;
    int32_t m_length = 0;
    int32_t m_position = 0;
    bool m_dirty = false;
    int32_t m_nextSectionId = 0;
    IniSections* m_sections = nullptr;

private:
    void SkipBlanksAndComments();
    bool ParseSection(const char** name, int32_t* nameLength);
    // 1 entry found, 0 none.
    int ParseEntry(const char** key, int32_t* keyLength, const char** value, int32_t* valueLength);
};

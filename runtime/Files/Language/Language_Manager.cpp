// The language chunk (LANG): entry names, then per language its name, region
// and one text per entry.
#include "Language/Language_Manager.h"

#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"

// g_LanguageCount must match the records in g_pLanguages, since Language_Free walks exactly that
// many to release their text arrays.
int32_t g_LanguageCount = 0;
int32_t g_LanguageEntryCount = 0;
const char** g_ppLanguageEntryNames = nullptr;
LanguageRecord* g_pLanguages = nullptr;
int32_t g_CurrentLanguage = -1;

// Each record's text array goes before the record array that holds its pointer. The texts
// themselves are left alone. Clearing the counts makes a repeated call walk no records.
void Language_Free() {
    for (int32_t i = 0; i < g_LanguageCount; ++i) MemoryManager::Free(g_pLanguages[i].m_texts);
    MemoryManager::Free(g_pLanguages);
    MemoryManager::Free(g_ppLanguageEntryNames);
    g_pLanguages = nullptr;
    g_ppLanguageEntryNames = nullptr;
    g_LanguageCount = 0;
    g_LanguageEntryCount = 0;
    g_CurrentLanguage = -1;
}

bool Language_Load(uint8_t* body, uint32_t size) {
    using FormView::U32;
    constexpr uint32_t kHeader = 12;
    // The old tables go before the new chunk is looked at, so a failed load leaves no languages
    // instead of the previous ones.
    Language_Free();
    if (size < kHeader) {
        GameFile_Error("Damaged game file: language chunk of %u bytes has no counts", size);
        return false;
    }
    const auto languages = static_cast<int32_t>(U32(body + 4));
    const auto entries = static_cast<int32_t>(U32(body + 8));
    // No languages or no entries counts as success: the tables stay empty and g_CurrentLanguage
    // stays -1.
    if (languages < 1 || entries < 1) return true;
    // Entry names, then per language 8 + 4 * entries bytes.
    const uint64_t record = 8 + 4ull * static_cast<uint64_t>(entries);
    // With 3 entries a record takes 8 + 12 = 20 bytes, so 2 languages need 12 + 12 + 40 = 64
    // bytes. The names are tested first because the second test subtracts their size.
    if (!FormView::Fits(kHeader, 4ull * static_cast<uint64_t>(entries), size) ||
        !FormView::CountFits(static_cast<uint64_t>(languages), record, size - kHeader - 4ull * entries)) {
        GameFile_Error("Damaged game file: %d languages of %d entries do not fit in the language chunk (%u bytes)",
                       languages, entries, size);
        return false;
    }
    bool ok = true;
    auto** names = static_cast<const char**>(
        MemoryManager::Alloc(sizeof(char*) * static_cast<size_t>(entries), __FILE__, __LINE__, true));
    auto* records = static_cast<LanguageRecord*>(
        MemoryManager::Alloc(sizeof(LanguageRecord) * static_cast<size_t>(languages), __FILE__, __LINE__, true));
    // The tables are published before any text is read, so that Language_Free can release them
    // when a text fails.
    g_ppLanguageEntryNames = names;
    g_pLanguages = records;
    g_LanguageCount = languages;
    g_LanguageEntryCount = entries;
    for (int32_t e = 0; e < entries && ok; ++e) names[e] = GameFile_Text(U32(body + kHeader + 4 * e), "language entry name", &ok);
    const uint8_t* at = body + kHeader + 4ull * entries;
    for (int32_t l = 0; l < languages && ok; ++l, at += record) {
        LanguageRecord& r = records[l];
        r.m_name = GameFile_Text(U32(at), "language name", &ok);
        r.m_region = GameFile_Text(U32(at + 4), "language region", &ok);
        r.m_texts = static_cast<const char**>(
            MemoryManager::Alloc(sizeof(char*) * static_cast<size_t>(entries), __FILE__, __LINE__, true));
        for (int32_t e = 0; e < entries && ok; ++e) r.m_texts[e] = GameFile_Text(U32(at + 8 + 4 * e), "language text", &ok);
    }
    if (!ok) {
        Language_Free();
        return false;
    }
    g_CurrentLanguage = 0;
    return true;
}

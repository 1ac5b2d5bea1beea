// String built-ins. Texts are walked from character start to character start
// by lead bytes and compared as raw bytes; only the built-ins that return or
// map code points decode characters.
#include "Function/Function_MathString.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Instance/ScriptObject.h"
#include "Base/Code_Value.h"
#include "Base/Function_Result.h"
#include "Base/VM_ExecError.h"
#include "Base/Utf8.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"

#include <cctype>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <wctype.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Results

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Makes the result a string that takes over a managed text of `length` bytes
// plus its terminator.
void AdoptText(RValue& result, char* text, size_t length) {
    // Strings keep their text in their own block: the text is copied there.
    RefString* string = RefString_Alloc(length);
    // The terminator is written apart from the copy because length may stop short of the end of
    // text, as when a caller has cut it at a zero byte.
    std::memcpy(RefString_Text(string), text, length);
    RefString_Text(string)[length] = '\0';
    // Ownership ends here: text must come from the managed allocator, and the caller must not
    // touch or free it afterwards.
    MM_FREE(text);
    RValue_Free(&result);
    result.pRefString = string;
    result.flags = 0;
    result.kind = KIND_STRING;
}

// Makes the result a new string holding the bytes, cut at a zero byte.
void SetText(RValue& result, const char* bytes, size_t length) {
    // Bytes need not be terminated: the length bounds the scan, so a slice from the middle of a
    // longer text can be passed, as F_StringCopy and SetPieces do.
    length = StrNLen(bytes, length);
    RefString* string = RefString_Alloc(length);
    std::memcpy(RefString_Text(string), bytes, length);
    RefString_Text(string)[length] = '\0';
    // The old value is released only after the bytes are copied, so bytes may lie in the very text
    // that result still holds. Because of this release, result must already hold a valid value, if
    // only undefined.
    RValue_Free(&result);
    result.pRefString = string;
    result.flags = 0;
    result.kind = KIND_STRING;
}

inline void SetText(RValue& result, const char* text) { SetText(result, text, std::strlen(text)); }

// A growing managed text; freed unless handed to a result.
class TextOut {
public:
    // The floor of 16 leaves room for a terminator even when nothing is appended; Release and
    // ToResult write one without asking for space.
    explicit TextOut(size_t capacity = 256) : m_capacity(capacity < 16 ? 16 : capacity) {
        m_text = static_cast<char*>(MM_ALLOC(m_capacity));
    }
    // After Release the pointer is null, so a text that was handed out is not freed a second time
    // here.
    ~TextOut() { MM_FREE(m_text); }
    // A copy would hold the same block, and both destructors would free it.
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // The bytes must not point into this object's own text, since Reserve may move the block
    // before they are copied.
    void Append(const char* bytes, size_t length) {
        Reserve(length);
        std::memcpy(m_text + m_length, bytes, length);
        m_length += length;
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }
    void Push(char c) {
        Reserve(1);
        m_text[m_length++] = c;
    }
    // Room for n more bytes and a terminator; returns the end.
    char* Reserve(size_t n) {
        // The extra byte keeps the rule that m_length + 1 fits in m_capacity. With capacity 256
        // and length 250, 10 more bytes need 261, so the block doubles to 512; 400 more need 651,
        // which is above 512 and is taken exactly.
        if (m_length + n + 1 > m_capacity) {
            size_t grown = m_capacity * 2;
            if (grown < m_length + n + 1) grown = m_length + n + 1;
            m_text = static_cast<char*>(MM_REALLOC(m_text, grown));
            m_capacity = grown;
        }
        return m_text + m_length;
    }
    // Partner of Reserve: a caller that has written straight to the returned end reports the new
    // length here. Nothing is checked, so the length must stay within the room reserved.
    void SetLength(size_t length) { m_length = length; }
    size_t Length() const { return m_length; }

    // The text trimmed to its length; the caller owns it.
    char* Release(size_t* length = nullptr) {
        // Room for this byte is there without a Reserve, by the rule that Reserve and the
        // constructor keep.
        m_text[m_length] = '\0';
        char* text = static_cast<char*>(MM_REALLOC(m_text, m_length + 1));
        if (length) *length = m_length;
        // Gives up ownership, so the object is spent: nothing may be appended after this.
        m_text = nullptr;
        return text;
    }
    void ToResult(RValue& result) {
        m_text[m_length] = '\0';
        // Measured up to the first zero byte, which may come before m_length; the result then ends
        // there, as it does with SetText.
        size_t length = StrNLen(m_text, m_length);
        char* text = Release();
        AdoptText(result, text, length);
    }

private:
    char* m_text = nullptr;
    size_t m_capacity = 0;
    size_t m_length = 0;
};

// ---------------------------------------------------------------------------
// Walking

// n characters on from p, stopping at the terminator.
const char* Skip(const char* p, int64_t n) {
    // A zero or negative n leaves p where it is, and a large n ends on the terminator: five
    // characters on from the start of "abc" is the end of "abc" after three steps. Callers test *p
    // to tell whether a character is there.
    while (n > 0 && *p) {
        p = UTF8_Next(p);
        --n;
    }
    return p;
}

// The start of the character before p (p > text).
inline const char* Back(const char* text, const char* p) {
    // Steps back one byte and then over continuation bytes. For the three bytes E2 82 AC it passes
    // AC and 82 and stops at E2. The bound at text keeps the walk inside even if the text starts
    // with a continuation byte.
    --p;
    while (p > text && IsContinuation(static_cast<unsigned char>(*p))) --p;
    return p;
}

// Position (1-based, counting from `position` at p) of the first character
// start at or after p where sub begins; 0 when none.
int64_t FindForward(const char* p, const char* end, int64_t position, const char* sub, size_t n) {
    // Matches are tried at character starts only, so sub is not found in the middle of a
    // character. For "lo" in "hello" the tries run from position 1 to 4, and 4 is returned. An
    // empty sub matches at the first try and answers the position passed in.
    for (;;) {
        // Tested before the comparison so that memcmp stays within the text. Moving on only leaves
        // fewer bytes, so the search can end here.
        if (static_cast<size_t>(end - p) < n) return 0;
        if (std::memcmp(p, sub, n) == 0) return position;
        if (!*p) return 0;
        p = UTF8_Next(p);
        ++position;
    }
}

// Position of the last character start at or before p (whose position is
// `position`) where sub begins; 0 when none.
int64_t FindBackward(const char* text, const char* p, const char* end, int64_t position, const char* sub,
                     size_t n) {
    // Unlike in FindForward, too few bytes after p do not end the search, since each step back
    // leaves more. For "ab" in "abcab" from position 5, one byte is too short; at position 4 it
    // matches, so 4 is returned.
    for (;;) {
        if (static_cast<size_t>(end - p) >= n && std::memcmp(p, sub, n) == 0) return position;
        // This test guards Back, which needs p beyond the start of the text.
        if (p == text) return 0;
        p = Back(text, p);
        --position;
    }
}

inline const char* Text(int argc, RValue* args, int index) { return QBGetString(argc, args, index); }

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

char* String_FormatPlaceholders(const char* format, int32_t count, const char* const* values) {
    // The size is a first guess only: the output grows when the values are longer than the 64
    // spare bytes.
    TextOut out(std::strlen(format) + 64);
    // With no values the format is copied unchanged, so a "{0}" in it stays.
    if (count <= 0) {
        out.Append(format);
        return out.Release();
    }
    // Placeholder k is "{k}" written into six bytes, so from index 1000 on it
    // keeps only "{" and its first four digits. At a "{", the placeholder
    // that matches is therefore found from the digits that follow: up to
    // three digits closed by "}" (no leading zero), or the first four of a
    // longer run. Placeholders are tried from index 0 up and the first match
    // wins; no two indexes below count share a text, except that a five-digit
    // index reads as its four-digit prefix, which comes first.
    const char* copied = format;
    // p reads ahead while copied marks the first byte not yet written out. The run between them is
    // appended in one piece when a placeholder matches, and the remainder after the loop.
    const char* p = format;
    while (*p) {
        if (*p == '{') {
            const char* digits = p + 1;
            size_t m = 0;
            while (digits[m] >= '0' && digits[m] <= '9') ++m;
            int64_t k = -1;
            size_t length = 0;
            // A single "0" is index 0, so "{0}" matches, while "{00}" and "{01}" are left as text.
            bool leadingZero = m > 1 && digits[0] == '0';
            if (m >= 1 && m <= 3 && digits[m] == '}' && !leadingZero) {
                k = 0;
                for (size_t i = 0; i < m; ++i) k = k * 10 + (digits[i] - '0');
                length = m + 2;
            } else if (m >= 4 && digits[0] != '0') {
                // Only "{" and four digits are consumed, whatever follows. Given enough values,
                // "{1234}" becomes value 1234 followed by "}", and "{12345}" becomes value 1234
                // followed by "5}".
                k = 0;
                for (size_t i = 0; i < 4; ++i) k = k * 10 + (digits[i] - '0');
                length = 5;
            }
            // An index without a value is no placeholder: with two values, "{2}" is copied as it
            // stands.
            if (k >= 0 && k < count) {
                out.Append(copied, static_cast<size_t>(p - copied));
                // A null value counts as an empty text, so its placeholder vanishes.
                out.Append(values[k] ? values[k] : "");
                p += length;
                copied = p;
                // The walk goes on in the format behind the placeholder. The inserted value is not
                // scanned, so a value that itself contains "{1}" stays literal.
                continue;
            }
        }
        p = UTF8_Next(p);
    }
    out.Append(copied);
    return out.Release();
}

namespace {

// Returns a managed text that the caller must free or hand to AdoptText. The length is stored only
// when the pointer is not null.
char* ReplaceText(const char* source, const char* substr, const char* newstr, bool all, size_t* length) {
    size_t n = std::strlen(substr);
    TextOut out;
    // An empty substr would match at p without moving it on, so the source is returned as a copy
    // instead.
    if (n == 0) {
        out.Append(source);
        return out.Release(length);
    }
    const char first = substr[0];
    const char* copied = source;
    const char* p = source;
    while (*p) {
        // The first byte is a cheap filter before the full comparison. strncmp stops at the
        // terminator, so a source with fewer than n bytes left is not read past its end.
        if (*p == first && std::strncmp(p, substr, n) == 0) {
            out.Append(copied, static_cast<size_t>(p - copied));
            out.Append(newstr);
            // The search resumes behind the match, so matches do not overlap and newstr is not
            // searched: replacing "aa" by "b" in "aaa" gives "ba".
            p += n;
            copied = p;
            // copied already stands behind the match, so the append after the loop brings in the
            // rest of the source unchanged.
            if (!all) break;
            continue;
        }
        // Moves on by whole characters, so a match can begin only at a character start or directly
        // behind an earlier match.
        p = UTF8_Next(p);
        while (*p && *p != first) p = UTF8_Next(p);
    }
    out.Append(copied);
    return out.Release(length);
}

}  // namespace

char* String_Replace(const char* source, const char* substr, const char* newstr, bool all) {
    // Only a null source gives null. A null substr counts as empty and yields a plain copy; a null
    // newstr deletes the matches.
    if (!source) return nullptr;
    return ReplaceText(source, substr ? substr : "", newstr ? newstr : "", all, nullptr);
}

namespace {

// The array's texts for trimming, empty ones left out (they match without
// moving, so a trim would never end); false when an element is not a string.
bool TrimTexts(const RValueArray* array, std::vector<const char*>* texts, std::vector<size_t>* lengths) {
    // A null array yields no texts and success, so the trim removes nothing.
    if (!array) return true;
    for (int32_t i = 0; i < array->m_length; ++i) {
        const RValue& element = array->m_pArray[i];
        // One element of another kind rejects the whole array, even when texts before it were
        // already collected; callers must then ignore both vectors.
        if (element.kind != KIND_STRING) return false;
        const char* text = element.pRefString ? element.pRefString->m_text : nullptr;
        if (!text || !*text) continue;
        // The pointers are borrowed from the array's strings, so the array has to outlive the
        // vectors. Entry i of lengths belongs to entry i of texts.
        texts->push_back(text);
        lengths->push_back(std::strlen(text));
    }
    return true;
}

}  // namespace

// Returns the number of bytes to drop from the front, or -1 when an element is not a string. After
// each match the list is tried again from its first entry. With "ab" and "a" on "aab", "a" matches
// first, then "ab" at byte 1, so the answer is 3.
int32_t String_TrimSetStart(const char* text, const RValueArray* array) {
    std::vector<const char*> texts;
    std::vector<size_t> lengths;
    if (!TrimTexts(array, &texts, &lengths)) return -1;
    size_t position = 0;
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < texts.size(); ++i) {
            // Comparing stops at the terminator, where no non-empty text can match. So position
            // does not pass the end, and the outer loop finishes.
            if (std::strncmp(text + position, texts[i], lengths[i]) == 0) {
                position += lengths[i];
                moved = true;
                break;
            }
        }
    }
    return static_cast<int32_t>(position);
}

// Returns the number of bytes to keep, not the number removed: trimming "x" from "axx" answers 1.
// As at the start, -1 reports an element that is not a string.
int32_t String_TrimSetEnd(const char* text, const RValueArray* array) {
    std::vector<const char*> texts;
    std::vector<size_t> lengths;
    if (!TrimTexts(array, &texts, &lengths)) return -1;
    size_t end = std::strlen(text);
    for (bool moved = true; moved && end > 0;) {
        moved = false;
        for (size_t i = 0; i < texts.size(); ++i) {
            // The length test must come first; without it the compared range could begin before
            // the text.
            if (lengths[i] <= end && std::memcmp(text + end - lengths[i], texts[i], lengths[i]) == 0) {
                end -= lengths[i];
                moved = true;
                break;
            }
        }
    }
    return static_cast<int32_t>(end);
}

int32_t string_byte_at_Direct(const char* text, int32_t index) {
    // A null text answers 0, the same as an empty one.
    if (!text) return 0;
    size_t length = std::strlen(text);
    // An empty text has no last byte: it answers its terminator, 0.
    if (length == 0) return 0;
    // The 1-based index is clamped to the text: 0 and negative values read the first byte, and
    // index 9 of "abc" reads "c", which is 99.
    size_t at = index < 1 ? 1 : static_cast<size_t>(index);
    if (at > length) at = length;
    // Through unsigned char, bytes from 0x80 up answer 128 to 255 rather than negative numbers.
    return static_cast<unsigned char>(text[at - 1]);
}

// ---------------------------------------------------------------------------
// Length and search

void F_StringLength(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, UTF8_Length(Text(argc, args, 0)));
}

void F_StringByteLength(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Counts bytes, where F_StringLength counts characters: a two-byte "é" adds 2 here and 1
    // there.
    Result_SetReal(result, static_cast<double>(std::strlen(Text(argc, args, 0))));
}

void F_StringPos(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* sub = Text(argc, args, 0);
    const char* text = Text(argc, args, 1);
    size_t n = std::strlen(sub);
    const char* end = text + std::strlen(text);
    // Counting starts at 1 so that 0 can mean not found. An empty sub answers 1, even in an empty
    // text.
    Result_SetReal(result, static_cast<double>(FindForward(text, end, 1, sub, n)));
}

void F_StringPosExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* sub = Text(argc, args, 0);
    const char* text = Text(argc, args, 1);
    int32_t start = QBGetInt32(argc, args, 2);
    // A negative start finds nothing, while 0 and 1 both search from the first character.
    if (start < 0) {
        Result_SetReal(result, 0);
        return;
    }
    size_t n = std::strlen(sub);
    size_t length = std::strlen(text);
    if (length < n) {
        Result_SetReal(result, 0);
        return;
    }
    // Count the characters actually passed: a start beyond the end stops
    // one past the last character.
    const char* p = text;
    int64_t position = 1;
    for (int64_t k = start > 0 ? start - 1 : 0; k > 0 && *p; --k) {
        p = UTF8_Next(p);
        ++position;
    }
    // position goes along with p, so the answer counts from the start of the text and not from the
    // start argument. For "bc" in "abcabc" with start 3, two steps reach position 3 and the match
    // is found at 5.
    Result_SetReal(result, static_cast<double>(FindForward(p, text + length, position, sub, n)));
}

void F_StringLastPos(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* sub = Text(argc, args, 0);
    const char* text = Text(argc, args, 1);
    size_t length = std::strlen(text);
    // Has to be ruled out before the call of Back below, which needs at least one byte in front of
    // the end.
    if (length == 0) {
        Result_SetReal(result, 0);
        return;
    }
    int32_t characters = UTF8_Length(text);
    size_t n = std::strlen(sub);
    // An empty sub answers the position of the last character, which is the character count.
    if (n == 0) {
        Result_SetReal(result, characters);
        return;
    }
    const char* end = text + length;
    // The search begins at the last character, whose position equals the character count; the
    // pointer and the number passed must describe the same character.
    Result_SetReal(result, static_cast<double>(FindBackward(text, Back(text, end), end, characters, sub, n)));
}

void F_StringLastPosExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* sub = Text(argc, args, 0);
    const char* text = Text(argc, args, 1);
    int32_t start = QBGetInt32(argc, args, 2);
    // Positions begin at 1, so nothing can begin at or before such a start.
    if (start <= 0) {
        Result_SetReal(result, 0);
        return;
    }
    size_t length = std::strlen(text);
    const char* end = text + length;
    int32_t characters = UTF8_Length(text);
    const char* p;
    int64_t position;
    // Beyond the last character the walk starts at the terminator, at position characters + 1. A
    // non-empty sub cannot match there and the walk moves back; an empty one answers that
    // position.
    if (start > characters) {
        p = end;
        position = static_cast<int64_t>(characters) + 1;
    } else {
        p = Skip(text, start - 1);
        position = start;
    }
    // start limits where a match begins, not where it ends: "ab" in "abab" with start 3 answers 3,
    // although the match reaches position 4.
    Result_SetReal(result, static_cast<double>(FindBackward(text, p, end, position, sub, std::strlen(sub))));
}

void F_StringCount(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* sub = Text(argc, args, 0);
    const char* text = Text(argc, args, 1);
    size_t n = std::strlen(sub);
    // An empty sub counts once for each character. It also has to leave here because, with n at 0,
    // the loop condition below would still hold at the terminator.
    if (n == 0) {
        Result_SetReal(result, UTF8_Length(text));
        return;
    }
    const char* end = text + std::strlen(text);
    int64_t count = 0;
    // The walk moves one character on even after a match, so overlapping matches count: "aa"
    // occurs twice in "aaa", where F_StringReplaceAll would replace it once.
    for (const char* p = text; static_cast<size_t>(end - p) >= n; p = UTF8_Next(p))
        if (std::memcmp(p, sub, n) == 0) ++count;
    Result_SetReal(result, static_cast<double>(count));
}

void F_StringStartsWith(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    const char* prefix = Text(argc, args, 1);
    // An empty prefix answers true. A text shorter than the prefix differs at its terminator, so
    // no length test is needed.
    Result_SetBool(result, std::strncmp(text, prefix, std::strlen(prefix)) == 0);
}

void F_StringEndsWith(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    const char* suffix = Text(argc, args, 1);
    size_t length = std::strlen(text);
    size_t n = std::strlen(suffix);
    // The length test keeps the compared range from beginning before the text; an empty suffix
    // answers true.
    Result_SetBool(result, n <= length && std::memcmp(text + length - n, suffix, n) == 0);
}

// ---------------------------------------------------------------------------
// Access and editing

void F_StringCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    int32_t index = QBGetInt32(argc, args, 1);
    int32_t count = QBGetInt32(argc, args, 2);
    // Raising the index does not shorten the count: index -3 and count 2 on "hello" give "he".
    if (index < 1) index = 1;
    const char* from = Skip(text, index - 1);
    if (count <= 0 || !*from) {
        SetText(result, "");
        return;
    }
    // A count beyond the end takes what is left, because Skip stops at the terminator.
    const char* to = Skip(from, count);
    SetText(result, from, static_cast<size_t>(to - from));
}

void F_StringCharAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    int32_t index = QBGetInt32(argc, args, 1);
    // Low indexes read the first character, whereas an index beyond the last gives an empty text.
    if (index < 1) index = 1;
    const char* at = Skip(text, index - 1);
    if (!*at) {
        SetText(result, "");
        return;
    }
    // The slice covers all bytes of the character, so a multi-byte character is returned whole.
    SetText(result, at, static_cast<size_t>(UTF8_Next(at) - at));
}

void F_StringOrdAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    int32_t index = QBGetInt32(argc, args, 1);
    if (index < 1) index = 1;
    const char* p = text;
    // k is the number of characters still to pass; what is left of it tells how far beyond the end
    // the index lies. On "abc", index 4 ends with k 0 at the terminator and answers 0, while index
    // 5 leaves k at 1 and answers -1.
    int64_t k = static_cast<int64_t>(index) - 1;
    while (k > 0 && *p) {
        p = UTF8_Next(p);
        --k;
    }
    if (k > 0) {
        Result_SetReal(result, -1);  // beyond the position after the last character
        return;
    }
    Result_SetReal(result, UTF8_Decode(&p));  // 0 just after the last character
}

void F_StringByteAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    Result_SetReal(result, string_byte_at_Direct(text, QBGetInt32(argc, args, 1)));
}

void F_StringSetByteAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    int32_t index = QBGetInt32(argc, args, 1);
    int32_t byte = QBGetInt32(argc, args, 2);
    size_t length = std::strlen(text);
    // Unlike reading a byte, writing does not clamp the index. On an error result is left as it
    // was.
    if (index < 1 || static_cast<size_t>(index) > length) {
        RuntimeError_Printf("string_set_byte_at : index beyond end of string");
        return;
    }
    // The edit is made on a copy, so the argument's own text keeps its bytes.
    auto* copy = static_cast<char*>(MM_ALLOC(length + 1));
    // The terminator is copied too, because the new length is measured with strlen afterwards.
    std::memcpy(copy, text, length + 1);
    // Only the low eight bits count: 321 writes 65, the letter "A". The byte is written without
    // regard to character boundaries, so it can split a multi-byte character.
    copy[index - 1] = static_cast<char>(byte & 0xFF);
    // A zero byte ends the new text there.
    AdoptText(result, copy, std::strlen(copy));
}

void F_StringDelete(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    // Index and count are widened to 64 bits so that negating the lowest 32-bit count, or adding a
    // negative index to the length, cannot overflow.
    int64_t index = QBGetInt32(argc, args, 1);
    int64_t count = QBGetInt32(argc, args, 2);
    int64_t characters = UTF8_Length(text);
    // p is the zero-based start. Negative indexes count from the end, -1 being the last character:
    // with five characters it gives 4. Index 0 means the first character, just like 1. The two
    // clamps that follow bring the rest into 0 to characters.
    int64_t p = index >= 1 ? index - 1 : (index == 0 ? 0 : characters + index);
    if (p < 0) p = 0;
    if (p > characters) p = characters;
    int64_t first, m;
    if (count >= 0) {
        first = p;
        // At most the characters from p to the end are removed.
        m = count < characters - p ? count : characters - p;
    } else {
        // A negative count deletes backwards, with the character at p as the last one removed. On
        // "hello" with index 4 and count -2, p is 3, m is 2 and first is 2, so "ll" goes and "heo"
        // remains. m is capped at p + 1, so first does not fall below 0.
        m = -count < p + 1 ? -count : p + 1;
        first = p + 1 - m;
    }
    const char* from = Skip(text, first);
    const char* to = Skip(from, m);
    TextOut out(std::strlen(text) + 1);
    out.Append(text, static_cast<size_t>(from - text));
    out.Append(to);
    out.ToResult(result);
}

void F_StringInsert(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* sub = Text(argc, args, 0);
    const char* text = Text(argc, args, 1);
    int32_t index = QBGetInt32(argc, args, 2);
    // An index below 1 puts sub in front, and one beyond the end appends it, since Skip stops at
    // the terminator. Otherwise sub goes before the character at index: "X" at 2 in "abc" gives
    // "aXbc".
    const char* at = index < 1 ? text : Skip(text, index - 1);
    // The exact final size with its terminator, so the three appends do not grow the block.
    TextOut out(std::strlen(text) + std::strlen(sub) + 1);
    out.Append(text, static_cast<size_t>(at - text));
    out.Append(sub);
    out.Append(at);
    out.ToResult(result);
}

namespace {

void Replace(RValue& result, int argc, RValue* args, bool all) {
    const char* text = Text(argc, args, 0);
    const char* sub = Text(argc, args, 1);
    const char* replacement = Text(argc, args, 2);
    size_t length = 0;
    char* replaced = ReplaceText(text, sub, replacement, all, &length);
    // AdoptText copies the text into the result's string and frees it, so replaced must not be
    // used after this call.
    AdoptText(result, replaced, StrNLen(replaced, length));
}

}  // namespace

void F_StringReplace(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Replace(result, argc, args, false);
}

void F_StringReplaceAll(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Replace(result, argc, args, true);
}

void F_StringRepeat(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    int32_t count = QBGetInt32(argc, args, 1);
    size_t length = std::strlen(text);
    // Nothing to repeat, or no repetitions, gives an empty text rather than an error.
    if (count < 1 || length == 0) {
        SetText(result, "");
        return;
    }
    // A text's length must stay below bit 31 (that bit marks constant text).
    uint64_t total = static_cast<uint64_t>(length) * static_cast<uint64_t>(count);
    // The product is formed on 64 bits, so it can be tested before anything is allocated: 1048576
    // bytes taken 3000 times make 3145728000, which is over the limit. The error leaves result
    // unset.
    if (total > 0x7FFFFFFF) {
        RuntimeError_Printf("Memory allocation failed: Attempting to allocate %llu bytes\n",
                            static_cast<unsigned long long>(total + 1));
        return;
    }
    TextOut out(static_cast<size_t>(total) + 1);
    for (int32_t i = 0; i < count; ++i) out.Append(text, length);
    out.ToResult(result);
}

void F_StringHashToNewline(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    // The worst case is a text of "#" only, where each byte becomes two; doubling covers it
    // without growth.
    TextOut out(std::strlen(text) * 2 + 1);
    for (const char* p = text; *p; ++p) {
        // Walking by bytes is enough, because in UTF-8 neither character occurs inside a longer
        // sequence. Reading p[1] is in bounds since p[0] is not the terminator.
        if (p[0] == '\\' && p[1] == '#') {
            out.Push('#');
            // Passes the backslash; the loop's own step then passes the "#", so the escaped
            // character is not turned into a line break.
            ++p;
        } else if (*p == '#') {
            out.Append("\r\n", 2);
        } else {
            out.Push(*p);
        }
    }
    out.ToResult(result);
}

// ---------------------------------------------------------------------------
// Case and filters

namespace {

// Case conversion under the environment's locale. The locale is taken for
// this thread only, so the rest of the process stays in "C" throughout.
void ConvertCase(RValue& result, const char* text, bool toLower) {
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    // The environment may name a locale that is not installed, and newlocale then returns null. If
    // "C" fails as well, locale stays null and only ASCII letters are converted.
    if (!locale) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Frees the locale on each way out of the function.
    struct FreeLocale {
        locale_t locale;
        ~FreeLocale() {
            if (locale) freelocale(locale);
        }
    } guard{locale};
    size_t length = std::strlen(text);
    // A character never needs more than four bytes, and takes at least one.
    TextOut out(length * 4 + 1);
    const char* p = text;
    while (*p) {
        uint32_t cp = UTF8_Decode(&p);
        // ASCII letters are mapped without the locale, so "I" becomes "i" even where the locale
        // has other rules for that letter.
        if (cp < 0x80) {
            if (toLower && cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
            if (!toLower && cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
        } else if (locale) {
            auto wc = static_cast<wint_t>(cp);
            // The mapping is one code point to one code point, so a letter whose other case needs
            // two, such as "ß", is not expanded.
            if (toLower && iswupper_l(wc, locale)) cp = static_cast<uint32_t>(towlower_l(wc, locale));
            if (!toLower && iswlower_l(wc, locale)) cp = static_cast<uint32_t>(towupper_l(wc, locale));
        }
        // The end is fetched anew for each character, because reserving may move the block. The
        // encoder writes straight there and moves cursor on; the distance covered is added to the
        // length, for instance 2 for "é".
        char* end = out.Reserve(4);
        char* cursor = end;
        UTF8_Encode(&cursor, cp);
        out.SetLength(out.Length() + static_cast<size_t>(cursor - end));
    }
    out.ToResult(result);
}

enum class Filter { Letters, Digits, LettersDigits };

// Looks at the first byte of a character only. "é" begins with 0xC3, which is no letter under "C",
// so accented letters are filtered out.
bool Passes(unsigned char lead, Filter filter) {
    bool digit = lead >= '0' && lead <= '9';
    if (filter == Filter::Digits) return digit;
    bool letter;
    if (lead < 0x80) {
        letter = (lead >= 'A' && lead <= 'Z') || (lead >= 'a' && lead <= 'z');
    } else {
        // Under "C" no byte from 0x80 up is a letter or a digit.
        letter = filter == Filter::Letters ? std::isalpha(lead) != 0 : std::isalnum(lead) != 0;
    }
    return filter == Filter::Letters ? letter : (letter || digit);
}

void FilterText(RValue& result, const char* text, Filter filter) {
    TextOut out(std::strlen(text) + 1);
    for (const char* p = text; *p;) {
        const char* next = UTF8_Next(p);
        // A character is kept or dropped with all its bytes, so no partial sequence remains. From
        // "a1é2", Letters keeps "a", Digits keeps "12" and LettersDigits keeps "a12".
        if (Passes(static_cast<unsigned char>(*p), filter)) out.Append(p, static_cast<size_t>(next - p));
        p = next;
    }
    out.ToResult(result);
}

}  // namespace

void F_StringLower(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ConvertCase(result, Text(argc, args, 0), true);
}

void F_StringUpper(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ConvertCase(result, Text(argc, args, 0), false);
}

void F_StringLetters(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    FilterText(result, Text(argc, args, 0), Filter::Letters);
}

void F_StringDigits(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    FilterText(result, Text(argc, args, 0), Filter::Digits);
}

void F_StringLettersDigits(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    FilterText(result, Text(argc, args, 0), Filter::LettersDigits);
}

// ---------------------------------------------------------------------------
// Trimming

namespace {

// For a text of white space only this returns the terminator, which callers see as an empty text.
const char* SkipWhitespace(const char* p) {
    while (*p && UTF8_IsWhitespace(p)) p = UTF8_Next(p);
    return p;
}

// The end of the last character that is not white space.
const char* EndOfContent(const char* text) {
    // Walks the whole text forwards and moves end behind each character that is not white space,
    // so white space between words is kept: for "a b" followed by two spaces, end lies 3 bytes in.
    // If there is only white space, end stays at the start.
    const char* end = text;
    for (const char* p = text; *p;) {
        const char* next = UTF8_Next(p);
        if (!UTF8_IsWhitespace(p)) end = next;
        p = next;
    }
    return end;
}

// Bits, so that F_StringTrim can ask for both sides with one value.
enum TrimSide { TRIM_START = 1, TRIM_END = 2 };

void Trim(RValue& result, int argc, RValue* args, int sides, const char* countMessage, const char* name) {
    if (argc != 1 && argc != 2) {
        RuntimeError_Printf("%s", countMessage);
        return;
    }
    const char* text = Text(argc, args, 0);
    // With one argument white space is trimmed; with two, the texts in the array are trimmed and
    // white space has no special role.
    if (argc == 1) {
        const char* from = (sides & TRIM_START) ? SkipWhitespace(text) : text;
        // The end is searched from the trimmed start, so to cannot lie before from. A text of
        // white space only makes both the terminator, and the length is 0.
        const char* to = (sides & TRIM_END) ? EndOfContent(from) : from + std::strlen(from);
        SetText(result, from, static_cast<size_t>(to - from));
        return;
    }
    const RValueArray* array = QBGetArray(argc, args, 1, false);
    if (KindOf(args[1]) != KIND_ARRAY) return;  // the getter has reported it
    int32_t skipped = 0;
    if (sides & TRIM_START) skipped = String_TrimSetStart(text, array);
    // A -1 from the start trim must not move the pointer; it is kept in skipped for the error test
    // below.
    const char* from = text + (skipped > 0 ? skipped : 0);
    int32_t kept = 0;
    // The end trim sees only what the start trim left, so no byte is removed twice. With "ab" and
    // "ba" on "aba", the start takes "ab", and the remaining "a" is too short for either, so "a"
    // is the result.
    if (skipped >= 0) kept = (sides & TRIM_END) ? String_TrimSetEnd(from, array)
                                                 : static_cast<int32_t>(std::strlen(from));
    // Either trim reports a bad element with -1; result is then left alone. When the start trim
    // has failed, the end trim was not run.
    if (skipped < 0 || kept < 0) {
        RuntimeError_Printf("%s :: argument1 should be an array of strings", name);
        return;
    }
    SetText(result, from, static_cast<size_t>(kept));
}

}  // namespace

void F_StringTrimStart(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Trim(result, argc, args, TRIM_START, "string_trim_start:: function expects either 1 or 2 arguments",
         "string_trim_start");
}

void F_StringTrimEnd(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Trim(result, argc, args, TRIM_END, "string_trim_end :: function expects either 1 or 2 arguments",
         "string_trim_end");
}

void F_StringTrim(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Trim(result, argc, args, TRIM_START | TRIM_END, "string_trim :: function expects either 1 or 2 arguments",
         "string_trim");
}

// ---------------------------------------------------------------------------
// Building texts

namespace {

void FormatInto(RValue& result, const char* format, int32_t count, const char* const* values) {
    char* text = String_FormatPlaceholders(format, count, values);
    // The formatted text is handed over here and freed by AdoptText.
    AdoptText(result, text, std::strlen(text));
}

// The texts of the elements of a range, in the order the range visits them.
std::vector<const char*> RangeTexts(RValueArray* array, const ArrayRange& range) {
    // The pointers are borrowed from the array's elements or from their conversion to text, so
    // they are for immediate use only.
    std::vector<const char*> texts;
    if (!array || range.count <= 0) return texts;
    texts.reserve(static_cast<size_t>(range.count));
    int32_t length = array->m_length;
    // The array's cells are read as if they were an argument list. The step may be negative: start
    // 4, step -1 and count 3 visit 4, 3 and 2.
    for (int32_t k = 0, i = range.start; k < range.count; ++k, i += range.step)
        texts.push_back(QBGetString(length, array->m_pArray, i));
    return texts;
}

// The delimiter goes between texts only: "a", "b" and "c" with "-" give "a-b-c". One text is
// returned as it is, and an empty list gives an empty text.
void Join(RValue& result, const char* delimiter, const std::vector<const char*>& texts) {
    TextOut out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out.Append(delimiter);
        out.Append(texts[i]);
    }
    out.ToResult(result);
}

// Takes the field without a look at the kind, so callers test for KIND_ARRAY first.
inline RValueArray* ArrayOf(const RValue& value) { return value.pArray; }
// A null array has length 0. The loops that run up to this length then do not start, and so do not
// reach through the null pointer.
inline int32_t LengthOf(const RValueArray* array) { return array ? array->m_length : 0; }

}  // namespace

void F_String(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Further arguments matter only behind a string: argument 1 then fills "{0}", argument 2 fills
    // "{1}", and so on. If the first argument is of another kind, it alone is converted and the
    // rest are ignored.
    if (argc > 1 && args[0].kind == KIND_STRING) {
        const char* format = args[0].pRefString && args[0].pRefString->m_text ? args[0].pRefString->m_text : "";
        std::vector<const char*> values;
        values.reserve(static_cast<size_t>(argc - 1));
        for (int i = 1; i < argc; ++i) values.push_back(QBGetString(argc, args, i));
        FormatInto(result, format, argc - 1, values.data());
        return;
    }
    // With no argument at all the text is empty.
    struct Buffer {
        // RValue_AppendText receives the addresses of all three fields and so can replace the
        // block; the destructor frees whichever block base names at the end. base must stay
        // declared before cursor, which is initialised from it.
        int32_t capacity = 256;
        char* base = static_cast<char*>(MM_ALLOC(256));
        char* cursor = base;
        ~Buffer() { MM_FREE(base); }
    } buffer;
    *buffer.cursor = '\0';
    if (argc > 0) RValue_AppendText(&buffer.cursor, &buffer.base, &buffer.capacity, &args[0]);
    // The length is taken from the current base and cursor, which may differ from the ones set up
    // above.
    SetText(result, buffer.base, static_cast<size_t>(buffer.cursor - buffer.base));
}

void F_StringExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The count is tested before args is touched, so a call without arguments is reported instead
    // of read.
    if (argc < 1 || KindOf(args[0]) != KIND_STRING) {
        RuntimeError_Printf("string_ext :: argument 0 is not a string");
        return;
    }
    if (argc < 2 || KindOf(args[1]) != KIND_ARRAY) {
        RuntimeError_Printf("string_ext :: argument 1 is not an array");
        return;
    }
    const char* format = args[0].pRefString && args[0].pRefString->m_text ? args[0].pRefString->m_text : "";
    RValueArray* array = ArrayOf(args[1]);
    // A null array counts as empty, so the format comes back with its placeholders unchanged.
    int32_t length = LengthOf(array);
    std::vector<const char*> values;
    values.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) values.push_back(QBGetString(length, array->m_pArray, i));
    FormatInto(result, format, length, values.data());
}

void F_StringConcat(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) {
        RuntimeError_Printf("string_concat :: needs at least 1 argument to operate on");
        return;
    }
    TextOut out;
    // Each argument is fetched as text and copied at once, so no pointer from an earlier argument
    // is kept.
    for (int i = 0; i < argc; ++i) out.Append(Text(argc, args, i));
    out.ToResult(result);
}

void F_StringConcatExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1 || KindOf(args[0]) != KIND_ARRAY) {
        RuntimeError_Printf("string_build_ext :: argument 0 is not an array");
        return;
    }
    RValueArray* array = ArrayOf(args[0]);
    // The optional range arguments begin at index 1 here and at index 2 in F_StringJoinExt, where
    // the delimiter comes first.
    ArrayRange range = Array_ReadRange(argc, args, 1, LengthOf(array));
    Join(result, "", RangeTexts(array, range));
}

void F_StringJoin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A delimiter alone has nothing to join, which gives an empty text and no error.
    if (argc < 2) {
        SetText(result, "");
        return;
    }
    const char* delimiter = Text(argc, args, 0);
    std::vector<const char*> texts;
    texts.reserve(static_cast<size_t>(argc - 1));
    for (int i = 1; i < argc; ++i) texts.push_back(Text(argc, args, i));
    Join(result, delimiter, texts);
}

void F_StringJoinExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A missing array gives an empty text, while an argument that is present but not an array is
    // an error below.
    if (argc < 2) {
        SetText(result, "");
        return;
    }
    const char* delimiter = Text(argc, args, 0);
    if (KindOf(args[1]) != KIND_ARRAY) {
        RuntimeError_Printf("string_build_ext :: argument 1 is not an array");
        return;
    }
    RValueArray* array = ArrayOf(args[1]);
    ArrayRange range = Array_ReadRange(argc, args, 2, LengthOf(array));
    Join(result, delimiter, RangeTexts(array, range));
}

// ---------------------------------------------------------------------------
// Splitting

namespace {

// A slice of the split text, without a terminator of its own. It is valid only as long as that
// text is; SetPieces copies the bytes.
struct Piece {
    const char* text;
    size_t length;
};

// Splits at the first of the delimiters that begins at each character start
// and fits before the end; the walk ends where no delimiter fits.
std::vector<Piece> Split(const char* text, const std::vector<const char*>& delimiters, bool removeEmpty,
                         double maxSplits) {
    std::vector<size_t> lengths;
    for (const char* d : delimiters) lengths.push_back(std::strlen(d));
    std::vector<Piece> pieces;
    const char* end = text + std::strlen(text);
    const char* start = text;
    const char* p = text;
    // Kept as a double to compare with the script's limit directly; a limit of 2.5 therefore
    // allows three splits.
    double splits = 0;
    while (splits < maxSplits) {
        bool fits = false;
        size_t matched = 0;
        for (size_t i = 0; i < delimiters.size(); ++i) {
            size_t n = lengths[i];
            // An empty delimiter would match without moving p, so it is passed over. One longer
            // than the rest of the text cannot match and must not be compared.
            if (n == 0 || static_cast<size_t>(end - p) < n) continue;
            // Set as soon as one delimiter is short enough. If none is, later positions have even
            // less room, and the walk can end.
            fits = true;
            if (std::memcmp(p, delimiters[i], n) == 0) {
                matched = n;
                // The order of the list decides. For "x--y", listing "-" before "--" gives "x", an
                // empty piece and "y"; listing "--" first gives "x" and "y".
                break;
            }
        }
        if (!fits) break;
        if (matched) {
            if (p > start || !removeEmpty) pieces.push_back({start, static_cast<size_t>(p - start)});
            // A split counts even when its piece was empty and dropped. With ",,a,b", empty pieces
            // removed and a limit of 2, both leading commas use up the limit, and the only piece
            // is "a,b".
            splits += 1;
            p += matched;
            start = p;
        } else {
            if (!*p) break;
            p = UTF8_Next(p);
        }
    }
    // What follows the last split is a piece too, including delimiters left over by the limit.
    // "a," thus ends with an empty piece unless those are removed; an empty text gives one empty
    // piece, or none.
    if (end > start || !removeEmpty) pieces.push_back({start, static_cast<size_t>(end - start)});
    return pieces;
}

// The result array of a split, filled from its last element to its first.
void SetPieces(RValue& result, const std::vector<Piece>& pieces) {
    RValueArray* array = Array_New(static_cast<int32_t>(pieces.size()));
    // The test comes before the decrement, so the unsigned index reaches 0 without wrapping, and
    // an empty list does not enter the loop.
    for (size_t i = pieces.size(); i-- > 0;) {
        RValue* cell = &array->m_pArray[i];
        // SetText releases the old value of its target, so the cell needs a valid value first.
        RValue_SetUndefined(cell);
        SetText(*cell, pieces[i].text, pieces[i].length);
    }
    Array_SetResult(result, array);
}

// The result array holding argument 0 itself.
void SetWhole(RValue& result, int argc, RValue* args) {
    RValueArray* array = Array_New(1);
    if (argc > 0) {
        // The copy runs with the new array's holder pushed as context. The pop must match the
        // push, so nothing may leave this block in between.
        GCContext_Push(array->m_pHolder);
        RValue_Copy(&array->m_pArray[0], &args[0]);
        GCContext_Pop(1);
    } else {
        // Without an argument the single element is set explicitly, so the array does not carry an
        // unset cell.
        RValue_SetUndefined(&array->m_pArray[0]);
    }
    Array_SetResult(result, array);
}

// Both options are optional trailing arguments. Left out, empty pieces are kept and the limit is
// the largest 32-bit integer.
void ReadSplitOptions(int argc, RValue* args, bool* removeEmpty, double* maxSplits) {
    *removeEmpty = argc > 2 ? QBGetBool(argc, args, 2) : false;
    *maxSplits = argc > 3 ? QBGetReal(argc, args, 3) : 2147483647.0;
}

}  // namespace

void F_StringSplit(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    const char* delimiter = Text(argc, args, 1);
    bool removeEmpty;
    double maxSplits;
    ReadSplitOptions(argc, args, &removeEmpty, &maxSplits);
    // No split is possible in either case, so the array gets the argument itself, not its text.
    if (maxSplits <= 0 || !*delimiter) {
        SetWhole(result, argc, args);
        return;
    }
    SetPieces(result, Split(text, {delimiter}, removeEmpty, maxSplits));
}

void F_StringSplitExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    if (argc < 2 || KindOf(args[1]) != KIND_ARRAY) {
        // Set before the error is reported, so the result is already an empty array whatever the
        // report does.
        Array_SetResult(result, Array_New(0));
        RuntimeError_Printf("string_split_ext :: argument 1 is not an array");
        return;
    }
    bool removeEmpty;
    double maxSplits;
    ReadSplitOptions(argc, args, &removeEmpty, &maxSplits);
    if (maxSplits <= 0) {
        SetWhole(result, argc, args);
        return;
    }
    RValueArray* array = ArrayOf(args[1]);
    int32_t length = LengthOf(array);
    std::vector<const char*> delimiters;
    delimiters.reserve(static_cast<size_t>(length));
    // Empty elements stay in the list, since Split passes over them. If all are empty, the whole
    // text comes back as one piece.
    for (int32_t i = 0; i < length; ++i) delimiters.push_back(QBGetString(length, array->m_pArray, i));
    SetPieces(result, Split(text, delimiters, removeEmpty, maxSplits));
}

// ---------------------------------------------------------------------------
// Iteration

void F_StringForeach(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    const char* text = Text(argc, args, 0);
    RValue* function = QBGetMethod(argc, args, 1, self, other);
    if (!function || KindOf(*function) != KIND_OBJECT || !function->pObj ||
        function->pObj->m_objectKind != OBJECT_KIND_METHOD)
        return;
    auto* method = static_cast<CMethodObject*>(function->pObj);
    int32_t characters = UTF8_Length(text);
    double position = argc > 2 ? QBGetReal(argc, args, 2) : 1.0;
    double length = argc > 3 ? QBGetReal(argc, args, 3) : static_cast<double>(characters);
    // Turns a 1-based position into a 0-based one. Zero and negative values go through unchanged:
    // 1 gives 0, 0 stays 0 and -1 stays -1.
    double start = position > 0 ? position - 1 : position;
    ArrayRange range = Array_GetRange(characters, start, length);
    if (range.count <= 0) return;

    // Holds the values of the calls and frees them on each way out. They start as undefined
    // because SetText releases what its target held before.
    struct Call {
        RValue arguments[2];
        RValue answer;
        Call() {
            RValue_SetUndefined(&arguments[0]);
            RValue_SetUndefined(&arguments[1]);
            RValue_SetUndefined(&answer);
        }
        ~Call() {
            RValue_Free(&arguments[0]);
            RValue_Free(&arguments[1]);
            RValue_Free(&answer);
        }
    } call;
    const char* p = Skip(text, range.start);
    // The test for the terminator ends the loop if the text runs out before the count does.
    for (int32_t k = 0; k < range.count && *p; ++k) {
        // Taken before the call, since the forward step and the slice both need the end of this
        // character.
        const char* next = UTF8_Next(p);
        SetText(call.arguments[0], p, static_cast<size_t>(next - p));
        // The callback receives the character and its 1-based position in the whole text: from
        // start 4 with step -1 the positions are 5, 4 and 3.
        Result_SetReal(call.arguments[1], static_cast<double>(range.start) + k * range.step + 1);
        JS_CallFunctionObject(self, other, &call.answer, method, 2, call.arguments);
        // The callback's answer is not used; it is released and reset so that the next call starts
        // with an empty one.
        RValue_Free(&call.answer);
        RValue_SetUndefined(&call.answer);
        // The pointer follows the direction of the range, one character a round. Going backwards
        // it stays at the first character, because Back needs a p beyond the start.
        if (range.step > 0)
            p = next;
        else if (p > text)
            p = Back(text, p);
    }
}

// ---------------------------------------------------------------------------
// Registration

void Function_MathString_RegisterString() { RegisterBuiltinFunction("string", F_String, -1); }

// "string" itself is not in this list: Function_MathString_RegisterString adds it, so both
// functions have to be called for the full set.
void Function_MathString_Register() {
    RegisterBuiltinFunction("string_length", F_StringLength, 1);
    RegisterBuiltinFunction("string_pos", F_StringPos, 2);
    RegisterBuiltinFunction("string_pos_ext", F_StringPosExt, 3);
    RegisterBuiltinFunction("string_last_pos", F_StringLastPos, 2);
    RegisterBuiltinFunction("string_last_pos_ext", F_StringLastPosExt, 3);
    RegisterBuiltinFunction("string_copy", F_StringCopy, 3);
    RegisterBuiltinFunction("string_char_at", F_StringCharAt, 2);
    RegisterBuiltinFunction("string_ord_at", F_StringOrdAt, 2);
    RegisterBuiltinFunction("string_byte_length", F_StringByteLength, 1);
    RegisterBuiltinFunction("string_byte_at", F_StringByteAt, 2);
    RegisterBuiltinFunction("string_set_byte_at", F_StringSetByteAt, 3);
    RegisterBuiltinFunction("string_delete", F_StringDelete, 3);
    RegisterBuiltinFunction("string_insert", F_StringInsert, 3);
    RegisterBuiltinFunction("string_lower", F_StringLower, 1);
    RegisterBuiltinFunction("string_upper", F_StringUpper, 1);
    RegisterBuiltinFunction("string_repeat", F_StringRepeat, 2);
    RegisterBuiltinFunction("string_letters", F_StringLetters, 1);
    RegisterBuiltinFunction("string_digits", F_StringDigits, 1);
    RegisterBuiltinFunction("string_lettersdigits", F_StringLettersDigits, 1);
    RegisterBuiltinFunction("string_replace", F_StringReplace, 3);
    RegisterBuiltinFunction("string_replace_all", F_StringReplaceAll, 3);
    RegisterBuiltinFunction("string_count", F_StringCount, 2);
    RegisterBuiltinFunction("string_hash_to_newline", F_StringHashToNewline, 1);
    RegisterBuiltinFunction("string_ext", F_StringExt, 2);
    RegisterBuiltinFunction("string_trim_start", F_StringTrimStart, 1);
    RegisterBuiltinFunction("string_trim_end", F_StringTrimEnd, 1);
    RegisterBuiltinFunction("string_trim", F_StringTrim, 1);
    RegisterBuiltinFunction("string_starts_with", F_StringStartsWith, 2);
    RegisterBuiltinFunction("string_ends_with", F_StringEndsWith, 2);
    RegisterBuiltinFunction("string_split", F_StringSplit, -1);
    RegisterBuiltinFunction("string_split_ext", F_StringSplitExt, -1);
    RegisterBuiltinFunction("string_join", F_StringJoin, -1);
    RegisterBuiltinFunction("string_join_ext", F_StringJoinExt, -1);
    RegisterBuiltinFunction("string_concat", F_StringConcat, -1);
    RegisterBuiltinFunction("string_concat_ext", F_StringConcatExt, -1);
    RegisterBuiltinFunction("string_foreach", F_StringForeach, -1);
}

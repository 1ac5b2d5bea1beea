// The code tables of the game data file (CODE, VARI, FUNC) and the binding of
// the compiled game's names to variable slots and function ids.
#include "Code/Code_Function.h"
#include "Code/Code_Variable.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecGC.h"
#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Runner/Runner_FormInternal.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Runner/Runner_FormWorkers.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <vector>

using namespace FormLayout;
using FormView::CountFits;
using FormView::Fits;
using FormView::I32;
using FormView::U16;
using FormView::U32;

int32_t g_VariGlobalCount = 0;
int32_t g_VariInstanceCount = 0;
int32_t g_VariMaxLocals = 0;

namespace {

// Locals per code entry are a 16-bit count, so no code has more.
constexpr int32_t kMaxLocals = 0xFFFF;

// Each reference is an instruction word and an argument word, so a file
// holds at most size / 8 of them: the references of one chunk draw on that.
constexpr uint32_t kReferenceSize = 8;
uint64_t s_referencesLeft = 0;

void StartReferenceBudget() { s_referencesLeft = g_GameFileSize / kReferenceSize; }

bool OccurrencesFit(uint32_t count, const char* name) {
    if (count <= s_referencesLeft) {
        s_referencesLeft -= count;
        return true;
    }
    GameFile_Error("Damaged game file: %u references to %s cannot fit in the file", count, name);
    return false;
}

// Sign-extends the low bits of a word.
int32_t LowSigned(uint32_t word, uint32_t bits) {
    return static_cast<int32_t>(word << (32 - bits)) >> (32 - bits);
}

// What the prepare walk learnt of each top-level code, so that the operand
// check after the references are patched need not walk again: the first fault
// that patching cannot change, and the call instructions whose ids it checks
// then. `bits` marks, one bit per 4-byte word of the code chunk, the operand
// words a reference may be patched into without changing the rest; a later
// write to any other word (only damage does that) drops all of it, and the
// check walks every code again.
struct CodeFacts {
    uint32_t callsFrom, callsEnd;  // the code's calls in `calls`
    uint32_t faultAt;
    int64_t faultValue;
    const char* fault;
    uint64_t startsFrom;  // the code's instruction starts in `starts` (kNoStarts: not walked)
    bool straight;        // VM_StraightStackSound held when the code was walked
};
constexpr uint64_t kNoStarts = UINT64_MAX;
struct OperandMap {
    std::vector<uint64_t> bits;
    uint64_t base = 0;  // the chunk's first word
    std::vector<uint32_t> calls;
    std::vector<CodeFacts> facts;  // by code index
    std::vector<uint64_t> starts;  // one bit per word of each walked code at its instruction starts
    bool valid = false;
    // No patch since the walk changed the flags of a word (its top four
    // bits, which hold a variable reference's): the straight codes' stack
    // answers stand.
    std::atomic<bool> flagsKept{true};
};
OperandMap s_operands;

// A function's id written over a word: a variable reference's flags there
// would change the value-stack check's answer.
void NoteFunctionWrite(uint32_t old, uint32_t value) {
    if ((old ^ value) >> 28) s_operands.flagsKept.store(false, std::memory_order_relaxed);
}

void NoteCodeWrite(int64_t at) {
    if (!s_operands.valid) return;
    const uint64_t unit = static_cast<uint64_t>(at) / 4 - s_operands.base;
    if ((at & 3) != 0 || unit / 64 >= s_operands.bits.size() || ((s_operands.bits[unit / 64] >> (unit & 63)) & 1) == 0)
        s_operands.valid = false;
}

// Writes the slot into each of a variable's references; the argument word
// sits 4 bytes after each occurrence and holds the distance to the next one.
bool PatchVariable(const char* name, int32_t slot, uint32_t count, uint32_t first, uint32_t distanceBits) {
    if (!OccurrencesFit(count, name)) return false;
    int64_t occurrence = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (!Form_InCodeChunk(occurrence, Vari::ArgumentWord + 4)) {
            GameFile_Error("Damaged game file: reference %u to variable %s at offset %lld lies outside the code", i,
                           name, static_cast<long long>(occurrence));
            return false;
        }
        uint8_t* argument = g_pGameFileBase + occurrence + Vari::ArgumentWord;
        NoteCodeWrite(occurrence + Vari::ArgumentWord);
        const uint32_t old = U32(argument);
        FormView::PutU32(argument, (old & Bytecode::VariableKeepMask) |
                                       (static_cast<uint32_t>(slot) & Bytecode::VariableSlotMask));
        occurrence += LowSigned(old, distanceBits);
    }
    return true;
}

// Writes the id into each of a function's references. In the current layout
// the occurrence is the argument word itself, after the instruction word; in
// the old one the argument word follows the occurrence.
bool PatchFunction(const char* name, int32_t id, uint32_t count, uint32_t first, bool current) {
    if (!OccurrencesFit(count, name)) return false;
    const int64_t argumentAt = current ? 0 : 4;
    int64_t occurrence = first;
    for (uint32_t i = 0; i < count; ++i) {
        // The instruction word and the argument word.
        const int64_t at = occurrence + argumentAt;
        if (!Form_InCodeChunk(at - 4, 8)) {
            GameFile_Error("Damaged game file: reference %u to function %s at offset %lld lies outside the code", i,
                           name, static_cast<long long>(occurrence));
            return false;
        }
        uint8_t* argument = g_pGameFileBase + at;
        NoteCodeWrite(at);
        const int32_t old = I32(argument);
        uint32_t value = static_cast<uint32_t>(id);
        if (current && FormView::I16(argument - 4) == Bytecode::kFunctionRefMarker)
            value |= Bytecode::FunctionRefFlag;
        NoteFunctionWrite(static_cast<uint32_t>(old), value);
        FormView::PutU32(argument, value);
        occurrence += old;
    }
    return true;
}

// Reference chains walked side by side. Each reference's distance to the
// next is read from the reference itself: in a large file one cache miss
// after another. Walking several chains at once overlaps their misses. A
// group's chains are first walked without writing, then patched entry by
// entry in the table's order, as a walk of one chain at a time would. A chain
// that leaves the code, meets a word it or another chain of the group met
// already, or lies off the 4-byte grid ends the group before its entry; that
// entry then goes the one-at-a-time way, which reports any damage as before.
constexpr uint32_t kChainLanes = 16;
// References a group holds at most; a longer chain goes on its own.
constexpr uint32_t kGroupReferences = 1u << 16;

struct ChainStart {
    int64_t first;
    uint32_t count;
};

struct ChainWalk {
    std::vector<uint64_t> seen;       // one bit per 4-byte word of the code chunk
    uint64_t start = 0, end = 0;      // the code chunk, as file offsets
    std::vector<uint32_t> positions;  // the words to patch, chain after chain
    uint32_t from[kChainLanes + 1] = {};
};

ChainWalk& Chains() {
    thread_local ChainWalk walk;
    return walk;
}

void StartChains() {
    ChainWalk& w = Chains();
    Form_CodeChunkBounds(&w.start, &w.end);
}

// The words met so far, cleared before a table goes the one-group-at-a-time
// way (a table patched in parts has its own).
void ClearChainsSeen() {
    ChainWalk& w = Chains();
    w.seen.assign((w.end / 4 - w.start / 4) / 64 + 2, 0);
}

// Walks the group's chains side by side; `step` gives a reference's patched
// word and the next reference, or false when the reference lies outside the
// code. Returns how many leading chains were walked whole, their words in
// positions[from[j] .. from[j + 1]).
template <class Step>
uint32_t WalkChains(const ChainStart* chains, uint32_t n, Step step) {
    ChainWalk& w = Chains();
    uint32_t total = 0;
    for (uint32_t j = 0; j < n; ++j) {
        w.from[j] = total;
        total += chains[j].count;
    }
    w.from[n] = total;
    if (w.positions.size() < total) w.positions.resize(total);
    int64_t at[kChainLanes];
    for (uint32_t j = 0; j < n; ++j) at[j] = chains[j].first;
    uint32_t whole = n;
    const uint64_t base = w.start / 4;
    uint64_t* const seen = w.seen.data();
    for (uint32_t i = 0, active = whole; active > 0; ++i) {
        active = 0;
        for (uint32_t j = 0; j < whole; ++j) {
            if (i >= chains[j].count) continue;
            int64_t word, next;
            if (!step(at[j], &word, &next) || (word & 3) != 0) {
                whole = j;
                break;
            }
            const uint64_t unit = static_cast<uint64_t>(word) / 4 - base;
            const uint64_t bit = uint64_t{1} << (unit & 63);
            if (seen[unit / 64] & bit) {
                whole = j;
                break;
            }
            seen[unit / 64] |= bit;
            w.positions[w.from[j] + i] = static_cast<uint32_t>(word);
            at[j] = next;
            ++active;
        }
    }
    return whole;
}

// Gathers the next group from entry `first` on: `entry(i, &chain)` gives an
// entry's chain or false at the table's end. The group stops before an entry
// whose count the reference budget (or the group) cannot hold.
template <class Entry>
uint32_t GatherChains(uint32_t first, Entry entry, ChainStart* chains) {
    uint64_t budget = s_referencesLeft, total = 0;
    uint32_t n = 0;
    for (ChainStart chain; n < kChainLanes && entry(first + n, &chain); ++n) {
        if (chain.count > budget || total + chain.count > kGroupReferences) break;
        budget -= chain.count;
        total += chain.count;
        chains[n] = chain;
    }
    return n;
}

// A whole table's chains at once, in parts side by side, when nothing about
// them is odd: every chain stays in the code on the 4-byte grid, no word is
// met twice (by any chain), the references fit the budget and no entry's
// name lies where a patch could change it. Then each chain patches words no
// other chain reads, and the order of the patches cannot matter: the
// results, and the error of an entry whose name is not found, are those of
// one chain at a time. Anything odd leaves the image untouched (what the
// walk wrote already is put back) and the table goes the one-group-at-a-time
// way, which reports as always.
struct ChainTable {
    struct Part {
        uint32_t from = 0, to = 0;  // its entries
        bool outsideMap = false;    // a patched word that is not a mapped operand
        std::vector<uint64_t> written;  // the references (by position) its walk patched
    };
    std::vector<ChainStart> chains;   // by entry
    std::vector<uint64_t> positions;  // the words to patch, entry after entry
    std::vector<uint64_t> firstPosition;
    std::vector<uint32_t> values;     // what each entry writes
    std::vector<uint32_t> olds;       // each patched word as it was, by position
    uint32_t resolved = 0;            // the walk patches the entries before this one (none: 0)
    std::vector<uint64_t> seen;       // one bit per word of the code chunk
    std::vector<Part> parts;
    uint64_t start = 0, end = 0;      // the code chunk, as file offsets
    std::atomic<bool> odd{false};
};

// A reference costs about a cache miss: this many bytes of bytecode walk.
constexpr uint64_t kReferenceWork = 128;  // bytes of bytecode walk a reference is worth

// Walks part `p`'s chains, up to kChainLanes side by side, marking their
// words in the shared bit set; sets `odd` at anything odd. `place(at, &word)`
// gives a reference's patched word without reading it (false outside the
// code); a word is read only once this walk has marked it as its own. The
// entries before t.resolved are patched as they are walked (`patch`, each
// word's old value kept), while the lines are in the cache.
template <class Place, class Step, class Patch>
void WalkChainPart(ChainTable& t, uint32_t p, Place place, Step step, Patch patch, bool checkMap) {
    ChainTable::Part& part = t.parts[p];
    part.written.clear();
    part.outsideMap = false;
    struct Lane {
        int64_t at;
        uint64_t out, left;
        uint32_t entry;
    } lanes[kChainLanes];
    uint32_t active = 0, next = part.from;
    auto refill = [&](Lane& lane) {
        for (; next < part.to; ++next) {
            if (t.chains[next].count == 0) continue;
            lane = {t.chains[next].first, t.firstPosition[next], t.chains[next].count, next};
            ++next;
            return true;
        }
        return false;
    };
    while (active < kChainLanes && refill(lanes[active])) ++active;
    const uint64_t base = t.start / 4;
    uint64_t* const seen = t.seen.data();
    uint64_t* const positions = t.positions.data();
    while (active > 0) {
        if (t.odd.load(std::memory_order_relaxed)) return;
        for (uint32_t j = 0; j < active;) {
            Lane& lane = lanes[j];
            int64_t word, after;
            if (!place(lane.at, &word) || (word & 3) != 0) {
                t.odd.store(true, std::memory_order_relaxed);
                return;
            }
            const uint64_t unit = static_cast<uint64_t>(word) / 4 - base;
            const uint64_t bit = uint64_t{1} << (unit & 63);
            if (std::atomic_ref<uint64_t>(seen[unit / 64]).fetch_or(bit, std::memory_order_relaxed) & bit) {
                t.odd.store(true, std::memory_order_relaxed);
                return;
            }
            if (!step(lane.at, &word, &after)) {
                t.odd.store(true, std::memory_order_relaxed);
                return;
            }
            if (lane.entry < t.resolved) {
                uint8_t* const at = g_pGameFileBase + word;
                t.olds[lane.out] = U32(at);
                part.written.push_back(lane.out);
                if (checkMap) {
                    const uint64_t mapped = static_cast<uint64_t>(word) / 4 - s_operands.base;
                    if (mapped / 64 >= s_operands.bits.size() || ((s_operands.bits[mapped / 64] >> (mapped & 63)) & 1) == 0)
                        part.outsideMap = true;
                }
                patch(at, t.values[lane.entry]);
            }
            positions[lane.out++] = static_cast<uint64_t>(word);
            lane.at = after;
            if (--lane.left == 0 && !refill(lane)) {
                lane = lanes[--active];
                continue;
            }
            ++j;
        }
    }
}

// True when a name's text (its length word to its terminator) may lie in
// the code chunk, where a patch could change it.
bool TextMeetsCode(const ChainTable& t, uint32_t offset) {
    if (offset < kTextLengthSize || offset >= g_GameFileSize) return false;  // reported without reading
    const uint64_t from = offset - kTextLengthSize;
    if (from < t.end && static_cast<uint64_t>(offset) + 4 > t.start) return true;
    const uint32_t length = U32(g_pGameFileBase + from);
    if (length >= g_GameFileSize - offset) return false;  // reported without reading the text
    return from < t.end && static_cast<uint64_t>(offset) + length + 1 > t.start;
}

// Patches the table's `count` leading entries in parts when nothing is odd.
// `chainOf(i, &chain, &nameOffset)` gives an entry; `place` as for
// WalkChainPart, `step` as for WalkChains; `valueOf(i, &value)` resolves an
// entry's name on the calling thread in table order (false once it
// reported); `patch(word, value)` writes one word; `markerWord`: a patch
// reads the word before its own; `namesReadImage`: the name look-up reads
// other names in the image.
// Answers false (and leaves the image as it was) when the table must go the
// ordinary way; else *ok is what the load of the table answers.
template <class ChainOf, class Place, class Step, class ValueOf, class Patch>
bool PatchChainsInParts(uint32_t count, ChainOf chainOf, Place place, Step step, ValueOf valueOf, Patch patch,
                        bool markerWord, bool namesReadImage, bool* ok) {
    // A static, not a thread_local: the parts' threads reach it through `t`.
    static ChainTable table;
    ChainTable& t = table;
    t.chains.resize(count);
    t.firstPosition.resize(count + 1);
    Form_CodeChunkBounds(&t.start, &t.end);
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t name;
        chainOf(i, &t.chains[i], &name);
        if (TextMeetsCode(t, name)) return false;
        t.firstPosition[i] = total;
        total += t.chains[i].count;
    }
    t.firstPosition[count] = total;
    if (total > s_referencesLeft) return false;
    uint32_t n = FormWorkers::Parts(total * kReferenceWork);
    if (n <= 1 || count < 2) return false;  // small: the ordinary way is as quick
    if (n > count) n = count;
    t.parts.resize(n);
    for (uint32_t p = 0, i = 0; p < n; ++p) {
        t.parts[p].from = i;
        const uint64_t upTo = total * (p + 1) / n;
        while (i < count && (t.firstPosition[i + 1] <= upTo || i == t.parts[p].from)) ++i;
        t.parts[p].to = p + 1 == n ? count : i;
        i = t.parts[p].to;
    }
    t.seen.assign((t.end / 4 - t.start / 4) / 64 + 2, 0);
    t.positions.resize(total);
    t.odd.store(false, std::memory_order_relaxed);
    t.values.resize(count);
    const bool checkMap = s_operands.valid;
    // Names that read nothing a patch may change are resolved before the
    // walk, in table order and without reporting, so the walk patches their
    // entries as it goes; the first not found is resolved again below, to
    // report. Patching stops before it.
    t.resolved = 0;
    if (!namesReadImage) {
        t.olds.resize(total);
        GameFile_MuteErrors(true);
        while (t.resolved < count && valueOf(t.resolved, &t.values[t.resolved])) ++t.resolved;
        GameFile_MuteErrors(false);
    }
    auto walk = [&](uint32_t p) { WalkChainPart(t, p, place, step, patch, checkMap); };
    FormWorkers::Run(n, walk);
    // What the walk patched, put back when the table goes the ordinary way.
    auto undo = [&] {
        for (uint32_t p = 0; p < n; ++p)
            for (const uint64_t k : t.parts[p].written) FormView::PutU32(g_pGameFileBase + t.positions[k], t.olds[k]);
        return false;
    };
    if (t.odd.load(std::memory_order_relaxed)) return undo();
    // A function reference's flag comes from the word before it: that word
    // must be no reference's.
    if (markerWord) {
        const uint64_t base = t.start / 4;
        for (uint64_t k = 0; k < total; ++k) {
            const uint64_t word = t.positions[k] - 4;
            if (word < t.start) continue;
            const uint64_t unit = word / 4 - base;
            if ((t.seen[unit / 64] >> (unit & 63)) & 1) return undo();
        }
    }
    auto writeEntries = [&](uint32_t from, uint32_t to, bool* outsideMap) {
        for (uint32_t i = from; i < to; ++i) {
            const uint32_t value = t.values[i];
            for (uint64_t k = t.firstPosition[i]; k < t.firstPosition[i + 1]; ++k) {
                const uint64_t word = t.positions[k];
                if (checkMap) {
                    const uint64_t unit = word / 4 - s_operands.base;
                    if (unit / 64 >= s_operands.bits.size() || ((s_operands.bits[unit / 64] >> (unit & 63)) & 1) == 0)
                        *outsideMap = true;
                }
                patch(g_pGameFileBase + word, value);
            }
        }
    };
    uint32_t resolved = t.resolved;
    bool outsideMap = false;
    if (namesReadImage) {
        // A name is compared with names that may lie in the image (where an
        // earlier entry's patch could change them): each entry is patched
        // before the next name is resolved, as one chain at a time would.
        for (; resolved < count && valueOf(resolved, &t.values[resolved]); ++resolved)
            writeEntries(resolved, resolved + 1, &outsideMap);
    } else {
        uint32_t again;
        if (resolved < count) valueOf(resolved, &again);  // reports why the name is not found
        for (uint32_t p = 0; p < n; ++p) outsideMap = outsideMap || t.parts[p].outsideMap;
    }
    if (outsideMap) s_operands.valid = false;
    s_referencesLeft -= t.firstPosition[resolved];
    *ok = resolved == count;
    return true;
}

// A run of mapped top-level codes (consecutive in the table and in the
// chunk), walked in parts side by side. Each part marks its codes' operand
// words in a bit set of its own, then copies it into the shared one: the
// words inside its span are its alone, the two at its ends (which a
// neighbouring part may share) it adds by atomic or.
struct CodeRun {
    struct Part {
        uint32_t from = 0, to = 0;  // its codes
        std::vector<uint64_t> bits;
        std::vector<uint32_t> calls;
        std::vector<uint64_t> starts;
    };
    std::vector<uint32_t> index;  // in the code table
    std::vector<FormCodeEntry> entries;
    std::vector<VMCodeSpan> spans;
    std::vector<VMCodeWalk> walks;
    std::vector<uint32_t> partOf, callsFrom, callsEnd;
    std::vector<uint64_t> startsFrom;
    std::vector<uint8_t> straight;  // VM_StraightStackSound, for codes walked whole without a fault
    std::vector<Part> parts;
    uint64_t* shared = nullptr;
    uint32_t stringCount = 0;

    void Clear() {
        index.clear();
        entries.clear();
        spans.clear();
    }

    void Add(uint32_t i, const FormCodeEntry& entry, const VMCodeSpan& span) {
        index.push_back(i);
        entries.push_back(entry);
        spans.push_back(span);
    }

    // Walks every code of the run (`bytes` of bytecode in all).
    void Walk(uint64_t bytes, uint64_t* operands, uint32_t strings) {
        const auto codes = static_cast<uint32_t>(spans.size());
        walks.resize(codes);
        partOf.resize(codes);
        callsFrom.resize(codes);
        callsEnd.resize(codes);
        startsFrom.resize(codes);
        straight.resize(codes);
        shared = operands;
        stringCount = strings;
        uint32_t n = FormWorkers::Parts(bytes);
        if (n > codes) n = codes > 0 ? codes : 1;
        if (parts.size() < n) parts.resize(n);
        // Parts of about equal bytes.
        uint64_t before = 0;
        for (uint32_t p = 0, k = 0; p < n; ++p) {
            parts[p].from = k;
            const uint64_t upTo = p + 1 == n ? bytes : bytes * (p + 1) / n;
            while (k < codes && (before < upTo || k == parts[p].from)) before += spans[k++].length;
            parts[p].to = p + 1 == n ? codes : k;
            k = parts[p].to;
        }
        auto work = [this, n](uint32_t p) { WalkPart(p, n == 1); };
        FormWorkers::Run(n, work);
    }

    void WalkPart(uint32_t p, bool alone) {
        Part& part = parts[p];
        part.calls.clear();
        part.starts.clear();
        if (part.from >= part.to) return;
        const uint64_t firstWord = alone ? 0 : spans[part.from].firstUnit / 64;
        const uint64_t lastWord = (spans[part.to - 1].firstUnit + spans[part.to - 1].length / 4) / 64;
        uint64_t* bits = shared;
        if (!alone) {
            part.bits.assign(lastWord - firstWord + 1, 0);
            bits = part.bits.data();
        }
        thread_local std::vector<uint32_t> laneCalls[kVMWalkLanes];
        thread_local std::vector<uint64_t> laneStarts[kVMWalkLanes];
        for (uint32_t k = part.from; k < part.to; k += kVMWalkLanes) {
            const uint32_t m = part.to - k < kVMWalkLanes ? part.to - k : kVMWalkLanes;
            VMCodeSpan lanes[kVMWalkLanes];
            for (uint32_t j = 0; j < m; ++j) {
                lanes[j] = spans[k + j];
                lanes[j].firstUnit -= firstWord * 64;
            }
            VM_WalkCodes(lanes, m, bits, stringCount, &walks[k], laneCalls, laneStarts);
            for (uint32_t j = 0; j < m; ++j) {
                // The stack check's straight pass ran in the walk, while the
                // code's words were still in the cache.
                const VMCodeWalk& walk = walks[k + j];
                straight[k + j] = walk.end == VMCodeWalk::Whole && walk.fault == nullptr && walk.straight;
                partOf[k + j] = p;
                callsFrom[k + j] = static_cast<uint32_t>(part.calls.size());
                part.calls.insert(part.calls.end(), laneCalls[j].begin(), laneCalls[j].end());
                callsEnd[k + j] = static_cast<uint32_t>(part.calls.size());
                startsFrom[k + j] = part.starts.size();
                part.starts.insert(part.starts.end(), laneStarts[j].begin(), laneStarts[j].end());
            }
        }
        if (alone) return;
        std::atomic_ref<uint64_t>(shared[firstWord]).fetch_or(part.bits[0], std::memory_order_relaxed);
        if (lastWord == firstWord) return;
        for (uint64_t w = firstWord + 1; w < lastWord; ++w) shared[w] |= part.bits[w - firstWord];
        std::atomic_ref<uint64_t>(shared[lastWord]).fetch_or(part.bits.back(), std::memory_order_relaxed);
    }

    void CallsOf(size_t k, const uint32_t** from, size_t* count) const {
        *from = parts[partOf[k]].calls.data() + callsFrom[k];
        *count = callsEnd[k] - callsFrom[k];
    }

    // The instruction starts of code k (its length / 256 + 1 words).
    const uint64_t* StartsOf(size_t k) const { return parts[partOf[k]].starts.data() + startsFrom[k]; }
};

const char* EntryName(uint32_t offset, const char* what, bool* ok) {
    const char* name = GameFile_Text(offset, what, ok);
    if (*ok && name == nullptr) {
        GameFile_Error("Damaged game file: %s has no name", what);
        *ok = false;
    }
    return name;
}

// Instruction by instruction over a bytecode; the 32-entry table remaps the
// opcodes of the old layout in place when given.
bool WalkBytecode(const FormCodeEntry& entry, bool remap) {
    static const uint8_t kOldOpcodes[32] = {0x00, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e,
                                            0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x15, 0x15, 0x15, 0x15,
                                            0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1f};
    uint32_t position = 0;
    while (position < entry.m_length) {
        if (entry.m_length - position < 4) {
            GameFile_Error("Damaged game file: code %s ends inside an instruction", entry.m_name);
            return false;
        }
        uint8_t* at = entry.m_bytecode + position;
        const uint32_t word = U32(at);
        const uint32_t step = 4 + ((word & Bytecode::ImmediateBit) ? Bytecode::ImmediateSize(word) : 0);
        if (step > entry.m_length - position) {
            GameFile_Error("Damaged game file: code %s: instruction at %u runs past its %u bytes", entry.m_name,
                           position, entry.m_length);
            return false;
        }
        if (remap) {
            const uint32_t oldOpcode = word >> 24;
            const uint32_t mapped = kOldOpcodes[oldOpcode & 0x1F];
            uint32_t patched = (word & ~(0x1Fu << 24)) | (mapped << 24);
            if (mapped == 0x15) patched = (patched & ~0xFF00u) | (((oldOpcode - 0x10) & 0xFF) << 8);
            FormView::PutU32(at, patched);
        }
        position += step;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Code entries

bool Form_ReadCodeEntry(uint32_t entryOffset, FormCodeEntry* out) {
    *out = FormCodeEntry{};
    const uint32_t header = g_NewCodeLayout ? Code::EntrySize : Code::OldBytecode;
    if (entryOffset == 0 || !GameFile_CheckRange(entryOffset, header, "code entry")) {
        if (entryOffset == 0) GameFile_Error("Damaged game file: a code entry has no offset");
        return false;
    }
    uint8_t* entry = g_pGameFileBase + entryOffset;
    bool ok = true;
    out->m_name = EntryName(U32(entry + Code::Name), "code entry", &ok);
    if (!ok) return false;
    out->m_length = U32(entry + Code::Length);
    uint64_t bytecode;
    if (g_NewCodeLayout) {
        out->m_locals = U16(entry + Code::Locals);
        out->m_argumentWord = U16(entry + Code::Arguments);
        out->m_parentOffset = U32(entry + Code::ParentOffset);
        const int64_t at = static_cast<int64_t>(entryOffset) + Code::BytecodeOffset + I32(entry + Code::BytecodeOffset);
        if (at < 0) {
            GameFile_Error("Damaged game file: bytecode of code %s lies before the start of the file", out->m_name);
            return false;
        }
        bytecode = static_cast<uint64_t>(at);
    } else {
        bytecode = static_cast<uint64_t>(entryOffset) + Code::OldBytecode;
    }
    if (!Fits(bytecode, out->m_length, g_GameFileSize)) {
        GameFile_Error("Damaged game file: bytecode of code %s (%u bytes at offset %llu) lies outside the file",
                       out->m_name, out->m_length, static_cast<unsigned long long>(bytecode));
        return false;
    }
    out->m_bytecode = g_pGameFileBase + bytecode;
    return true;
}

bool Form_ReadCodeTable(uint8_t* body, uint32_t size) {
    g_CodeChunkPresent = true;
    s_operands.valid = false;
    Form_SetCodeChunk(body, size);
    if (size < kListCountSize || !CountFits(U32(body), kListEntrySize, size - kListCountSize) ||
        U32(body) > 0x7FFFFFFFu) {
        GameFile_Error("Damaged game file: code count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    for (uint32_t i = 0; i < count; ++i) {
        FormCodeEntry entry;
        if (!Form_ReadCodeEntry(U32(body + kListCountSize + 4 * i), &entry)) return false;
    }
    g_CodeTableCount = static_cast<int32_t>(count);
    g_pCodeOffsets = body + kListCountSize;
    const int32_t compiled = g_pCompiledGame != nullptr ? g_pCompiledGame->m_codeCount : 0;
    g_CodeCount = compiled > g_CodeTableCount ? compiled : g_CodeTableCount;
    return true;
}

namespace {

// The codes that share one run of bytes: a top-level code and its child
// functions, each child starting at its offset inside the parent's bytes.
// One walk of the bytes checks them all, led by the group's first
// top-level entry (or first child, when no top-level entry has the bytes).
struct CodeGroups {
    std::vector<int32_t> leader;                 // per entry: the entry whose walk covers it
    std::vector<std::vector<uint32_t>> entries;  // per leader: the children's offsets
    std::vector<uint8_t> fromStart;              // per leader: a top-level code starts at 0
};

CodeGroups GroupCodes(const std::vector<FormCodeEntry>& codes) {
    const size_t count = codes.size();
    CodeGroups g{std::vector<int32_t>(count), std::vector<std::vector<uint32_t>>(count),
                 std::vector<uint8_t>(count, 0)};
    std::unordered_map<const uint8_t*, int32_t> byBytes;
    // Top-level codes lead first, so a child listed before its parent joins the parent.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < count; ++i) {
            const FormCodeEntry& e = codes[i];
            const bool child = e.m_parentOffset != 0;
            if (child != (pass == 1)) continue;
            // An empty code may share its address with the next code's bytes.
            if (e.m_length == 0 && !child) {
                g.leader[i] = static_cast<int32_t>(i);
                g.fromStart[i] = 1;
                continue;
            }
            auto found = byBytes.emplace(e.m_bytecode, static_cast<int32_t>(i));
            const int32_t lead = found.first->second;
            g.leader[i] = lead;
            if (child) g.entries[static_cast<size_t>(lead)].push_back(e.m_parentOffset);
            else if (lead == static_cast<int32_t>(i)) g.fromStart[i] = 1;
        }
    return g;
}

bool CheckGroupStack(const std::vector<FormCodeEntry>& codes, const CodeGroups& groups, int32_t i, char* message,
                     size_t messageSize) {
    const FormCodeEntry& e = codes[static_cast<size_t>(i)];
    if (groups.leader[static_cast<size_t>(i)] != i || e.m_length == 0) return true;
    const std::vector<uint32_t>& children = groups.entries[static_cast<size_t>(i)];
    // A top-level code the prepare walk saw whole: its instruction words are
    // as that walk found them, only operand words having been patched since.
    const uint64_t* starts = nullptr;
    if (s_operands.valid && e.m_parentOffset == 0 && static_cast<size_t>(i) < s_operands.facts.size() &&
        s_operands.facts[static_cast<size_t>(i)].startsFrom != kNoStarts &&
        s_operands.facts[static_cast<size_t>(i)].startsFrom + e.m_length / 256 + 1 <= s_operands.starts.size()) {
        const CodeFacts& facts = s_operands.facts[static_cast<size_t>(i)];
        starts = s_operands.starts.data() + facts.startsFrom;
        // The straight pass ran at the walk: its answer stands when the
        // calls' ids, patched since, are what it took them for.
        if (facts.straight && children.empty() && s_operands.flagsKept.load(std::memory_order_relaxed)) {
            bool plain = true;
            for (uint32_t c = facts.callsFrom; plain && c < facts.callsEnd; ++c)
                plain = VM_CallTakenPlain(e.m_bytecode, s_operands.calls[c]);
            if (plain) return true;
        }
    }
    return VM_CheckStack(e.m_bytecode, e.m_length, e.m_name, message, messageSize, children.data(), children.size(),
                         groups.fromStart[static_cast<size_t>(i)] != 0, starts);
}

// The file's code entries, in table order (an entry that cannot be read has
// no bytes).
std::vector<FormCodeEntry> CodeEntries() {
    std::vector<FormCodeEntry> entries(static_cast<size_t>(g_CodeTableCount));
    for (int32_t i = 0; i < g_CodeTableCount; ++i)
        if (!Form_GetCodeEntry(i, &entries[static_cast<size_t>(i)])) entries[static_cast<size_t>(i)].m_length = 0;
    return entries;
}

// The value-stack check of every code entry, in parts side by side (the
// check reads the image and reports nothing): the first entry in table order
// whose check fails, or the entry count when none does. A child function is
// checked in the walk of its parent's bytes.
int32_t FirstStackFault(const std::vector<FormCodeEntry>& entries, const CodeGroups& groups) {
    const int32_t count = static_cast<int32_t>(entries.size());
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        if (groups.leader[static_cast<size_t>(i)] == i) total += entries[static_cast<size_t>(i)].m_length;
    uint32_t n = FormWorkers::Parts(total);
    if (n > static_cast<uint32_t>(count)) n = count > 0 ? static_cast<uint32_t>(count) : 1;
    // Parts of about equal bytes, the last one taking what is left.
    std::vector<int32_t> from(n + 1, count), firstFault(n, count);
    from[0] = 0;
    uint64_t before = 0;
    for (uint32_t p = 1, i = 0; p < n; ++p) {
        const uint64_t upTo = total * p / n;
        while (i < static_cast<uint32_t>(count) && (before < upTo || static_cast<int32_t>(i) == from[p - 1]))
        {
            if (groups.leader[i] == static_cast<int32_t>(i)) before += entries[i].m_length;
            ++i;
        }
        from[p] = static_cast<int32_t>(i);
    }
    auto check = [&](uint32_t p) {
        char message[256];
        for (int32_t i = from[p]; i < from[p + 1]; ++i) {
            if (!CheckGroupStack(entries, groups, i, message, sizeof message)) {
                firstFault[p] = i;
                return;
            }
        }
    };
    FormWorkers::Run(n, check);
    return *std::min_element(firstFault.begin(), firstFault.end());
}

}  // namespace

bool Form_CheckCodeOperands() {
    const std::vector<FormCodeEntry> entries = CodeEntries();
    const CodeGroups groups = GroupCodes(entries);
    // Codes over the same bytes share one converted form: they must agree on its length.
    for (size_t i = 0; i < entries.size(); ++i) {
        const FormCodeEntry& lead = entries[static_cast<size_t>(groups.leader[i])];
        if (groups.leader[i] != static_cast<int32_t>(i) && entries[i].m_length != lead.m_length) {
            GameFile_Error("Damaged game file: code %s shares the bytecode of %s but gives it another length",
                           entries[i].m_name, lead.m_name);
            return false;
        }
    }
    const int32_t stackFault = FirstStackFault(entries, groups);
    for (int32_t i = 0; i < g_CodeTableCount; ++i) {
        FormCodeEntry entry;
        if (!Form_GetCodeEntry(i, &entry)) continue;
        char message[256];
        // The entry's value stack, once its operands are found sound.
        auto stackSound = [&] {
            if (i != stackFault || CheckGroupStack(entries, groups, i, message, sizeof message)) return true;
            GameFile_Error("%s", message);
            return false;
        };
        if (!s_operands.valid || entry.m_parentOffset != 0 || static_cast<size_t>(i) >= s_operands.facts.size()) {
            if (!VM_CheckOperands(entry.m_bytecode, entry.m_length, entry.m_name, g_StringCount, message,
                                  sizeof message)) {
                GameFile_Error("%s", message);
                return false;
            }
            if (!stackSound()) return false;
            continue;
        }
        // A top-level code the prepare walk saw: the first fault by address
        // of the one it noted and its calls' ids as patched.
        const CodeFacts& facts = s_operands.facts[static_cast<size_t>(i)];
        const char* fault = facts.fault;
        uint32_t faultAt = facts.faultAt;
        int64_t faultValue = facts.faultValue;
        for (uint32_t c = facts.callsFrom; c < facts.callsEnd; ++c) {
            const uint32_t at = s_operands.calls[c];
            if (fault != nullptr && at > faultAt) break;
            int64_t value;
            if (const char* callFault = VM_CallFault(entry.m_bytecode, at, &value)) {
                fault = callFault;
                faultAt = at;
                faultValue = value;
                break;
            }
        }
        if (fault != nullptr) {
            VM_CheckMessage(message, sizeof message, entry.m_name, fault, faultAt, faultValue);
            GameFile_Error("%s", message);
            return false;
        }
        if (!stackSound()) return false;
    }
    return true;
}

bool Form_GetCodeEntry(int32_t index, FormCodeEntry* out) {
    if (g_pCodeOffsets == nullptr || index < 0 || index >= g_CodeTableCount) return false;
    return Form_ReadCodeEntry(U32(g_pCodeOffsets + 4 * static_cast<size_t>(index)), out);
}

bool Code_Prepare(uint8_t* body, uint32_t size, uint8_t*) {
    Form_SetCodeChunk(body, size);
    s_operands.valid = false;
    if (size < kListCountSize || !CountFits(U32(body), kListEntrySize, size - kListCountSize)) {
        GameFile_Error("Damaged game file: code count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    // The facts hold codes that lie in the chunk on the 4-byte grid, each
    // after the one before.
    uint64_t chunkStart, chunkEnd;
    Form_CodeChunkBounds(&chunkStart, &chunkEnd);
    bool mapped = g_NewCodeLayout;
    if (mapped) {
        s_operands.base = chunkStart / 4;
        s_operands.bits.assign((chunkEnd / 4 - s_operands.base) / 64 + 2, 0);
        s_operands.calls.clear();
        s_operands.starts.clear();
        s_operands.facts.assign(count, CodeFacts{0, 0, 0, 0, nullptr, kNoStarts, false});
        s_operands.flagsKept.store(true, std::memory_order_relaxed);
    }
    uint64_t previousEnd = 0;
    // Top-level entries do not share bytecode, so together they hold no more
    // than the file does.
    uint64_t walked = 0;
    auto entryOffset = [body](uint32_t i) { return U32(body + kListCountSize + 4 * i); };
    auto fits = [&](const FormCodeEntry& entry, uint64_t walkedBefore, uint64_t endBefore) {
        const uint64_t at = static_cast<uint64_t>(entry.m_bytecode - g_pGameFileBase);
        return walkedBefore + entry.m_length <= g_GameFileSize && (at & 3) == 0 && at >= chunkStart &&
               at >= endBefore && at + entry.m_length <= chunkEnd;
    };
    auto span = [](const FormCodeEntry& entry) {
        return VMCodeSpan{entry.m_bytecode, entry.m_length,
                          static_cast<uint64_t>(entry.m_bytecode - g_pGameFileBase) / 4 - s_operands.base};
    };
    // Keeps a mapped code's facts; false (reported) when its walk left the code.
    auto keep = [](uint32_t i, const FormCodeEntry& entry, const VMCodeWalk& walk, const uint32_t* calls,
                   size_t callCount, const uint64_t* starts, bool straight) {
        if (walk.end == VMCodeWalk::EndsInside) {
            GameFile_Error("Damaged game file: code %s ends inside an instruction", entry.m_name);
            return false;
        }
        if (walk.end == VMCodeWalk::RunsPast) {
            GameFile_Error("Damaged game file: code %s: instruction at %u runs past its %u bytes", entry.m_name,
                           walk.endAt, entry.m_length);
            return false;
        }
        const auto callsFrom = static_cast<uint32_t>(s_operands.calls.size());
        s_operands.calls.insert(s_operands.calls.end(), calls, calls + callCount);
        const uint64_t startsFrom = s_operands.starts.size();
        s_operands.starts.insert(s_operands.starts.end(), starts, starts + entry.m_length / 256 + 1);
        s_operands.facts[i] = {callsFrom, static_cast<uint32_t>(s_operands.calls.size()), walk.faultAt,
                               walk.faultValue, walk.fault, startsFrom, straight};
        return true;
    };
    thread_local CodeRun run;
    for (uint32_t i = 0; i < count;) {
        // The mapped top-level codes from here on, read without reporting and
        // walked in parts side by side; their facts are then kept in table
        // order. The entry that ends the run (one that does not read or does
        // not fit) goes the one-at-a-time way below, which reports as always.
        if (mapped) {
            run.Clear();
            uint32_t next = i;
            uint64_t runWalked = walked, runEnd = previousEnd;
            GameFile_MuteErrors(true);
            for (FormCodeEntry entry; next < count && Form_ReadCodeEntry(entryOffset(next), &entry); ++next) {
                if (entry.m_parentOffset != 0) continue;
                if (!fits(entry, runWalked, runEnd)) break;
                runWalked += entry.m_length;
                runEnd = static_cast<uint64_t>(entry.m_bytecode - g_pGameFileBase) + entry.m_length;
                run.Add(next, entry, span(entry));
            }
            GameFile_MuteErrors(false);
            if (next > i) {
                run.Walk(runWalked - walked, s_operands.bits.data(), g_StringCount);
                for (size_t k = 0; k < run.index.size(); ++k) {
                    const uint32_t* from = nullptr;
                    size_t callCount = 0;
                    run.CallsOf(k, &from, &callCount);
                    if (!keep(run.index[k], run.entries[k], run.walks[k], from, callCount, run.StartsOf(k),
                              run.straight[k] != 0))
                        return false;
                }
                walked = runWalked;
                previousEnd = runEnd;
                i = next;
                continue;
            }
        }
        FormCodeEntry entry;
        if (!Form_ReadCodeEntry(entryOffset(i), &entry)) return false;
        // A child function shares its parent's bytecode, which is walked once.
        if (g_NewCodeLayout && entry.m_parentOffset != 0) {
            ++i;
            continue;
        }
        if (!fits(entry, walked, previousEnd)) mapped = false;
        walked += entry.m_length;
        if (walked > g_GameFileSize) {
            GameFile_Error("Damaged game file: the bytecode of the code entries adds up to more than the file");
            return false;
        }
        previousEnd = static_cast<uint64_t>(entry.m_bytecode - g_pGameFileBase) + entry.m_length;
        // Here the codes are no longer mapped (a mapped one joins the run
        // above): each is only walked for its bounds.
        if (!WalkBytecode(entry, !g_NewCodeLayout)) return false;
        ++i;
    }
    s_operands.valid = mapped;
    return true;
}

void Code_ForgetOperandMap() { s_operands.valid = false; }

// ---------------------------------------------------------------------------
// Variables

bool VARI_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    if (size < Vari::kMinBodySize) {
        Variable_InitTables(0, 0);
        return false;
    }
    g_VariGlobalCount = 0;
    g_VariInstanceCount = 0;
    g_VariMaxLocals = 0;
    if (!g_NewCodeLayout) {
        VARI_LoadOld(body, size, fileBase);
        return true;
    }
    const uint32_t entries = (size - Vari::HeaderSize) / Vari::EntrySize;
    const int32_t globals = I32(body + Vari::GlobalCount);
    int32_t instances = I32(body + Vari::InstanceCount);
    const int32_t locals = I32(body + Vari::MaxLocals);
    if (instances == 0) instances = 2;
    if (globals < 0 || static_cast<uint32_t>(globals) > entries || instances < 0 ||
        static_cast<uint32_t>(instances) > (entries > 2 ? entries : 2) || locals < 0 || locals > kMaxLocals) {
        GameFile_Error("Damaged game file: variable counts (%d globals, %d instance, %d locals) do not fit the %u "
                       "entries of the variable chunk",
                       globals, instances, locals, entries);
        return false;
    }
    g_VariGlobalCount = globals;
    g_VariInstanceCount = instances;
    g_VariMaxLocals = locals;
    g_VMLocalsCount = locals ? locals : 2;
    Variable_InitTables(globals, static_cast<int32_t>((size + 7) / Vari::EntrySize));
    StartReferenceBudget();
    StartChains();

    const uint8_t* const table = body + Vari::HeaderSize;
    auto entryAt = [table](uint32_t i) { return table + Vari::EntrySize * i; };
    auto chainOf = [&](uint32_t i, ChainStart* chain) {
        if (i >= entries || U32(entryAt(i) + Vari::EntryName) == 0) return false;
        *chain = {U32(entryAt(i) + Vari::EntryFirstOccurrence), U32(entryAt(i) + Vari::EntryOccurrences)};
        return true;
    };
    const int64_t start = static_cast<int64_t>(Chains().start), end = static_cast<int64_t>(Chains().end);
    auto place = [start, end](int64_t occurrence, int64_t* word) {
        if (occurrence < start || occurrence + Vari::ArgumentWord + 4 > end) return false;
        *word = occurrence + Vari::ArgumentWord;
        return true;
    };
    auto step = [place](int64_t occurrence, int64_t* word, int64_t* next) {
        if (!place(occurrence, word)) return false;
        *next = occurrence + LowSigned(U32(g_pGameFileBase + *word), Vari::DistanceBits);
        return true;
    };
    auto slotOf = [&](uint32_t i, const char** name, int32_t* slot) {
        bool ok = true;
        *name = GameFile_Text(U32(entryAt(i) + Vari::EntryName), "variable name", &ok);
        if (!ok) return false;
        *slot = FindVariableSlot(*name);
        if (*slot < 0) {
            GameFile_Error("Error on load\nUnable to find variable %s\n", *name);
            return false;
        }
        return true;
    };
    uint32_t named = 0;
    while (named < entries && U32(entryAt(named) + Vari::EntryName) != 0) ++named;
    bool ok = true;
    if (PatchChainsInParts(
            named,
            [&](uint32_t i, ChainStart* chain, uint32_t* name) {
                chainOf(i, chain);
                *name = U32(entryAt(i) + Vari::EntryName);
            },
            place, step,
            [&](uint32_t i, uint32_t* value) {
                const char* name;
                int32_t slot;
                if (!slotOf(i, &name, &slot)) return false;
                *value = static_cast<uint32_t>(slot);
                return true;
            },
            [](uint8_t* argument, uint32_t slot) {
                FormView::PutU32(argument, (U32(argument) & Bytecode::VariableKeepMask) |
                                               (slot & Bytecode::VariableSlotMask));
            },
            false, false, &ok))
        return ok;
    ClearChainsSeen();
    ChainStart chains[kChainLanes];
    for (uint32_t i = 0; chainOf(i, chains);) {
        const uint32_t n = GatherChains(i, chainOf, chains);
        const uint32_t whole = n > 0 ? WalkChains(chains, n, step) : 0;
        const ChainWalk& walked = Chains();
        for (uint32_t j = 0; j < whole; ++j) {
            const char* name;
            int32_t slot;
            if (!slotOf(i + j, &name, &slot) || !OccurrencesFit(chains[j].count, name)) return false;
            for (uint32_t k = walked.from[j]; k < walked.from[j + 1]; ++k) {
                uint8_t* argument = g_pGameFileBase + walked.positions[k];
                NoteCodeWrite(walked.positions[k]);
                FormView::PutU32(argument, (U32(argument) & Bytecode::VariableKeepMask) |
                                               (static_cast<uint32_t>(slot) & Bytecode::VariableSlotMask));
            }
        }
        i += whole;
        if (whole == n && n > 0) continue;
        // The entry that ended the group, on its own.
        const char* name;
        int32_t slot;
        if (!slotOf(i, &name, &slot) ||
            !PatchVariable(name, slot, U32(entryAt(i) + Vari::EntryOccurrences),
                           U32(entryAt(i) + Vari::EntryFirstOccurrence), Vari::DistanceBits))
            return false;
        ++i;
    }
    return true;
}

bool VARI_LoadOld(uint8_t* body, uint32_t size, uint8_t*) {
    if (size % Vari::OldEntrySize != 0) {
        GameFile_Error("Damaged game file: variable chunk of %u bytes does not hold whole entries", size);
        return false;
    }
    StartReferenceBudget();
    for (uint32_t at = 0; at < size; at += Vari::OldEntrySize) {
        const uint8_t* entry = body + at;
        bool ok = true;
        const char* name = EntryName(U32(entry + Vari::OldEntryName), "variable entry", &ok);
        if (!ok) return false;
        const int32_t slot = Variable_RegisterName(name);
        if (slot < 0) {
            GameFile_Error("Error on load\nUnable to find variable %s\n", name);
            return false;
        }
        if (!PatchVariable(name, slot, U32(entry + Vari::OldEntryOccurrences),
                           U32(entry + Vari::OldEntryFirstOccurrence), Vari::OldDistanceBits))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Functions

namespace {
bool FunctionOf(const uint8_t* entry, const char** name, int* id) {
    bool ok = true;
    *name = EntryName(U32(entry + Func::EntryName), "function entry", &ok);
    if (!ok) return false;
    if (!FindFunctionId(*name, id)) {
        GameFile_Error("Error on load\nUnable to find function %s\n", *name);
        return false;
    }
    return true;
}

bool LoadFunctionEntry(const uint8_t* entry, bool current) {
    const char* name;
    int id;
    return FunctionOf(entry, &name, &id) &&
           PatchFunction(name, id, U32(entry + Func::EntryOccurrences), U32(entry + Func::EntryFirstOccurrence),
                         current);
}
}  // namespace

bool FUNC_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    if (!g_NewCodeLayout) {
        FUNC_LoadOld(body, size, fileBase);
        return true;
    }
    if (size < kListCountSize || !CountFits(U32(body), Func::EntrySize, size - kListCountSize)) {
        GameFile_Error("Damaged game file: function count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    const uint8_t* entries = body + kListCountSize;
    StartReferenceBudget();
    StartChains();
    auto entryAt = [entries](uint32_t i) { return entries + Func::EntrySize * i; };
    auto chainOf = [&](uint32_t i, ChainStart* chain) {
        if (i >= count) return false;
        *chain = {U32(entryAt(i) + Func::EntryFirstOccurrence), U32(entryAt(i) + Func::EntryOccurrences)};
        return true;
    };
    // The occurrence is the argument word, after its instruction word.
    const int64_t start = static_cast<int64_t>(Chains().start), end = static_cast<int64_t>(Chains().end);
    auto place = [start, end](int64_t occurrence, int64_t* word) {
        if (occurrence - 4 < start || occurrence + 4 > end) return false;
        *word = occurrence;
        return true;
    };
    auto step = [place](int64_t occurrence, int64_t* word, int64_t* next) {
        if (!place(occurrence, word)) return false;
        *next = occurrence + I32(g_pGameFileBase + occurrence);
        return true;
    };
    bool ok = true;
    const bool inParts = PatchChainsInParts(
        count,
        [&](uint32_t i, ChainStart* chain, uint32_t* name) {
            chainOf(i, chain);
            *name = U32(entryAt(i) + Func::EntryName);
        },
        place, step,
        [&](uint32_t i, uint32_t* value) {
            const char* name;
            int id;
            if (!FunctionOf(entryAt(i), &name, &id)) return false;
            *value = static_cast<uint32_t>(id);
            return true;
        },
        [](uint8_t* argument, uint32_t id) {
            uint32_t value = id;
            if (FormView::I16(argument - 4) == Bytecode::kFunctionRefMarker) value |= Bytecode::FunctionRefFlag;
            NoteFunctionWrite(U32(argument), value);
            FormView::PutU32(argument, value);
        },
        true, true, &ok);
    if (inParts && !ok) return false;
    if (!inParts) ClearChainsSeen();
    ChainStart chains[kChainLanes];
    for (uint32_t i = 0; !inParts && i < count;) {
        const uint32_t n = GatherChains(i, chainOf, chains);
        const uint32_t whole = n > 0 ? WalkChains(chains, n, step) : 0;
        const ChainWalk& walked = Chains();
        for (uint32_t j = 0; j < whole; ++j) {
            const char* name;
            int id;
            if (!FunctionOf(entryAt(i + j), &name, &id) || !OccurrencesFit(chains[j].count, name)) return false;
            for (uint32_t k = walked.from[j]; k < walked.from[j + 1]; ++k) {
                uint8_t* argument = g_pGameFileBase + walked.positions[k];
                NoteCodeWrite(walked.positions[k]);
                uint32_t value = static_cast<uint32_t>(id);
                if (FormView::I16(argument - 4) == Bytecode::kFunctionRefMarker) value |= Bytecode::FunctionRefFlag;
                NoteFunctionWrite(U32(argument), value);
                FormView::PutU32(argument, value);
            }
        }
        i += whole;
        if (whole == n && n > 0) continue;
        // The entry that ended the group, on its own.
        if (!LoadFunctionEntry(entryAt(i), true)) return false;
        ++i;
    }
    const uint8_t* locals = entries + static_cast<size_t>(Func::EntrySize) * count;
    if (locals < body + size &&
        !CodeLocals_Load(locals, body + size, g_pGameFileBase, g_pGameFileEnd)) {
        GameFile_Error("Damaged game file: the code locals table of the function chunk does not fit the file");
        return false;
    }
    return true;
}

bool FUNC_LoadOld(uint8_t* body, uint32_t size, uint8_t*) {
    if (size % Func::EntrySize != 0) {
        GameFile_Error("Damaged game file: function chunk of %u bytes does not hold whole entries", size);
        return false;
    }
    StartReferenceBudget();
    for (uint32_t at = 0; at < size; at += Func::EntrySize)
        if (!LoadFunctionEntry(body + at, false)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// The compiled game

CompiledGameDescriptor* g_pCompiledGame = nullptr;

void CompiledGame_BindGlobals() {
    CompiledGameDescriptor* game = g_pCompiledGame;
    if (game == nullptr) return;
    if (g_pGlobal == nullptr && game->m_globalCount > 0) g_VariGlobalCount = game->m_globalCount;
    if (game->m_userCount >= 1) g_VariInstanceCount = game->m_userCount;
    // Bytecode beside the compiled game: its variable chunk made the tables,
    // and the compiled names take the slots its names have.
    if (g_CodeTableCount == 0 || !Variable_NameMapExists()) {
        Variable_InitTables(g_VariGlobalCount, g_VariInstanceCount);
        GC_ForgetPrototypes();  // keyed by the slots of the tables just replaced
    }
    if (game->m_variables == nullptr) return;
    for (int32_t i = 0; i < g_VariGlobalCount && game->m_variables[i] != nullptr; ++i) {
        CompiledVariable* variable = game->m_variables[i];
        variable->m_slot = FindVariableSlot(variable->m_name);
        Variable_BoundNames().Append(variable->m_name);
    }
}

void CompiledGame_Bind() {
    CompiledGameDescriptor* game = g_pCompiledGame;
    if (game == nullptr) return;
    const int32_t users = game->m_userCount > 0 ? game->m_userCount : 0;
    Variable_OldFormatNames().Reset(users, users);

    for (CompiledVariable** record = game->m_variables; record != nullptr && *record != nullptr; ++record) {
        CompiledVariable* variable = *record;
        if (variable->m_slot < VARIABLE_SLOT_USER) {
            variable->m_slot = Variable_RegisterName(variable->m_name);
        } else {
            const int32_t index = variable->m_slot - VARIABLE_SLOT_USER;
            Variable_OldFormatNames().SetAt(index, variable->m_name);
            Variable_UserNames().SetAt(index, variable->m_name);
            Variable_AddToMap(variable->m_name, variable->m_slot);
        }
    }
    for (CompiledFunctionName** record = game->m_functionNames; record != nullptr && *record != nullptr; ++record) {
        int id;
        FindFunctionId((*record)->m_name, &id);
        (*record)->m_id = id;
    }
    // Every function found binds its cell, built-in index 0 included.
    for (int32_t i = 0; i < game->m_codeCount; ++i) {
        CompiledFunctionEntry& entry = game->m_functions[i];
        int id;
        if (entry.m_idCell != nullptr && FindFunctionId(entry.m_name, &id)) entry.m_idCell->m_id = id;
    }
}

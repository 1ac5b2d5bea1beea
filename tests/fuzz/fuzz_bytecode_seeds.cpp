// Writes the bytecode fuzz target's seed corpus: assembled code entries for
// each family of instructions (arithmetic and comparisons, loops, texts,
// variables of every target, arrays, with blocks, try blocks, calls between
// the entries, built-ins and values, dup and the rotation, the dynamic
// modes), and the damaged codes the load check refuses.
#include "FuzzBytecode.h"
#include "FuzzSupport.h"
#include "Pack_Assembler.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One corpus file: name becomes its file name, and entries holds one text per code entry, in
// order. The target starts only the first entry, so a later one runs only when a call reaches it,
// though it still goes through the loader.
struct Seed {
    const char* name;
    std::vector<std::string> entries;  // assembled text, lines separated by "|"
};

// A name with a colon marks a label, which branches and "@name" operands refer to. The loops are
// kept short because the target bounds the jumps of a run: compare_loop counts i from 0, leaves at
// "done" once i is no longer below 10, and returns 10. In damaged_join the taken branch reaches
// "l" with an empty stack while the other path arrives with the 2 still on it, so the two depths
// disagree.
const Seed kSeeds[] = {
    {"arithmetic", {"push.d 7|push.d 2|mul.d.d|push.i 3|conv.i.d|sub.d.d|push.v arg.argument0|add.v.d|"
                    "push.i 5|push.i 3|rem.i.i|conv.i.v|add.v.v|push.l 9|push.i 2|shl.i.l|conv.l.v|xor.v.v|ret.v"}},
    {"compare_loop", {"push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 10|set.d.v lt|bf done|push.v local.i|"
                      "push.d 1|add.d.v|pop.v.v local.i|b top|done:|push.v local.i|ret.v"}},
    {"texts", {"push.s \"5\"|push.i 2|sub.i.s|push.s \"a\"|push.s \"x\"|add.s.s|conv.s.v|push.v arg.argument1|add.v.v|"
               "call.i string_length 1|add.v.d|neg.v|push.s \"0x10\"|neg.s|add.v.v|ret.v"}},
    {"variables", {"call.i @@NewObject@@ 0|pop.v.v local.s|push.d 4|pop.v.d self.hp|push.v self.hp|pop.v.v local.k|"
                   "push.d 1|pop.v.d global.total|push.d 2|push.v local.s|pop.v.d stack.total|push.v local.s|"
                   "push.v stack.total|push.v local.k|add.v.v|popz.v|push.d 3|push.s \"m\"|conv.s.v|push.v local.s|"
                   "pop.v.d key.x|push.s \"m\"|conv.s.v|push.v local.s|push.v key.x|pop.v.~ local.never|popz.v|"
                   "ret.v"}},
    {"arrays", {"push.d 5|push.i 2|pop.v.d local.e[]|push.v local.e|push.i 0|pushac|push.i 1|pushaf|popz.v|"
                "push.d 1|conv.d.v|push.v local.e|push.i 3|popaf|push.i 1|chkindex|popz.i|push.v local.e|isnullish|"
                "popz.i|call.i array_length 1|ret.v"}},
    {"with_blocks", {"push.i -3|conv.i.v|pushenv e1|b1:|popenv b1|e1:|push.i -4|conv.i.v|pushenv p2|b2:|push.d 1|"
                     "popz.d|p2:|popenv b2|call.i @@NewObject@@ 0|pushenv e3 object|b3:|push.d 7|pop.v.d self.k|"
                     "popenv b3|e3:|push.v arg.argument0|push.i -9|conv.i.v|pushenv e4|b4:|popenv leave|e4:|exit.i",
                     "push.i -1|conv.i.v|pushenv e|b:|push.d 1|pop.v.d self.hp|popenv b|e:|exit.i"}},
    {"try_blocks", {"push.i -1|conv.i.v|push.i @c|conv.i.v|call.i @@try_hook@@ 2|popz.v|push.s \"x\"|conv.s.v|"
                    "call.i @@throw@@ 1|popz.v|call.i @@try_unhook@@ 0|popz.v|b after|c:|pop.v.v local.e|"
                    "call.i @@finish_catch@@ 0|popz.v|after:|push.i -1|conv.i.v|push.i @d|conv.i.v|"
                    "call.i @@try_hook@@ 2|popz.v|push.i 1|push.i 0|div.i.i|popz.i|call.i @@try_unhook@@ 0|popz.v|"
                    "b a2|d:|popz.v|a2:|push.v local.e|ret.v"}},
    {"calls", {"push.d 2|conv.d.v|call.i 100001 1|push.d 4|conv.d.v|push.i 100001|conv.i.v|call.i 499999 2|add.v.v|"
               "push.d 5|conv.d.v|push.i 100002|conv.i.v|call.i script_execute 2|add.v.v|push.i 100001|conv.i.v|"
               "call.i is_callable 1|add.v.v|ret.v",
               ".args 1|push.v arg.argument0|push.v arg.argument0|mul.v.v|ret.v",
               ".args 1|push.v arg.argument0|push.d 1|sub.d.v|pop.v.v local.i|push.v local.i|push.d 0|set.d.v gt|"
               "bf out|push.v local.i|call.i 100002 1|popz.v|out:|push.v local.i|ret.v"}},
    {"values", {"push.d 1|conv.d.v|push.v arg.argument1|push.i 100001|conv.i.v|callv.v 1|push.v arg.argument0|"
                "push.v arg.argument1|callv.v 0|popz.v|push.v self.hp|push.i 100001|conv.i.v|"
                "call.i method 2|pop.v.v local.k|push.d 6|conv.d.v|push.v arg.argument0|push.v local.k|callv.v 1|"
                "ret.v",
                ".args 1|push.v arg.argument0|ret.v"}},
    {"dup_rotation", {"push.i 7|push.i 5|dup.i 1|sub.i.i|pop.e.i 1 0|popz.i|push.v arg.argument0|dup.v 0|"
                      "push.v arg.argument1|dup.v 1 1|popz.v|popz.v|push.s \"5\"|dup.s 0|add.s.s|conv.s.v|add.v.v|"
                      "ret.v"}},
    {"dynamic", {"push.v arg.argument0|push.v arg.argument1|add.v.v 1|push.v arg.argument0|neg.v 1|sub.v.v 1|"
                 "push.v arg.argument1|conv.v.b 1|popz.i|push.v arg.argument0|push.v arg.argument1|set.v.v seq|"
                 "popz.i|ret.v"}},
    // Refused by the load check.
    {"damaged_dup", {"dup.v 32767|exit.i"}},
    {"damaged_swap", {"push.d 1|conv.d.v|dup.v 1100|dup.v 2047 15|exit.i"}},
    {"damaged_join", {"push.i 1|bf l|push.i 2|l:|exit.i"}},
};

}  // namespace

// Returns 0 when each seed was assembled and written, 1 when any of them failed, or the status
// SeedFolder set when it gives no folder. A failure doesn't stop the loop, so one run reports the
// trouble of all the seeds.
int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "bytecode", &status);
    if (dir.empty()) return status;
    bool ok = true;
    for (const Seed& seed : kSeeds) {
        // A fresh game for each seed, so that no entry or string of one seed carries over into the
        // next. The entries of one seed share it, which lets them call each other.
        Pack::Game game;
        game.strings = fuzz::BytecodeStrings();
        for (size_t k = 0; k < seed.entries.size(); ++k) {
            std::string text = seed.entries[k];
            // Works on a copy, as the table is const. Each bar becomes a line end, even inside a
            // quoted string, so no text in the table can use a bar for itself.
            for (char& c : text)
                if (c == '|') c = '\n';
            int32_t index = -1;
            std::string error;
            // Entries are named by position: s0, s1 and so on. The damaged seeds have to assemble
            // here like the others, since their refusal is the loader's part when the target runs;
            // an assembler error on one would make this tool return 1.
            if (!Pack::Assemble(text, "s" + std::to_string(k), &game, &index, &error)) {
                std::fprintf(stderr, "fuzz_bytecode_seeds: %s: %s\n", seed.name, error.c_str());
                ok = false;
            }
        }
        // Packs the assembled game into the byte form that the target's BytecodeGame turns back
        // into a game. This also happens after an entry failed to assemble, so a file may be
        // written although the run ends with 1.
        const std::vector<uint8_t> input = fuzz::BytecodeInput(game);
        // The write comes before "&& ok" so that it still happens after an earlier failure; the
        // other order would skip the remaining seeds.
        ok = fuzz::WriteSeed(dir, seed.name, input.data(), input.size()) && ok;
    }
    return ok ? 0 : 1;
}

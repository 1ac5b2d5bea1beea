// zentrik_probe_pack: writes the game data file of one probe game (the
// probes compiled into this program, as into zentrik_probes that runs them),
// of the gallery (the game's content with a room of its own) or of the game
// with the test-only screens, for the end-to-end tests. Before writing,
// every event the probes register must belong to an object of some probe,
// once.
#include "Probe_Content.h"

#include "Game_Content.h"
#include "Pack_Content.h"
#include "Pack_Files.h"
#include "Pack_Game.h"

#include "MemoryManager.h"
#include "Run/Run_PlatformReport.h"
#include "Runner/Runner_FormCompiled.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

namespace {

// Turns a command line into one choice of content, builds that content into a Pack::Game and
// writes it to a file. main parses every argument first, insists on exactly one choice, then sets
// up platform reporting and the memory manager before it calls Write. Write puts in the compiled
// game's description, runs CheckEvents, adds the chosen content and writes the result, stopping at
// the first step that fails. The kProbes table drives option matching, the help text and the event
// check alike. The exit code is 0 for success or help, 1 when building or writing fails and 2 for
// a bad command line.
struct Probe {
    const char* option;
    void (*add)(Pack::Game* game);
    const char* help;
};

// A probe that registers events needs a row here, since CheckEvents takes its known objects from
// this table and rejects an event whose object no row adds. The add functions return nothing,
// unlike the gallery and tween ones, which report failure through an error text.
const Probe kProbes[] = {
    {"--input-probe", Probe_AddInput, "the input probe (reports the input it sees)"},
    {"--extension-probe", Probe_AddExtension, "the extension probe, with its extensions"},
    {"--draw-probe", Probe_AddDraw, "the drawing probe (exercises the room draw)"},
    {"--fx-probe", Probe_AddFx, "the layer-effects probe (filters and a logging effect)"},
    {"--text-probe", Probe_AddText, "the text probe (reports each text's layout box)"},
    {"--scene-probe", Probe_AddScene, "the scene probe (draws a known scene)"},
    {"--sequence-probe", Probe_AddSequence, "the sprite-sequence probe (a sprite played by its sequence)"},
    {"--collision-probe", Probe_AddCollision, "the collision probe (logs the collision events)"},
    {"--physics-probe", Probe_AddPhysics, "the physics probe (logs bodies and their contacts)"},
    {"--liquid-probe", Probe_AddLiquid, "the liquid probe (pours, deletes, exports and draws particles)"},
    {"--other-probe", Probe_AddOther, "the Other-events probe (logs leaving the room and views)"},
    {"--network-probe", Probe_AddNetwork, "the network probe (logs its network events)"},
    {"--particle-probe", Probe_AddParticles, "the particle probe (systems, emitters, effects)"},
    {"--rollback-sync-probe", Probe_AddRollbackSync, "the rollback probe as a three-player sync test"},
    {"--rollback-leak-probe", Probe_AddRollbackLeak, "the rollback sync test fed by an unmanaged counter"},
    {"--rollback-edge-probe", Probe_AddRollbackEdge, "the rollback probe's single-player games"},
    {"--debug-probe", Probe_AddDebug, "the debug probe (two stereo tones, one paused)"},
    {"--skeleton-probe", Probe_AddSkeleton, "the skeleton probe (posed, turned and coloured figures)"},
};

void PrintHelp() {
    std::printf(
        "Usage: zentrik_probe_pack PROBE|--gallery|--game [--window WxH] [-o FILE]\n"
        "Writes the game data file of one probe game (one room holding the probe) for the\n"
        "end-to-end tests, which run it with zentrik_probes.\n\n"
        "Probes:\n");
    // Printed from the table, so a new row shows up in the help by itself; the choices below are
    // not in the table and have to be kept in step with main by hand.
    for (const Probe& probe : kProbes) std::printf("  %-19s %s\n", probe.option, probe.help);
    std::printf(
        "  --gallery           the gallery: the game's whole content with a room first in its\n"
        "                      order that shows the game's art and plays its music\n"
        "  --tween-blade       the game's content with a room first in its order where a\n"
        "                      tween moves a saw blade\n"
        "  --tween-blend       the same, with tweens blending and scaling a saw blade that a\n"
        "                      path setter moves\n"
        "  --tween-patrol      the same, with four saw blades that patrol, loop, bounce and\n"
        "                      wait out a delay\n"
        "  --tween-ease        the same, with a saw blade sliding in on an overshooting ease,\n"
        "                      and a fourth animation curve\n"
        "  --tween-ease-plain  the same, the game's three named curves renamed\n"
        "  --tween-dotween     the ease blade sliding in through DoTween over one second\n"
        "  --game              the game's content as zentrik-pack writes it, with the\n"
        "                      test-only screens this program carries (ZENTRIK_START_STATE\n"
        "                      WidgetsFixtureState or LayoutFixtureState)\n"
        "\nOptions:\n"
        "  -o, --output FILE   write the game data file to FILE (default: game.ios)\n"
        "  --window WxH        with --game: the game for another window size\n"
        "  --help              show this text and exit\n");
}

// Every registered event belongs to an object of some probe and is
// registered once; false with a message naming the event.
bool CheckEvents(std::string* error) {
    // Names are gathered from every probe, not just the chosen one, because the registered events
    // are those of all the probes compiled in.
    std::set<std::string> objects;
    for (const Probe& probe : kProbes) {
        // A scratch game for each probe: just its object names are kept, and the game being
        // written is not touched.
        Pack::Game game;
        probe.add(&game);
        for (const Pack::Object& object : game.objects) objects.insert(object.name);
    }
    // An event is identified by object, type and subtype together, so one object may have several
    // events of the same type as long as their subtypes differ.
    std::set<std::tuple<std::string, int32_t, int32_t>> seen;
    for (const Pack::ContentEvent& event : Pack::RegisteredEvents("probe")) {
        if (!objects.count(event.object)) {
            *error = "event " + event.codeName + " is registered for object " + event.object + ", which no probe has";
            return false;
        }
        // emplace answers false in second when the same triple is already in the set, which is how
        // a duplicate shows.
        if (!seen.emplace(event.object, event.type, event.subtype).second) {
            *error = "event " + event.codeName + " is defined twice";
            return false;
        }
    }
    return true;
}

// The game's own content, for a window of its own size unless given one.
bool AddWholeGame(int32_t windowWidth, int32_t windowHeight, Pack::Game* game, std::string* error) {
    Pack::Content content = Game_Content();
    // A width of 0 is main's starting value and means that no --window was given, so the content
    // keeps its own size.
    if (windowWidth > 0) Game_SetWindow(&content, windowWidth, windowHeight);
    return Game_AddContentOf(content, game, error);
}

// Writes the probe's game, or the gallery when probe is null.
// tweenEase: 0 none, 1 with the game's named curves, 2 with them renamed.
// window: the whole game's window (0 by 0 without --window), when wholeGame.
int Write(const char* path, const Probe* probe, bool tweenBlade, bool tweenBlend, bool tweenPatrol, int tweenEase,
          bool wholeGame, const int32_t (&window)[2]) {
    // Static, so the descriptor starts zeroed and stays in place for the rest of the run, whatever
    // keeps a pointer to it.
    static CompiledGameDescriptor descriptor{};
    Pack::Game game;
    Pack::AddCompiledGame(*CompiledGame_Describe(&descriptor), &game);
    std::string error;
    // Checked for every choice, the gallery and the whole game included, and before the output
    // file is written.
    if (!CheckEvents(&error)) {
        std::fprintf(stderr, "zentrik_probe_pack: %s\n", error.c_str());
        return 1;
    }
    // The order of these branches does not matter as long as main lets exactly one choice through;
    // with two set, the earlier branch would win silently.
    if (probe != nullptr) {
        probe->add(&game);
    } else if (wholeGame) {
        if (!AddWholeGame(window[0], window[1], &game, &error)) {
            std::fprintf(stderr, "zentrik_probe_pack: the game's content: %s\n", error.c_str());
            return 1;
        }
    } else if (tweenPatrol) {
        if (!Probe_AddTweenPatrol(&game, &error)) {
            std::fprintf(stderr, "zentrik_probe_pack: the patrol blades: %s\n", error.c_str());
            return 1;
        }
    } else if (tweenEase != 0) {
        // The value 3 is the DoTween form. So 1 gives named curves in rm_tween_ease, 2 gives
        // renamed curves in the same room, and 3 gives named curves in rm_tween_dotween.
        if (!Probe_AddTweenEase(&game, tweenEase != 2, &error, tweenEase == 3 ? "rm_tween_dotween" : "rm_tween_ease")) {
            std::fprintf(stderr, "zentrik_probe_pack: the ease blade: %s\n", error.c_str());
            return 1;
        }
    } else if (tweenBlend) {
        if (!Probe_AddTweenBlend(&game, &error)) {
            std::fprintf(stderr, "zentrik_probe_pack: the blend blade: %s\n", error.c_str());
            return 1;
        }
    } else if (tweenBlade) {
        if (!Probe_AddTweenBlade(&game, &error)) {
            std::fprintf(stderr, "zentrik_probe_pack: the tween blade: %s\n", error.c_str());
            return 1;
        }
    } else if (!Probe_AddGallery(&game, &error)) {
        // The gallery has no parameter of its own: it is what remains when no other choice is set,
        // which holds because main has already refused a command line without a choice.
        std::fprintf(stderr, "zentrik_probe_pack: the gallery: %s\n", error.c_str());
        return 1;
    }
    if (!Pack::WriteGameFiles(game, path, &error)) {
        std::fprintf(stderr, "zentrik_probe_pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Arguments are handled from left to right, so a bad option ends the run with 2 even if --help
// follows it, while --help ends it with 0 whatever comes later.
int main(int argc, char** argv) {
    const char* output = "game.ios";
    const Probe* chosen = nullptr;
    bool gallery = false;
    bool tweenBlade = false;
    bool tweenBlend = false;
    bool tweenPatrol = false;
    int tweenEase = 0;
    bool wholeGame = false;
    // Zeros stand for "no --window" both in the check after the loop and in AddWholeGame.
    int32_t window[2] = {0, 0};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            PrintHelp();
            return 0;
        }
        const Probe* named = nullptr;
        for (const Probe& probe : kProbes)
            if (std::strcmp(arg, probe.option) == 0) named = &probe;
        if (named != nullptr) {
            chosen = named;
        } else if (std::strcmp(arg, "--gallery") == 0) {
            gallery = true;
        } else if (std::strcmp(arg, "--tween-blade") == 0) {
            tweenBlade = true;
        } else if (std::strcmp(arg, "--tween-blend") == 0) {
            tweenBlend = true;
        } else if (std::strcmp(arg, "--tween-patrol") == 0) {
            tweenPatrol = true;
        } else if (std::strcmp(arg, "--tween-ease") == 0 || std::strcmp(arg, "--tween-ease-plain") == 0) {
            // Both spellings share one branch; the second strcmp tells them apart, giving 1 for
            // --tween-ease and 2 for --tween-ease-plain.
            tweenEase = std::strcmp(arg, "--tween-ease") == 0 ? 1 : 2;
        } else if (std::strcmp(arg, "--tween-dotween") == 0) {
            tweenEase = 3;
        } else if (std::strcmp(arg, "--game") == 0) {
            wholeGame = true;
        } else if (std::strcmp(arg, "--window") == 0) {
            // The bound is tested first, so a trailing --window is refused without reading past
            // the arguments; ++i then consumes the size so that the loop does not take it for an
            // option.
            if (i + 1 >= argc || !Game_ParseWindow(argv[++i], &window[0], &window[1])) {
                std::fprintf(stderr, "zentrik_probe_pack: --window takes WIDTHxHEIGHT, each from 1 to 8192\n");
                return 2;
            }
        } else if ((std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--output") == 0) && i + 1 < argc) {
            output = argv[++i];
        } else {
            // Also reached by -o or --output as the last argument, because that branch requires a
            // following file name.
            std::fprintf(stderr, "zentrik_probe_pack: unknown option %s (see --help)\n", arg);
            return 2;
        }
    }
    // Each term counts as 0 or 1, so the sum is the number of kinds of choice made: no choice
    // gives 0, --gallery with --game gives 2, and both are refused.
    if ((chosen != nullptr) + gallery + tweenBlade + tweenBlend + tweenPatrol + (tweenEase != 0) + wholeGame != 1) {
        std::fprintf(stderr, "zentrik_probe_pack: name one probe, the gallery or the game (see --help)\n");
        return 2;
    }
    // Checked after the loop, so --window may stand before or after --game.
    if (window[0] > 0 && !wholeGame) {
        std::fprintf(stderr, "zentrik_probe_pack: --window goes with --game\n");
        return 2;
    }
    // Done once the command line is accepted and before Write builds any content; the help and
    // usage-error paths return without this setup.
    Runner_InstallPlatformReporting();
    MemoryManager::Init();
    return Write(output, chosen, tweenBlade, tweenBlend, tweenPatrol, tweenEase, wholeGame, window);
}

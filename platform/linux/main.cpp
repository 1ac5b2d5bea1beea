// The zentrik executable: the runtime with the compiled game linked in. Its
// arguments are the runner's command line.
#include "Platform_Shell.h"

#include <cstdio>
#include <cstring>

namespace {
// Nothing here parses the options it lists: apart from --help, which main compares itself, the
// arguments go on to Shell_Main. Editing this text therefore changes no behaviour, and an option
// added or renamed elsewhere needs its line changed here by hand.
void PrintHelp() {
    // The adjacent literals join into one string with nothing between them, so each line needs its
    // own \n: without the one after "run without sound", the -record entry would follow on the
    // same line. The joined string is also printf's format, passed with no further arguments, so a
    // literal percent sign added to the text must be written as %%.
    std::printf(
        "Usage: zentrik [options]\n"
        "Runs the Zentrik game from its bundle folder (games/game.ios beside the program).\n\n"
        "Options:\n"
        "  -game FILE        run the game data file FILE\n"
        "  -headless         run without a window (also when no display is available)\n"
        "  -exit FILE        run one frame, then start again with FILE\n"
        "  -noaudio          run without sound\n"
        "  -record FILE      record the input to FILE\n"
        "  -playback FILE    play the input back from FILE\n"
        "  -debug            debug output, and the developer console, which the backquote\n"
        "                    opens (before -game, when -game is given)\n"
        "  -trace            script call tracing\n"
        "  -debugger PORT    open the debugger link on 127.0.0.1:PORT (0: a free port); the\n"
        "                    port and a per-run token are printed once on standard output as\n"
        "                    \"Debugger listening on 127.0.0.1:PORT token HEX\"; after the login\n"
        "                    exchange the debugger's first packet must be command 0x544F4B4E\n"
        "                    (\"TOKN\") carrying that token as text, or it is refused; every\n"
        "                    debugger packet is at least 44 bytes (zero-padded)\n"
        "  --help            show this text and exit\n"
        "In a window, F11 or Alt+Enter toggles full screen.\n"
        "Other arguments reach the game's scripts as parameters.\n\n"
        "Environment (tests and tools):\n"
        "  ZENTRIK_SAVE_DIR     the save area\n"
        "  ZENTRIK_FIXED_CLOCK  a clock that advances one frame per frame, unpaced\n"
        "  ZENTRIK_UNPACED      run frames back to back\n"
        "  ZENTRIK_MAX_FRAMES   end the game after this many frames\n"
        "  ZENTRIK_DATE         the date-time the calendar starts from, e.g. 2024-12-31T23:59:30\n"
        "                       (a local time of TZ unless it ends in Z or +HH:MM); it then\n"
        "                       advances with the engine's clock\n"
        "  ZENTRIK_NETWORK      connected or none: the network answer, without asking the\n"
        "                       machine; 1: whether the machine has a default route; unset: none\n"
        "  ZENTRIK_CAPTURE_DIR  write presented frames as PNG files into this folder\n"
        "  ZENTRIK_CAPTURE_FRAMES  which engine frames to capture, e.g. 1,5,10-12\n"
        "  ZENTRIK_AUDIO_DEVICE sdl, null (mixes in real time and discards) or\n"
        "                       file:PATH[,rate[,channels]] (mixes as fast as asked into a float\n"
        "                       WAV at PATH); unset: SDL in a window, null headless\n"
        "  ZENTRIK_AUDIO_CAPTURE  file:PATH: recording reads this 16-bit PCM WAV instead of a microphone\n"
        "  ZENTRIK_ASSET_USE    append the sprites drawn, sounds played, rooms entered, objects\n"
        "                       made, fonts and shaders used to this file at the end\n"
        "  ZENTRIK_HTTP_MAX_BODY   the largest HTTP response body in bytes (256 MiB unless set)\n"
        "  ZENTRIK_HTTP_CA_FILE    the certificates HTTP trusts in place of the system's\n"
        "  ZENTRIK_START_STATE  the first screen state instead of the splash, by constructor name and\n"
        "                       numeric arguments, e.g. \"GamePlayState 1\"\n"
        "  ZENTRIK_BUS_LOG      1: a log line for every message the game's bus delivers\n"
        "  ZENTRIK_SAVE_LOOP    N: each frame the save record written N times, its tickets one\n"
        "                       higher each time, each write logged \"saved T\" once finished\n"
        "  ZENTRIK_TARGET       phone or desktop: the game's form (phone: touch buttons, the\n"
        "                       window the game's size; desktop: a quit entry, keyboard and\n"
        "                       controller prompts, a landscape window the game follows);\n"
        "                       unset: desktop in a window, phone headless\n"
        "  ZENTRIK_HAPTICS      N: the device's haptics level, 1 or 2 (2 is supported; other values\n"
        "                       and unset: 0)\n"
        "  ZENTRIK_GAMECENTER   signed-out: the local game service declines every sign-in, so the\n"
        "                       player stays signed out; unset: it signs the player in when asked\n"
        "  ZENTRIK_TABLET       1: the device is a tablet (\"uiIdiom\" 1, os_device 2)\n"
        "  ZENTRIK_ADS_ANSWERS  a file the local ad service answers from (docs/ad-service-answers.md)\n");
}
}  // namespace

// Looks through the whole command line for --help before the shell gets control, so the help wins
// wherever it stands: "zentrik -headless --help" prints the text and ends with status 0, and the
// shell never starts.
int main(int argc, char** argv) {
    // Index 0 is by convention the program's name, so the search begins at 1; with no arguments
    // argc is 1 and the loop body is skipped. Each argument is compared by itself, without regard
    // to the option before it, so "-record --help" shows the help too.
    for (int i = 1; i < argc; ++i) {
        // strcmp matches the whole argument and its case: "-help", "--HELP" and "--help=all" do
        // not match and go on to Shell_Main with the rest.
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintHelp();
            // Returning from main ends the program normally, which flushes standard output, so the
            // text arrives even when it is piped and buffered.
            return 0;
        }
    }
    // The arguments are passed on complete and in order, with the program's name still at index 0,
    // and the shell's result becomes the exit status of the process.
    return Shell_Main(argc, argv);
}

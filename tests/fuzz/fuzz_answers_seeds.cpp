// Writes the answers fuzz target's seed corpus: one request of each kind and
// a mix of eight, with answers of every form (OK, Yes, No, Cancel, a text, a
// login with and without its tab, a path), CR LF line ends, an empty line
// and a last line without an end, and too few answers for the requests.
#include "FuzzSeeds.h"

#include <string>

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "answers", &status);
    if (dir.empty()) return status;
    // The requests: a count byte (the count less one), then one kind byte
    // each (0 text, 1 question, 2 message, 3 login, 4 file dialog).
    const std::string each = std::string("\x04\x00\x01\x02\x03\x04", 6);
    const std::string eight = std::string("\x07\x03\x00\x01\x04\x02\x00\x03\x01", 9);
    bool ok = fuzz::WriteSeed(dir, "each", each + "typed text\nYes\nOK\nann\tsecret\n/tmp/chosen.png\n");
    ok = fuzz::WriteSeed(dir, "mixed", eight + "Cancel\r\n\r\nNo\r\nfile.txt\r\nOK\r\nname only\r\nbob\tpw\tmore") &&
         ok;
    ok = fuzz::WriteSeed(dir, "few", eight + "Yes\n") && ok;
    ok = fuzz::WriteSeed(dir, "none", eight) && ok;
    return ok ? 0 : 1;
}

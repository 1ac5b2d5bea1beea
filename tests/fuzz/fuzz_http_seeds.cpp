// Writes the HTTP fuzz target's seed corpus: answers with and without a
// length, chunked, interim and redirecting answers, failures, and headers
// folded, repeated, empty or without a colon. The first byte picks the
// request; "@NEXT@" separates the answers of successive connections.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Writes each answer text in a built-in list to a numbered file in the folder given on the command
// line. The answers are raw bytes, so every CRLF, length and chunk size is spelled out by hand.
// The first file that cannot be written ends the run with status 1, and the files before it stay.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: fuzz_http_seeds DIR\nWrites the HTTP fuzz target's seed corpus into DIR.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_http_seeds DIR\n");
        return 2;
    }
    std::error_code failed;
    std::filesystem::create_directories(argv[1], failed);
    // A declared length has to be counted by hand when a body changes: "no such page" is 12 bytes,
    // and the chunked body gives 5 for "hello" and 6 for " world" with its space. The answer
    // declaring 10 bytes but carrying the 5 of "short" is cut off on purpose. The last seed, a
    // lone "g", leaves an empty answer after the request byte.
    const std::vector<std::string> seeds = {
        "gHTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Test: yes\r\n\r\nhello",
        "pHTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok",
        "gHTTP/1.1 404 Not Found\r\nContent-Length: 12\r\n\r\nno such page",
        "gHTTP/1.0 200 OK\r\nX-No-Length: body runs to the close\r\n\r\neverything until the end",
        "gHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
        "gHTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\nX-After: interim\r\n\r\nyes",
        "gHTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n@NEXT@HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhere",
        "gHTTP/1.1 301 Moved\r\nLocation: http://other.invalid:8080/x\r\n\r\n@NEXT@HTTP/1.1 307 Again\r\nLocation: /y\r\n\r\n@NEXT@HTTP/1.1 200 OK\r\n\r\n",
        "gHTTP/1.1 302 Found\r\nLocation: https://secure.invalid/\r\n\r\n",
        "gHTTP/1.1 200 OK\r\nSame: one\r\nSame: two\r\nEmpty:\r\nNoColonHere\r\n:novalue\r\n  folded: line\r\nContent-Length: 1\r\n\r\nx",
        "gHTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort",
        "gHTTP/1.1 999 Whatever\r\n\r\n",
        "gHTTP/2 200\r\ncontent-length: 2\r\n\r\nh2",
        "gICY 200 OK\r\n\r\nstream",
        "gnot an answer at all",
        "g",
    };
    int count = 0;
    for (const std::string& seed : seeds) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(count++);
        FILE* file = std::fopen(path.c_str(), "wb");
        const bool ok = file != nullptr && std::fwrite(seed.data(), 1, seed.size(), file) == seed.size();
        // Buffered bytes may reach the disk only at the close, so a failing fclose counts as a
        // failed write. The null test comes first because fclose must not get a null pointer.
        if (file == nullptr || std::fclose(file) != 0 || !ok) {
            std::fprintf(stderr, "cannot write the seed %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

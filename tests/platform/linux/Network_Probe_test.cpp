// The network built-ins end to end: a headless run of the network probe
// (loopback only) opens a framed server and a UDP socket on ports the
// system picked, connects synchronously and asynchronously, exchanges
// framed packets and parts; its log holds the network events in order.
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A port of the given kind that was free a moment ago.
int FreePort(int kind) {
    const int fd = ::socket(AF_INET, kind, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0;
    ::close(fd);
    return bound ? ntohs(at.sin_port) : -1;
}

TEST(NetworkProbe, ThePacketsAndConnectionsOfAGameArriveAsEventsInOrder) {
    const testsupport::TempDir dir{"zentrik_network"};
    ASSERT_TRUE(testsupport::PackProbe(dir, "--network-probe"));
    const int tcp = FreePort(SOCK_STREAM), udp = FreePort(SOCK_DGRAM);
    ASSERT_GT(tcp, 0);
    ASSERT_GT(udp, 0);
    const int status = testsupport::RunProbe(dir, "ZENTRIK_NETWORK_LOOPBACK=1 NETPROBE_TCP_PORT=" +
                                                      std::to_string(tcp) + " NETPROBE_UDP_PORT=" + std::to_string(udp));
    std::string all;
    std::vector<std::string> lines;
    std::ifstream in(dir / "log");
    for (std::string line; std::getline(in, line);) {
        all += line + "\n";
        const size_t at = line.find("netprobe: ");
        if (at != std::string::npos) lines.push_back(line.substr(at + 10));
    }
    ASSERT_EQ(status, 0) << all;
    // Framed packets carry 12 bytes of header; "ping" and "pong" are written
    // with their terminating zero.
    const std::vector<std::string> expected = {
        "opened server 1 udp 1",
        "connect 0",
        "connect at server of accepted",
        "client sends 17",
        "data at accepted size 5 ping",
        "accepted answers 17",
        "data at client size 5 pong",
        "connect async gives its socket 1",
        // Both ends of the asynchronous connect, in either order.
        "async connect at async succeeded 1",
        "connect at server of accepted2",
        "udp sends 21",
        "data at udp size 9 over udp",
        "client leaves",
        "disconnect at server of accepted",
        "done",
    };
    ASSERT_EQ(lines.size(), expected.size()) << all;
    if (lines[8] != expected[8]) std::swap(lines[8], lines[9]);
    EXPECT_EQ(lines, expected) << all;
}

}  // namespace

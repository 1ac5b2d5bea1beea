#!/usr/bin/env python3
"""A debugger of our own against `zentrik -headless -debugger 0`: reads the
port and token the program prints, is refused without the token, logs in with
it, then checks the game-data packet's blocks, status with the relayed
messages, pause and the paused state, a batch of {15, 1}, resume and quit.
Usage: debugger_client.py ZENTRIK GAME_DIR"""
import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import time

MAGIC = 0xBE11C0DE


def packet(command, data=b""):
    body = struct.pack("<IIII", MAGIC, 44, 0, command) + data
    body += b"\0" * max(0, 44 - len(body))  # the stream framing's smallest debugger packet
    return body[:8] + struct.pack("<I", len(body)) + body[12:]


def text(t):
    raw = t.encode()
    return struct.pack("<I", len(raw) + 1) + raw + b"\0"


def recv_exact(s, n):
    got = b""
    while len(got) < n:
        chunk = s.recv(n - len(got))
        if not chunk:
            break
        got += chunk
    return got


def reply(s):
    head = recv_exact(s, 8)
    magic, total = struct.unpack("<II", head)
    assert magic == MAGIC, hex(magic)
    return recv_exact(s, total - 8)


def connect(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=int(os.environ.get("DEBUGGER_TIMEOUT", "20")))
    assert recv_exact(s, 18).startswith(b"ZK:Studio-Connect")
    s.sendall(struct.pack("<IIII", 0x6E694C5A, 0x31B7E4C9, 16, 0))
    assert len(recv_exact(s, 12)) == 12
    return s


class Reader:
    def __init__(self, b):
        self.b, self.at = b, 0

    def u32(self):
        v = struct.unpack_from("<I", self.b, self.at)[0]
        self.at += 4
        return v

    def u16(self):
        v = struct.unpack_from("<H", self.b, self.at)[0]
        self.at += 2
        return v

    def u64(self):
        v = struct.unpack_from("<Q", self.b, self.at)[0]
        self.at += 8
        return v

    def text(self):
        n = self.u32()
        t = self.b[self.at:self.at + n - 1].decode(errors="replace")
        self.at += n
        return t


def fail(why):
    print("debugger session:", why)
    sys.exit(1)


def main():
    zentrik, game_dir = sys.argv[1], sys.argv[2]
    env = dict(os.environ, ZENTRIK_FIXED_CLOCK="1")
    # The game's output goes to a file: a pipe nobody reads would stop the game.
    log = tempfile.NamedTemporaryFile(mode="w+", suffix=".log")
    proc = subprocess.Popen([zentrik, "-headless", "-noaudio", "-debugger", "0", "-game", "game.ios"], cwd=game_dir,
                            stdout=log, stderr=subprocess.STDOUT, env=env)

    def output():
        with open(log.name, errors="replace") as f:
            return f.read()

    try:
        port = token = None
        deadline = time.time() + 60
        while time.time() < deadline and port is None and proc.poll() is None:
            m = re.search(r"Debugger listening on 127\.0\.0\.1:(\d+) token ([0-9a-f]{32})\n", output())
            if m:
                port, token = int(m.group(1)), m.group(2)
            time.sleep(0.1)
        if port is None:
            fail("no port line")
        # Without the token: sent away.
        s = connect(port)
        s.sendall(packet(15))
        if recv_exact(s, 6) != b"ZK:BYE":
            fail("a ping before the token was not refused")
        s.close()
        time.sleep(0.3)
        s = connect(port)
        s.sendall(packet(0x544F4B4E, text(token)))
        s.sendall(packet(2))
        r = Reader(reply(s))
        if r.u32() != 2:
            fail("game data: wrong command")
        tags = []
        tags.append(r.u32())
        if (r.u32(), r.u32()) != (18, 3):
            fail("game data: version block")
        tags.append(r.u32())
        codes = r.u32()
        while r.at < len(r.b):
            # The code list runs to the object block's tag.
            if struct.unpack_from("<I", r.b, r.at)[0] == 0x4F424A5F:
                break
            r.u32()
            r.text()
        tags.append(r.u32())
        if tags != [0x5645525F, 0x434F4445, 0x4F424A5F]:
            fail("game data: blocks out of order %s" % [hex(t) for t in tags])
        if codes <= 0:
            fail("game data: no code buffers")
        # Status: running, the echo, and the room change among the messages.
        time.sleep(0.5)
        s.sendall(packet(1, struct.pack("<Ii", 1234, 0)))
        r = Reader(reply(s))
        if (r.u32(), r.u32(), r.u32()) != (1, 0, 1234):
            fail("status header")
        samples = r.u32()
        r.at += 4 * samples + 4 + 4 + 8
        messages = [(r.u16(), r.text()) for _ in range(r.u16())]
        # Pause, then the paused state.
        s.sendall(packet(3))
        s.sendall(packet(11, struct.pack("<i", 0x7F)))
        r = Reader(reply(s))
        if (r.u32(), r.u32()) != (11, 1):
            fail("state while paused")
        s.sendall(packet(19, struct.pack("<IIIIi", 2, 15, 1, 9, 0)))
        r = Reader(reply(s))
        if (r.u32(), r.u32(), r.u32(), r.u32(), r.u32(), r.u32(), r.u32()) != (19, 2, 15, 0xFFFFFFFF, 1, 1, 9):
            fail("batch {15, 1}")
        s.sendall(packet(4))
        s.sendall(packet(20))
        s.close()
        # The game tears its server down on its next frame; a loaded machine
        # may take a while to reach it.
        deadline = time.time() + int(os.environ.get("DEBUGGER_TIMEOUT", "20"))
        time.sleep(0.5)
        while "Killing debug server" not in output() and time.time() < deadline and proc.poll() is None:
            time.sleep(0.1)
        if proc.poll() is not None:
            fail("the game ended with the debugger")
        print("debugger session: %d messages, first %r" % (len(messages), messages[:1]))
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    out = output()
    if "Killing debug server" not in out:
        fail("the server was not torn down after quit and disconnection")
    if token in out.split("token " + token, 1)[1]:
        fail("the token appeared again in the output")


if __name__ == "__main__":
    main()

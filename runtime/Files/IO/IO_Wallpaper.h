// The live-wallpaper host link: in wallpaper mode ("-wallpaper") one client
// of the host's local socket in the user's runtime folder, exchanging
// length-prefixed JSON packets, pinging every 10 seconds and reconnecting
// when it has no connection. Only a host of the same user is reached: the
// folder must be the user's and writable by no one else, the socket and the
// process listening on it the user's. This platform has no live wallpapers: the
// wallpaper built-ins and variables only say so, so the host's messages are
// read and checked but change nothing.
#pragma once
#include <cstdint>

// The host's socket: this name in $XDG_RUNTIME_DIR (the host makes it, mode
// 0600).
constexpr const char* WALLPAPER_SOCKET = "zentrik-wallpaper.sock";
// Microseconds between pings (and reconnection attempts).
constexpr int64_t WALLPAPER_PING_INTERVAL = 10000000;
// The largest payload a received packet may carry (its length word and the
// payload fit the link's 65536-byte buffer) and the largest one sent.
constexpr int32_t WALLPAPER_MAX_PAYLOAD = 65532;
constexpr int32_t WALLPAPER_MAX_SENT_PAYLOAD = 65533;

// Start-up in wallpaper mode: makes the link and connects.
void Wallpaper_InitNetwork();
// The end of every game step in wallpaper mode: ping when due, read what the
// host sent and handle each whole packet.
void NetworkManager_Process();
// Sends one packet; the socket's answer, -1 without a connection or for a
// payload too large for a packet.
int32_t NetworkManager_Send(const char* payload, int32_t length);
// Whether the link holds a socket now.
bool NetworkManager_Connected();
// Drops the link (tests, shutdown).
void Wallpaper_Shutdown();

// The wallpaper built-ins and the read-only variables wallpaper_config and
// wallpaper_subscription_data.
void Wallpaper_InitFunctions();
void Wallpaper_RegisterVariables();

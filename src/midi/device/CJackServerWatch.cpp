#include "midi/device/CJackServerWatch.h"

#include <jack/jack.h>

#include <atomic>
#include <mutex>

namespace {

std::mutex g_lock;
uint64_t g_nNext = 1;
std::atomic<uint64_t> g_nAlive{0};  // number of the live server, 0 when none

void OnShutdown(void*) {
    // JACK's own thread: only the flag changes here.
    g_nAlive = 0;
}

}  // namespace

uint64_t CJackServerWatch::CurrentServer() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_nAlive != 0) return g_nAlive;
    jack_status_t status;
    jack_client_t* client =
        jack_client_open("Kanvoxer-watch", JackNoStartServer, &status);
    if (!client) return 0;
    const uint64_t number = g_nNext++;
    jack_on_shutdown(client, &OnShutdown, nullptr);
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        return 0;
    }
    g_nAlive = number;
    // The watching client lives as long as its server: once that has gone it
    // cannot be closed safely, and while it lives it is needed.
    return number;
}

bool CJackServerWatch::IsGone(uint64_t server) {
    return server != 0 && g_nAlive.load() != server;
}

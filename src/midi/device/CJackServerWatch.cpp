#include "midi/device/CJackServerWatch.h"

#include <jack/jack.h>

#include <atomic>
#include <mutex>

#include "sound/device/CJackClients.h"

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
    // The program's resident client lives as long as its server: once that
    // has gone it cannot be closed safely, and while it lives it is needed.
    jack_client_t* client = CJackClients::Resident();
    if (!client) return 0;
    const uint64_t number = g_nNext++;
    jack_on_shutdown(client, &OnShutdown, nullptr);
    // A notice that came before ours was set has passed us by.
    if (CJackClients::ClientGone(client)) return 0;
    g_nAlive = number;
    return number;
}

bool CJackServerWatch::IsGone(uint64_t server) {
    return server != 0 && g_nAlive.load() != server;
}

#include "sound/device/CJackClients.h"

#include <dlfcn.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using OpenFn = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);
using CloseFn = int (*)(jack_client_t*);
using DeactivateFn = int (*)(jack_client_t*);
using OnShutdownFn = void (*)(jack_client_t*, JackShutdownCallback, void*);
using PortUnregisterFn = int (*)(jack_client_t*, jack_port_t*);

// libjack's own functions, behind ours.
struct Library {
    OpenFn open;
    CloseFn close;
    DeactivateFn deactivate;
    OnShutdownFn onShutdown;
    PortUnregisterFn portUnregister;
};

template <class F>
F Next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "kanvoxer: libjack has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

const Library& Jack() {
    static const Library library{
        Next<OpenFn>("jack_client_open"), Next<CloseFn>("jack_client_close"),
        Next<DeactivateFn>("jack_deactivate"), Next<OnShutdownFn>("jack_on_shutdown"),
        Next<PortUnregisterFn>("jack_port_unregister")};
    return library;
}

// What the program knows of one open client.
struct Client {
    jack_client_t* handle = nullptr;
    const void* owner = nullptr;  // under g_registryLock
    bool heldBack = false;        // the opener's shutdown callback is not called
    std::atomic<bool> gone{false};
    // The opener's shutdown callback: the argument is published before the
    // function.
    std::atomic<void*> userArg{nullptr};
    std::atomic<JackShutdownCallback> userCallback{nullptr};
    bool kept = false;      // closed by its opener after its server went; under g_registryLock
    bool resident = false;  // the resident client, never closed; under g_openLock
};

// One open or close at a time; recursive, as the probe opens and closes
// through the same functions.
std::recursive_mutex g_openLock;
std::mutex g_registryLock;  // the list below; never held while calling libjack
std::vector<Client*>& Registry() {
    static auto* clients =
        new std::vector<Client*>;  // never destroyed: kept clients stay reachable
    return *clients;
}
thread_local const void* t_pOwner = nullptr;
// The resident client and the server name it was opened under; under
// g_openLock. The record is never deleted, as the client is never closed.
Client* g_pResident = nullptr;
std::string g_strResidentServer;
std::atomic<int> g_nOpens{0};
// Set when any other client hears that its server has gone: the resident client's
// own notice may come later (after SIGKILL, libjack's thread notices when it
// next reads), and a server of the same name may be back by then, so the
// next probe opens a resident client of its own instead of asking the old
// one, which would list no ports.
std::atomic<bool> g_bResidentStale{false};

Client* Find(jack_client_t* handle) {
    std::lock_guard<std::mutex> guard(g_registryLock);
    for (Client* c : Registry())
        if (c->handle == handle) return c;
    return nullptr;
}

// The client's own libjack thread, when the server has shut it down: the
// flag, then the opener's callback unless it is held back. Takes no lock:
// a close of this client waits for this thread.
void OnServerGone(void* arg) {
    auto* c = static_cast<Client*>(arg);
    c->gone.store(true, std::memory_order_release);
    if (!c->resident) g_bResidentStale.store(true, std::memory_order_release);
    if (c->heldBack) return;
    if (JackShutdownCallback callback = c->userCallback.load(std::memory_order_acquire))
        callback(c->userArg.load(std::memory_order_relaxed));
}

jack_client_t* OpenClient(const char* name, jack_options_t options, jack_status_t* status,
                          const char* const extra[4]) {
    std::lock_guard<std::recursive_mutex> open(g_openLock);
    jack_client_t* handle =
        Jack().open(name, options, status, extra[0], extra[1], extra[2], extra[3]);
    if (!handle) return nullptr;
    g_nOpens.fetch_add(1, std::memory_order_relaxed);
    auto* c = new Client;
    c->handle = handle;
    c->owner = t_pOwner;
    c->heldBack = t_pOwner != nullptr;
    // Before anything can activate the client, as libjack requires.
    Jack().onShutdown(handle, &OnServerGone, c);
    std::lock_guard<std::mutex> guard(g_registryLock);
    Registry().push_back(c);
    return handle;
}

int CloseClient(jack_client_t* handle) {
    std::lock_guard<std::recursive_mutex> open(g_openLock);
    Client* c = Find(handle);
    if (c && c->resident) return 0;  // lent to a probe of RtAudio's, and kept
    if (c && c->gone.load(std::memory_order_acquire)) {
        // libjack would talk to a server that is no longer there.
        std::lock_guard<std::mutex> guard(g_registryLock);
        c->kept = true;
        return 0;
    }
    const int result = Jack().close(handle);
    if (c) {
        {
            std::lock_guard<std::mutex> guard(g_registryLock);
            std::erase(Registry(), c);
        }
        // The client's threads have ended with the close: no notice can
        // reach the record any more.
        delete c;
    }
    return result;
}

jack_client_t* OpenResident(jack_status_t* status) {
    std::lock_guard<std::recursive_mutex> open(g_openLock);
    const std::string server = CJackClients::ServerInEnvironment();
    const bool stale = g_bResidentStale.exchange(false, std::memory_order_acq_rel);
    if (g_pResident) {
        if (!stale && !g_pResident->gone.load(std::memory_order_acquire) &&
            g_strResidentServer == server)
            return g_pResident->handle;
        // The one before stays open: it may still be watched (see Resident).
        if (g_pResident->gone.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> guard(g_registryLock);
            g_pResident->kept = true;
        }
        g_pResident = nullptr;
    }
    // It belongs to no stream, also when a stream's open asks for it first.
    const void* owner = std::exchange(t_pOwner, nullptr);
    const char* const none[4] = {};
    jack_client_t* handle = OpenClient("Kanvoxer-watch", JackNoStartServer, status, none);
    t_pOwner = owner;
    if (!handle) return nullptr;
    // Marked before activation, which starts the thread that reads it.
    Client* resident = Find(handle);
    resident->resident = true;
    if (jack_activate(handle) != 0) {
        resident->resident = false;
        CloseClient(handle);
        return nullptr;
    }
    g_pResident = resident;
    g_strResidentServer = server;
    return handle;
}

// RtAudio's device counts and lookups: a client opened only to read the
// port list and the sample rate, closed at once.
bool IsDeviceProbe(const char* name, jack_options_t options) {
    return name && !(options & JackServerName) &&
           (std::strcmp(name, "RtApiJackCount") == 0 || std::strcmp(name, "RtApiJackInfo") == 0);
}

}  // namespace

// The program's definitions of libjack's entry points: RtAudio, RtMidi, the
// program itself and its tests all reach libjack through these.
extern "C" {

jack_client_t* jack_client_open(const char* name, jack_options_t options, jack_status_t* status,
                                ...) {
    if (IsDeviceProbe(name, options)) return OpenResident(status);
    // The optional arguments, in the order libjack reads them.
    const char* extra[4] = {};
    int count = 0;
    va_list ap;
    va_start(ap, status);
    for (int flag : {JackServerName, JackLoadName, JackLoadInit, JackSessionID})
        if (options & flag) extra[count++] = va_arg(ap, const char*);
    va_end(ap);
    return OpenClient(name, options, status, extra);
}

int jack_client_close(jack_client_t* client) { return CloseClient(client); }

int jack_port_unregister(jack_client_t* client, jack_port_t* port) {
    if (Client* c = Find(client); c && c->gone.load(std::memory_order_acquire)) return 0;
    return Jack().portUnregister(client, port);
}

int jack_deactivate(jack_client_t* client) {
    if (Client* c = Find(client); c && c->gone.load(std::memory_order_acquire)) return 0;
    return Jack().deactivate(client);
}

void jack_on_shutdown(jack_client_t* client, JackShutdownCallback callback, void* arg) {
    Client* c = Find(client);
    if (!c) {
        Jack().onShutdown(client, callback, arg);
        return;
    }
    // Ours stays registered with libjack and calls this one.
    c->userArg.store(arg, std::memory_order_relaxed);
    c->userCallback.store(callback, std::memory_order_release);
}

}  // extern "C"

CJackClients::OwnerScope::OwnerScope(const void* owner) : m_pPrevious(t_pOwner) {
    t_pOwner = owner;
}

CJackClients::OwnerScope::~OwnerScope() { t_pOwner = m_pPrevious; }

bool CJackClients::IsGone(const void* owner) {
    std::lock_guard<std::mutex> guard(g_registryLock);
    return std::any_of(Registry().begin(), Registry().end(), [owner](const Client* c) {
        return c->owner == owner && c->gone.load(std::memory_order_acquire);
    });
}

void CJackClients::Release(const void* owner) {
    std::lock_guard<std::mutex> guard(g_registryLock);
    for (Client* c : Registry())
        if (c->owner == owner) c->owner = nullptr;
}

std::string CJackClients::ServerInEnvironment() {
    // libjack's own choice when no server is named.
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name && *name ? name : "default";
}

jack_client_t* CJackClients::Resident() { return OpenResident(nullptr); }

bool CJackClients::ClientGone(jack_client_t* client) {
    std::lock_guard<std::mutex> guard(g_registryLock);
    return std::any_of(Registry().begin(), Registry().end(), [client](const Client* c) {
        return c->handle == client && c->gone.load(std::memory_order_acquire);
    });
}

bool CJackClients::ServerAnswers() {
    std::lock_guard<std::recursive_mutex> open(g_openLock);
    jack_status_t status;
    jack_client_t* probe = jack_client_open("kanvoxer-probe", JackNoStartServer, &status);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

int CJackClients::Opens() { return g_nOpens.load(std::memory_order_relaxed); }

int CJackClients::OpenClients() {
    std::lock_guard<std::mutex> guard(g_registryLock);
    return int(Registry().size());
}

int CJackClients::KeptClients() {
    std::lock_guard<std::mutex> guard(g_registryLock);
    return int(std::count_if(Registry().begin(), Registry().end(),
                             [](const Client* c) { return c->kept; }));
}

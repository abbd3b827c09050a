#include "sound/device/CJackClients.h"

#include <dlfcn.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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
    bool kept = false;  // closed by its opener after its server went; under g_registryLock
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

}  // namespace

// The program's definitions of libjack's entry points: RtAudio, RtMidi, the
// program itself and its tests all reach libjack through these.
extern "C" {

jack_client_t* jack_client_open(const char* name, jack_options_t options, jack_status_t* status,
                                ...) {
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

bool CJackClients::ServerAnswers() {
    std::lock_guard<std::recursive_mutex> open(g_openLock);
    jack_status_t status;
    jack_client_t* probe = jack_client_open("kanvoxer-probe", JackNoStartServer, &status);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

int CJackClients::OpenClients() {
    std::lock_guard<std::mutex> guard(g_registryLock);
    return int(Registry().size());
}

int CJackClients::KeptClients() {
    std::lock_guard<std::mutex> guard(g_registryLock);
    return int(std::count_if(Registry().begin(), Registry().end(),
                             [](const Client* c) { return c->kept; }));
}

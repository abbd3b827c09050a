#pragma once
// Every JACK client of the program, its own and those RtAudio and RtMidi open
// inside their calls, passes through here: the program defines
// jack_client_open, jack_client_close, jack_deactivate, jack_port_unregister
// and jack_on_shutdown itself (the dynamic linker finds the executable's before libjack's, also
// for the libraries' calls) and hands each to libjack in turn.
//
// Why: libjack takes no client opens and closes from several threads at
// once (a client opened while another thread closes one deadlocks both), and
// it crashes when a client whose server has gone is deactivated or closed.
// So:
//  - opens, closes and the server probe run one at a time, under one lock;
//  - every client gets a shutdown notice of ours, so each knows when its
//    server has gone; such a client is never deactivated, closed or asked
//    to unregister a port again, only kept for the life of the process
//    (reachable, not a leak);
//  - an audio stream opened inside an OwnerScope does not hear its server's
//    shutdown through RtAudio's own callback: RtAudio would close the stream
//    on a thread of its own, racing the owner's Close and its destruction of
//    the RtAudio object. The owner looks for the loss with IsGone instead;
//  - RtAudio opens and closes a client of its own for every device count and
//    device lookup ("RtApiJackCount", "RtApiJackInfo"): four for each stream
//    it opens, 25 to 80 ms each. Those calls are lent the program's resident
//    client instead, which only reads the server's port list.
//
// Threads: any thread may open and close; the shutdown notice comes on a
// libjack thread of the client and only sets a flag (and calls the callback
// the client's opener set, unless held back).
#include <string>

struct _jack_client;

class CJackClients {
public:
    // While one lives, the clients this thread opens belong to `owner` (an
    // RtAudio stream's owner), whose shutdown callbacks are held back.
    class OwnerScope {
    public:
        explicit OwnerScope(const void* owner);
        ~OwnerScope();
        OwnerScope(const OwnerScope&) = delete;
        OwnerScope& operator=(const OwnerScope&) = delete;

    private:
        const void* m_pPrevious;
    };

    // True once a client of `owner` has been told that its server has gone.
    // Any thread.
    static bool IsGone(const void* owner);
    // The owner has closed its streams: its clients that are kept (their
    // server gone) belong to nobody from now on. Any thread.
    static void Release(const void* owner);
    // The program's resident client on the JACK server that the environment
    // names: opened (and activated) at the first need, without ports, and
    // kept open while its server lives; nullptr when no server answers. It
    // watches the server (CJackServerWatch) and answers RtAudio's device
    // counts and lookups. Never closed: a resident of a server that has gone
    // is kept like any client of a gone server, one of a server that the
    // environment no longer names stays open. Any thread.
    static _jack_client* Resident();
    // The server that JACK_DEFAULT_SERVER names, "default" when it names none.
    static std::string ServerInEnvironment();
    // True once `client` has been told that its server has gone. Any thread.
    static bool ClientGone(_jack_client* client);

    // Whether the JACK server that the environment names answers: a client
    // opened and closed at once, never starting a server, never while
    // another client opens or closes.
    static bool ServerAnswers();

    // Clients libjack has opened for the program so far, closed ones
    // included; a probe of RtAudio's that was lent the resident adds none.
    static int Opens();
    // Clients open now, those kept after their server went included.
    static int OpenClients();
    // Clients kept because their server went away while they were open.
    static int KeptClients();
};

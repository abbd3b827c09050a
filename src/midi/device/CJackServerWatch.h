#pragma once
// Whether the JACK server a port was opened on has gone away since.
//
// A JACK client whose server has died must not be closed: libjack then
// unregisters ports through a connection that is no longer there and
// crashes. The MIDI ports ask this watch at open which server they are on,
// and at close whether it is still there; a port of a vanished server is
// set aside instead of closed.
#include <cstdint>

class CJackServerWatch {
public:
    // The live server's number, 0 when no JACK server answers. Every server
    // start seen by the program gets a new number.
    static uint64_t CurrentServer();
    // True when `server` (a number from CurrentServer) has shut down.
    static bool IsGone(uint64_t server);
};

#pragma once
// The private JACK server that ./test.sh starts for the integration tests.
#include <jack/jack.h>

#include <cstdlib>
#include <string>

// True when the server named by JACK_DEFAULT_SERVER answers. An integration
// test asserts on it: without its real part the test fails, never skips.
inline bool JackServerRunning(std::string* why) {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    if (!name || !*name) {
        *why = "JACK_DEFAULT_SERVER is not set: run the tests through ./test.sh";
        return false;
    }
    jack_status_t status;
    jack_client_t* probe =
        jack_client_open("kanvoxer-probe", jack_options_t(JackNoStartServer | JackServerName),
                         &status, name);
    if (!probe) {
        *why = std::string("the JACK server '") + name + "' does not answer";
        return false;
    }
    jack_client_close(probe);
    return true;
}

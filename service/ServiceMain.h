#pragma once
// vendra --service: the accounts of config.xml played without a terminal
// under systemd, until SIGTERM; SIGHUP reads config.xml again. Its lines
// go to standard output for the journal; the control API, its metrics and
// the dashboard listen on `api_host`:`api_port` (loopback unless set).

#include <cstdint>
#include <string>

struct ServiceOptions {
    double speed = 1.0;
    std::string api_host = "127.0.0.1";
    // 0: any free port (the tests); the address taken is written to
    // control.url in the data folder either way.
    int api_port = 8750;
};

// The exit status: 0 after SIGTERM (or SIGINT), 1 when the start failed.
int RunService(const ServiceOptions& options);

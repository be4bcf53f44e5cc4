#pragma once
// A real web server for the HTTP client tests: Debian's nginx, started on
// a free loopback port with a configuration, logs, pid and temp folders of
// its own in a fresh temporary folder, and stopped (and the folder
// removed) by the destructor. The child dies with the test process.

#include <string>

#include <sys/types.h>

class NginxServer {
public:
    // serverBlock: the directives inside "server { … }" after listen;
    // "@DIR@" in it stands for the server's folder.
    explicit NginxServer(const std::string& serverBlock);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool Running() const { return pid_ > 0; }
    // "127.0.0.1:port"
    std::string Host() const;
    const std::string& Dir() const { return dir_; }
    std::string ReadFile(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& content) const;

private:
    bool Start();
    bool WaitUntilListening();

    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A free loopback port, found by letting the kernel pick one.
int FreeLoopbackPort();

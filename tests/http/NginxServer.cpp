/*
 * Runs nginx as a child process. The constructor makes a folder, picks a port, writes the
 * configuration, starts the child and waits until the port takes connections. Two members carry
 * the state: dir_ is the root of every path used here, and a positive pid_ means a child that
 * still has to be stopped and reaped. After a failed start pid_ is -1, which is what Running
 * reports, and the destructor cleans up whatever the two still name.
 */
#include "NginxServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kNginx[] = "/usr/sbin/nginx";

sockaddr_in Loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains from is not
    // replaced again. from must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

int FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = Loopback(0);
    socklen_t size = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    // Closing the socket frees the port for the server to bind. A result of 0 means that none was
    // found.
    close(fd);
    return port;
}

NginxServer::NginxServer(const std::string& serverBlock)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nginx-XXXXXX").string();
    // mkdtemp writes the real name over the X's, so pattern holds the folder's path only after
    // this call.
    if (!mkdtemp(pattern.data()))
        return;
    dir_ = pattern;
    port_ = FreeLoopbackPort();
    std::ostringstream conf;
    // With both settings off, nginx stays in the forked process, so pid_ names the very process
    // that serves.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << dir_ << "/nginx.pid;\nerror_log " << dir_ << "/error.log;\n"
         << "events { worker_connections 64; }\nhttp {\n"
         << "  log_format brief '$request_uri $status $sent_http_content_encoding';\n"
         << "  access_log " << dir_ << "/access.log brief;\n"
         << "  client_body_temp_path " << dir_ << "/body;\n"
         << "  proxy_temp_path " << dir_ << "/proxy;\n"
         << "  fastcgi_temp_path " << dir_ << "/fastcgi;\n"
         << "  scgi_temp_path " << dir_ << "/scgi;\n"
         << "  uwsgi_temp_path " << dir_ << "/uwsgi;\n"
         << "  default_type text/plain;\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
         << Replace(serverBlock, "@DIR@", dir_) << "\n  }\n}\n";
    WriteFile("nginx.conf", conf.str());
    if (!Start() || !WaitUntilListening()) {
        std::ifstream log(dir_ + "/error.log");
        std::fprintf(stderr, "nginx did not start:\n%s\n",
                     std::string(std::istreambuf_iterator<char>(log), {}).c_str());
        // pid_ is -1 when the fork failed or the child was already reaped. kill with -1 would
        // signal every process it may reach, hence the check.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
}

NginxServer::~NginxServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waiting for the child to end comes before the folder is removed, so nginx no longer
        // writes into it.
        waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

bool NginxServer::Start()
{
    const std::string conf = dir_ + "/nginx.conf";
    const std::string errors = dir_ + "/error.log";
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execl(kNginx, kNginx, "-p", dir_.c_str(), "-c", conf.c_str(), "-e", errors.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl failed. _exit skips the exit handlers and buffered output that
        // the child copied from the test process.
        _exit(127);
    }
    pid_ = pid;
    return pid > 0;
}

bool NginxServer::WaitUntilListening()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = Loopback(port_);
        const bool up = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (up)
            return true;
        // A child that has quit, for example over a bad configuration, ends the wait at once and
        // not after the ten seconds. WNOHANG returns 0 while it still runs.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1; // already reaped: never signal a pid that may be reused
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string NginxServer::Host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string NginxServer::ReadFile(const std::string& name) const
{
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void NginxServer::WriteFile(const std::string& name, const std::string& content) const
{
    // The temporary stream closes at the end of the statement, so the content is written out
    // before a request asks for it.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
}

// The mail channel against a real SMTP server (Debian's aiosmtpd, started
// by the test on loopback): plain, STARTTLS and TLS from the start with a
// login, a wrong password said exactly, and the message as it arrives.

#include "notify/MailChannel.h"

#include "../support/PollUntil.h"
#include "../support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// Given to both the server and the client, and the password is searched for in the delivered mail.
constexpr const char* kUser = "kestrune";
constexpr const char* kPassword = "s3cret-mail-pass";

// Binding to port 0 makes the kernel choose a free port. The socket is closed again because the
// server has to bind the number itself.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// The server runs until the test closes its standard input.
class SmtpPeer {
public:
    // Returns once the server has written its first line or ended its output, so a test can
    // connect as soon as Ready is true.
    SmtpPeer(const std::string& tls, bool login) : port_(FreePort())
    {
        std::filesystem::create_directories(dir_.File("mail"));
        const std::string cert = dir_.File("cert.pem"), key = dir_.File("key.pem");
        // The certificate is made before the fork, since the server is given its path. It names
        // the IP address because the client connects by address, and being self-signed it also
        // serves as the client's CA file.
        if (tls != "none")
            std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                         "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                         key + "' -out '" + cert + "' >/dev/null 2>&1")
                            .c_str());
        // Close-on-exec, so that the server holds no end of its own input
        // and sees it end with the test.
        int in[2], out[2];
        // On failure pid_ stays -1 and ready_ false: the test stops at its Ready check and the
        // destructor has no child to wait for.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // Covers a test that dies without running the destructor: the kernel then sends the
            // server SIGTERM.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The copies made by dup2 do not inherit close-on-exec, so descriptors 0 and 1 survive
            // the exec while the original pipe ends close.
            dup2(in[0], 0);
            dup2(out[1], 1);
            // What the server says of its sessions is kept beside the mail.
            const int log = open(dir_.File("peer.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (log >= 0)
                dup2(log, 2);
            const std::string script = VENDRA_TEST_DIR "/smtp_peer.py";
            const std::string port = std::to_string(port_), folder = dir_.File("mail");
            // The argument list of execl is fixed at the call, so the two login options need a
            // call of their own. The closing null is cast because a variadic call does not convert
            // it to a pointer.
            if (login)
                execl("/usr/bin/python3", "python3", script.c_str(), "--port", port.c_str(), "--folder",
                      folder.c_str(), "--tls", tls.c_str(), "--cert", cert.c_str(), "--key", key.c_str(), "--user",
                      kUser, "--password", kPassword, static_cast<char*>(nullptr));
            else
                execl("/usr/bin/python3", "python3", script.c_str(), "--port", port.c_str(), "--folder",
                      folder.c_str(), "--tls", tls.c_str(), "--cert", cert.c_str(), "--key", key.c_str(),
                      static_cast<char*>(nullptr));
            // Reached only if exec failed. _exit skips the exit handlers and stdio buffers copied
            // from the test process; the parent sees the output end and Ready stays false.
            _exit(127);
        }
        // The parent must give up the child's ends: while it held the write end of the output
        // pipe, the loop below would never see the end of a server that died early.
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        std::string said;
        char piece[64];
        // A read may return part of a line, so pieces are collected until a newline, the end of
        // the output or an error other than an interrupted call.
        for (ssize_t n = 0; said.find('\n') == std::string::npos;) {
            n = read(stdout_, piece, sizeof piece);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            said.append(piece, static_cast<size_t>(n));
        }
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with "ready".
        ready_ = said.rfind("ready", 0) == 0;
    }
    ~SmtpPeer()
    {
        // Closing the input comes before waitpid, because the end of its input is what stops the
        // server; the other way round the wait would not end.
        if (stdin_ >= 0)
            close(stdin_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        if (stdout_ >= 0)
            close(stdout_);
    }
    bool Ready() const { return ready_; }
    std::string Url(const char* scheme) const { return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_); }
    std::string Cert() const { return dir_.File("cert.pem"); }
    // The tests read number 1 for the first message a server receives.
    std::string Mail(int n) const { return Text("mail/mail-" + std::to_string(n) + ".eml"); }
    // What the server said of its sessions, for a failure's message.
    std::string Log() const { return Text("peer.log"); }

private:
    // A file that does not exist gives an empty string, so a missing mail fails the searches made
    // in it.
    std::string Text(const std::string& name) const
    {
        std::ifstream in(dir_.File(name));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared first and so destroyed last, after the destructor has waited for the server that
    // writes into it.
    TempDir dir_;
    int port_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool ready_ = false;
};

// The last value is in milliseconds since 1970: 1766065500 seconds is 18 December 2025, 13:45:00
// UTC, the date the message test expects.
const Notice kExpired{NoticeKind::LoginExpired, 20260001, "水果妹", "登录已失效，请重新登录", 1'766'065'500'000};

MailChannel::Settings To(const SmtpPeer& peer, const char* scheme, bool starttls, bool login)
{
    MailChannel::Settings settings;
    settings.url = peer.Url(scheme);
    settings.starttls = starttls;
    if (login) {
        settings.user = kUser;
        settings.password = kPassword;
    }
    settings.from = "kestrune@example.test";
    // Two recipients, so that the envelope check shows both were handed to the server.
    settings.to = {"owner@example.test", "second@example.test"};
    settings.ca_file = peer.Cert();
    return settings;
}

TEST(Mail, EveryWayToTheServerDeliversTheMessage)
{
    struct Case {
        const char* tls;
        const char* scheme;
        bool starttls;
        bool login;
    };
    // STARTTLS begins as plain smtp and is upgraded within the session, whereas implicit TLS needs
    // the smtps scheme and no upgrade.
    for (const Case& c : {Case{"none", "smtp", false, false}, Case{"starttls", "smtp", true, true},
                          Case{"implicit", "smtps", false, true}}) {
        // A server and folder for each case, which is why the mail is number 1 every time.
        SmtpPeer peer(c.tls, c.login);
        ASSERT_TRUE(peer.Ready()) << c.tls;
        std::string error;
        ASSERT_EQ(MailChannel(To(peer, c.scheme, c.starttls, c.login)).Send(kExpired, error), 0)
            << c.tls << ": " << error << "\n" << peer.Log();
        const std::string mail = peer.Mail(1);
        EXPECT_NE(mail.find("X-Envelope-To: owner@example.test,second@example.test"), std::string::npos) << mail;
        EXPECT_NE(mail.find("Subject: =?UTF-8?B?"), std::string::npos) << mail;
        EXPECT_NE(mail.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos) << mail;
        // The login's password is the server's business, never the message's.
        EXPECT_EQ(mail.find(kPassword), std::string::npos);
    }
}

TEST(Mail, TheMessageNamesTheAccountInItsSubjectAndBody)
{
    MailChannel::Settings settings;
    settings.from = "kestrune@example.test";
    settings.to = {"owner@example.test"};
    // Message builds the text without a connection, so sender and recipient are the only settings
    // filled in.
    const std::string message = MailChannel::Message(settings, kExpired);
    // "Kestrune：QQ 20260001（水果妹）：登录已失效，请重新登录" and the line itself, in base64.
    EXPECT_NE(message.find("Subject: =?UTF-8?B?S2VzdHJ1bmXvvJpRUSAyMDI2MDAwMe+8iOawtOaenOWmue+8ie+8mueZu+W9leW3suWkseaViO+8jOivt+mHjeaWsOeZu+W9lQ==?="),
              std::string::npos)
        << message;
    // The first line is 76 characters, that is 57 bytes of text, and the break falls inside the
    // three bytes of 登: the encoding wraps bytes, not characters. The second line ends with an
    // encoded CRLF.
    EXPECT_NE(message.find("\r\n\r\nUVEgMjAyNjAwMDHvvIjmsLTmnpzlprnvvInvvJrnmbvlvZXlt7LlpLHmlYjvvIzor7fph43mlrDn\r\n"
                           "mbvlvZUNCg==\r\n"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Date: Thu, 18 Dec 2025 13:45:00 +0000\r\n"), std::string::npos) << message;
}

TEST(Mail, FailuresSayExactlyWhat)
{
    SmtpPeer peer("starttls", true);
    ASSERT_TRUE(peer.Ready());
    std::string error;
    // Everything but the password is right, so the refusal can come only from the login.
    MailChannel::Settings wrong = To(peer, "smtp", true, true);
    wrong.password = "wrong";
    EXPECT_NE(MailChannel(wrong).Send(kExpired, error), 0);
    EXPECT_NE(error.find("Login denied"), std::string::npos) << error;
    // Without STARTTLS the server takes no login at all.
    EXPECT_NE(MailChannel(To(peer, "smtp", false, true)).Send(kExpired, error), 0);
    EXPECT_FALSE(error.empty());
    // A certificate nobody vouches for is refused.
    MailChannel::Settings untrusted = To(peer, "smtp", true, true);
    untrusted.ca_file.clear();
    EXPECT_NE(MailChannel(untrusted).Send(kExpired, error), 0);
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
}

} // namespace

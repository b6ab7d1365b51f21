// What web servers answer, as the HTTP module takes it: the status line,
// the headers, the body's length or chunks, redirects, and the limits of a
// text request. The input is the whole answer that a loopback server sends
// to every request of one GetToString (a redirect to the same server gets
// the same answer) before it closes the connection. A body that is taken
// must stay within the size limit.
#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz_support.h"
#include "no_dialogs.h"
#include "web/http.h"

namespace {

using namespace std::chrono_literals;

// Serves the current answer to every connection on a loopback port, for
// the whole run.
class TRawServer {
  public:
    TRawServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        qvfuzz::Require(listener_ >= 0 &&
                        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                        ::listen(listener_, 16) == 0 &&
                        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) ==
                            0);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
        thread_.detach();  // lives as long as the run
    }

    int Port() const { return port_; }
    void SetAnswer(std::string answer) {
        const std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

  private:
    void Serve() {
        for (;;) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            // The request's head, or what arrives of it within a moment.
            std::string request;
            char buffer[4096];
            pollfd ready{connection, POLLIN, 0};
            while (request.find("\r\n\r\n") == std::string::npos && ::poll(&ready, 1, 1000) > 0) {
                const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(got));
            }
            std::string answer;
            {
                const std::lock_guard lock(mutex_);
                answer = answer_;
            }
            std::size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t put =
                    ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (put <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(put);
            }
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string answer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_http_answers";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static TRawServer server;
    static qvfuzz::NoDialogs dialogs;
    static THTTP http(dialogs, "Quorvane 6");
    (void)app;
    THTTPLimits limits;
    limits.ConnectTimeout = 2s;
    limits.StallTime = 1s;
    limits.TextTotalTime = 2s;
    limits.MaxTextBytes = 64 * 1024;
    http.SetLimits(limits);
    server.SetAnswer(std::string(qvfuzz::AsText(data, size)));
    std::string body;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page";
    if (http.GetToString(url, body, true)) {
        qvfuzz::Require(body.size() <= limits.MaxTextBytes);
    } else {
        qvfuzz::Require(body.empty());
    }
    return 0;
}

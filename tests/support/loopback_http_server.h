#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string target;  // as sent: "/path?query", or "http://host:port/path" to a proxy
    std::string version;
    HeaderList headers;
    std::string peerAddress;

    // The first header of that name (compared without regard to case).
    std::optional<std::string> header(std::string_view name) const;
    // The target without a scheme and authority.
    std::string pathAndQuery() const;
};

// A loopback port on which nothing listens (taken and released at once), for
// requests that must find no server.
std::uint16_t closedLoopbackPort();
// "http://127.0.0.1:port" of such a port.
std::string closedLoopbackOrigin();

// A canned answer and the way it is delivered.
struct CannedResponse {
    enum class Delivery {
        Whole,  // the whole answer at once
        // The head and part of the body, then the rest once the test calls
        // release(): the test, not the clock, decides how long the client
        // waits. A held answer that is never released is sent whole after
        // a safety limit, so that nothing hangs.
        Held,
        Stall,  // the head and part of the body, then silence until the client leaves
        Cut,    // the head and part of the body, then the connection is closed
    };

    int status = 200;
    std::string reason = "OK";
    HeaderList headers;
    std::string body;
    Delivery delivery = Delivery::Whole;
    std::size_t partialBytes = 0;  // Held, Stall, Cut: body bytes sent first

    static CannedResponse ok(std::string body, std::string contentType = "text/html");
    static CannedResponse withStatus(int status, std::string body = {});
    static CannedResponse redirect(std::string location, int status = 302);
    static CannedResponse held(std::string body, std::size_t partialBytes);
    static CannedResponse stall(std::string body, std::size_t partialBytes);
    static CannedResponse cut(std::string body, std::size_t partialBytes);
};

// A small HTTP/1.x server on a loopback address for the tests. It runs on
// its own thread, serves one connection at a time (a held or stalled answer
// keeps the next one waiting) and closes each after its answer. Requests are routed by their exact
// target first, then by the path without the query; anything else is answered 404. Every request is
// recorded. In proxy mode it plays a forward proxy: it takes absolute-form
// targets, demands the given Proxy-Authorization value (407 otherwise) and
// answers from its own routes.
class LoopbackHttpServer {
  public:
    // `address` is a loopback address (127.0.0.0/8); the port is chosen by
    // the system.
    explicit LoopbackHttpServer(std::string address = "127.0.0.1");
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    const std::string& address() const { return address_; }
    std::uint16_t port() const { return port_; }
    // "http://address:port" followed by the given path.
    std::string url(std::string_view pathAndQuery = "/") const;

    void route(const std::string& target, CannedResponse response);
    void setProxyMode(std::string requiredProxyAuthorization = {});
    // Lets one held answer, the one waiting now or the next one, send the
    // rest of its body. May be called from any thread.
    void release();

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;

  private:
    void run();
    void serve(int connection, std::string peer);
    CannedResponse answerFor(const RecordedRequest& request) const;
    bool sendAll(int connection, std::string_view data) const;

    // What ended a wait of the server thread.
    enum class WaitEnd { Time, Stop, ClientLeft, Released };
    // Waits up to `time` for the stop signal, for the client on `connection`
    // to leave and, when `releasable`, for a release().
    WaitEnd waitOn(int connection, std::chrono::milliseconds time, bool releasable) const;

    std::string address_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    // Pipes that wake the server thread: one to stop it, one to release a
    // held answer.
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int releaseRead_ = -1;
    int releaseWrite_ = -1;

    mutable std::mutex mutex_;
    std::map<std::string, CannedResponse> routes_;
    std::vector<RecordedRequest> requests_;
    bool proxyMode_ = false;
    std::string proxyAuthorization_;

    std::thread thread_;
};

}  // namespace qv::test

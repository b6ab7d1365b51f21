/*
 * Serves canned HTTP answers on a loopback address for tests. The constructor binds a listening
 * socket to a system-chosen port, makes a stop pipe and a release pipe, and starts a thread
 * running run(). run() accepts connections one after another and hands each to serve(). serve()
 * reads the request head, parses it with parseHead, picks the answer through answerFor, records
 * the request under mutex_ and writes the answer as its Delivery says. The test thread reaches the
 * server only through mutex_-guarded members or by writing a pipe. The destructor writes the stop
 * pipe and joins the thread before closing any descriptor.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace qv::test {
namespace {

// How long a connection may take to send its request head.
constexpr std::chrono::milliseconds kRequestTimeout{5000};
// A stalled answer gives up after this even when the client stays.
constexpr std::chrono::milliseconds kStallLimit{30000};
// A held answer that no test releases is sent whole after this.
constexpr std::chrono::milliseconds kHoldLimit{30000};
// A head that grows past this without its blank line ends the connection unanswered. The size is
// checked before each append, so the head can reach this plus one 4096-byte read.
constexpr std::size_t kMaxRequestHead = 64 * 1024;

// Lengths are compared first, so std::equal never reads past the end of b. Each byte goes through
// unsigned char before tolower, which needs that for negative char values.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Only spaces and tabs are stripped: "  a b\t" gives "a b", and a string of nothing but those
// gives "".
std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// An unlisted status still gets a reason, so the status line stays well formed: 418 goes out as
// "418 Status".
const char* reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 407:
            return "Proxy Authentication Required";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// The request line is split at its first and last space, so "GET /a b HTTP/1.1" gives the target
// "/a b". A line with one space or none fails. A head with no CRLF yields no headers, because the
// loop below never runs.
std::optional<RecordedRequest> parseHead(const std::string& head) {
    RecordedRequest r;
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto sp1 = requestLine.find(' ');
    const auto sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) {
        return std::nullopt;
    }
    r.method = requestLine.substr(0, sp1);
    r.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    r.version = requestLine.substr(sp2 + 1);
    // The caller has cut off the blank line, so the last header has no CRLF after it. find then
    // gives npos, substr takes the rest of the head, and the loop ends after that line.
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd - start);
        const auto colon = line.find(':');
        if (line.empty() || colon == std::string::npos) {
            continue;
        }
        // Order and duplicates are kept, so header() finds the first of repeated names. Lines
        // without a colon are skipped.
        r.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }
    return r;
}

// A 200 answer of which only the first partialBytes of the body go out before
// the delivery's own ending.
CannedResponse partial(std::string body, std::size_t partialBytes,
                       CannedResponse::Delivery delivery) {
    CannedResponse r = CannedResponse::ok(std::move(body));
    r.delivery = delivery;
    // Clamped so the substr calls in serve stay in range. The body "abc" with 10 gives 3, and the
    // whole body goes out before the delivery's ending.
    r.partialBytes = std::min(partialBytes, r.body.size());
    return r;
}

}  // namespace

// Binding to port 0 lets the system pick a free port, and getsockname reads it back. The socket is
// closed without listen(), so nothing accepts on that port.
std::uint16_t closedLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        throw std::runtime_error("cannot make a socket");
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // The && means getsockname runs only after a successful bind. The socket is closed in either
    // case before the throw.
    const bool bound = bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
    close(s);
    if (!bound) {
        throw std::runtime_error("cannot find a free loopback port");
    }
    return ntohs(sa.sin_port);
}

std::string closedLoopbackOrigin() {
    return "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

std::string RecordedRequest::pathAndQuery() const {
    const auto scheme = target.find("://");
    if (scheme == std::string::npos) {
        return target;
    }
    const auto slash = target.find('/', scheme + 3);
    return slash == std::string::npos ? std::string("/") : target.substr(slash);
}

CannedResponse CannedResponse::ok(std::string body, std::string contentType) {
    CannedResponse r;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", std::move(contentType));
    return r;
}

// Built on ok(), so every status answer also carries Content-Type text/html.
CannedResponse CannedResponse::withStatus(int status, std::string body) {
    CannedResponse r = ok(std::move(body));
    r.status = status;
    r.reason = reasonOf(status);
    return r;
}

CannedResponse CannedResponse::redirect(std::string location, int status) {
    CannedResponse r = withStatus(status, "moved");
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

CannedResponse CannedResponse::held(std::string body, std::size_t partialBytes) {
    return partial(std::move(body), partialBytes, Delivery::Held);
}

CannedResponse CannedResponse::stall(std::string body, std::size_t partialBytes) {
    return partial(std::move(body), partialBytes, Delivery::Stall);
}

CannedResponse CannedResponse::cut(std::string body, std::size_t partialBytes) {
    return partial(std::move(body), partialBytes, Delivery::Cut);
}

LoopbackHttpServer::LoopbackHttpServer(std::string address) : address_(std::move(address)) {
    in_addr ip{};
    if (inet_pton(AF_INET, address_.c_str(), &ip) != 1 || (ntohl(ip.s_addr) >> 24) != 127) {
        throw std::invalid_argument("not a loopback address: " + address_);
    }
    // A failed socket() is caught by the listener_ < 0 test below. That test comes first in the
    // condition, so bind is not called on -1.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = ip;
    // Port 0 lets the system choose. getsockname writes the chosen port back into sa, and it is
    // kept in port_.
    sa.sin_port = 0;
    socklen_t len = sizeof sa;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        if (listener_ >= 0) {
            close(listener_);
        }
        throw std::runtime_error("cannot listen on " + address_);
    }
    port_ = ntohs(sa.sin_port);
    int wake[2];
    int release[2];
    // Both pipes are nonblocking, so a stop or release write never blocks the test thread. Each
    // failure closes what was already made, because no destructor runs after a constructor throws.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(listener_);
        throw std::runtime_error("cannot make the stop pipe");
    }
    if (pipe2(release, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(listener_);
        close(wake[0]);
        close(wake[1]);
        throw std::runtime_error("cannot make the release pipe");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    releaseRead_ = release[0];
    releaseWrite_ = release[1];
    // The thread starts last, once every descriptor it polls exists.
    thread_ = std::thread([this] { run(); });
}

// One byte on the stop pipe ends run's poll, a waitOn and a head read in serve. So join returns
// even while an answer is held or stalled. Descriptors are closed only after the join, so the
// thread never polls a closed one.
LoopbackHttpServer::~LoopbackHttpServer() {
    const char stop = 'x';
    [[maybe_unused]] const auto written = write(wakeWrite_, &stop, 1);
    thread_.join();
    close(listener_);
    close(wakeRead_);
    close(wakeWrite_);
    close(releaseRead_);
    close(releaseWrite_);
}

std::string LoopbackHttpServer::url(std::string_view pathAndQuery) const {
    return "http://" + address_ + ":" + std::to_string(port_) + std::string(pathAndQuery);
}

// A second route for the same target replaces the first. Routes are looked up per request, so a
// change affects only later requests.
void LoopbackHttpServer::route(const std::string& target, CannedResponse response) {
    const std::lock_guard lock(mutex_);
    routes_[target] = std::move(response);
}

// An empty value turns proxy mode on without the login check, since answerFor tests
// proxyAuthorization_.empty().
void LoopbackHttpServer::setProxyMode(std::string requiredProxyAuthorization) {
    const std::lock_guard lock(mutex_);
    proxyMode_ = true;
    proxyAuthorization_ = std::move(requiredProxyAuthorization);
}

// Each call adds one byte, and each held answer takes one. Two calls release two held answers. A
// byte written while none is held waits in the pipe for the next held answer.
void LoopbackHttpServer::release() {
    const char one = 'r';
    [[maybe_unused]] const auto written = write(releaseWrite_, &one, 1);
}

// Returns a copy, so the caller reads it while the server thread may keep appending.
std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackHttpServer::requestCount() const {
    const std::lock_guard lock(mutex_);
    return requests_.size();
}

// poll blocks with no timeout. A signal interruption retries; any other poll error ends the
// thread. Stop is checked before accept, so a pending connection is left unserved once stop is
// written. Serving runs on this thread, so a held answer delays the next accept.
void LoopbackHttpServer::run() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int connection =
            accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        // The peer's dotted address is kept in the request's peerAddress.
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        serve(connection, text);
        close(connection);
    }
}

// The time left is recomputed on each pass, so wakeups by client data never stretch the deadline.
// Stop is tested before client and release events, so it wins when several arrive together.
LoopbackHttpServer::WaitEnd LoopbackHttpServer::waitOn(int connection,
                                                       std::chrono::milliseconds time,
                                                       bool releasable) const {
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return WaitEnd::Time;
        }
        pollfd fds[3] = {
            {wakeRead_, POLLIN, 0}, {connection, POLLIN, 0}, {releaseRead_, POLLIN, 0}};
        // With a count of 2, the release pipe is not watched, and its bytes stay for a held
        // answer.
        const int n = poll(fds, releasable ? 3 : 2, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || fds[0].revents != 0) {
            return WaitEnd::Stop;
        }
        if (fds[1].revents != 0) {
            char buffer[512];
            // Whatever the client sends is read and dropped so that POLLIN does not fire again and
            // again. Only a closed connection or a read error ends the wait.
            if (recv(connection, buffer, sizeof buffer, 0) <= 0) {
                return WaitEnd::ClientLeft;
            }
        }
        if (releasable && fds[2].revents != 0) {
            char one = 0;
            // One release lets one held answer go on.
            if (read(releaseRead_, &one, 1) == 1) {
                return WaitEnd::Released;
            }
        }
    }
}

// Loops because send may write only part of the data. MSG_NOSIGNAL turns a closed peer into an
// error instead of SIGPIPE. An error or a zero-byte send gives false, and the rest stays unsent.
bool LoopbackHttpServer::sendAll(int connection, std::string_view data) const {
    while (!data.empty()) {
        const ssize_t n = send(connection, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Holds mutex_ so that routes and proxy settings are read together against route() and
// setProxyMode(). In proxy mode CONNECT always gets 405. A missing Proxy-Authorization header is
// nullopt, which compares unequal and so gets 407 with a challenge.
CannedResponse LoopbackHttpServer::answerFor(const RecordedRequest& request) const {
    const std::lock_guard lock(mutex_);
    if (proxyMode_) {
        if (request.method == "CONNECT") {
            return CannedResponse::withStatus(405);
        }
        if (!proxyAuthorization_.empty() &&
            request.header("Proxy-Authorization") != proxyAuthorization_) {
            CannedResponse r = CannedResponse::withStatus(407, "proxy login needed");
            r.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"proxy\"");
            return r;
        }
    }
    const std::string target = request.pathAndQuery();
    auto it = routes_.find(target);
    if (it == routes_.end()) {
        // "/a?x=1" tries "/a?x=1" and then "/a". A target with no '?' makes find give npos, so
        // substr returns it whole and the lookup repeats.
        it = routes_.find(target.substr(0, target.find('?')));
    }
    // The route's answer is copied out, so one route serves any number of requests.
    return it != routes_.end() ? it->second : CannedResponse::withStatus(404, "not here");
}

// The request is recorded before any byte of the answer goes out. A client that has seen the
// answer head can therefore rely on requestCount() already counting it. A head that times out, is
// stopped, is cut short or is too long ends the connection without a record.
void LoopbackHttpServer::serve(int connection, std::string peer) {
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + kRequestTimeout;
    while (head.find("\r\n\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fds[2] = {{connection, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // left is tested first, so poll never gets a negative timeout. A poll result of 0 means
        // the deadline passed.
        if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0 ||
            fds[1].revents != 0) {
            return;
        }
        char buffer[4096];
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        // Bytes after the blank line that arrive in the same read stay in head but are cut off
        // below. A request body is never read.
        if (n <= 0 || head.size() > kMaxRequestHead) {
            return;
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }
    std::optional<RecordedRequest> request = parseHead(head.substr(0, head.find("\r\n\r\n")));
    if (!request) {
        return;
    }
    request->peerAddress = std::move(peer);
    const CannedResponse answer = answerFor(*request);
    {
        const std::lock_guard lock(mutex_);
        requests_.push_back(*request);
    }

    // Always HTTP/1.0 with Connection: close, since run closes each connection after its one
    // answer.
    std::string out = "HTTP/1.0 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
    bool hasLength = false;
    for (const auto& [key, value] : answer.headers) {
        out += key + ": " + value + "\r\n";
        hasLength = hasLength || equalsNoCase(key, "Content-Length");
    }
    // The length is that of the whole body, also for Held, Stall and Cut. So cut("abcdef", 2)
    // announces 6 bytes and sends "ab". A Content-Length header set by the route is kept and not
    // doubled.
    if (!hasLength) {
        out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    const std::string_view body = answer.body;
    using Delivery = CannedResponse::Delivery;
    switch (answer.delivery) {
        case Delivery::Whole:
            sendAll(connection, out + answer.body);
            break;
        case Delivery::Held:
            if (sendAll(connection, out + std::string(body.substr(0, answer.partialBytes)))) {
                // Time sends the rest too, so a held answer that is never released still completes
                // after kHoldLimit. Stop and ClientLeft drop the rest.
                const WaitEnd end = waitOn(connection, kHoldLimit, true);
                if (end == WaitEnd::Released || end == WaitEnd::Time) {
                    sendAll(connection, body.substr(answer.partialBytes));
                }
            }
            break;
        case Delivery::Stall:
            if (sendAll(connection, out + std::string(body.substr(0, answer.partialBytes)))) {
                // The result does not matter: nothing more is sent however the wait ends.
                waitOn(connection, kStallLimit, false);
            }
            break;
        case Delivery::Cut:
            sendAll(connection, out + std::string(body.substr(0, answer.partialBytes)));
            break;
    }
    // Shutting down the write half ends the answer for the client. run closes the descriptor right
    // after.
    shutdown(connection, SHUT_WR);
}

}  // namespace qv::test

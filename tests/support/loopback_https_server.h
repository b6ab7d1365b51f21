#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_http_server.h"

namespace qv::test {

// A loopback HTTPS server for the tests: a TLS front on 127.0.0.1 (Qt's
// QSslServer on a thread of its own) that passes each connection through to
// a plain LoopbackHttpServer, which holds the routes and records the
// requests. The front presents the test-only certificate of
// tests/support/tls; a client trusts it through caFile() (its subject
// names are 127.0.0.1 and localhost), and with its certificate checks on
// refuses it otherwise.
class LoopbackHttpsServer {
  public:
    LoopbackHttpsServer();
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    // The PEM file of the server's self-signed certificate.
    static std::string caFile();

    std::uint16_t port() const { return port_; }
    // "https://127.0.0.1:port" followed by the given path.
    std::string url(std::string_view pathAndQuery = "/") const;

    void route(const std::string& target, CannedResponse response) {
        backend_.route(target, std::move(response));
    }
    std::vector<RecordedRequest> requests() const { return backend_.requests(); }
    std::size_t requestCount() const { return backend_.requestCount(); }

  private:
    class Front;

    LoopbackHttpServer backend_;
    std::unique_ptr<Front> front_;
    std::uint16_t port_ = 0;
};

}  // namespace qv::test

#include "tests/support/loopback_https_server.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>

#include <future>
#include <stdexcept>

namespace qv::test {
namespace {

// Throws with the path in the message, so a missing certificate fails at setup.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

// Copies what arrives on one socket to the other, for one connection.
void passThrough(QTcpSocket* client, const QHostAddress& backendAddress,
                 std::uint16_t backendPort) {
    // The backend socket is the client's child: both go when the client goes.
    auto* const backend = new QTcpSocket(client);
    QObject::connect(client, &QTcpSocket::readyRead, backend,
                     [client, backend] { backend->write(client->readAll()); });
    QObject::connect(backend, &QTcpSocket::readyRead, client,
                     [client, backend] { client->write(backend->readAll()); });
    // The backend closes after its answer: the front sends the rest and then
    // closes the TLS session.
    QObject::connect(backend, &QTcpSocket::disconnected, client, [client, backend] {
        client->write(backend->readAll());
        client->disconnectFromHost();
    });
    QObject::connect(backend, &QTcpSocket::errorOccurred, client, [client, backend] {
        // Only errors that leave the backend unconnected close the client, such as a refused
        // connection. The normal close after an answer is handled by the disconnected handler
        // above.
        if (backend->state() != QAbstractSocket::ConnectedState) {
            client->disconnectFromHost();
        }
    });
    // abort drops the backend at once. deleteLater removes the client, and its child backend with
    // it, once control returns to the event loop.
    QObject::connect(client, &QTcpSocket::disconnected, client, [client, backend] {
        backend->abort();
        client->deleteLater();
    });
    backend->connectToHost(backendAddress, backendPort);
    // Data may have arrived with the handshake, before these connections.
    if (client->bytesAvailable() > 0) {
        backend->write(client->readAll());
    }
}

}  // namespace

// The TLS front: its server and sockets live and die on its own thread.
class LoopbackHttpsServer::Front final : public QThread {
  public:
    Front(QSslConfiguration configuration, std::uint16_t backendPort)
        : configuration_(std::move(configuration)), backendPort_(backendPort) {}

    // quit ends exec() in run, and wait blocks until run returns. So the server on run's stack is
    // gone before this object is.
    ~Front() override {
        quit();
        wait();
    }

    // Starts the thread; the port it listens on, 0 when it could not listen.
    std::uint16_t begin() {
        // Blocks until run either failed to listen (0) or is listening, so the constructor knows
        // the port on return. A promise gives only one future, so begin may be called once.
        std::future<std::uint16_t> port = listening_.get_future();
        start();
        return port.get();
    }

  protected:
    void run() override {
        QSslServer server;
        server.setSslConfiguration(configuration_);
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            listening_.set_value(0);
            return;
        }
        const QHostAddress backendAddress(QHostAddress::LocalHost);
        // The handler runs on this thread's event loop and drains every pending connection each
        // time. backendAddress is captured by reference, which holds because exec() keeps run's
        // frame alive.
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server,
                         [&server, &backendAddress, this] {
                             while (QTcpSocket* const client = server.nextPendingConnection()) {
                                 passThrough(client, backendAddress, backendPort_);
                             }
                         });
        // Set only after the handler is connected, so the reported port is already served once
        // exec() runs.
        listening_.set_value(server.serverPort());
        exec();
    }

  private:
    QSslConfiguration configuration_;
    std::uint16_t backendPort_;
    std::promise<std::uint16_t> listening_;
};

std::string LoopbackHttpsServer::caFile() {
    return QUORVANE_TLS_DIR "/loopback-cert.pem";
}

LoopbackHttpsServer::LoopbackHttpsServer() {
    const QString dir = QStringLiteral(QUORVANE_TLS_DIR);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readAll(dir + "/loopback-cert.pem")));
    configuration.setPrivateKey(QSslKey(readAll(dir + "/loopback-key.pem"), QSsl::Rsa));
    // The server asks no certificate of its clients.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (configuration.localCertificate().isNull() || configuration.privateKey().isNull()) {
        throw std::runtime_error("the loopback certificate or key cannot be read");
    }
    // backend_ is declared before front_, so it already listens and its port is known here.
    front_ = std::make_unique<Front>(configuration, backend_.port());
    port_ = front_->begin();
    if (port_ == 0) {
        throw std::runtime_error("the loopback HTTPS server cannot listen");
    }
}

// The front stops passing connections before backend_ closes.
LoopbackHttpsServer::~LoopbackHttpsServer() {
    front_.reset();
}

std::string LoopbackHttpsServer::url(std::string_view pathAndQuery) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

}  // namespace qv::test

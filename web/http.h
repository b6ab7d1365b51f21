#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv {
class DialogService;
}

// Limits that keep a request from hanging the program, filling memory or
// filling the disk. The program keeps the defaults, chosen so that a slow
// mobile line (GPRS, some 4 KB/s) still meets them; tests shorten them.
struct THTTPLimits {
    std::chrono::milliseconds ConnectTimeout{30000};
    // A transfer that moves less than one byte per second for this long is
    // aborted (whole seconds, at least one).
    std::chrono::seconds StallTime{60};
    // A text request (page, options file, search answer) ends after this
    // long, whatever has arrived: two minutes carry half a megabyte over
    // GPRS, and the pages are a few kilobytes.
    std::chrono::milliseconds TextTotalTime{120000};
    // A download is aborted when fewer than DownloadMinBytesPerSecond arrive
    // on average during a whole window of DownloadRateWindow (1 KiB/s over a
    // minute, a quarter of what GPRS carries). Downloads have no total time
    // limit: an installer takes as long as the line needs.
    std::size_t DownloadMinBytesPerSecond = 1024;
    std::chrono::milliseconds DownloadRateWindow{60000};
    // Largest body that GetToString accepts; pages are a few kilobytes.
    std::size_t MaxTextBytes = 16 * 1024 * 1024;
    // Largest file that DownloadToFile stores: 1 GiB, far above any
    // installer (tens to a few hundred megabytes).
    std::uint64_t MaxDownloadBytes = std::uint64_t{1} << 30;
};

// Which address schemes a request may use, redirects included.
enum class TSchemes {
    HttpOrHttps,
    // For files that later decide what the program runs: only https, with
    // the server's certificate checked.
    HttpsOnly,
};

// Every web request of the programs: synchronous GETs over libcurl with fixed
// request settings and twelve user-adjustable connection settings. A request
// blocks its caller but keeps the Qt event loop running (windows repaint,
// timers fire), so it needs a QCoreApplication. A failure returns false and,
// unless the caller asks for silence, shows the one network message.
class THTTP {
  public:
    using TProgressEvent = std::function<void(THTTP& Sender)>;

    // `dialogs` shows the network message, which names the program by
    // `applicationTitle` (the main program's is "Quorvane 6"); the service
    // must outlive the module.
    THTTP(qv::DialogService& dialogs, std::string applicationTitle);
    ~THTTP();
    THTTP(const THTTP&) = delete;
    THTTP& operator=(const THTTP&) = delete;

    // The part of URL after its last "/" (possibly empty); the whole text
    // when it has no "/".
    static std::string ExtractURLFileName(const std::string& URL);

    // Stores the response body in FileName. The body goes to a temporary
    // file beside it that replaces FileName only when the whole body
    // arrived, so a failure leaves FileName as it was. OnProgress (may be
    // empty) is called after each received block.
    bool DownloadToFile(const std::string& URL, const std::string& FileName, bool Silent,
                        TProgressEvent OnProgress, TSchemes Schemes = TSchemes::HttpOrHttps);
    // The response body in S; S is empty after a failure.
    bool GetToString(const std::string& URL, std::string& S, bool Silent,
                     TSchemes Schemes = TSchemes::HttpOrHttps);
    // The body split into lines at CR LF, LF or CR; the list is empty after
    // a failure.
    bool GetToStrings(const std::string& URL, std::vector<std::string>& List, bool Silent,
                      TSchemes Schemes = TSchemes::HttpOrHttps);

    // Ends the request that is running, from a handler run while it waits
    // (a user's "go on", a deadline's timer): it fails as a dropped line
    // would. Nothing happens when none is running.
    void Abort();
    // The one network message (see NetworkMessageText), for a caller that
    // asked its requests for silence and decides itself.
    void ShowNetworkMessage() const;

    // The status of the server's answer to the current (or last) request,
    // after its redirects: 404 when the server has no such file; 0 when no
    // answer came (the connection failed, the request was refused or
    // aborted before one).
    long LastStatus() const { return LastStatus_; }

    // Bytes of response body received in the current (or last) request.
    std::int64_t Total() const { return Total_; }
    const TProgressEvent& OnProgress() const { return OnProgress_; }
    void SetOnProgress(TProgressEvent handler) { OnProgress_ = std::move(handler); }

    // The twelve connection settings: plain text, checked only when a
    // request starts (an unusable setting fails the request).
    const std::string& LocalAddr() const { return LocalAddr_; }
    void SetLocalAddr(std::string value) { LocalAddr_ = std::move(value); }
    const std::string& Password() const { return Password_; }
    void SetPassword(std::string value) { Password_ = std::move(value); }
    const std::string& Proxy() const { return Proxy_; }
    void SetProxy(std::string value) { Proxy_ = std::move(value); }
    const std::string& ProxyConnection() const { return ProxyConnection_; }
    void SetProxyConnection(std::string value) { ProxyConnection_ = std::move(value); }
    const std::string& ProxyPassword() const { return ProxyPassword_; }
    void SetProxyPassword(std::string value) { ProxyPassword_ = std::move(value); }
    const std::string& ProxyPort() const { return ProxyPort_; }
    void SetProxyPort(std::string value) { ProxyPort_ = std::move(value); }
    const std::string& ProxyUsername() const { return ProxyUsername_; }
    void SetProxyUsername(std::string value) { ProxyUsername_ = std::move(value); }
    const std::string& SocksPassword() const { return SocksPassword_; }
    void SetSocksPassword(std::string value) { SocksPassword_ = std::move(value); }
    const std::string& SocksPort() const { return SocksPort_; }
    void SetSocksPort(std::string value) { SocksPort_ = std::move(value); }
    const std::string& SocksServer() const { return SocksServer_; }
    void SetSocksServer(std::string value) { SocksServer_ = std::move(value); }
    const std::string& SocksUsercode() const { return SocksUsercode_; }
    void SetSocksUsercode(std::string value) { SocksUsercode_ = std::move(value); }
    const std::string& Username() const { return Username_; }
    void SetUsername(std::string value) { Username_ = std::move(value); }

    const THTTPLimits& Limits() const { return Limits_; }
    void SetLimits(const THTTPLimits& limits) { Limits_ = limits; }

    // A PEM file of the certificate authorities that https servers are
    // checked against, in place of the system's; empty (the default) means
    // the system's. Server certificates and host names are always checked.
    // Not a user setting: tests point it at their loopback server's.
    const std::string& CAFile() const { return CAFile_; }
    void SetCAFile(std::string file) { CAFile_ = std::move(file); }

    // Called with each received block of body data.
    void HTTPDocData(const char* Buffer, std::size_t Len);

  private:
    class Transfer;
    struct Request;
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    // What bounds the time of a request besides the connect and stall
    // limits.
    enum class TKind { Text, Download };

    // Runs one GET into `sink`; false on any failure.
    bool Get(const std::string& URL, const Sink& sink, TSchemes schemes, TKind kind);
    // Whether the URL and the connection settings may be used at all.
    bool SettingsUsable(const std::string& URL, TSchemes schemes) const;
    // Sets every option of the request; false when one is refused.
    bool SetOptions(Request& request, const std::string& URL, TSchemes schemes, TKind kind);
    // The options of the connection settings: proxy, SOCKS server, local
    // address and login.
    bool SetConnectionOptions(Request& request);
    // Runs the transfer; true when the whole body arrived.
    bool Perform(Request& request, TKind kind);

    qv::DialogService& Dialogs_;
    const std::string ApplicationTitle_;
    THTTPLimits Limits_;
    std::string CAFile_;
    TProgressEvent OnProgress_;
    std::int64_t Total_ = 0;
    long LastStatus_ = 0;
    bool Busy_ = false;
    Transfer* Running_ = nullptr;  // the transfer under way, for Abort

    std::string LocalAddr_ = "0.0.0.0";
    std::string Password_;
    std::string Proxy_;
    std::string ProxyConnection_;
    std::string ProxyPassword_;
    std::string ProxyPort_ = "80";
    std::string ProxyUsername_;
    std::string SocksPassword_;
    std::string SocksPort_;
    std::string SocksServer_;
    std::string SocksUsercode_;
    std::string Username_;
};

// The text of the network message, for a program of the given title.
std::string NetworkMessageText(const std::string& applicationTitle);

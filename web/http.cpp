#include "web/http.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/ascii_text.h"
#include "platform/dialogs.h"
#include "platform/textlines.h"

namespace {

constexpr const char* kAgent = "Mozilla/4.0";
constexpr const char* kAccept = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
constexpr long kMaxRedirects = 5;
constexpr const char* kSupportAddress = "support@velmora.example";

struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// A curl header list that frees itself.
class HeaderList {
  public:
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(list_); }
    bool add(const std::string& line) {
        curl_slist* const grown = curl_slist_append(list_, line.c_str());
        if (grown == nullptr) {
            return false;
        }
        list_ = grown;
        return true;
    }
    curl_slist* get() const { return list_; }

  private:
    curl_slist* list_ = nullptr;
};

void initCurlOnce() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool hasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool hasBlankOrControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

// A bare host name or address: no scheme, no login, no path, no blanks.
bool isBareHost(std::string_view host) {
    return !host.empty() && !hasBlankOrControl(host) &&
           host.find("://") == std::string_view::npos &&
           host.find_first_of("@/") == std::string_view::npos;
}

std::optional<long> parsePort(std::string_view text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const long port = std::stol(std::string(text));
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// IPv6 literals need brackets inside a proxy address.
std::string bracketed(const std::string& host) {
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

// Marks the module busy for the life of one request.
class BusyScope {
  public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() { busy_ = false; }

  private:
    bool& busy_;
};

}  // namespace

// One transfer on a curl multi handle, driven by the Qt event loop: socket
// notifiers wake it when curl's sockets are ready and a single-shot timer
// serves curl's own time-outs. The caller's local event loop runs until the
// transfer ends, so windows and timers go on working meanwhile. When the
// application is told to quit, Qt ends every running event loop; the
// transfer then ends unfinished and counts as aborted.
class THTTP::Transfer {
  public:
    explicit Transfer(CURL* easy) : easy_(easy), multi_(curl_multi_init()) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    ~Transfer() {
        if (multi_ != nullptr) {
            curl_multi_remove_handle(multi_, easy_);
            curl_multi_cleanup(multi_);
        }
    }

    // Ends the transfer as timed out when fewer than `minBytes` body bytes
    // arrive during any whole `window` (counted from the start).
    void watchRate(std::chrono::milliseconds window, std::uint64_t minBytes) {
        rateMinBytes_ = minBytes;
        rateTimer_.setInterval(window);
        QObject::connect(&rateTimer_, &QTimer::timeout, [this] { checkRate(); });
    }

    // Ends the transfer unfinished, from a handler that runs while it waits.
    void abort() { finish(CURLE_ABORTED_BY_CALLBACK); }

    // The transfer's result; CURLE_ABORTED_BY_CALLBACK when the
    // application quit before it ended.
    CURLcode run() {
        if (multi_ == nullptr || QCoreApplication::instance() == nullptr ||
            QCoreApplication::closingDown()) {
            return CURLE_FAILED_INIT;
        }
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Transfer::onSocket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Transfer::onTimer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
            return CURLE_FAILED_INIT;
        }
        if (rateTimer_.interval() > 0) {
            rateTimer_.start();
        }
        loop_.exec();
        timer_.stop();
        rateTimer_.stop();
        return done_ ? result_ : CURLE_ABORTED_BY_CALLBACK;
    }

  private:
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
        static_cast<Transfer*>(self)->watch(socket, what);
        return 0;
    }

    static int onTimer(CURLM*, long timeoutMs, void* self) {
        auto* const t = static_cast<Transfer*>(self);
        if (timeoutMs < 0) {
            t->timer_.stop();
        } else {
            // Never act from inside curl's own call: a zero time-out runs
            // from the event loop at once.
            t->timer_.start(static_cast<int>(std::min<long>(timeoutMs, 1L << 30)));
        }
        return 0;
    }

    void watch(curl_socket_t socket, int what) {
        if (what == CURL_POLL_REMOVE) {
            auto it = watches_.find(socket);
            if (it != watches_.end()) {
                retire(it->second.read);
                retire(it->second.write);
                watches_.erase(it);
            }
            return;
        }
        Watch& w = watches_[socket];
        enable(w.read, socket, QSocketNotifier::Read, CURL_CSELECT_IN,
               what == CURL_POLL_IN || what == CURL_POLL_INOUT);
        enable(w.write, socket, QSocketNotifier::Write, CURL_CSELECT_OUT,
               what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    }

    void enable(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t socket,
                QSocketNotifier::Type type, int event, bool on) {
        if (!notifier && on) {
            notifier = std::make_unique<QSocketNotifier>(socket, type);
            QObject::connect(notifier.get(), &QSocketNotifier::activated,
                             [this, socket, event] { act(socket, event); });
        }
        if (notifier) {
            notifier->setEnabled(on);
        }
    }

    // A notifier may be the one whose signal is running: it is switched off
    // now and deleted with the transfer.
    void retire(std::unique_ptr<QSocketNotifier>& notifier) {
        if (notifier) {
            notifier->setEnabled(false);
            retired_.push_back(std::move(notifier));
        }
    }

    void checkRate() {
        curl_off_t received = 0;
        curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &received);
        const auto bytes = static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0));
        if (bytes - rateMark_ < rateMinBytes_) {
            finish(CURLE_OPERATION_TIMEDOUT);
        }
        rateMark_ = bytes;
    }

    void finish(CURLcode result) {
        if (!done_) {
            result_ = result;
            done_ = true;
        }
        timer_.stop();
        rateTimer_.stop();
        loop_.quit();
    }

    void act(curl_socket_t socket, int events) {
        if (done_) {
            return;
        }
        int running = 0;
        curl_multi_socket_action(multi_, socket, events, &running);
        int left = 0;
        while (CURLMsg* const message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE) {
                finish(message->data.result);
            }
        }
    }

    CURL* easy_;
    CURLM* multi_;
    QEventLoop loop_;
    QTimer timer_;
    QTimer rateTimer_;
    std::uint64_t rateMinBytes_ = 0;
    std::uint64_t rateMark_ = 0;  // bytes received at the last check
    std::map<curl_socket_t, Watch> watches_;
    std::vector<std::unique_ptr<QSocketNotifier>> retired_;
    bool done_ = false;
    CURLcode result_ = CURLE_OK;
};

namespace {

// Sets options on a handle one after another; `ok` tells whether every one
// was taken.
struct OptionSetter {
    CURL* easy;
    bool ok = true;
    template <typename T>
    void operator()(CURLoption option, T value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    }
};

// What the write callback needs: the module, the sink and the handle.
struct WriteContext {
    THTTP* http;
    const std::function<bool(const char*, std::size_t)>* sink;
    CURL* easy;
};

size_t onWrite(char* data, size_t size, size_t count, void* context) {
    auto* const c = static_cast<WriteContext*>(context);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(c->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        return 0;  // an error page is no body of ours
    }
    // No exception may cross curl's C frames: a failing sink or handler
    // ends the transfer as a failure.
    try {
        if (!(*c->sink)(data, bytes)) {
            return 0;
        }
        c->http->HTTPDocData(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

}  // namespace

THTTP::THTTP(qv::DialogService& dialogs, std::string applicationTitle)
    : Dialogs_(dialogs), ApplicationTitle_(std::move(applicationTitle)) {
    initCurlOnce();
}

THTTP::~THTTP() = default;

std::string THTTP::ExtractURLFileName(const std::string& URL) {
    const auto slash = URL.rfind('/');
    return slash == std::string::npos ? URL : URL.substr(slash + 1);
}

void THTTP::HTTPDocData(const char*, std::size_t Len) {
    const auto room = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - Total_);
    Total_ += static_cast<std::int64_t>(std::min<std::uint64_t>(Len, room));
    if (OnProgress_) {
        OnProgress_(*this);
    }
}

// One request's curl handle and everything its options point to, kept
// alive until the transfer has ended.
struct THTTP::Request {
    explicit Request(const Sink& target) : easy(curl_easy_init()), sink(target) {}

    const CurlEasy easy;
    const Sink& sink;
    WriteContext context{};
    HeaderList headers;
    HeaderList proxyHeaders;
    std::string socksAddress;
    std::string localInterface;
};

bool THTTP::Get(const std::string& URL, const Sink& sink, TSchemes schemes, TKind kind) {
    LastStatus_ = 0;
    if (!SettingsUsable(URL, schemes)) {
        return false;
    }
    Request request(sink);
    return request.easy && SetOptions(request, URL, schemes, kind) && Perform(request, kind);
}

bool THTTP::SettingsUsable(const std::string& URL, TSchemes schemes) const {
    // Settings that could smuggle a header or a second address into the
    // request, or silently turn a proxied request into a direct one, fail it.
    const std::string* const all[] = {&LocalAddr_,       &Password_,      &Proxy_,
                                      &ProxyConnection_, &ProxyPassword_, &ProxyPort_,
                                      &ProxyUsername_,   &SocksPassword_, &SocksPort_,
                                      &SocksServer_,     &SocksUsercode_, &Username_};
    if (std::any_of(std::begin(all), std::end(all),
                    [](const std::string* s) { return hasLineBreakOrNul(*s); })) {
        return false;
    }
    const bool httpsOnly = schemes == TSchemes::HttpsOnly;
    if (hasBlankOrControl(URL) || !(qv::StartsWithNoCase(URL, "https://") ||
                                    (!httpsOnly && qv::StartsWithNoCase(URL, "http://")))) {
        return false;
    }
    if (!Proxy_.empty() && (!isBareHost(Proxy_) || !parsePort(ProxyPort_))) {
        return false;
    }
    if (!SocksServer_.empty() && (!isBareHost(SocksServer_) || !parsePort(SocksPort_))) {
        return false;
    }
    const bool bindLocal = !LocalAddr_.empty() && LocalAddr_ != "0.0.0.0";
    return !bindLocal || isBareHost(LocalAddr_);
}

bool THTTP::SetOptions(Request& request, const std::string& URL, TSchemes schemes, TKind kind) {
    CURL* const e = request.easy.get();
    request.context = WriteContext{this, &request.sink, e};
    OptionSetter set{e};
    set.ok = request.headers.add(kAccept);
    set(CURLOPT_URL, URL.c_str());
    const char* const protocols = schemes == TSchemes::HttpsOnly ? "https" : "http,https";
    set(CURLOPT_PROTOCOLS_STR, protocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CAFile_.empty()) {
        set(CURLOPT_CAINFO, CAFile_.c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    // A login is for the host it was given for, never for a redirect target.
    set(CURLOPT_UNRESTRICTED_AUTH, 0L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    set(CURLOPT_USERAGENT, kAgent);
    set(CURLOPT_FAILONERROR, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Limits_.ConnectTimeout.count()));
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME,
        static_cast<long>(std::max<std::int64_t>(Limits_.StallTime.count(), 1)));
    if (kind == TKind::Text) {
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(Limits_.TextTotalTime.count()));
    } else {
        // A body announced as too large is refused before it starts.
        set(CURLOPT_MAXFILESIZE_LARGE,
            static_cast<curl_off_t>(std::min<std::uint64_t>(
                Limits_.MaxDownloadBytes, std::numeric_limits<curl_off_t>::max())));
    }
    set(CURLOPT_WRITEFUNCTION, &onWrite);
    set(CURLOPT_WRITEDATA, &request.context);
    set(CURLOPT_HTTPHEADER, request.headers.get());
    return set.ok && SetConnectionOptions(request);
}

bool THTTP::SetConnectionOptions(Request& request) {
    OptionSetter set{request.easy.get()};
    // Only the settings choose a proxy: an empty proxy and an empty no-proxy
    // list keep curl from reading the environment's.
    set(CURLOPT_NOPROXY, "");
    const bool useSocks = !SocksServer_.empty();
    if (useSocks) {
        request.socksAddress =
            "socks5://" + bracketed(SocksServer_) + ":" + std::to_string(*parsePort(SocksPort_));
    }
    if (!Proxy_.empty()) {
        set(CURLOPT_PROXY, bracketed(Proxy_).c_str());
        set(CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        set(CURLOPT_PROXYPORT, *parsePort(ProxyPort_));
        if (useSocks) {
            set(CURLOPT_PRE_PROXY, request.socksAddress.c_str());
        }
        if (!ProxyUsername_.empty()) {
            set(CURLOPT_PROXYUSERNAME, ProxyUsername_.c_str());
            set(CURLOPT_PROXYPASSWORD, ProxyPassword_.c_str());
        }
        if (!ProxyConnection_.empty()) {
            set.ok = set.ok && request.proxyHeaders.add("Proxy-Connection: " + ProxyConnection_);
            set(CURLOPT_PROXYHEADER, request.proxyHeaders.get());
            set(CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
        }
    } else if (useSocks) {
        // The SOCKS server is reached without authentication, as the
        // connection settings have always done.
        set(CURLOPT_PROXY, request.socksAddress.c_str());
    } else {
        set(CURLOPT_PROXY, "");
    }
    if (!LocalAddr_.empty() && LocalAddr_ != "0.0.0.0") {
        request.localInterface = "host!" + LocalAddr_;
        set(CURLOPT_INTERFACE, request.localInterface.c_str());
    }
    if (!Username_.empty()) {
        set(CURLOPT_USERNAME, Username_.c_str());
        set(CURLOPT_PASSWORD, Password_.c_str());
    }
    return set.ok;
}

bool THTTP::Perform(Request& request, TKind kind) {
    CURL* const e = request.easy.get();
    Transfer transfer(e);
    if (kind == TKind::Download) {
        const auto windowMs = static_cast<std::uint64_t>(Limits_.DownloadRateWindow.count());
        transfer.watchRate(Limits_.DownloadRateWindow,
                           Limits_.DownloadMinBytesPerSecond * windowMs / 1000);
    }
    // A body cut short fails wherever the transfer can tell: curl reports a
    // connection closed before the announced length, an unfinished chunked
    // body and a TLS stream ended without its closing message. A plain-http
    // HTTP/1.0 body without a length ends where the connection closes, and
    // a cut there cannot be told from the end.
    Running_ = &transfer;
    const CURLcode result = transfer.run();
    Running_ = nullptr;
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    LastStatus_ = status;
    if (result != CURLE_OK) {
        return false;
    }
    curl_off_t announced = -1;
    curl_off_t received = 0;
    curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_getinfo(e, CURLINFO_SIZE_DOWNLOAD_T, &received);
    return status < 400 && (announced < 0 || announced == received);
}

void THTTP::Abort() {
    if (Running_ != nullptr) {
        Running_->abort();
    }
}

void THTTP::ShowNetworkMessage() const {
    qv::Message message;
    message.text = NetworkMessageText(ApplicationTitle_);
    message.caption = "Quorvane";
    message.icon = qv::MessageIcon::Information;
    message.buttons = qv::MessageButtons::Ok;
    message.topmost = true;
    Dialogs_.show(message);
}

bool THTTP::DownloadToFile(const std::string& URL, const std::string& FileName, bool Silent,
                           TProgressEvent OnProgress, TSchemes Schemes) {
    bool result = false;
    // A request started from a handler while another one waits fails at
    // once and leaves the waiting one alone.
    if (!Busy_) {
        const BusyScope busy(Busy_);
        OnProgress_ = std::move(OnProgress);
        Total_ = 0;
        // The body goes to a temporary file in the target's folder that is
        // renamed over the target only when everything arrived.
        QSaveFile file(QString::fromStdString(FileName));
        if (file.open(QIODevice::WriteOnly)) {
            // A body beyond the limit ends the transfer; the partial file
            // goes with the failure.
            std::uint64_t written = 0;
            const std::uint64_t limit = Limits_.MaxDownloadBytes;
            const Sink sink = [&file, &written, limit](const char* data, std::size_t size) {
                if (size > limit - written) {
                    return false;
                }
                written += size;
                return file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
            };
            result = Get(URL, sink, Schemes, TKind::Download) && file.commit();
            if (!result) {
                file.cancelWriting();
            }
        }
    }
    if (!result && !Silent) {
        ShowNetworkMessage();
    }
    return result;
}

bool THTTP::GetToString(const std::string& URL, std::string& S, bool Silent, TSchemes Schemes) {
    S.clear();
    bool result = false;
    if (!Busy_) {
        const BusyScope busy(Busy_);
        OnProgress_ = nullptr;
        Total_ = 0;
        std::string body;
        const std::size_t limit = Limits_.MaxTextBytes;
        const Sink sink = [&body, limit](const char* data, std::size_t size) {
            if (size > limit - body.size()) {
                return false;
            }
            body.append(data, size);
            return true;
        };
        result = Get(URL, sink, Schemes, TKind::Text);
        if (result) {
            S = std::move(body);
        }
    }
    if (!result && !Silent) {
        ShowNetworkMessage();
    }
    return result;
}

bool THTTP::GetToStrings(const std::string& URL, std::vector<std::string>& List, bool Silent,
                         TSchemes Schemes) {
    std::string text;
    const bool result = GetToString(URL, text, Silent, Schemes);
    List.clear();
    if (!result) {
        return false;
    }
    List = qv::splitLines(text);
    return true;
}

std::string NetworkMessageText(const std::string& applicationTitle) {
    return applicationTitle +
           " has encountered a problem connecting to the Internet.\r\n"
           "This may be temporary, so you can try again in ten minutes or so.\r\n"
           "If the problem persists, please contact:\r\n\r\n " +
           std::string(kSupportAddress) + "\r\n\r\nfor assistance.";
}

/*
 * Serves the browser page over HTTP and keeps one live WebSocket to it, using Boost.Beast on a
 * single io_context with no locks, so the handlers and the program's own calls have to share one
 * thread. An accepted connection starts as an HttpSession, which checks the Host, then the cookie
 * or token, and either answers requests or gives its TCP socket to a Socket. Page messages are
 * decoded into a queue, from which take() produces the program's events; flush() sends back the
 * changed screen or a bare acknowledgement. Connection objects stay alive through the shared
 * pointers in their pending handlers, so a chain that starts no new operation ends its connection.
 */
#include "platform/WebServer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <chrono>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/Help.h"
#include "platform/WebJson.h"
#include "platform/WebProtocol.h"
#include "platform/zApp.h"

std::span<const EmbeddedFile> embeddedWebFiles();

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr std::string_view kCookie = "korvane_session";
constexpr std::size_t kMaxMessage = 256 * 1024;
constexpr auto kHttpTimeout = std::chrono::seconds(30);
constexpr auto kStrangerTimeout = std::chrono::seconds(10);
constexpr std::chrono::steady_clock::duration kMinAcceptPause = std::chrono::milliseconds(10);
constexpr std::chrono::steady_clock::duration kMaxAcceptPause = std::chrono::milliseconds(500);
// Wrong tokens from one address wait 50 ms, then 100, then 150, and so on; the 60th in a row
// reaches the 3 second cap.
constexpr std::chrono::steady_clock::duration kFirstRefusalDelay = std::chrono::milliseconds(50);
constexpr std::chrono::steady_clock::duration kMaxRefusalDelay = std::chrono::seconds(3);
constexpr auto kRefusalMemory = std::chrono::minutes(10);
constexpr std::size_t kMaxRefusingAddresses = 4096;
constexpr auto kLogWindow = std::chrono::minutes(1);
constexpr int kLogLinesPerWindow = 5;

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

std::string_view sv(beast::string_view s) {
    return {s.data(), s.size()};
}

// ORs the differences of all the bytes together, so the time taken does not tell where the first
// mismatch lies. An empty secret matches nothing, which keeps an empty cookie from passing while
// no session exists yet.
bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The value of one parameter of a query string ("a=1&token=xyz"), undecoded.
std::optional<std::string_view> queryParam(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const auto eq = pair.find('=');
        // Without '=' the whole pair is the name, so a bare "token" is found with an empty value.
        // respond() then counts it as a wrong token, not as a missing one.
        if (pair.substr(0, eq) == name)
            return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

// Finds a cookie in a header such as "a=1; korvane_session=ab": splits at ';', strips the spaces
// in front, and takes the first match. The result points into header and must not outlive it.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const auto semi = header.find(';');
        std::string_view pair = header.substr(0, semi);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        const auto eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
        if (semi == std::string_view::npos) break;
        header.remove_prefix(semi + 1);
    }
    return std::nullopt;
}

// A redirect stays on this server: "//host/x" or "/\\host/x" would leave it.
std::string localPath(std::string_view path) {
    if (!path.starts_with('/') || path.starts_with("//") || path.starts_with("/\\")) return "/";
    return std::string(path);
}

std::string_view contentType(std::string_view name) {
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    // Since nosniff is sent too, a file with another ending is not guessed to be a script or a
    // page by the browser.
    return "application/octet-stream";
}

void securityHeaders(Response& res, bool document) {
    res.set(http::field::x_frame_options, "DENY");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    // Answers depend on the session and the current run, so the browser must not keep copies.
    res.set(http::field::cache_control, "no-store");
    // A PDF is shown by the browser's own viewer, which a document policy would stop.
    if (document)
        res.set("Content-Security-Policy",
                "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    else
        res.set("Content-Security-Policy", "frame-ancestors 'none'");
}

Response plain(const Request& req, http::status status, std::string_view text) {
    Response res{status, req.version()};
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    securityHeaders(res, true);
    res.keep_alive(req.keep_alive());
    res.body() = std::string(text);
    // Derives Content-Length from the body, so it has to come after the body is set.
    res.prepare_payload();
    return res;
}

}  // namespace

// The WebSocket side of one page. At most one read and one write are pending at a time, and
// messages wait in out_ with the one being written at the front. Impl is held by reference and has
// to outlive the handlers that use it.
class WebDisplay::Impl::Socket : public std::enable_shared_from_this<Socket> {
  public:
    Socket(Impl& impl, tcp::socket sock) : impl_(impl), ws_(std::move(sock)), stall_(impl.ioc) {}

    void start(Request req) {
        // A page left alone for long is still there: pings keep the idle timer from
        // dropping it.
        auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.read_message_max(kMaxMessage);
        ws_.binary(false);
        // A whole screen goes out as one frame in one write: frames cut in pieces wait for
        // the page's delayed acknowledgement of the first.
        ws_.auto_fragment(false);
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->impl_.dropped(self.get());
            // Has to be set before connected(), whose flush() sends nothing to a socket that is
            // not open.
            self->open_ = true;
            self->impl_.connected(self);
            self->read();
        });
    }
    // A page that reads slowly gets the latest screen, not every one in between: a waiting
    // state, ack or refusal gives way to a newer one of its kind (a state also to a waiting
    // ack), so that only notes and the one being written pile up.
    void send(std::string message) {
        if (closing_) return;
        const Kind kind = kindOf(message);
        // While a write is pending, the front element's bytes belong to it and must be neither
        // moved nor erased.
        const auto first = out_.begin() + (writing_ ? 1 : 0);
        const auto gone = std::remove_if(first, out_.end(), [&](const std::string& m) {
            const Kind k = kindOf(m);
            return (kind != Kind::Note && k == kind) || (kind == Kind::State && k == Kind::Ack);
        });
        for (auto i = gone; i != out_.end(); ++i) waiting_ -= i->size();
        out_.erase(gone, out_.end());
        waiting_ += message.size();
        out_.push_back(std::move(message));
        // The one being written (or about to be) is not behind.
        if (waiting_ - out_.front().size() > kMaxBacklog) return drop();
        // Beast allows one write at a time. During a write the message just waits, and the write's
        // handler picks it up.
        if (open_ && !writing_) write();
    }
    // Sends a last message, then closes.
    void finish(std::string message) {
        if (closing_) return;
        send(std::move(message));
        // Set after send(), which ignores messages once this is true. The write handler calls
        // close() when the queue has run empty.
        closing_ = true;
        if (out_.empty()) close();
    }
    bool open() const { return open_ && !closing_; }
    // A screen is queued behind the message being written.
    bool stateWaiting() const {
        // Skips the message being written: the page will still get that one, so later screens may
        // build on it.
        return std::any_of(out_.begin() + (writing_ ? 1 : 0), out_.end(),
                           [](const std::string& m) { return kindOf(m) == Kind::State; });
    }
    bool closed() const { return closed_; }
    bool sent() const { return out_.empty(); }
    // Restarts the read chain that read() let end when the queue was full. Without the paused_
    // check a second read would start beside a pending one, which Beast forbids.
    void resumeReading() {
        if (!paused_ || !open_) return;
        paused_ = false;
        read();
    }

  private:
    enum class Kind { State, Ack, Refused, Note };
    // Looks only at the first bytes, so "t" has to stay the first member of a message, written
    // without spaces, as in the ack built by flush(). Messages such as {"t":"replaced"} count as
    // notes and are not displaced by newer ones.
    static Kind kindOf(std::string_view m) {
        if (m.starts_with(R"({"t":"state")")) return Kind::State;
        if (m.starts_with(R"({"t":"ack")")) return Kind::Ack;
        if (m.starts_with(R"({"t":"refused")")) return Kind::Refused;
        return Kind::Note;
    }
    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                self->open_ = false;
                return self->impl_.dropped(self.get());
            }
            const std::string text = beast::buffers_to_string(self->buffer_.data());
            // Empties the buffer, or the next message would be appended to this one.
            self->buffer_.consume(self->buffer_.size());
            if (!self->closing_) self->impl_.received(self, text);
            // A page that sends faster than the program takes waits for it.
            if (self->impl_.queue.size() >= kMaxWaitingEvents && self->impl_.socket == self) {
                self->paused_ = true;
                return;
            }
            self->read();
        });
    }
    void write() {
        // Stays true until the handler runs, which protects out_.front(). A deque leaves its front
        // in place while messages are added or removed behind it, so the buffer given to
        // async_write stays valid.
        writing_ = true;
        // A page that takes nothing for long is dropped; it gets the whole screen when it
        // comes back.
        stall_.expires_after(impl_.maxStall);
        stall_.async_wait([self = shared_from_this()](beast::error_code ec) {
            // Cancelling the timer also runs this handler, with an error; only a real expiry drops
            // the page.
            if (!ec) self->drop();
        });
        ws_.async_write(net::buffer(out_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            self->writing_ = false;
                            self->stall_.cancel();
                            if (ec) {
                                self->open_ = false;
                                // Tells farewell() to stop waiting: no close handshake will follow
                                // a failed write.
                                self->closed_ = true;
                                return self->impl_.dropped(self.get());
                            }
                            self->waiting_ -= self->out_.front().size();
                            self->out_.pop_front();
                            if (!self->out_.empty()) {
                                self->write();
                            } else if (self->closing_) {
                                self->close();
                            }
                        });
    }
    void close() {
        // The handler sets closed_ whether or not the closing handshake succeeded, so a page that
        // vanished does not hold up farewell() for its full second.
        ws_.async_close(websocket::close_reason(websocket::close_code::policy_error, "closed"),
                        [self = shared_from_this()](beast::error_code) { self->closed_ = true; });
    }
    void drop() {
        // impl_.dropped() below may release the last reference to this object while the function
        // is still running.
        const auto keep = shared_from_this();
        closing_ = true;
        open_ = false;
        closed_ = true;
        // The message being written stays until its write has ended: it holds the bytes.
        const auto pending = out_.begin() + (writing_ ? 1 : 0);
        for (auto i = pending; i != out_.end(); ++i) waiting_ -= i->size();
        out_.erase(pending, out_.end());
        stall_.cancel();
        beast::error_code ignored;
        // Closing the TCP socket makes the pending read and write end with an error. Their
        // handlers call dropped() again, which does nothing for a socket that is no longer the
        // current one.
        beast::get_lowest_layer(ws_).socket().close(ignored);
        impl_.dropped(this);
    }

    static constexpr std::size_t kMaxBacklog = 4 * 1024 * 1024;

    Impl& impl_;
    websocket::stream<beast::tcp_stream> ws_;
    net::steady_timer stall_;
    beast::flat_buffer buffer_;
    std::deque<std::string> out_;
    std::size_t waiting_ = 0;  // bytes in out_
    bool open_ = false;
    bool closed_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool paused_ = false;
};

// One HTTP connection, answering requests in turn until it is upgraded, fails or is not kept
// alive. Impl::strangers holds only a raw pointer to it, so the destructor has to take it off that
// list.
class WebDisplay::Impl::HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(Impl& impl, tcp::socket sock)
        : impl_(impl), stream_(std::move(sock)), delay_(impl.ioc) {}
    ~HttpSession() { impl_.forget(this); }

    void read() {
        // A Beast parser reads a single message, so each request gets a new one. buffer_ stays, as
        // it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(8 * 1024);
        parser_->body_limit(64 * 1024);
        // A stranger gets a short while to show the token or the cookie.
        stream_.expires_after(stranger ? kStrangerTimeout : kHttpTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->shut();
                             self->handle(self->parser_->release());
                         });
    }
    // Ends the connection now: there are too many strangers.
    void evict() {
        beast::error_code ec;
        // The pending operation then fails and its handler lets the session go; the object is not
        // destroyed inside this call.
        stream_.socket().close(ec);
    }
    std::string peer() const {
        beast::error_code ec;
        const auto remote = stream_.socket().remote_endpoint(ec);
        // Empty when the connection is already gone. Such refusals are then counted together under
        // the empty address.
        return ec ? std::string() : remote.address().to_string();
    }

    // True as long as place points into Impl::strangers. forget() uses it to make a second call
    // harmless.
    bool stranger = true;
    std::list<HttpSession*>::iterator place;

  private:
    void handle(Request req) {
        beast::error_code ec;
        const auto local = stream_.socket().local_endpoint(ec);
        const auto hostHeader = req.find(http::field::host);
        // A page of another site whose name was made to resolve to this machine still sends that
        // name as Host, and is turned away here before cookie or token are looked at.
        if (ec || hostHeader == req.end() || !impl_.hostAllowed(sv(hostHeader->value()), local)) {
            respond(plain(req, http::status::misdirected_request, "This is not that server."),
                    false);
            return;
        }
        const bool known = impl_.authorised(req);
        if (known) impl_.forget(this);
        if (websocket::is_upgrade(req)) {
            // Browsers let any site open a WebSocket to any address, so the cookie alone is not
            // enough: the Origin has to be this server too.
            if (!known || !impl_.originAllowed(req)) {
                respond(plain(req, http::status::forbidden, "refused"), false);
                return;
            }
            // The HTTP deadline must not run on into the WebSocket, which sets its own timeouts in
            // Socket::start().
            stream_.expires_never();
            impl_.upgrade(std::move(stream_), std::move(req));
            return;
        }
        const bool keep = req.keep_alive();
        Access access = Access::None;
        Response res = impl_.respond(req, &access);
        // Only a token or a valid cookie takes the session off the list. One that got a refusal
        // stays there and can be evicted to make room.
        if (access == Access::Token) impl_.forget(this);
        if (access != Access::WrongToken) return respond(std::move(res), keep);
        // Guessing the token gets slower with every wrong one from the same address.
        const std::string address = peer();
        // Computed before tokenRefused() adds this attempt, so the first wrong token waits 50 ms
        // and the second 100 ms.
        delay_.expires_after(impl_.tokenDelay(address));
        impl_.tokenRefused(address);
        auto shared = std::make_shared<Response>(std::move(res));
        delay_.async_wait([self = shared_from_this(), shared](beast::error_code) {
            self->respond(std::move(*shared), false);
        });
    }
    void respond(Response res, bool keep) {
        // async_write keeps a reference to the message, so the handler holds it until the write
        // has ended.
        auto shared = std::make_shared<Response>(std::move(res));
        shared->keep_alive(keep);
        http::async_write(
            stream_, *shared,
            [self = shared_from_this(), shared, keep](beast::error_code ec, std::size_t) {
                if (ec || !keep) return self->shut();
                // Starts the next request only after this answer is out, so one connection's
                // answers keep their order.
                self->read();
            });
    }
    void shut() {
        beast::error_code ec;
        // Ends only the sending half, so the client can still read the whole answer. The socket
        // closes when the last handler releases the session.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    Impl& impl_;
    beast::tcp_stream stream_;
    net::steady_timer delay_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

WebDisplay::Impl::~Impl() {
    // Sessions still held by pending handlers go with the io_context, after this list.
    for (HttpSession* s : strangers) s->stranger = false;
    strangers.clear();
}

// Keeps one accept pending by calling itself again from its handler. Closing the acceptor ends the
// chain through operation_aborted.
void WebDisplay::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket sock) {
        if (ec == net::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors, most likely: make room and wait a little instead of trying
            // again at once, which would spin.
            evictOldestStranger();
            // The pause starts at zero, so the clamp lifts the first failure to 10 ms; further
            // ones give 20, 40, 80, 160, 320 and then 500 ms. A successful accept resets it.
            acceptBackOff =
                std::clamp<Clock::duration>(acceptBackOff * 2, kMinAcceptPause, kMaxAcceptPause);
            acceptPause.expires_after(acceptBackOff);
            acceptPause.async_wait([this](beast::error_code waited) {
                if (!waited) accept();
            });
            return;
        }
        acceptBackOff = {};
        beast::error_code ignored;
        // Without this, small messages such as acks could be held back to be joined with later
        // ones.
        sock.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<HttpSession>(*this, std::move(sock));
        // Has to come before read(): it sets place, which forget() needs once a request shows the
        // token or cookie.
        welcome(session.get());
        session->read();
        accept();
    });
}

void WebDisplay::Impl::welcome(HttpSession* s) {
    // Making room first keeps the list within maxStrangers and means that the newcomer is not the
    // one to go.
    if (strangers.size() >= maxStrangers) evictOldestStranger();
    s->place = strangers.insert(strangers.end(), s);
}

void WebDisplay::Impl::forget(HttpSession* s) {
    if (!s->stranger) return;
    s->stranger = false;
    strangers.erase(s->place);
}

bool WebDisplay::Impl::evictOldestStranger() {
    if (strangers.empty()) return false;
    HttpSession* oldest = strangers.front();
    // Takes the session off the list before closing it, so that its destructor finds nothing left
    // to erase.
    forget(oldest);
    oldest->evict();
    return true;
}

WebDisplay::Impl::Clock::duration WebDisplay::Impl::tokenDelay(const std::string& address) const {
    const auto r = refusedTokens.find(address);
    // An address that has been quiet for over ten minutes is treated like a new one;
    // tokenRefused() resets its count by the same rule.
    if (r == refusedTokens.end() || Clock::now() - r->second.last > kRefusalMemory)
        return kFirstRefusalDelay;
    return std::min<Clock::duration>(kFirstRefusalDelay * (r->second.count + 1), kMaxRefusalDelay);
}

void WebDisplay::Impl::tokenRefused(const std::string& address) {
    const auto now = Clock::now();
    // Bounds the table's memory: at 4096 addresses the stale entries go, and if it is still full
    // the whole table is emptied, which also restarts the delays of the addresses in it.
    if (refusedTokens.size() >= kMaxRefusingAddresses)
        std::erase_if(refusedTokens,
                      [&](const auto& r) { return now - r.second.last > kRefusalMemory; });
    if (refusedTokens.size() >= kMaxRefusingAddresses) refusedTokens.clear();
    Refusals& r = refusedTokens[address];
    if (now - r.last > kRefusalMemory) r.count = 0;
    ++r.count;
    r.last = now;
    logRefused("a wrong access token from " + address);
}

// Of twelve lines within a minute, five are printed and seven counted. The count is printed by the
// first call after the window has passed, not by a timer.
void WebDisplay::Impl::logRefused(std::string_view line) {
    const auto now = Clock::now();
    if (now - logLimit.windowStart > kLogWindow) {
        if (logLimit.dropped > 0)
            std::cerr << "korvane: " << logLimit.dropped
                      << " more lines like these were left out\n";
        logLimit = {now, 0, 0};
    }
    if (logLimit.lines >= kLogLinesPerWindow) {
        ++logLimit.dropped;
        return;
    }
    ++logLimit.lines;
    std::cerr << "korvane: " << line << "\n";
}

bool WebDisplay::Impl::hostAllowed(std::string_view hostHeader, const tcp::endpoint& local) const {
    std::string_view name = hostHeader;
    std::string_view portText;
    const auto colon = hostHeader.rfind(':');
    // The last colon starts a port unless a ']' follows it. "[::1]:8080" gives "[::1]" and "8080",
    // while in "[::1]" the last colon is part of the address and the whole text is the name.
    if (colon != std::string_view::npos && hostHeader.find(']', colon) == std::string_view::npos) {
        name = hostHeader.substr(0, colon);
        portText = hostHeader.substr(colon + 1);
    }
    // Browsers leave the port out when it is the default, so a missing one stands for 80.
    if (portText.empty() ? port != 80 : portText != std::to_string(port)) return false;
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    const auto address = local.address();
    const std::string arrivedAt =
        address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    if (same(name, arrivedAt)) return true;
    return std::any_of(hostNames.begin(), hostNames.end(),
                       [&](const std::string& n) { return same(name, n); });
}

bool WebDisplay::Impl::authorised(const Request& req) const {
    const auto header = req.find(http::field::cookie);
    if (header == req.end()) return false;
    const auto value = cookieValue(sv(header->value()), kCookie);
    // session is empty until the first token is traded, and sameSecret() refuses an empty value,
    // so no cookie works before then.
    return value && sameSecret(*value, session);
}

bool WebDisplay::Impl::originAllowed(const Request& req) const {
    const auto origin = req.find(http::field::origin);
    const auto hostHeader = req.find(http::field::host);
    // A missing Origin is refused too. The comparison is exact and trusts the Host, which handle()
    // has checked by this point.
    if (origin == req.end() || hostHeader == req.end()) return false;
    return sv(origin->value()) == "http://" + std::string(sv(hostHeader->value()));
}

Response WebDisplay::Impl::respond(const Request& req, Access* access) {
    if (req.method() != http::verb::get && req.method() != http::verb::head)
        return plain(req, http::status::method_not_allowed, "method not allowed");
    const std::string_view target = sv(req.target());
    const auto q = target.find('?');
    const std::string_view path = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? "" : target.substr(q + 1);

    // Looked at before the cookie: a request with a wrong token is refused even from a page with a
    // valid session.
    if (const auto given = queryParam(query, "token")) {
        if (!sameSecret(*given, token)) {
            *access = Access::WrongToken;
            return plain(req, http::status::forbidden,
                         "Korvane refused the access: the token is wrong.");
        }
        // Trade the token for a new session cookie, which ends the older session, and drop
        // the token from the address bar. The cookie outlives a browser restart, not the run.
        const std::string fresh = randomHex(32);
        // Tested before session is touched, so a failure here leaves the older session working and
        // the token unspent.
        if (fresh.empty())
            return plain(req, http::status::service_unavailable, "no random numbers for a session");
        *access = Access::Token;
        session = fresh;
        Response res{http::status::see_other, req.version()};
        securityHeaders(res, true);
        res.set(http::field::location, localPath(path));
        res.set(http::field::set_cookie,
                std::string(kCookie) + "=" + session +
                    "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict");
        res.keep_alive(req.keep_alive());
        res.prepare_payload();
        return res;
    }
    if (!authorised(req))
        return plain(req, http::status::forbidden,
                     "Korvane refused the access: open the address it printed when it started.");

    auto file = [&](std::string_view type, std::string body, bool document) {
        Response res{http::status::ok, req.version()};
        res.set(http::field::content_type, std::string(type));
        securityHeaders(res, document);
        res.keep_alive(req.keep_alive());
        res.body() = std::move(body);
        res.prepare_payload();
        return res;
    };
    auto number = [](std::string_view s) -> std::optional<int> {
        int v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole text has to be a number: "12" is accepted, while "", "12x", "-1" and a value
        // too large for int are not.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0) return std::nullopt;
        return v;
    };
    if (path.starts_with("/print/")) {
        // The number only selects an entry of printJobs. The file name comes from that entry, so
        // no text of the request becomes part of a path.
        const auto id = number(path.substr(7));
        const auto job = id ? printJobs.find(*id) : printJobs.end();
        if (job != printJobs.end()) {
            std::ifstream in(job->second, std::ios::binary);
            std::ostringstream body;
            // Streaming an empty file sets the fail bit, so that also ends in "no such print job".
            if (in && (body << in.rdbuf())) return file("application/pdf", body.str(), false);
        }
        return plain(req, http::status::not_found, "There is no such print job.");
    }
    if (path.starts_with("/help/") && zApp::exists()) {
        const auto id = number(path.substr(6));
        if (const auto topic = id ? findHelpTopic(zApp::instance().resources(), *id) : std::nullopt)
            return file("text/plain; charset=utf-8", topic->title + "\n" + topic->text, true);
        return plain(req, http::status::not_found, "There is no such help topic.");
    }
    const std::string_view name = path == "/" ? std::string_view("index.html") : path.substr(1);
    // Names are compared with the embedded list and nothing is looked up on disk, so a path with
    // ".." simply matches nothing.
    for (const EmbeddedFile& f : embeddedWebFiles()) {
        if (f.name && name == f.name)
            return file(contentType(name),
                        std::string(reinterpret_cast<const char*>(f.data), f.size), true);
    }
    return plain(req, http::status::not_found, "not found");
}

void WebDisplay::Impl::upgrade(beast::tcp_stream stream, Request req) {
    // Until connected() stores it, the new Socket is kept alive by the handler of its own
    // handshake.
    auto s = std::make_shared<Socket>(*this, stream.release_socket());
    s->start(std::move(req));
}

void WebDisplay::Impl::connected(const std::shared_ptr<Socket>& s) {
    // The older page is told and closed before socket changes. Its remaining messages and its end
    // are then ignored, as received() and dropped() compare against the current socket.
    if (socket && socket != s) socket->finish(R"({"t":"replaced"})");
    socket = s;
    // Events of the older page may still be queued. The new number keeps take() from acknowledging
    // them to a page that never sent them.
    ++generation;
    ack = 0;
    // The new page knows nothing yet: it gets the whole screen.
    sentScreen = {};
    sentAck = -1;
    dirty = true;
    // Goes behind the older page's queued events, so that any menu they open is closed as well.
    queue.push_back({generation, {}, true});
    // The screen is queued before the notes, so the new page has something to show them on.
    flush();
    for (auto& note : unseen) send(std::move(note));
    unseen.clear();
}

bool WebDisplay::Impl::take(Queued& q, InputEvent* event) {
    using T = InputEvent::Type;
    // Makes the MenuSelect with command 0 that the lost page can no longer send. Nothing is sent
    // when no menu was open, or when its window is gone or disabled by now.
    if (q.closesMenu) {
        const int window = std::exchange(menuWindow, 0);
        if (window == 0) return false;
        const ScreenState state = owner->currentState();
        const bool usable =
            std::any_of(state.windows.begin(), state.windows.end(),
                        [&](const WindowState& w) { return w.handle == window && w.enabled; });
        if (!usable) return false;
        event->type = T::MenuSelect;
        event->window = window;
        event->command = 0;
        return true;
    }
    // Events from an earlier connection still reach the program, but leave ack alone: their
    // numbers belong to that connection's count.
    if (q.generation == generation) ack = q.event.seq;
    *event = std::move(q.event.event);
    // Highlighting command 42 in window 7 stores 7; a later MenuSelect with command 0 stores 0,
    // meaning that no menu is open.
    if (event->type == T::MenuSelect) menuWindow = event->command != 0 ? event->window : 0;
    return true;
}

void WebDisplay::Impl::received(const std::shared_ptr<Socket>& s, std::string_view text) {
    if (s != socket) return;
    auto event = decodeEvent(text);
    if (!event) {
        logRefused("the page sent a message that is not an event");
        return;
    }
    queue.push_back({generation, std::move(*event)});
}

void WebDisplay::Impl::dropped(const Socket* s) {
    if (socket.get() == s) socket.reset();
}

void WebDisplay::Impl::send(std::string message) {
    if (socket && socket->open()) socket->send(std::move(message));
}

void WebDisplay::Impl::flush() {
    // dirty stays set without an open page, so the change is not lost.
    if (!socket || !socket->open()) return;
    if (dirty) {
        dirty = false;
        // A screen still waiting to go out gives way to this one, which then has to stand
        // alone.
        if (socket->stateWaiting()) sentScreen = {};
        bool changed = false;
        std::string state = encodeState(owner->currentState(), ack, &sentScreen, &changed);
        if (changed) {
            // The state was encoded with ack in it, so a separate ack message is not needed.
            sentAck = ack;
            send(std::move(state));
            return;
        }
    }
    if (sentAck != ack) {
        sentAck = ack;
        send("{\"t\":\"ack\",\"ack\":" + std::to_string(ack) + "}");
    }
}

bool WebDisplay::Impl::listen(const std::string& hostName, unsigned short portNumber,
                              std::string* error) {
    try {
        // make_address takes only numeric addresses. Any other name than "localhost" throws and is
        // reported through error.
        const auto address =
            net::ip::make_address(hostName == "localhost" ? "127.0.0.1" : hostName);
        const tcp::endpoint endpoint(address, portNumber);
        acceptor.open(endpoint.protocol());
        // Lets a restarted program bind the port while old connections of the last run are still
        // in TIME_WAIT.
        acceptor.set_option(net::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        // Read back because portNumber may be 0. hostAllowed() compares against the real port.
        port = acceptor.local_endpoint().port();
        host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
        hostNames = {"localhost", "127.0.0.1", "[::1]", host};
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) == 0 && name[0]) hostNames.emplace_back(name);
        // Strangers may take a quarter of the descriptors at most, so that the page's own
        // connections find room.
        rlimit limit{};
        // A limit of 100 descriptors allows 25 strangers; 1024 would give 256 and is capped at 64,
        // and very low limits still leave 4.
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            maxStrangers = std::clamp<std::size_t>(limit.rlim_cur / 4, 4, 64);
    } catch (const std::exception& e) {
        if (error)
            *error =
                "cannot listen on " + hostName + ":" + std::to_string(portNumber) + ": " + e.what();
        return false;
    }
    return true;
}

void WebDisplay::Impl::eventTaken() {
    // Reading stops at 256 waiting events and resumes below 128. The gap avoids stopping and
    // starting at each event. Call this after the event has left the queue.
    if (socket && queue.size() < kMaxWaitingEvents / 2) socket->resumeReading();
}

bool WebDisplay::Impl::pageOpen() const {
    return socket && socket->open();
}

void WebDisplay::Impl::farewell(std::string message, Clock::duration waitForPage) {
    try {
        const auto until = Clock::now() + waitForPage;
        while (!pageOpen() && Clock::now() < until) {
            // An io_context that runs out of work stops and would return at once from later runs
            // until restarted.
            if (ioc.stopped()) ioc.restart();
            ioc.run_one_for(std::chrono::milliseconds(20));
        }
        // A copy, because the handlers run below may reset socket while this loop still asks the
        // page whether it is closed.
        if (auto page = socket; page && page->open()) {
            // Has to come before finish(), after which the page counts as not open and would miss
            // the last screen.
            flush();
            page->finish(std::move(message));
            const auto done = Clock::now() + std::chrono::seconds(1);
            while (!page->closed() && Clock::now() < done) {
                if (ioc.stopped()) ioc.restart();
                ioc.run_one_for(std::chrono::milliseconds(20));
            }
        }
    } catch (const std::exception&) {
    }
}

void WebDisplay::Impl::shutDown() {
    beast::error_code ec;
    // Closed first, so that no new page is accepted while the farewell runs the handlers.
    acceptor.close(ec);
    // Tell the page the program has ended, so that it stops calling.
    farewell(R"({"t":"ended"})", {});
    socket.reset();
    ioc.stop();
}

#include "platform/WebDisplay.h"

#include <sys/random.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <charconv>
#include <chrono>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <span>
#include <sstream>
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

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

std::string_view sv(beast::string_view s) {
    return {s.data(), s.size()};
}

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
        if (pair.substr(0, eq) == name)
            return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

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

std::string_view contentType(std::string_view name) {
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    return "application/octet-stream";
}

void securityHeaders(Response& res, bool document) {
    res.set(http::field::x_frame_options, "DENY");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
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
    res.prepare_payload();
    return res;
}

}  // namespace

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            std::ifstream urandom("/dev/urandom", std::ios::binary);
            if (!urandom.read(raw.data(), static_cast<std::streamsize>(bytes))) return {};
            got = bytes;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (const char c : raw) {
        out += hex[(static_cast<unsigned char>(c) >> 4) & 15];
        out += hex[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

std::optional<std::string> readTokenFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        if (error) *error = "cannot read the token file " + path;
        return std::nullopt;
    }
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    // The token travels in a URL and a comparison: keep it to plain characters.
    const bool plainChars = std::all_of(line.begin(), line.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
               c == '~';
    });
    if (line.size() < 16 || !plainChars) {
        if (error)
            *error = "the token file " + path +
                     " must hold a token of at least 16 letters, digits, '-', '_', '.' or '~'";
        return std::nullopt;
    }
    return line;
}

// ------------------------------------------------------------------------------ the server

struct WebDisplay::Impl {
    class HttpSession;
    class Socket;

    WebDisplay* owner = nullptr;
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::string host;
    unsigned short port = 0;
    std::string token;
    std::string session;
    struct Queued {
        int generation;
        BrowserEvent event;
    };
    std::deque<Queued> queue;
    std::shared_ptr<Socket> socket;
    int generation = 0;  // of the current connection; acks count that connection's events
    bool dirty = true;
    std::string lastState;
    long long ack = 0;       // the last event handed to the program
    long long sentAck = -1;  // the last ack the page was told of
    std::map<int, std::string> printJobs;
    int lastJob = 0;
    std::vector<std::string> unseen;  // notes of print jobs finished while no page was open

    void accept();
    Response respond(const Request& req);
    bool authorised(const Request& req) const;
    bool originAllowed(const Request& req) const;
    void upgrade(beast::tcp_stream stream, Request req);
    void connected(const std::shared_ptr<Socket>& s);
    void received(const std::shared_ptr<Socket>& s, std::string_view text);
    void dropped(const Socket* s);
    void send(std::string message);
    void flush();
};

class WebDisplay::Impl::Socket : public std::enable_shared_from_this<Socket> {
  public:
    Socket(Impl& impl, tcp::socket sock) : impl_(impl), ws_(std::move(sock)) {}

    void start(Request req) {
        // A page left alone for long is still there: pings keep the idle timer from
        // dropping it.
        auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.read_message_max(kMaxMessage);
        ws_.binary(false);
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->impl_.dropped(self.get());
            self->open_ = true;
            self->impl_.connected(self);
            self->read();
        });
    }
    void send(std::string message) {
        if (closing_) return;
        // A page that reads slowly gets the latest screen, not every one in between: a
        // waiting state (not the one being written) gives way to the newer one.
        if (out_.size() > 1 && isState(out_.back()) && isState(message)) {
            out_.back() = std::move(message);
            return;
        }
        out_.push_back(std::move(message));
        if (out_.size() == 1 && open_) write();
    }
    // Tells the page it was replaced, then closes.
    void replace() {
        if (closing_) return;
        send(R"({"t":"replaced"})");
        closing_ = true;
        if (out_.empty()) close();
    }
    bool open() const { return open_ && !closing_; }
    bool sent() const { return out_.empty(); }

  private:
    static bool isState(std::string_view m) { return m.starts_with(R"({"t":"state")"); }
    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                self->open_ = false;
                return self->impl_.dropped(self.get());
            }
            const std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            if (!self->closing_) self->impl_.received(self, text);
            self->read();
        });
    }
    void write() {
        ws_.async_write(net::buffer(out_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec) {
                                self->open_ = false;
                                return self->impl_.dropped(self.get());
                            }
                            self->out_.pop_front();
                            if (!self->out_.empty()) {
                                self->write();
                            } else if (self->closing_) {
                                self->close();
                            }
                        });
    }
    void close() {
        ws_.async_close(websocket::close_reason(websocket::close_code::policy_error, "replaced"),
                        [self = shared_from_this()](beast::error_code) {});
    }

    Impl& impl_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> out_;
    bool open_ = false;
    bool closing_ = false;
};

class WebDisplay::Impl::HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(Impl& impl, tcp::socket sock) : impl_(impl), stream_(std::move(sock)) {}

    void read() {
        parser_.emplace();
        parser_->body_limit(64 * 1024);
        stream_.expires_after(kHttpTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->shut();
                             self->handle(self->parser_->release());
                         });
    }

  private:
    void handle(Request req) {
        if (websocket::is_upgrade(req)) {
            if (!impl_.authorised(req) || !impl_.originAllowed(req)) {
                respond(plain(req, http::status::forbidden, "refused"), false);
                return;
            }
            stream_.expires_never();
            impl_.upgrade(std::move(stream_), std::move(req));
            return;
        }
        const bool keep = req.keep_alive();
        respond(impl_.respond(req), keep);
    }
    void respond(Response res, bool keep) {
        auto shared = std::make_shared<Response>(std::move(res));
        shared->keep_alive(keep);
        http::async_write(
            stream_, *shared,
            [self = shared_from_this(), shared, keep](beast::error_code ec, std::size_t) {
                if (ec || !keep) return self->shut();
                self->read();
            });
    }
    void shut() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    Impl& impl_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

void WebDisplay::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket sock) {
        if (ec == net::error::operation_aborted) return;
        if (!ec) std::make_shared<HttpSession>(*this, std::move(sock))->read();
        accept();
    });
}

bool WebDisplay::Impl::authorised(const Request& req) const {
    const auto header = req.find(http::field::cookie);
    if (header == req.end()) return false;
    const auto value = cookieValue(sv(header->value()), kCookie);
    return value && sameSecret(*value, session);
}

bool WebDisplay::Impl::originAllowed(const Request& req) const {
    const auto origin = req.find(http::field::origin);
    const auto hostHeader = req.find(http::field::host);
    if (origin == req.end() || hostHeader == req.end()) return false;
    return sv(origin->value()) == "http://" + std::string(sv(hostHeader->value()));
}

Response WebDisplay::Impl::respond(const Request& req) {
    if (req.method() != http::verb::get && req.method() != http::verb::head)
        return plain(req, http::status::method_not_allowed, "method not allowed");
    const std::string_view target = sv(req.target());
    const auto q = target.find('?');
    const std::string_view path = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? "" : target.substr(q + 1);

    if (const auto given = queryParam(query, "token")) {
        if (!sameSecret(*given, token))
            return plain(req, http::status::forbidden,
                         "Korvane refused the access: the token is wrong.");
        // Trade the token for the session cookie and drop it from the address bar.
        Response res{http::status::see_other, req.version()};
        securityHeaders(res, true);
        res.set(http::field::location, std::string(path.empty() ? "/" : path));
        res.set(http::field::set_cookie,
                std::string(kCookie) + "=" + session + "; Path=/; HttpOnly; SameSite=Strict");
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
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0) return std::nullopt;
        return v;
    };
    if (path.starts_with("/print/")) {
        const auto id = number(path.substr(7));
        const auto job = id ? printJobs.find(*id) : printJobs.end();
        if (job != printJobs.end()) {
            std::ifstream in(job->second, std::ios::binary);
            std::ostringstream body;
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
    for (const EmbeddedFile& f : embeddedWebFiles()) {
        if (f.name && name == f.name)
            return file(contentType(name),
                        std::string(reinterpret_cast<const char*>(f.data), f.size), true);
    }
    return plain(req, http::status::not_found, "not found");
}

void WebDisplay::Impl::upgrade(beast::tcp_stream stream, Request req) {
    auto s = std::make_shared<Socket>(*this, stream.release_socket());
    s->start(std::move(req));
}

void WebDisplay::Impl::connected(const std::shared_ptr<Socket>& s) {
    if (socket && socket != s) socket->replace();
    socket = s;
    ++generation;
    ack = 0;
    // The new page knows nothing yet: it gets the whole screen.
    lastState.clear();
    sentAck = -1;
    dirty = true;
    flush();
    for (auto& note : unseen) send(std::move(note));
    unseen.clear();
}

void WebDisplay::Impl::received(const std::shared_ptr<Socket>& s, std::string_view text) {
    if (s != socket) return;
    auto event = decodeEvent(text);
    if (!event) {
        std::cerr << "korvane: the page sent a message that is not an event\n";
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
    if (!socket || !socket->open()) return;
    if (dirty) {
        dirty = false;
        std::string state = encodeState(owner->currentState(), ack);
        // The ack inside the text differs between two sends of one screen: compare without it.
        const auto body = state.find(",\"screen\"");
        if (lastState.empty() ||
            std::string_view(state).substr(body) !=
                std::string_view(lastState).substr(lastState.find(",\"screen\""))) {
            lastState = state;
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

// ------------------------------------------------------------------------------ the display

WebDisplay::WebDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->owner = this;
}

WebDisplay::~WebDisplay() {
    beast::error_code ec;
    impl_->acceptor.close(ec);
    // Tell the page the program has ended, so that it stops calling; wait briefly at most.
    if (auto socket = impl_->socket; socket && socket->open()) {
        impl_->flush();
        socket->send(R"({"t":"ended"})");
        try {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (!socket->sent() && std::chrono::steady_clock::now() < until)
                impl_->ioc.run_one_for(std::chrono::milliseconds(20));
        } catch (const std::exception&) {
        }
    }
    impl_->socket.reset();
    impl_->ioc.stop();
}

std::unique_ptr<WebDisplay> WebDisplay::open(const WebOptions& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->token = options.token.empty() ? randomHex(16) : options.token;
    impl->session = randomHex(32);
    if (impl->token.empty() || impl->session.empty()) {
        if (error) *error = "no random numbers for the access token";
        return nullptr;
    }
    try {
        const auto address =
            net::ip::make_address(options.host == "localhost" ? "127.0.0.1" : options.host);
        const tcp::endpoint endpoint(address, options.port);
        impl->acceptor.open(endpoint.protocol());
        impl->acceptor.set_option(net::socket_base::reuse_address(true));
        impl->acceptor.bind(endpoint);
        impl->acceptor.listen();
        impl->port = impl->acceptor.local_endpoint().port();
        impl->host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    } catch (const std::exception& e) {
        if (error)
            *error = "cannot listen on " + options.host + ":" + std::to_string(options.port) +
                     ": " + e.what();
        return nullptr;
    }
    impl->accept();
    return std::unique_ptr<WebDisplay>(new WebDisplay(std::move(impl)));
}

std::string WebDisplay::url() const {
    return "http://" + impl_->host + ":" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

unsigned short WebDisplay::port() const {
    return impl_->port;
}

void WebDisplay::poll() {
    try {
        impl_->ioc.poll();
        if (impl_->ioc.stopped()) impl_->ioc.restart();
    } catch (const std::exception& e) {
        std::cerr << "korvane: " << e.what() << "\n";
    }
    impl_->flush();
}

std::optional<InputEvent> WebDisplay::nextEvent(bool wait) {
    impl_->flush();
    for (;;) {
        if (!impl_->queue.empty()) {
            Impl::Queued q = std::move(impl_->queue.front());
            impl_->queue.pop_front();
            if (q.generation == impl_->generation) impl_->ack = q.event.seq;
            impl_->dirty = true;
            return q.event.event;
        }
        if (!wait) {
            poll();
            if (impl_->queue.empty()) return std::nullopt;
            continue;
        }
        try {
            if (impl_->ioc.run_one() == 0) {
                // Nothing left to wait for: the server is gone.
                InputEvent end;
                end.type = InputEvent::Type::EndOfInput;
                return end;
            }
        } catch (const std::exception& e) {
            std::cerr << "korvane: " << e.what() << "\n";
        }
        impl_->flush();
    }
}

void WebDisplay::windowOpened(const WindowState&) {
    impl_->dirty = true;
}

void WebDisplay::windowClosed(const WindowState&) {
    impl_->dirty = true;
}

void WebDisplay::stateChanged() {
    impl_->dirty = true;
}

void WebDisplay::waitCursorChanged(bool) {
    // A long step may not ask for input for a while: the cursor goes out now.
    impl_->dirty = true;
    poll();
}

void WebDisplay::inputRefused(const InputEvent& event, std::string_view reason) {
    (void)event;
    JsonWriter w;
    w.raw("{")
        .key("t")
        .str("refused")
        .key("ack")
        .num(impl_->ack)
        .key("reason")
        .str(reason)
        .raw("}");
    impl_->send(w.take());
}

void WebDisplay::printJobFinished(const PrintJob& job) {
    const int id = ++impl_->lastJob;
    impl_->printJobs[id] = job.pdfPath;
    JsonWriter w;
    w.raw("{").key("t").str("print").key("id").num(id).key("title").str(job.title);
    w.key("pages").num(job.pages).raw("}");
    if (impl_->socket && impl_->socket->open()) {
        impl_->send(w.take());
    } else {
        impl_->unseen.push_back(w.take());
    }
}

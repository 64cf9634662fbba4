#include "platform/WebServer.h"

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

bool WebDisplay::Impl::listen(const std::string& hostName, unsigned short portNumber,
                              std::string* error) {
    try {
        const auto address =
            net::ip::make_address(hostName == "localhost" ? "127.0.0.1" : hostName);
        const tcp::endpoint endpoint(address, portNumber);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(net::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        port = acceptor.local_endpoint().port();
        host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    } catch (const std::exception& e) {
        if (error)
            *error =
                "cannot listen on " + hostName + ":" + std::to_string(portNumber) + ": " + e.what();
        return false;
    }
    return true;
}

bool WebDisplay::Impl::pageOpen() const {
    return socket && socket->open();
}

void WebDisplay::Impl::shutDown() {
    beast::error_code ec;
    acceptor.close(ec);
    // Tell the page the program has ended, so that it stops calling; wait briefly at most.
    if (auto page = socket; page && page->open()) {
        flush();
        page->send(R"({"t":"ended"})");
        try {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (!page->sent() && std::chrono::steady_clock::now() < until)
                ioc.run_one_for(std::chrono::milliseconds(20));
        } catch (const std::exception&) {
        }
    }
    socket.reset();
    ioc.stop();
}

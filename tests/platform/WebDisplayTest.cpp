// GCC 12 with the sanitizers sees an uninitialised optional inside Beast's response parser
// that is not there.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdlib>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/WebDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's runtime: live bytes, without those it holds back.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

TEST(WebToken, FileHoldsAPlainTokenOfSixteenCharactersOrMore) {
    const std::string dir = ::testing::TempDir();
    const std::pair<std::string, bool> cases[] = {
        {"0123456789abcdef\n", true},
        {"  \n", false},
        {"short\n", false},
        {"0123456789abcdef&admin=1\n", false},
        {"0123456789abcdef ghij\n", false},
        {"aaaaaaaaaaaaaaaa\n", false},
        {"abababababababababababab\n", false},
        {"abcdefgabcdefgabcdefg\n", false},
        {"abcdefghabcdefgh\n", true},
    };
    int n = 0;
    for (const auto& [content, ok] : cases) {
        SCOPED_TRACE(content);
        const std::string path = dir + "/token" + std::to_string(n++);
        {
            std::FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(nullptr, f);
            std::fputs(content.c_str(), f);
            std::fclose(f);
        }
        std::string error;
        const auto token = readTokenFile(path, &error);
        EXPECT_EQ(ok, token.has_value()) << error;
        std::remove(path.c_str());
    }
    std::string error;
    EXPECT_FALSE(readTokenFile(dir + "/no-such-token-file", &error));
    EXPECT_NE(std::string::npos, error.find("no-such-token-file"));
}

TEST(WebToken, RandomTokensDiffer) {
    const std::string a = randomHex(16), b = randomHex(16);
    EXPECT_EQ(32u, a.size());
    EXPECT_NE(a, b);
}

namespace {

struct Reply {
    unsigned status = 0;
    std::string cookie;
    std::string location;
    std::string csp;
    std::string frame;
    std::string body;
};

class WebServer : public ::testing::Test {
  protected:
    void SetUp() override {
        WebOptions o;
        o.port = 0;
        o.token = "test-token-0123456789";
        o.maxStall = maxStall_;
        std::string error;
        display_ = WebDisplay::open(o, &error);
        ASSERT_TRUE(display_) << error;
        port_ = display_->port();
        origin_ = "http://127.0.0.1:" + std::to_string(port_);
    }

    std::chrono::steady_clock::duration maxStall_ = std::chrono::seconds(30);

    // Runs client on a thread while this thread serves.
    template <class F>
    auto serveWhile(F client) {
        auto future = std::async(std::launch::async, client);
        while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            display_->poll();
            std::this_thread::yield();
        }
        return future.get();
    }

    Reply get(const std::string& target, const std::string& cookie = {},
              const std::string& origin = {}, const std::string& host = {}) {
        return serveWhile([&] {
            net::io_context ioc;
            beast::tcp_stream stream(ioc);
            stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
            // A server that never answers fails the test instead of hanging it.
            const timeval patience{20, 0};
            setsockopt(stream.socket().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &patience,
                       sizeof patience);
            http::request<http::empty_body> req{http::verb::get, target, 11};
            req.set(http::field::host, host.empty() ? "127.0.0.1:" + std::to_string(port_) : host);
            if (!cookie.empty()) req.set(http::field::cookie, cookie);
            if (!origin.empty()) {
                // A WebSocket opening handshake.
                req.set(http::field::origin, origin);
                req.set(http::field::connection, "Upgrade");
                req.set(http::field::upgrade, "websocket");
                req.set(http::field::sec_websocket_version, "13");
                req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
            }
            http::write(stream, req);
            beast::flat_buffer buffer;
            http::response_parser<http::string_body> parser;
            parser.skip(!origin.empty());  // a 101 answer has no body to wait for
            http::read_header(stream, buffer, parser);
            if (parser.get().result() != http::status::switching_protocols && !parser.is_done())
                http::read(stream, buffer, parser);
            const auto& res = parser.get();
            Reply r;
            r.status = res.result_int();
            r.cookie = std::string(res[http::field::set_cookie]);
            r.location = std::string(res[http::field::location]);
            r.csp = std::string(res["Content-Security-Policy"]);
            r.frame = std::string(res[http::field::x_frame_options]);
            r.body = res.body();
            return r;
        });
    }

    std::string sessionCookie() {
        const Reply r = get("/?token=test-token-0123456789");
        EXPECT_EQ(303u, r.status);
        return r.cookie.substr(0, r.cookie.find(';'));
    }

    std::unique_ptr<WebDisplay> display_;
    unsigned short port_ = 0;
    std::string origin_;
};

// A WebSocket client of the page's kind, on its own thread.
struct PageClient {
    net::io_context ioc;
    websocket::stream<tcp::socket> ws{ioc};
    beast::flat_buffer buffer;

    // Answers the refusal's status, or 101 when the connection opened.
    unsigned open(unsigned short port, const std::string& cookie, const std::string& origin) {
        ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        websocket::response_type res;
        ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
            if (!cookie.empty()) req.set(http::field::cookie, cookie);
            req.set(http::field::origin, origin);
        }));
        beast::error_code ec;
        ws.handshake(res, "127.0.0.1:" + std::to_string(port), "/ws", ec);
        return res.result_int();
    }
    std::string read() {
        buffer.consume(buffer.size());
        ws.read(buffer);
        return beast::buffers_to_string(buffer.data());
    }
    void send(const std::string& text) { ws.write(net::buffer(text)); }
};

}  // namespace

TEST_F(WebServer, TokenBuysAnHttpOnlyStrictCookieAndLeavesTheAddress) {
    const Reply r = get("/?token=test-token-0123456789");
    EXPECT_EQ(303u, r.status);
    EXPECT_EQ("/", r.location);
    EXPECT_NE(std::string::npos, r.cookie.find("HttpOnly"));
    EXPECT_NE(std::string::npos, r.cookie.find("SameSite=Strict"));
    EXPECT_NE(std::string::npos, r.cookie.find("Max-Age="));
    EXPECT_EQ(std::string::npos, r.cookie.find("test-token"));
}

TEST_F(WebServer, EachTradeOfTheTokenGivesANewSessionThatEndsTheOlder) {
    const std::string first = sessionCookie();
    EXPECT_EQ(200u, get("/", first).status);
    // The browser lost its cookie: the same address opens again, no restart needed.
    const std::string second = sessionCookie();
    EXPECT_NE(first, second);
    EXPECT_EQ(200u, get("/", second).status);
    EXPECT_EQ(403u, get("/", first).status);
    EXPECT_EQ(403u, get("/ws", first, origin_).status);
    EXPECT_EQ(101u, get("/ws", second, origin_).status);
}

TEST_F(WebServer, RedirectsStayOnThisServer) {
    const std::pair<std::string, std::string> cases[] = {
        {"//evil.example/x?token=test-token-0123456789", "/"},
        {"/\\evil.example/x?token=test-token-0123456789", "/"},
        {"/app/?token=test-token-0123456789", "/app/"},
        {"/?token=test-token-0123456789", "/"},
    };
    for (const auto& [target, location] : cases) {
        SCOPED_TRACE(target);
        const Reply r = get(target);
        EXPECT_EQ(303u, r.status);
        EXPECT_EQ(location, r.location);
    }
}

TEST_F(WebServer, TheHostMustNameThisServer) {
    const std::string port = std::to_string(port_);
    const std::string cookie = sessionCookie();
    for (const std::string& host : {"evil.example:" + port, "127.0.0.1:" + port + "1",
                                    std::string("127.0.0.1"), "127.0.0.2:" + port}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(421u, get("/", cookie, {}, host).status);
        const Reply trade = get("/?token=test-token-0123456789", {}, {}, host);
        EXPECT_EQ(421u, trade.status);
        EXPECT_TRUE(trade.cookie.empty());
    }
    for (const std::string& host :
         {"localhost:" + port, "LOCALHOST:" + port, "127.0.0.1:" + port}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(200u, get("/", cookie, {}, host).status);
    }
}

TEST_F(WebServer, WrongTokensAreAnsweredSlowerAndSlower) {
    // 50, 100, 150, 200 and 250 ms at least: a lower bound, whatever the machine's load.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(403u, get("/?token=wrong-token-0123456789").status);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
    // The right token is not held back.
    EXPECT_EQ(303u, get("/?token=test-token-0123456789").status);
}

TEST_F(WebServer, RefusesWithoutTheTokenOrTheCookie) {
    const std::pair<std::string, std::string> cases[] = {
        {"/", ""},
        {"/index.html", ""},
        {"/app/main.js", ""},
        {"/?token=test-token-0123456788", ""},
        {"/?token=", ""},
        {"/?token=test-token-01234567890", ""},
        {"/", "korvane_session=forged"},
        {"/", "other=1"},
    };
    for (const auto& [target, cookie] : cases) {
        SCOPED_TRACE(target + " " + cookie);
        const Reply r = get(target, cookie);
        EXPECT_EQ(403u, r.status);
        EXPECT_TRUE(r.cookie.empty());
    }
}

TEST_F(WebServer, ServesOnlyItsOwnFilesWithStrictHeaders) {
    const std::string cookie = sessionCookie();
    const Reply page = get("/", cookie);
    EXPECT_EQ(200u, page.status);
    EXPECT_NE(std::string::npos, page.body.find("app/main.js"));
    EXPECT_EQ("DENY", page.frame);
    EXPECT_NE(std::string::npos, page.csp.find("script-src 'self'"));
    EXPECT_EQ(std::string::npos, page.csp.find("unsafe"));
    const char* missing[] = {"/../CMakeLists.txt",
                             "/%2e%2e/CMakeLists.txt",
                             "/app/../../etc/passwd",
                             "/print/1",
                             "/print/../x",
                             "/print/-1",
                             "/app/",
                             "//etc/passwd"};
    for (const char* target : missing) {
        SCOPED_TRACE(target);
        EXPECT_EQ(404u, get(target, cookie).status);
    }
}

TEST_F(WebServer, WebSocketWantsTheCookieAndThisOrigin) {
    const std::string cookie = sessionCookie();
    const std::pair<std::string, std::string> refused[] = {
        {"", origin_},
        {"korvane_session=forged", origin_},
        {cookie, "http://evil.example"},
        {cookie, origin_ + "0"},
        {cookie, "null"},
    };
    for (const auto& [c, origin] : refused) {
        SCOPED_TRACE(c + " from " + origin);
        EXPECT_EQ(403u, get("/ws", c, origin).status);
    }
    EXPECT_EQ(101u, get("/ws", cookie, origin_).status);
}

TEST_F(WebServer, EventsArriveInOrderAndEachConnectionGetsTheWholeScreen) {
    const std::string cookie = sessionCookie();
    PageClient first;
    ASSERT_EQ(101u, serveWhile([&] { return first.open(port_, cookie, origin_); }));
    EXPECT_NE(std::string::npos, serveWhile([&] { return first.read(); }).find("\"t\":\"state\""));

    std::thread sender([&] {
        first.send(R"({"t":"event","seq":1,"type":"Click","window":2,"control":1})");
        first.send("garbage");
        first.send(R"({"t":"event","seq":2,"type":"KeyDown","key":"F1"})");
    });
    const auto a = display_->nextEvent(true);
    const auto b = display_->nextEvent(true);
    sender.join();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(InputEvent::Type::Click, a->type);
    EXPECT_EQ(1, a->control);
    EXPECT_EQ(InputEvent::Type::KeyDown, b->type);
    EXPECT_EQ(Key::F1, b->key.key);
    // The page hears of each event once the program has handled it and asks for more.
    EXPECT_EQ(R"({"t":"ack","ack":1})", serveWhile([&] { return first.read(); }));
    display_->poll();
    EXPECT_EQ(R"({"t":"ack","ack":2})", serveWhile([&] { return first.read(); }));

    // A second page takes over: it gets the whole screen, the first is told it was replaced.
    PageClient second;
    ASSERT_EQ(101u, serveWhile([&] { return second.open(port_, cookie, origin_); }));
    EXPECT_NE(std::string::npos, serveWhile([&] { return second.read(); }).find("\"t\":\"state\""));
    EXPECT_EQ(R"({"t":"replaced"})", serveWhile([&] { return first.read(); }));
}

// The program's end of the connection from a page whose own end is at local port `from`: a
// descriptor of this process bound to the server's port and connected to `from`.
static int acceptedSocket(unsigned short server, unsigned short from) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (const dirent* e = readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        sockaddr_in self{}, peer{};
        socklen_t selfLen = sizeof self, peerLen = sizeof peer;
        if (e->d_name[0] == '.' || fd == dirfd(dir) ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLen) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0 ||
            self.sin_family != AF_INET)
            continue;
        if (ntohs(self.sin_port) == server && ntohs(peer.sin_port) == from) found = fd;
    }
    closedir(dir);
    return found;
}

// A screen larger than one segment goes out as several; with Nagle's rule on, the last of them
// waits for the page's delayed acknowledgement, 40 ms and more, on every key.
TEST_F(WebServer, ThePagesConnectionSendsWithoutWaitingForAcknowledgements) {
    const std::string cookie = sessionCookie();
    PageClient page;
    ASSERT_EQ(101u, serveWhile([&] { return page.open(port_, cookie, origin_); }));
    const int fd = acceptedSocket(port_, page.ws.next_layer().local_endpoint().port());
    ASSERT_GE(fd, 0) << "the program's end of the page's connection";
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(0, getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size));
    EXPECT_NE(0, noDelay);
}

TEST_F(WebServer, PrintJobsAreServedByTheirOwnNumbersOnly) {
    const std::string cookie = sessionCookie();
    const std::string pdf = ::testing::TempDir() + "/web-print-job.pdf";
    {
        std::FILE* f = std::fopen(pdf.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fputs("%PDF-1.4 test", f);
        std::fclose(f);
    }
    EXPECT_EQ(404u, get("/print/1", cookie).status);
    display_->printJobFinished(PrintJob{"Invoice Printing", 1, pdf, "Invoice 1042", ""});
    const Reply r = get("/print/1", cookie);
    EXPECT_EQ(200u, r.status);
    EXPECT_EQ("%PDF-1.4 test", r.body);
    EXPECT_EQ(403u, get("/print/1").status);
    for (const std::string& other :
         {std::string("/print/2"), std::string("/print/1x"), "/print/" + pdf}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(404u, get(other, cookie).status);
    }
    std::remove(pdf.c_str());
}

TEST_F(WebServer, APrintJobFinishedWhileNoPageWasOpenIsToldToTheNextPage) {
    const std::string cookie = sessionCookie();
    display_->printJobFinished(PrintJob{"Stock Report", 3, "/nonexistent.pdf", "", ""});
    display_->printJobFinished(PrintJob{"Invoice Printing", 1, "/x.pdf", "Invoice 7", "front"});
    PageClient page;
    ASSERT_EQ(101u, serveWhile([&] { return page.open(port_, cookie, origin_); }));
    EXPECT_NE(std::string::npos, serveWhile([&] { return page.read(); }).find("\"t\":\"state\""));
    EXPECT_EQ(R"({"t":"print","id":1,"title":"Stock Report","pages":3})",
              serveWhile([&] { return page.read(); }));
    // A document's notice names it, and the queue it went to.
    EXPECT_EQ(
        R"({"t":"print","id":2,"title":"Invoice Printing","pages":1,"document":"Invoice 7","queue":"front"})",
        serveWhile([&] { return page.read(); }));
}

namespace {
// A screen whose caption the test changes.
class CountingSource : public Display::Source {
  public:
    ScreenState describe() const override {
        ScreenState s;
        WindowState w;
        w.caption = "screen " + std::to_string(n) + " " + std::string(20000, 'x');
        s.windows.push_back(w);
        return s;
    }
    int n = 0;
};
}  // namespace

// A page that stops reading on purpose, for as long as a busy machine takes to change the
// screen many times over: it is not dropped for it.
class StalledPage : public WebServer {
  protected:
    void SetUp() override {
        maxStall_ = std::chrono::hours(1);
        WebServer::SetUp();
    }
};

TEST_F(StalledPage, APageThatReadsSlowlyGetsTheLatestScreenNotABacklog) {
    CountingSource source;
    display_->attach(&source);
    const std::string cookie = sessionCookie();
    PageClient page;
    ASSERT_EQ(101u, serveWhile([&] { return page.open(port_, cookie, origin_); }));
    // The page reads nothing while the screen changes many times over.
    constexpr int kChanges = 1500;
    for (source.n = 1; source.n <= kChanges; ++source.n) {
        display_->stateChanged();
        display_->poll();
    }
    --source.n;
    const std::string last = "screen " + std::to_string(kChanges) + " ";
    const int messages = serveWhile([&] {
        int count = 0;
        for (;;) {
            ++count;
            if (page.read().find(last) != std::string::npos) return count;
        }
    });
    EXPECT_LT(messages, kChanges);
    display_->attach(nullptr);
}

namespace {
// Two windows: a small one that changes now and then and a large one that changes all the time.
class TwoWindows : public Display::Source {
  public:
    ScreenState describe() const override {
        ScreenState s;
        WindowState small, large;
        small.handle = 1;
        small.caption = "small " + std::to_string(smallN);
        large.handle = 2;
        large.caption = "large " + std::to_string(largeN) + " " + std::string(20000, 'x');
        s.windows = {small, large};
        return s;
    }
    int smallN = 0, largeN = 0;
};
}  // namespace

// Windows the page has go as marks; a screen that a newer one replaces before it went out
// takes its windows with it, so the newer one goes whole.
TEST_F(StalledPage, AScreenThatGivesWayTakesNoWindowWithIt) {
    TwoWindows source;
    display_->attach(&source);
    const std::string cookie = sessionCookie();
    PageClient page;
    ASSERT_EQ(101u, serveWhile([&] { return page.open(port_, cookie, origin_); }));
    // The page reads nothing: the connection fills up and screens queue.
    for (source.largeN = 1; source.largeN <= 1000; ++source.largeN) {
        display_->stateChanged();
        display_->poll();
    }
    source.smallN = 1;  // in a screen that the next one replaces
    display_->stateChanged();
    display_->poll();
    source.largeN = 2000;
    display_->stateChanged();
    display_->poll();
    const std::string last = serveWhile([&] {
        for (;;) {
            std::string m = page.read();
            if (m.find("large 2000 ") != std::string::npos) return m;
        }
    });
    EXPECT_NE(std::string::npos, last.find("\"small 1\"")) << last.substr(0, 200);
    display_->attach(nullptr);
}

namespace {
// Bytes the program holds on the heap now (not what the allocator keeps for later).
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// A screen of about 13 KB that the test changes.
class LargeScreen : public Display::Source {
  public:
    explicit LargeScreen(std::size_t size) : size_(size) {}
    ScreenState describe() const override {
        ScreenState s;
        WindowState w;
        w.caption = "screen " + std::to_string(n) + " " + std::string(size_, 'x');
        s.windows.push_back(w);
        return s;
    }
    int n = 0;

  private:
    std::size_t size_;
};
}  // namespace

TEST_F(WebServer, APageThatSendsButNeverReadsKeepsMemoryFlat) {
    LargeScreen source(13000);
    display_->attach(&source);
    const std::string cookie = sessionCookie();
    PageClient page;
    ASSERT_EQ(101u, serveWhile([&] { return page.open(port_, cookie, origin_); }));
    constexpr int kEvents = 40000;
    std::thread sender([&] {
        for (int seq = 1; seq <= kEvents; ++seq)
            page.send(R"({"t":"event","seq":)" + std::to_string(seq) +
                      R"(,"type":"KeyDown","key":"F2"})");
    });
    const std::size_t before = heapInUse();
    // Every other event changes the screen; between two screens the page is owed an ack. A slow
    // build may take long enough for the stalled page to be dropped: then no more events come.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (int i = 0; i < kEvents && std::chrono::steady_clock::now() < deadline;) {
        if (!display_->nextEvent(false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (i % 2 == 0) ++source.n;
        display_->stateChanged();
        display_->poll();
        ++i;
    }
    beast::error_code closed;
    page.ws.next_layer().shutdown(tcp::socket::shutdown_both, closed);
    sender.join();
    const std::size_t after = heapInUse();
    EXPECT_LT(after > before ? after - before : 0, 64u * 1024 * 1024);
    display_->attach(nullptr);
    beast::error_code ec;
    page.ws.next_layer().close(ec);
}

TEST_F(WebServer, APageThatFallsFarBehindIsDroppedAndMayComeBack) {
    LargeScreen source(5 * 1024 * 1024);
    display_->attach(&source);
    const std::string cookie = sessionCookie();
    PageClient page;
    ASSERT_EQ(101u, serveWhile([&] { return page.open(port_, cookie, origin_); }));
    // The first screen fills the socket; the second would wait behind it.
    for (source.n = 1; source.n <= 3; ++source.n) {
        display_->stateChanged();
        display_->poll();
    }
    const int screens = serveWhile([&] {
        int count = 0;
        beast::error_code ec;
        for (;;) {
            page.buffer.consume(page.buffer.size());
            page.ws.read(page.buffer, ec);
            if (ec) return count;
            ++count;
        }
    });
    EXPECT_LE(screens, 1);
    PageClient again;
    ASSERT_EQ(101u, serveWhile([&] { return again.open(port_, cookie, origin_); }));
    EXPECT_NE(std::string::npos, serveWhile([&] { return again.read(); }).find("screen 4 "));
    display_->attach(nullptr);
}

TEST_F(WebServer, ThePageStaysReachableWhileStrangersHoldThousandsOfConnections) {
    const std::string cookie = sessionCookie();
    // The server runs at a small descriptor limit; the strangers are another process, so
    // that their own sockets do not count against it.
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    int ready[2];
    int finish[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(finish));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(finish[1]);  // so that the parent's end closing ends the wait below
        rlimit raised = saved;
        raised.rlim_cur = std::min<rlim_t>(saved.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &raised);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port_);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int opened = 0;
        for (int i = 0; i < 3000; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0) break;
            if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) ++opened;
        }
        const char done = opened == 3000 ? 'y' : 'n';
        (void)!write(ready[1], &done, 1);
        char end = 0;
        (void)!read(finish[0], &end, 1);
        _exit(0);  // the kernel closes every socket
    }
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
    close(ready[1]);
    close(finish[0]);
    char done = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd wait{ready[0], POLLIN, 0};
    while (std::chrono::steady_clock::now() < until && ::poll(&wait, 1, 0) == 0) display_->poll();
    ASSERT_EQ(1, read(ready[0], &done, 1));
    EXPECT_EQ('y', done);
    const auto start = std::chrono::steady_clock::now();
    const Reply page = get("/", cookie);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(200u, page.status);
    // Well under 100 ms on an idle machine; the bound leaves room for a loaded one.
    EXPECT_LT(took, std::chrono::seconds(2));
    (void)!write(finish[1], "x", 1);
    close(finish[1]);
    close(ready[0]);
    int status = 0;
    waitpid(child, &status, 0);
    setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(WebServer, AFatalErrorReachesThePageBeforeTheProgramEnds) {
    const std::string cookie = sessionCookie();
    PageClient page;
    ASSERT_EQ(101u, serveWhile([&] { return page.open(port_, cookie, origin_); }));
    EXPECT_NE(std::string::npos, serveWhile([&] { return page.read(); }).find("\"t\":\"state\""));
    auto heard = std::async(std::launch::async, [&] {
        std::vector<std::string> messages;
        beast::error_code ec;
        for (;;) {
            page.buffer.consume(page.buffer.size());
            page.ws.read(page.buffer, ec);
            if (ec) return std::make_pair(messages, ec);
            messages.push_back(beast::buffers_to_string(page.buffer.data()));
        }
    });
    display_->programFailed("ERROR WHILE READING FILE - Record Number 2054\nFile: /data/ID.IDX");
    const auto [messages, ec] = heard.get();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(
        R"({"t":"failed","text":"ERROR WHILE READING FILE - Record Number 2054\nFile: /data/ID.IDX"})",
        messages.back());
    // The page was closed properly, not cut off.
    EXPECT_EQ(websocket::error::closed, ec);
}

TEST_F(WebServer, APageCannotFillTheLogWithMalformedMessages) {
    const std::string cookie = sessionCookie();
    PageClient page;
    ASSERT_EQ(101u, serveWhile([&] { return page.open(port_, cookie, origin_); }));
    std::ostringstream log;
    std::streambuf* saved = std::cerr.rdbuf(log.rdbuf());
    std::thread sender([&] {
        for (int i = 0; i < 200; ++i) page.send("garbage");
        page.send(R"({"t":"event","seq":1,"type":"KeyDown","key":"F2"})");
    });
    const auto event = display_->nextEvent(true);
    sender.join();
    std::cerr.rdbuf(saved);
    ASSERT_TRUE(event);
    EXPECT_EQ(InputEvent::Type::KeyDown, event->type);
    const std::string text = log.str();
    const auto lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 5) << text;
}

namespace {
// The main window, enabled or not.
class MainWindowSource : public Display::Source {
  public:
    ScreenState describe() const override {
        ScreenState s;
        WindowState w;
        w.handle = 7;
        w.kind = WindowKind::MainFrame;
        w.enabled = enabled;
        s.windows.push_back(w);
        return s;
    }
    bool enabled = true;
};
}  // namespace

// A page that goes with a menu command highlighted leaves none open on the next page: the
// program hears its menu closed before the new page's first event, and only then.
TEST_F(WebServer, ANewPageFindsTheMenuThePageBeforeLeftOpenClosed) {
    struct Case {
        const char* name;
        std::vector<int> selects;  // what the first page highlighted, 0 for the menu closing
        bool enabled;              // the main window when the second page comes
        bool closes;
    };
    const Case cases[] = {
        {"a command highlighted", {101}, true, true},
        {"two commands highlighted", {101, 102}, true, true},
        {"highlighted, then closed", {101, 0}, true, false},
        {"no menu opened", {}, true, false},
        {"the main window disabled since", {101}, false, false},
    };
    MainWindowSource source;
    display_->attach(&source);
    const std::string cookie = sessionCookie();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.enabled = true;
        PageClient first;
        ASSERT_EQ(101u, serveWhile([&] { return first.open(port_, cookie, origin_); }));
        serveWhile([&] { return first.read(); });
        int seq = 0;
        for (const int command : c.selects) {
            first.send(R"({"t":"event","seq":)" + std::to_string(++seq) +
                       R"(,"type":"MenuSelect","window":7,"command":)" + std::to_string(command) +
                       "}");
            const auto taken = display_->nextEvent(true);
            ASSERT_TRUE(taken);
            EXPECT_EQ(InputEvent::Type::MenuSelect, taken->type);
            EXPECT_EQ(command, taken->command);
        }
        source.enabled = c.enabled;
        PageClient second;
        ASSERT_EQ(101u, serveWhile([&] { return second.open(port_, cookie, origin_); }));
        serveWhile([&] { return second.read(); });
        second.send(R"({"t":"event","seq":1,"type":"KeyDown","key":"F2"})");
        auto next = display_->nextEvent(true);
        ASSERT_TRUE(next);
        if (c.closes) {
            // Asserted, as below: a wrong event here leaves none to wait for.
            ASSERT_EQ(InputEvent::Type::MenuSelect, next->type);
            EXPECT_EQ(7, next->window);
            EXPECT_EQ(0, next->command);
            next = display_->nextEvent(true);
            ASSERT_TRUE(next);
        }
        ASSERT_EQ(InputEvent::Type::KeyDown, next->type);
        // The new page hears only of its own event handled.
        EXPECT_EQ(R"({"t":"ack","ack":1})", serveWhile([&] { return second.read(); }));
    }
}

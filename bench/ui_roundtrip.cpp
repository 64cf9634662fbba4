// Round trip of a keystroke through the browser display: a WebSocket client of the page's
// kind types into an edit of a dialog and waits for the program's answer to each key.
// Last line: "ui-roundtrip p50_us=N p99_us=N".
#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/WebDisplay.h"
#include "platform/WebJson.h"
#include "platform/zApp.h"
#include "platform/zAppFrame.h"
#include "platform/zFormDialog.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr int kKeystrokes = 10000;
constexpr int kFieldLength = 30;  // the field is emptied when it is full

const char* kScript = R"(
100 DIALOG 0, 0, 200, 60
CAPTION "Typing"
FONT 10, "Courier New"
BEGIN
    LTEXT "&Name:", -1, 8, 10, 40, 10
    EDITTEXT 101, 50, 8, 140, 12
    DEFPUSHBUTTON "OK", 1, 40, 36, 50, 14
    PUSHBUTTON "Cancel", 2, 110, 36, 50, 14
END
)";

struct Result {
    std::vector<double> micros;
    std::string error;
};

Result typeKeys(unsigned short port, const std::string& token) {
    Result result;
    try {
        net::io_context ioc;
        const tcp::endpoint server(net::ip::make_address("127.0.0.1"), port);
        std::string cookie;
        {
            beast::tcp_stream stream(ioc);
            stream.connect(server);
            http::request<http::empty_body> req{http::verb::get, "/?token=" + token, 11};
            req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
            http::write(stream, req);
            beast::flat_buffer buffer;
            http::response<http::string_body> res;
            http::read(stream, buffer, res);
            const std::string setCookie(res[http::field::set_cookie]);
            cookie = setCookie.substr(0, setCookie.find(';'));
        }
        websocket::stream<tcp::socket> ws(ioc);
        ws.next_layer().connect(server);
        ws.next_layer().set_option(tcp::no_delay(true));
        const std::string host = "127.0.0.1:" + std::to_string(port);
        ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
            req.set(http::field::cookie, cookie);
            req.set(http::field::origin, "http://" + host);
        }));
        ws.handshake(host, "/ws");
        beast::flat_buffer buffer;
        auto read = [&] {
            buffer.consume(buffer.size());
            ws.read(buffer);
            return beast::buffers_to_string(buffer.data());
        };
        read();  // the whole screen

        std::string expected;
        std::string last;
        for (int seq = 1; seq <= kKeystrokes; ++seq) {
            const char c = static_cast<char>('a' + seq % 26);
            std::string event;
            if (expected.size() >= static_cast<std::size_t>(kFieldLength)) {
                expected.clear();
                event = R"({"t":"event","seq":)" + std::to_string(seq) +
                        R"(,"type":"SetText","window":0,"control":101,"text":""})";
            } else {
                expected += c;
                event = R"({"t":"event","seq":)" + std::to_string(seq) +
                        R"(,"type":"Char","window":0,"control":101,"text":")" + std::string(1, c) +
                        "\"}";
            }
            const auto start = std::chrono::steady_clock::now();
            ws.write(net::buffer(event));
            for (;;) {
                last = read();
                const auto m = JsonValue::parse(last);
                if (m && m->integer("ack", -1) >= seq) break;
            }
            const auto end = std::chrono::steady_clock::now();
            result.micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        if (last.find("\"text\":\"" + expected + "\"") == std::string::npos)
            result.error = "the edit does not hold what was typed";
        ws.write(net::buffer(std::string(R"({"t":"event","seq":)") +
                             std::to_string(kKeystrokes + 1) +
                             R"(,"type":"Click","window":0,"control":2})"));
        // No closing handshake: the program stops serving once its dialog has ended.
        beast::error_code ec;
        ws.next_layer().close(ec);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main() {
    const std::string script = kScript;
    const EmbeddedFile files[] = {
        {"korvane.rc", reinterpret_cast<const unsigned char*>(script.data()), script.size()}};
    std::string error;
    auto resources = ResourceSet::parse(files, &error);
    WebOptions options;
    options.port = 0;
    auto display = resources ? WebDisplay::open(options, &error) : nullptr;
    if (!display) {
        std::cerr << "ui_roundtrip: " << error << "\n";
        return 1;
    }
    const std::string url = display->url();
    const std::string token = url.substr(url.find("token=") + 6);

    Result result;
    std::thread client([&] { result = typeKeys(display->port(), token); });
    {
        zApp app(*display, std::move(*resources));
        zAppFrame frame("Korvane", 0);
        frame.show();
        zFormDialog dlg(&frame, 100);
        std::string name;
        dlg.bindText(101, name);
        dlg.exec();
    }
    client.join();
    if (!result.error.empty() || result.micros.size() != static_cast<std::size_t>(kKeystrokes)) {
        std::cerr << "ui_roundtrip: " << (result.error.empty() ? "keystrokes lost" : result.error)
                  << "\n";
        return 1;
    }
    std::printf("keystrokes=%d max_us=%.0f\n", kKeystrokes, percentile(result.micros, 1.0));
    std::printf("ui-roundtrip p50_us=%.0f p99_us=%.0f\n", percentile(result.micros, 0.50),
                percentile(result.micros, 0.99));
    return 0;
}

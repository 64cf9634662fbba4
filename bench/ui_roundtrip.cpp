// What a user of the browser display feels, in a real Chromium page, beside the browser's own
// floor. Two pages in the same Chromium, measured in turns in the same run:
// - the program's page: a key typed into an edit of a dialog until the page holds the
//   program's answer to it, and a command (its accelerator) that opens a dialog until the
//   page has drawn it;
// - a bare page that only echoes over a WebSocket: a key until the page holds the echo, and
//   the same accelerator until it has drawn a window from an answer as long as the program's
//   screen with the dialog.
// Both are timed in the page, from the keydown event's time stamp to the DOM holding the
// answer (a MutationObserver). A dialog's time is also split where it goes: until the page has
// sent the key (input), until the first answer comes in (trip: the browser's sockets and the
// server), and until the DOM holds the dialog (draw); printed as the median of all dialogs and
// of the slowest 1%. Chromium is driven by playwright-core from the browser tests'
// node_modules ($KV_SOURCE_DIR/tests/e2e/web), $CHROMIUM or /usr/bin/chromium.
//   ui_roundtrip [--dialogs N] [--keys K]: N dialogs on each page (250), K keys into each (8).
// Last line: "ui-roundtrip p50_us=N p99_us=N open_dialog_p50_us=N open_dialog_p99_us=N
// peer_p50_us=N peer_p99_us=N peer_open_p50_us=N".
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/WebDisplay.h"
#include "platform/WebProtocol.h"
#include "platform/zApp.h"
#include "platform/zAppFrame.h"
#include "platform/zFormDialog.h"

extern char** environ;

namespace {

// Enough dialogs that their p99 is not just the slowest one (the first, drawn cold).
constexpr int kDialogs = 250;
constexpr int kKeysPerDialog = 8;

const char* kScript = R"(
1 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Type...\tF2", 101
        MENUITEM SEPARATOR
        MENUITEM "E&xit\tAlt+X", 50
    END
END

1 ACCELERATORS
BEGIN
    VK_F2, 101, VIRTKEY
    "X", 50, VIRTKEY, ALT
END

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

// The bare page: keys go out over its WebSocket, each echo goes into the DOM; F2 asks for a
// screen and draws a window with a box for each control the answer names.
const char* kBarePage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>bare</title><link rel="icon" href="data:,"></head>
<body><div id="out"></div><script>
let seq = 0;
const ws = new WebSocket(`ws://${location.host}/ws`);
const out = document.getElementById('out');
document.addEventListener('keydown', (e) => {
  e.preventDefault();
  seq += 1;
  document.body.dataset.sent = String(seq);
  ws.send(JSON.stringify({ t: 'event', seq, type: e.key === 'F2' ? 'KeyDown' : 'Char', key: e.key, text: e.key }));
});
ws.onmessage = (e) => {
  const m = JSON.parse(e.data);
  if (m.windows) {
    const w = document.createElement('div');
    w.className = 'window dialog';
    const caption = document.createElement('span');
    caption.className = 'caption';
    caption.textContent = 'Typing';
    w.append(caption);
    for (const x of m.windows) for (const c of x.controls) {
      const d = document.createElement('div');
      d.textContent = c.text;
      w.append(d);
    }
    out.replaceChildren(w);
  } else {
    out.textContent = m.text;
  }
  document.body.dataset.ack = String(m.ack);
};
</script></body></html>
)HTML";

const char* kDriver = R"JS(
const [url, bareUrl, playwright, chromiumPath, rounds, keysPerRound] = process.argv.slice(1);
const { chromium } = await import(playwright);
const browser = await chromium.launch({
  executablePath: chromiumPath, headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
// In each page: the keydown's time stamp, then the time the DOM holds what was waited for.
const instrument = () => {
  const b = { keys: [], opens: [], input: [], trip: [], draw: [], want: null, t0: 0, sent: 0, came: 0 };
  window.bench = b;
  document.addEventListener('keydown', (e) => { b.t0 = e.timeStamp; b.sent = 0; b.came = 0; }, true);
  // The first event sent after the key and the first message that comes in after it.
  const Socket = window.WebSocket;
  window.WebSocket = function (...args) {
    const s = new Socket(...args);
    const send = s.send.bind(s);
    s.send = (data) => { if (!b.sent) b.sent = performance.now(); send(data); };
    s.addEventListener('message', () => { if (b.sent && !b.came) b.came = performance.now(); });
    return s;
  };
  const check = () => {
    const want = b.want;
    if (!want) return;
    const done = want.kind === 'key'
      ? Number(document.body.dataset.ack ?? 0) >= want.seq
      : [...document.querySelectorAll('.window.dialog .caption')].some((c) => c.textContent === 'Typing');
    if (!done) return;
    const now = performance.now();
    (want.kind === 'key' ? b.keys : b.opens).push(now - b.t0);
    if (want.kind === 'open') {
      b.input.push(b.sent - b.t0);
      b.trip.push(b.came - b.sent);
      b.draw.push(now - b.came);
    }
    b.want = null;
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  // The event the key sent, once the page's own handler has run.
  window.addEventListener('keydown', () => {
    if (b.want?.kind === 'key') b.want.seq = Number(document.body.dataset.sent ?? 0);
  });
};
try {
  const open = async (address, ready) => {
    const page = await browser.newPage();
    page.setDefaultTimeout(10000);
    await page.addInitScript(instrument);
    await page.goto(address);
    await ready(page);
    return page;
  };
  const app = await open(url, (p) => p.locator('.window.main').waitFor());
  const bare = await open(bareUrl, (p) => p.waitForFunction(() => document.readyState === 'complete'));
  const answered = (page) => page.waitForFunction(() => window.bench.want === null);
  const round = async (page, r, closeDialog) => {
    await page.bringToFront();
    await page.evaluate(() => { window.bench.want = { kind: 'open' }; });
    await page.keyboard.press('F2');
    await answered(page);
    for (let k = 0; k < Number(keysPerRound); ++k) {
      await page.evaluate(() => { window.bench.want = { kind: 'key', seq: Infinity }; });
      await page.keyboard.press(String.fromCharCode(97 + ((r + k) % 26)));
      await answered(page);
    }
    await closeDialog(page);
  };
  for (let r = 0; r < Number(rounds); ++r) {
    await round(app, r, async (p) => {
      await p.keyboard.press('Escape');
      await p.waitForFunction(() => document.querySelectorAll('.window').length === 1);
    });
    await round(bare, r, (p) => p.evaluate(() => document.getElementById('out').replaceChildren()));
  }
  const results = {};
  for (const [name, page] of [['app', app], ['bare', bare]]) {
    const { keys, opens, input, trip, draw } = await page.evaluate(() => window.bench);
    results[name] = { keys, opens, input, trip, draw };
  }
  console.log(JSON.stringify(results));
  await app.bringToFront();
  await app.keyboard.press('Alt+x');
} finally {
  await browser.close();
}
)JS";

class BenchFrame : public zAppFrame {
  public:
    BenchFrame() : zAppFrame("Korvane", 1) {}
    bool command(int id) override {
        if (id == 50) {
            zApp::instance().postQuit(0);
            return true;
        }
        if (id != 101) return false;
        std::string name;
        zFormDialog dlg(this, 100);
        dlg.bindText(101, name);
        dlg.exec();
        return true;
    }
};

// The bare page's server: the page, and a WebSocket that answers each event with its echo,
// or F2 with a screen as long as `screen`. A thread of its own, a connection at a time.
class BareServer {
  public:
    explicit BareServer(std::string screen) : screen_(std::move(screen)) {
        acceptor_.open(tcp::v4());
        acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
        acceptor_.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { run(); });
        thread_.detach();  // the process ends with it
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    using tcp = boost::asio::ip::tcp;
    void run() {
        for (;;) {
            tcp::socket socket(ioc_);
            boost::beast::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec) return;
            socket.set_option(tcp::no_delay(true), ec);
            std::thread([this, s = std::move(socket)]() mutable { serve(std::move(s)); }).detach();
        }
    }
    void serve(tcp::socket socket) {
        namespace http = boost::beast::http;
        namespace websocket = boost::beast::websocket;
        boost::beast::flat_buffer buffer;
        boost::beast::error_code ec;
        for (;;) {
            http::request<http::string_body> req;
            http::read(socket, buffer, req, ec);
            if (ec) return;
            if (websocket::is_upgrade(req)) {
                websocket::stream<tcp::socket> ws(std::move(socket));
                ws.accept(req, ec);
                if (ec) return;
                ws.text(true);
                for (;;) {
                    boost::beast::flat_buffer in;
                    ws.read(in, ec);
                    if (ec) return;
                    const auto event = decodeEvent(boost::beast::buffers_to_string(in.data()));
                    if (!event) continue;
                    std::string reply;
                    if (event->event.type == InputEvent::Type::KeyDown) {
                        reply = screen_;
                        reply.replace(reply.find("\"ack\":0"), 7,
                                      "\"ack\":" + std::to_string(event->seq));
                    } else {
                        reply = R"({"t":"ack","ack":)" + std::to_string(event->seq) +
                                R"(,"text":")" + event->event.text + "\"}";
                    }
                    ws.write(boost::asio::buffer(reply), ec);
                    if (ec) return;
                }
            }
            http::response<http::string_body> res{http::status::ok, req.version()};
            res.set(http::field::content_type, "text/html; charset=utf-8");
            res.body() = kBarePage;
            res.prepare_payload();
            http::write(socket, res, ec);
            if (ec) return;
        }
    }

    std::string screen_;
    boost::asio::io_context ioc_;
    tcp::acceptor acceptor_{ioc_};
    unsigned short port_ = 0;
    std::thread thread_;
};

// The numbers of a JSON array named key in text from `from` on, in microseconds.
std::vector<double> microsOf(const std::string& text, const std::string& key,
                             std::size_t from = 0) {
    std::vector<double> out;
    const auto start = text.find("\"" + key + "\":[", from);
    if (start == std::string::npos) return out;
    std::istringstream in(text.substr(start + key.size() + 4));
    double v = 0;
    char sep = ',';
    while (sep == ',' && in >> v) {
        out.push_back(v * 1000.0);
        in >> sep;
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

std::string envOr(const char* name, std::string fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// The program's screen with the dialog open, as the page gets it: what the bare page's
// answer to F2 is as long as.
std::string dialogScreen(const ResourceSet& resources) {
    struct Null : Display {
        std::optional<InputEvent> nextEvent(bool) override { return std::nullopt; }
    } display;
    zApp app(display, ResourceSet(resources));
    BenchFrame frame;
    frame.show();
    std::string name;
    zFormDialog dlg(&frame, 100);
    dlg.bindText(101, name);
    dlg.showModeless();
    return encodeState(app.describe(), 0);
}

// The median of each phase over the dialogs at and above quantile q of their whole time.
std::string phases(const std::vector<double>& opened, const std::vector<std::vector<double>>& parts,
                   double q) {
    const double from = percentile(opened, q);
    std::string out;
    const char* names[] = {"input", "trip", "draw"};
    for (std::size_t p = 0; p < parts.size(); ++p) {
        std::vector<double> v;
        for (std::size_t i = 0; i < opened.size() && i < parts[p].size(); ++i)
            if (opened[i] >= from) v.push_back(parts[p][i]);
        out += std::string(out.empty() ? "" : " ") + names[p] +
               "_us=" + std::to_string(std::lround(percentile(v, 0.5)));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int dialogs = kDialogs, keysPerDialog = kKeysPerDialog;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        const int value = i + 1 < argc ? std::atoi(argv[i + 1]) : 0;
        if (option == "--dialogs" && value > 0) {
            dialogs = value;
        } else if (option == "--keys" && value > 0) {
            keysPerDialog = value;
        } else {
            std::cerr << "usage: ui_roundtrip [--dialogs N] [--keys K]\n";
            return 2;
        }
    }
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
    BareServer bare(dialogScreen(*resources));

    const std::string playwright = envOr("KV_SOURCE_DIR", KV_SOURCE_DIR) +
                                   "/tests/e2e/web/node_modules/playwright-core/index.mjs";
    const std::string url = display->url(), bareUrl = bare.url();
    const std::string chromium = envOr("CHROMIUM", "/usr/bin/chromium");
    const std::string rounds = std::to_string(dialogs), keys = std::to_string(keysPerDialog);
    std::vector<const char*> nodeArgs = {"node",
                                         "--input-type=module",
                                         "-e",
                                         kDriver,
                                         url.c_str(),
                                         bareUrl.c_str(),
                                         playwright.c_str(),
                                         chromium.c_str(),
                                         rounds.c_str(),
                                         keys.c_str(),
                                         nullptr};
    int out[2];
    if (pipe(out) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t node = 0;
    const int spawned = posix_spawnp(&node, "node", &actions, nullptr,
                                     const_cast<char* const*>(nodeArgs.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        std::cerr << "ui_roundtrip: cannot start node\n";
        return 1;
    }

    std::string report;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0)
            report.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        waitpid(node, &status, 0);
        // The driver ends the program with Alt+X; a driver that failed cannot.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::cerr << "ui_roundtrip: the browser driver failed\n";
            std::_Exit(1);
        }
    });
    {
        zApp app(*display, std::move(*resources));
        BenchFrame frame;
        frame.show();
        app.loadAccelerators(1);
        app.runMessageLoop();
    }
    reader.join();

    const std::size_t bareAt = report.find("\"bare\"");
    const auto typed = microsOf(report, "keys");
    const auto opened = microsOf(report, "opens");
    const auto peerTyped = microsOf(report, "keys", bareAt);
    const auto peerOpened = microsOf(report, "opens", bareAt);
    const auto keyCount =
        static_cast<std::size_t>(dialogs) * static_cast<std::size_t>(keysPerDialog);
    const auto dialogCount = static_cast<std::size_t>(dialogs);
    if (bareAt == std::string::npos || typed.size() != keyCount || peerTyped.size() != keyCount ||
        opened.size() != dialogCount || peerOpened.size() != dialogCount) {
        std::cerr << "ui_roundtrip: the driver reported " << typed.size() << " and "
                  << peerTyped.size() << " keys, " << opened.size() << " and " << peerOpened.size()
                  << " dialogs\n";
        return 1;
    }
    for (const auto& [name, from] : {std::pair{"", std::size_t{0}}, std::pair{"peer_", bareAt}}) {
        const auto times = microsOf(report, "opens", from);
        const std::vector<std::vector<double>> parts = {microsOf(report, "input", from),
                                                        microsOf(report, "trip", from),
                                                        microsOf(report, "draw", from)};
        std::printf("%sopen_dialog_phases p50: %s; slowest 1%%: %s\n", name,
                    phases(times, parts, 0.0).c_str(), phases(times, parts, 0.99).c_str());
    }
    const double p99 = percentile(typed, 0.99), peerP99 = percentile(peerTyped, 0.99);
    const double openP50 = percentile(opened, 0.50), peerOpenP50 = percentile(peerOpened, 0.50);
    std::printf(
        "keystrokes=%zu dialogs=%zu key_p99_vs_peer=%.2f open_dialog_p50_vs_peer=%.2f "
        "peer_open_p99_us=%.0f\n",
        typed.size(), opened.size(), p99 / peerP99, openP50 / peerOpenP50,
        percentile(peerOpened, 0.99));
    std::printf(
        "ui-roundtrip p50_us=%.0f p99_us=%.0f open_dialog_p50_us=%.0f open_dialog_p99_us=%.0f "
        "peer_p50_us=%.0f peer_p99_us=%.0f peer_open_p50_us=%.0f\n",
        percentile(typed, 0.50), p99, openP50, percentile(opened, 0.99),
        percentile(peerTyped, 0.50), peerP99, peerOpenP50);
    return 0;
}

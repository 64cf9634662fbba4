// What a user of the browser display feels, in a real Chromium page: a key typed into an edit
// of a dialog until the page shows the program's answer, and a command (its accelerator) that
// opens a dialog until the page has drawn it. Chromium is driven by playwright-core from the
// browser tests' node_modules ($KV_SOURCE_DIR/tests/e2e/web), $CHROMIUM or /usr/bin/chromium.
// Last line: "ui-roundtrip p50_us=N p99_us=N open_dialog_p50_us=N".
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/WebDisplay.h"
#include "platform/zApp.h"
#include "platform/zAppFrame.h"
#include "platform/zFormDialog.h"

extern char** environ;

namespace {

constexpr int kRounds = 30;        // dialogs opened
constexpr int kKeysPerRound = 20;  // keys typed into each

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

// The page side. Times are taken in the page: from the key's keydown to the end of the task
// that handled the program's message showing its result (the DOM then holds it).
const char* kDriver = R"JS(
const [url, playwright, chromiumPath, rounds, keysPerRound] = process.argv.slice(1);
const { chromium } = await import(playwright);
const browser = await chromium.launch({
  executablePath: chromiumPath, headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(10000);
  await page.addInitScript(() => {
    const b = { keys: [], opens: [], want: null, t0: 0 };
    window.bench = b;
    document.addEventListener('keydown', () => { b.t0 = performance.now(); }, true);
    const dialogDrawn = () => [...document.querySelectorAll('.window .title .caption')]
      .some((c) => c.textContent === 'Typing');
    const Real = window.WebSocket;
    window.WebSocket = class extends Real {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', (e) => {
          if (!b.want) return;
          const data = e.data;
          setTimeout(() => {
            const want = b.want;
            if (!want) return;
            if (want.kind === 'text' ? data.includes(`"text":${JSON.stringify(want.text)}`) : dialogDrawn()) {
              (want.kind === 'text' ? b.keys : b.opens).push(performance.now() - b.t0);
              b.want = null;
            }
          }, 0);
        });
      }
    };
  });
  await page.goto(url);
  await page.locator('.window.main').waitFor();
  const answered = () => page.waitForFunction(() => window.bench.want === null);
  for (let r = 0; r < Number(rounds); ++r) {
    await page.evaluate(() => { window.bench.want = { kind: 'open' }; });
    await page.keyboard.press('F2');
    await answered();
    await page.waitForFunction(() => document.activeElement?.dataset.control === '101');
    let text = '';
    for (let k = 0; k < Number(keysPerRound); ++k) {
      const c = String.fromCharCode(97 + ((r + k) % 26));
      text += c;
      await page.evaluate((t) => { window.bench.want = { kind: 'text', text: t }; }, text);
      await page.keyboard.press(c);
      await answered();
    }
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelectorAll('.window').length === 1);
  }
  const { keys, opens } = await page.evaluate(() => window.bench);
  console.log(JSON.stringify({ keys, opens }));
  await page.keyboard.press('Alt+x');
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

// The numbers of a JSON array named key in text, in microseconds.
std::vector<double> microsOf(const std::string& text, const std::string& key) {
    std::vector<double> out;
    const auto start = text.find("\"" + key + "\":[");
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

    const std::string playwright = envOr("KV_SOURCE_DIR", KV_SOURCE_DIR) +
                                   "/tests/e2e/web/node_modules/playwright-core/index.mjs";
    const std::string url = display->url(), chromium = envOr("CHROMIUM", "/usr/bin/chromium");
    const std::string rounds = std::to_string(kRounds), keys = std::to_string(kKeysPerRound);
    std::vector<const char*> argv = {"node",           "--input-type=module", "-e",
                                     kDriver,          url.c_str(),           playwright.c_str(),
                                     chromium.c_str(), rounds.c_str(),        keys.c_str(),
                                     nullptr};
    int out[2];
    if (pipe(out) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t node = 0;
    const int spawned = posix_spawnp(&node, "node", &actions, nullptr,
                                     const_cast<char* const*>(argv.data()), environ);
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

    const auto typed = microsOf(report, "keys");
    const auto opened = microsOf(report, "opens");
    if (typed.size() != static_cast<std::size_t>(kRounds * kKeysPerRound) ||
        opened.size() != static_cast<std::size_t>(kRounds)) {
        std::cerr << "ui_roundtrip: the driver reported " << typed.size() << " keys and "
                  << opened.size() << " dialogs\n";
        return 1;
    }
    std::printf("keystrokes=%zu dialogs=%zu key_max_us=%.0f open_dialog_p99_us=%.0f\n",
                typed.size(), opened.size(), percentile(typed, 1.0), percentile(opened, 0.99));
    std::printf("ui-roundtrip p50_us=%.0f p99_us=%.0f open_dialog_p50_us=%.0f\n",
                percentile(typed, 0.50), percentile(typed, 0.99), percentile(opened, 0.50));
    return 0;
}

#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/Display.h"

// The browser display: serves the page and talks to it over one WebSocket, all on the
// calling thread. nextEvent waits on the listening socket and the open connection together.
//
// Access: the page is opened with ?token=TOKEN (good for the whole run); each such answer
// sets a new session cookie (HttpOnly, SameSite=Strict, kept across browser restarts), which
// ends the older session, and every later request, the WebSocket included, needs it. The
// WebSocket also needs an Origin of this very server, and every request a Host naming it.
// One page at a time: a new authorised connection replaces the old one, and every new
// connection gets the whole screen again. Connections that have shown neither are few and
// short-lived; wrong tokens are answered more slowly each time.
struct WebOptions {
    std::string host = "127.0.0.1";
    unsigned short port = 8470;  // 0: any free port
    std::string token;           // empty: a random token for this run
    // A page that takes nothing for this long is dropped.
    std::chrono::steady_clock::duration maxStall = std::chrono::seconds(30);
};

class WebDisplay : public Display {
  public:
    // Listens; nullopt-like null and a message in error when it cannot.
    static std::unique_ptr<WebDisplay> open(const WebOptions& options, std::string* error);
    ~WebDisplay() override;
    WebDisplay(const WebDisplay&) = delete;
    WebDisplay& operator=(const WebDisplay&) = delete;

    // "http://HOST:PORT/?token=TOKEN": the address a user opens.
    std::string url() const;
    unsigned short port() const;

    std::optional<InputEvent> nextEvent(bool wait) override;
    void windowOpened(const WindowState& window) override;
    void windowClosed(const WindowState& window) override;
    void stateChanged() override;
    void inputRefused(const InputEvent& event, std::string_view reason) override;
    void printJobFinished(const PrintJob& job) override;
    void waitCursorChanged(bool on) override;
    // Shows text to the page in a last notice, waiting a few seconds for a page that is
    // reconnecting; the page then stops calling.
    void programFailed(std::string_view text) override;

    // Serves requests already waiting and sends what changed, without blocking.
    void poll();

  private:
    struct Impl;
    explicit WebDisplay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A secret of n random bytes as lower-case hex, from the kernel's random source; empty when
// none could be read.
std::string randomHex(std::size_t bytes);

// Raises the process's soft limit of open descriptors to its hard limit, so that many
// connections at once do not run the server out of them.
void raiseDescriptorLimit();

// Reads an access token from the first line of a file; nullopt (and a message) when the
// file cannot be read or holds no token.
std::optional<std::string> readTokenFile(const std::string& path, std::string* error);

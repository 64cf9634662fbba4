/*
 * Serves the display to a web page from the program's own calls: network handlers run while poll
 * or nextEvent drives the I/O context. Incoming input lands in a queue that nextEvent empties, and
 * window or state changes merely set a dirty flag, with flush called around the network work.
 * Refusals, failures and print jobs go out as separate JSON messages.
 */
#include "platform/WebDisplay.h"

#include <sys/random.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iostream>

#include "platform/WebJson.h"
#include "platform/WebServer.h"

// Each byte becomes two hex digits, so 16 bytes give 32 characters. An empty result means that
// neither random source worked, and open relies on that to give up.
std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        // getrandom may deliver fewer bytes than asked or be interrupted, so the loop continues
        // from what it already has.
        const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            std::ifstream urandom("/dev/urandom", std::ios::binary);
            // The fallback refills the whole buffer from its start, replacing any bytes getrandom
            // had delivered.
            if (!urandom.read(raw.data(), static_cast<std::streamsize>(bytes))) return {};
            got = bytes;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (const char c : raw) {
        // High half first: the byte 0xA7 becomes "a7".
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
    // A token of one letter repeated is guessed at once: it needs some variety.
    std::string distinct = line;
    std::sort(distinct.begin(), distinct.end());
    // unique only drops neighbouring repeats, hence the sort before it. "abababababababab" has the
    // required 16 characters but shrinks to "ab", 2 different ones, and is refused.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (line.size() < 16 || !plainChars || distinct.size() < 8) {
        if (error)
            *error = "the token file " + path +
                     " must hold a token of at least 16 letters, digits, '-', '_', '.' or '~'"
                     ", at least 8 of them different";
        return std::nullopt;
    }
    return line;
}

void raiseDescriptorLimit() {
    rlimit limit{};
    // A process may raise its soft limit up to the hard limit without privileges. When the limit
    // can't be read or is already there, nothing changes.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

WebDisplay::WebDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->owner = this;
}

WebDisplay::~WebDisplay() {
    impl_->shutDown();
}

std::unique_ptr<WebDisplay> WebDisplay::open(const WebOptions& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    // A token given in the options is used as it stands; the checks in readTokenFile aren't
    // repeated here.
    impl->token = options.token.empty() ? randomHex(16) : options.token;
    impl->maxStall = options.maxStall;
    impl->session = randomHex(32);
    if (impl->token.empty() || impl->session.empty()) {
        if (error) *error = "no random numbers for the access token";
        return nullptr;
    }
    if (!impl->listen(options.host, options.port, error)) return nullptr;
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
        // An I/O context that runs out of work becomes stopped, and later calls would return at
        // once without running handlers until it is restarted.
        if (impl_->ioc.stopped()) impl_->ioc.restart();
    } catch (const std::exception& e) {
        std::cerr << "korvane: " << e.what() << "\n";
    }
    impl_->flush();
}

// Queued input comes before network work. Without wait, the network is polled once and nullopt
// returned if the queue is still empty; with wait, the call blocks until a handler has run and
// then looks again.
std::optional<InputEvent> WebDisplay::nextEvent(bool wait) {
    impl_->flush();
    for (;;) {
        if (!impl_->queue.empty()) {
            Impl::Queued q = std::move(impl_->queue.front());
            impl_->queue.pop_front();
            impl_->eventTaken();
            InputEvent event;
            // An entry that take turns down yields no event, and the loop goes on to the next one.
            if (!impl_->take(q, &event)) continue;
            // The program is about to act on the event, so its state is marked for sending in
            // advance.
            impl_->dirty = true;
            return event;
        }
        if (!wait) {
            poll();
            if (impl_->queue.empty()) return std::nullopt;
            continue;
        }
        try {
            // run_one blocks for a single handler and returns 0 only when the context is stopped
            // or has no work left, which becomes EndOfInput instead of an endless loop.
            if (impl_->ioc.run_one() == 0) {
                // Nothing left to wait for: the server is gone.
                InputEvent end;
                end.type = InputEvent::Type::EndOfInput;
                return end;
            }
        } catch (const std::exception& e) {
            // An exception from a handler is logged and the wait continues, so it doesn't end the
            // program's input.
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

void WebDisplay::programFailed(std::string_view text) {
    JsonWriter w;
    w.raw("{").key("t").str("failed").key("text").str(text).raw("}");
    impl_->farewell(w.take(), std::chrono::seconds(5));
}

void WebDisplay::printJobFinished(const PrintJob& job) {
    const int id = ++impl_->lastJob;
    // The page is told the id, not the path; this map leads from the id back to the PDF.
    impl_->printJobs[id] = job.pdfPath;
    JsonWriter w;
    w.raw("{").key("t").str("print").key("id").num(id).key("title").str(job.title);
    w.key("pages").num(job.pages);
    if (!job.document.empty()) w.key("document").str(job.document);
    if (!job.queue.empty()) w.key("queue").str(job.queue);
    w.raw("}");
    if (impl_->pageOpen()) {
        impl_->send(w.take());
    } else {
        // With no page open the message is kept in unseen instead of being sent to nobody.
        impl_->unseen.push_back(w.take());
    }
}

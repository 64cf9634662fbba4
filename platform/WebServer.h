#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WebDisplay.h"
#include "platform/WebProtocol.h"

// The server behind the browser display: the page's files and the one WebSocket, on the
// calling thread.
struct WebDisplay::Impl {
    using tcp = boost::asio::ip::tcp;
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    class HttpSession;
    class Socket;

    using Clock = std::chrono::steady_clock;

    ~Impl();

    WebDisplay* owner = nullptr;
    boost::asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    boost::asio::steady_timer acceptPause{ioc};
    Clock::duration acceptBackOff{};
    std::string host;
    unsigned short port = 0;
    std::vector<std::string> hostNames;  // what a request's Host may name, without the port
    std::string token;
    Clock::duration maxStall{};
    std::string session;  // a new one at each trade of the token; the older one stops working
    // Connections that have shown neither the token nor the cookie, oldest first.
    std::list<HttpSession*> strangers;
    std::size_t maxStrangers = 64;
    struct Refusals {
        int count = 0;
        Clock::time_point last;
    };
    std::map<std::string, Refusals> refusedTokens;  // by the caller's address
    struct LogLimit {
        Clock::time_point windowStart;
        int lines = 0;
        long long dropped = 0;
    } logLimit;
    struct Queued {
        int generation;
        BrowserEvent event;
        // In place of an event: a new page has no menu open, so the one the program last
        // heard of from the page before closes.
        bool closesMenu = false;
    };
    std::deque<Queued> queue;
    std::shared_ptr<Socket> socket;
    int generation = 0;  // of the current connection; acks count that connection's events
    int menuWindow = 0;  // the window whose menu command the program heard highlighted last
    // The event to hand the program for q: false when there is none.
    bool take(Queued& q, InputEvent* event);
    bool dirty = true;
    SentScreen sentScreen;   // what the page has of the screen
    long long ack = 0;       // the last event handed to the program
    long long sentAck = -1;  // the last ack the page was told of
    std::map<int, std::string> printJobs;
    int lastJob = 0;
    std::vector<std::string> unseen;  // notes of print jobs finished while no page was open

    // Listens on host and port (0: any free one); false, and a message in error, when it cannot.
    bool listen(const std::string& hostName, unsigned short portNumber, std::string* error);
    void accept();
    // A connection that has not shown the token or the cookie yet; the oldest goes when there
    // are too many.
    void welcome(HttpSession* s);
    void forget(HttpSession* s);
    bool evictOldestStranger();
    // How long to wait before answering one more wrong token from this address.
    Clock::duration tokenDelay(const std::string& address) const;
    void tokenRefused(const std::string& address);
    // Writes one line about refused input, a few a minute at most.
    void logRefused(std::string_view line);
    bool hostAllowed(std::string_view hostHeader, const tcp::endpoint& local) const;
    // True while a page is connected and not being replaced.
    bool pageOpen() const;
    // The page stops sending while this many events wait for the program.
    static constexpr std::size_t kMaxWaitingEvents = 256;
    void eventTaken();
    // Stops listening, tells the page the program has ended and waits briefly for it to go.
    void shutDown();
    // Gives the page (waiting a while for one to connect) a last message and closes it,
    // waiting a second at most.
    void farewell(std::string message, Clock::duration waitForPage);
    // What a request showed of the token: none, the right one (traded for a new session) or
    // a wrong one.
    enum class Access { None, Token, WrongToken };
    Response respond(const Request& req, Access* access);
    bool authorised(const Request& req) const;
    bool originAllowed(const Request& req) const;
    void upgrade(boost::beast::tcp_stream stream, Request req);
    void connected(const std::shared_ptr<Socket>& s);
    void received(const std::shared_ptr<Socket>& s, std::string_view text);
    void dropped(const Socket* s);
    void send(std::string message);
    void flush();
};

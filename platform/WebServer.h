#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <deque>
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

    WebDisplay* owner = nullptr;
    boost::asio::io_context ioc{1};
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

    // Listens on host and port (0: any free one); false, and a message in error, when it cannot.
    bool listen(const std::string& hostName, unsigned short portNumber, std::string* error);
    void accept();
    // True while a page is connected and not being replaced.
    bool pageOpen() const;
    // Stops listening, tells the page the program has ended and waits briefly for it to go.
    void shutDown();
    Response respond(const Request& req);
    bool authorised(const Request& req) const;
    bool originAllowed(const Request& req) const;
    void upgrade(boost::beast::tcp_stream stream, Request req);
    void connected(const std::shared_ptr<Socket>& s);
    void received(const std::shared_ptr<Socket>& s, std::string_view text);
    void dropped(const Socket* s);
    void send(std::string message);
    void flush();
};

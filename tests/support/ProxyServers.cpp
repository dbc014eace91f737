/*
 * Starts tinyproxy or microsocks as a child process that listens on a free loopback port and keeps
 * its config and log in a private temporary folder. The constructor tries up to five times. Each
 * try picks a port, writes the config or builds the command line, spawns the program, and waits
 * until the port accepts a connection. A try fails if that takes too long or the child exits, and
 * the child is then killed and reaped. The destructor stops the child and removes the folder.
 */
#include "ProxyServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Probes readiness by opening a plain TCP connection and closing it at once; true means something
// listens on that loopback port.
bool Accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    const sockaddr_in address = Loopback(port);
    const bool connected = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

}  // namespace

// Binding to port 0 makes the kernel assign a port, read back with getsockname; the socket is then
// closed, so the port is free only at that moment. If any step fails, port stays 0 and the call
// throws.
int ProxyServer::FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0)
        ::close(s);
    if (port == 0)
        throw std::runtime_error("no free port");
    return port;
}

ProxyServer::ProxyServer(ProxyKind kind, const std::string& user, const std::string& password) : kind_(kind)
{
    // mkdtemp rewrites the XXXXXX in place, which is why the string's own buffer is passed.
    std::string pattern = (fs::temp_directory_path() / "taloran-proxy-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
    // Another program may take the port between the look and the start: try a few.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        // Each try takes a fresh port; the loop stops early once pid_ is set, which happens only
        // after a successful connect.
        port_ = FreePort();
        std::vector<std::string> args;
        if (kind == ProxyKind::Http) {
            // The config file is rewritten on every try, so it always names the current port.
            const std::string conf = folder_ + "/tinyproxy.conf";
            std::ofstream out(conf);
            out << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                << "LogFile \"" << folder_ << "/tinyproxy.log\"\nLogLevel Critical\nAllow 127.0.0.1\n";
            if (!user.empty())
                out << "BasicAuth " << user << " " << password << "\n";
            out.close();
            args = {"/usr/bin/tinyproxy", "-d", "-c", conf};
        } else {
            // microsocks gets everything on its command line, and with a user also -u and -P.
            args = {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port_)};
            if (!user.empty())
                args.insert(args.end(), {"-u", user, "-P", password});
        }
        // posix_spawn needs a null-terminated char* array; its pointers point into args, which
        // outlives the call.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Their chatter stays out of the test's output.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // A nonzero result means the program could not be started at all, so the constructor
        // throws at once instead of trying another port.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            throw std::runtime_error(std::string("cannot start ") + argv[0]);
        // Polls every 20 ms for up to 5 seconds; a waitpid with WNOHANG both detects and reaps a
        // child that has already exited.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            if (Accepts(port_)) {
                pid_ = pid;
                break;
            }
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break;  // it ended: the port was taken after all
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A child that never listened is killed and reaped, so no zombie or stray listener is left
        // before the next port is tried.
        if (pid_ < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Reached only after all five tries failed.
    if (pid_ < 0) {
        fs::remove_all(folder_);
        throw std::runtime_error("the proxy did not start");
    }
}

// SIGTERM first, polled every 10 ms for up to 3 seconds, then SIGKILL and a blocking wait.
ProxyServer::~ProxyServer()
{
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Errors go into ignored, so the destructor does not throw.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

// Only kind, host and port are filled; the user and password given to the constructor are not
// carried over.
ProxySettings ProxyServer::Settings() const
{
    ProxySettings settings;
    settings.kind = kind_;
    settings.host = "127.0.0.1";
    settings.port = port_;
    return settings;
}

/*
 * Wraps POSIX sockets in small calls that return ints: name resolution and connect for TCP
 * clients, bind-and-listen for TCP and UDP, readiness tests through select, and send and receive
 * wrappers that retry on EINTR and map failures to -1 (or -2 for a send that would block). The
 * message-id getters only return what NetStartup stored, so they read 0 until it has run. The
 * trace printf formats into a stack buffer and routes the text to an installed callback or, when
 * none is set, to a trace socket. That socket is forgotten as soon as select or a send on it
 * fails.
 */
#include "HalNet.h"

#include <KEMUtf8.h>
#include <Platform.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// ---- start-up -------------------------------------------------------------------
static uint32_t gMsgRead = 0, gMsgAccept = 0, gMsgConnect = 0;

// Always returns 0 and may be called again, since it only rewrites the same three values.
int NetStartup() {
    // RegisterWindowMessageA hands out ids from 0xC000 up; the ids only need
    // to be distinct and stable.
    gMsgRead = 0xC000;
    gMsgAccept = 0xC001;
    gMsgConnect = 0xC002;
    return 0;
}

uint32_t NetGetReadMessageId() { return gMsgRead; }
uint32_t NetGetAcceptMessageId() { return gMsgAccept; }
uint32_t NetGetConnectMessageId() { return gMsgConnect; }

// ---- sockets ----------------------------------------------------------------------
static sockaddr_in MakeAddress(uint32_t hostOrderAddress, uint16_t port) {
    // Zeroing first clears sin_zero before the three fields are set.
    sockaddr_in addr;
    memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    // Both values arrive in host order and are converted here; for example 0x7F000001 is stored as
    // the bytes 127, 0, 0, 1.
    addr.sin_addr.s_addr = htonl(hostOrderAddress);
    addr.sin_port = htons(port);
    return addr;
}

// The IPv4 address of a dotted text or, failing that, of a host name.
static bool ResolveHost(const char* host, in_addr* out) {
    // A null or empty host is refused without any lookup.
    if (!host || !*host)
        return false;
    // inet_addr returns INADDR_NONE for text that is not a dotted address, so such text falls
    // through to the name lookup.
    in_addr_t a = inet_addr(host);
    if (a != INADDR_NONE) {
        out->s_addr = a;
        return true;
    }
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    // The lookup is limited to AF_INET, so a name with only IPv6 addresses yields nothing and the
    // connect fails.
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res)
        return false;
    bool found = false;
    // The first IPv4 entry wins and later ones are ignored.
    for (addrinfo* r = res; r; r = r->ai_next) {
        if (r->ai_family == AF_INET && r->ai_addr) {
            *out = reinterpret_cast<sockaddr_in*>(r->ai_addr)->sin_addr;
            found = true;
            break;
        }
    }
    // The list is freed on both the found and the not-found path, after the address has been
    // copied out.
    freeaddrinfo(res);
    return found;
}

// Returns a connected blocking descriptor or -1; when resolution fails no socket is created.
int ConnectPort(const char* host, uint16_t port) {
    in_addr ip;
    if (!ResolveHost(host, &ip))
        return -1;
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return -1;
    // MakeAddress supplies the family and the port, then the resolved address, already in network
    // order, replaces the zero.
    sockaddr_in addr = MakeAddress(0, port);
    addr.sin_addr = ip;
    int rc;
    // connect is issued again for as long as a signal interrupts it.
    do {
        rc = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    } while (rc != 0 && errno == EINTR);
    // On failure the descriptor is closed, so the caller never receives a half-made socket.
    if (rc != 0) {
        close(s);
        return -1;
    }
    return s;
}

// The steps run in order: socket, option, bind, then listen. Each failure closes the descriptor
// and reports through perror with its own tag.
int ListenPort(uint16_t port, int backlog, uint32_t address) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        perror("ListenPort:socket");
        return -1;
    }
    int on = 1;
    // The result of setsockopt is not checked; a failure here does not stop the bind.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));   // TCP listeners only
    sockaddr_in addr = MakeAddress(address, port);
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        perror("ListenPort:bind");
        close(s);
        return -1;
    }
    socklen_t len = sizeof(addr);
    // getsockname only acts as a check here. listen with the given backlog runs only when it
    // succeeds, and a failure of either call is reported under the getsockname tag.
    if (getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || listen(s, backlog) != 0) {
        perror("ListenPort:getsockname");
        close(s);
        return -1;
    }
    return s;
}

int ListenUDPPort(uint16_t port, uint32_t address) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        perror("ListenUDPPort:socket");
        return -1;
    }
    // No SO_REUSEADDR: a port that is taken must make the bind fail.
    sockaddr_in addr = MakeAddress(address, port);
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        perror("ListenUDPPort:bind");
        close(s);
        return -1;
    }
    return s;
}

// After a bind to port 0 this reads back the port the system chose. A failing or non-IPv4 socket
// gives 0.
uint16_t SocketGetLocalPort(int socket) {
    if (socket < 0)
        return 0;
    sockaddr_in addr;
    socklen_t len = sizeof(addr);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET)
        return 0;
    return ntohs(addr.sin_port);
}

// The peer's address is not requested. Every failure other than EINTR, including would-block on a
// non-blocking listener, comes back as -1.
int SocketAccept(int socket) {
    if (socket < 0)
        return -1;
    int s;
    do {
        s = accept(socket, nullptr, nullptr);
    } while (s < 0 && errno == EINTR);
    return s < 0 ? -1 : s;
}

// select() on one set with a time-out; 1 ready, 0 not, -1 error. Descriptors
// that an fd_set cannot hold are errors rather than memory faults.
static int SelectOne(int socket, bool write, long seconds, long microseconds) {
    if (socket < 0 || socket >= FD_SETSIZE)
        return -1;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval tv;
    // Negative time-outs are clamped to zero, which turns the call into a poll.
    tv.tv_sec = seconds < 0 ? 0 : seconds;
    tv.tv_usec = microseconds < 0 ? 0 : microseconds;
    // The single set goes into the read slot or the write slot according to the flag; the
    // descriptor plus one bounds the scan.
    int rc = select(socket + 1, write ? nullptr : &set, write ? &set : nullptr, nullptr, &tv);
    if (rc < 0)
        return -1;
    // select rewrites the set, so FD_ISSET confirms that this descriptor itself is ready.
    return (rc > 0 && FD_ISSET(socket, &set)) ? 1 : 0;
}

int SocketCanWrite(int socket) {
    int rc = SelectOne(socket, true, 0, 0);
    // Writable maps to 2 rather than 1, the value NetTraceV switches on; 0 and -1 pass through.
    return rc > 0 ? 2 : rc;
}

int SocketCanRead(int socket) { return SelectOne(socket, false, 0, 0); }

int SocketCanReadTimeout(int socket, long seconds, long microseconds) {
    return SelectOne(socket, false, seconds, microseconds);
}

int SocketSend(int socket, const void* data, int length) {
    if (length < 0)
        return -1;
    ssize_t n;
    do {
        n = send(socket, data, size_t(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // errno is read straight after the failing send, so would-block (-2) can be told apart from
    // hard errors (-1).
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? -2 : -1;
    return int(n);
}

int SocketSendAll(int socket, const void* data, int length) {
    if (length < 1)
        return 0;
    const char* p = static_cast<const char*>(data);
    int left = length;
    while (left > 0) {
        int n = SocketSend(socket, p, left);
        if (n == -2)
            continue;   // would block: retried at once
        if (n < 0)
            return -1;
        // A partial send moves the pointer on; for example, length 10 with a first send of 4
        // leaves 6 for the next call.
        p += n;
        left -= n;
    }
    return 0;
}

int SocketRecv(int socket, void* buffer, int length) {
    if (length < 0)
        return -1;
    ssize_t n;
    do {
        n = recv(socket, buffer, size_t(length), 0);
    } while (n < 0 && errno == EINTR);
    // recv's count is returned as it is: 0 means the peer closed, and -1 is an error other than
    // EINTR.
    return int(n);
}

void SocketClose(int socket) {
    if (socket >= 0)
        close(socket);
}

int SocketSendTo(int socket, uint32_t address, uint16_t port, const void* data, int length) {
    if (length < 0)
        return -1;
    // The destination is built on each call from host-order values; the raw result, -1 included,
    // is returned.
    sockaddr_in addr = MakeAddress(address, port);
    ssize_t n;
    do {
        n = sendto(socket, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    } while (n < 0 && errno == EINTR);
    return int(n);
}

int SocketRecvFrom(int socket, uint32_t* outAddress, uint16_t* outPort, void* buffer, int length) {
    if (length < 0)
        return -1;
    sockaddr_in addr;
    memset(&addr, 0, sizeof(addr));
    socklen_t len = sizeof(addr);
    ssize_t n;
    do {
        n = recvfrom(socket, buffer, size_t(length), 0, reinterpret_cast<sockaddr*>(&addr), &len);
    } while (n < 0 && errno == EINTR);
    // The out parameters are written only when something was received, so on an error they keep
    // the caller's values.
    if (n >= 0) {
        if (outAddress)
            *outAddress = ntohl(addr.sin_addr.s_addr);
        if (outPort)
            *outPort = ntohs(addr.sin_port);
    }
    return int(n);
}

int SocketEnableBroadcast(int socket) {
    int on = 1;
    return setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) == 0 ? 1 : -1;
}

// ---- trace ----------------------------------------------------------------------
static NetTraceCallback gTraceCallback = nullptr;
// -1 means no trace socket; the trace code tests for exactly that value.
static int gTraceSocket = -1;

void NetSetTraceCallback(NetTraceCallback callback) { gTraceCallback = callback; }
NetTraceCallback NetGetTraceCallback() { return gTraceCallback; }
// Any negative value is stored as -1, so the tests for -1 treat it as no socket.
void NetSetTraceSocket(int socket) { gTraceSocket = socket < 0 ? -1 : socket; }
int NetGetTraceSocket() { return gTraceSocket; }

// Closes the socket and forgets it; a second call does nothing.
void CloseTraceSocket() {
    if (gTraceSocket != -1) {
        SocketClose(gTraceSocket);
        gTraceSocket = -1;
    }
}

// The callback takes precedence, and the socket is used only when no callback is set.
bool NetTraceV(const char* format, va_list args) {
    if (!gTraceCallback && gTraceSocket == -1)
        return false;
    if (!format)
        return false;
    char text[NET_TRACE_TEXT_SIZE];
    // vsnprintf always NUL-terminates within the buffer, so a longer text is cut to
    // NET_TRACE_TEXT_SIZE - 1 bytes; an encoding error leaves the text empty.
    int n = vsnprintf(text, sizeof(text), format, args);   // bounded, truncating
    if (n < 0)
        text[0] = 0;
    if (gTraceCallback) {
        gTraceCallback(text);
        // Handing the text to the callback reports false; only a completed socket send returns
        // true.
        return false;
    }
    switch (SocketCanWrite(gTraceSocket)) {
    case 2:
        break;
    case 0:
        return false;   // not writable: the text is dropped
    // An error from select, including a descriptor at or past FD_SETSIZE, forgets the socket; the
    // descriptor is not closed here.
    default:
        gTraceSocket = -1;
        return false;
    }
    // The terminating NUL is sent too, which separates one message from the next on the stream. A
    // failed send also forgets the socket.
    if (SocketSendAll(gTraceSocket, text, int(strlen(text)) + 1) != 0) {
        gTraceSocket = -1;
        return false;
    }
    return true;
}

bool NetTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool sent = NetTraceV(format, args);
    va_end(args);
    return sent;
}

void NetGetHostName(char* name, size_t size) {
    if (!name || size == 0)
        return;
    // The buffer is zeroed and gethostname may fill one byte less than it holds, so a name cut at
    // 255 bytes stays terminated.
    char buffer[256] = {0};
    if (gethostname(buffer, sizeof(buffer) - 1) != 0)
        buffer[0] = '\0';
    // Cut at a character boundary: a name field never ends in half a letter.
    const std::string cut = Utf8Cut(buffer, size - 1);
    // Copying size() + 1 bytes includes the NUL. With the cut at size - 1 bytes, this fits the
    // caller's buffer.
    std::memcpy(name, cut.c_str(), cut.size() + 1);
}

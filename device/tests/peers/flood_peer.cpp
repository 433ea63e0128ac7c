// A test-only program that stops reading its phone's answers: it says hello, then asks
// for the status over and over, and stays alive after the phone has dropped it.
#include "ipc/ops.h"
#include "ipc/wire.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main() {
    signal(SIGPIPE, SIG_IGN);
    const char* folder = getenv("VEYRA_DEVICE");
    if (!folder) return 2;
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = std::string(folder) + "/run/device.sock";
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, (sockaddr*)&addr, sizeof addr) != 0) return 3;
    LinkHello hello;
    hello.host_pid = (uint32_t)getpid();
    hello.host_tid = (uint32_t)getpid();
    hello.module = "flood";
    WireWriter w;
    LinkPutHello(w, hello);
    uint32_t status = 1;
    std::vector<uint8_t> reply;
    if (!WireSendFrame(fd, OP_HELLO, w.buf) || !WireRecvFrame(fd, status, reply)) return 4;
    while (WireSendFrame(fd, OP_STATUS, {})) {
    }
    for (;;)
        pause();
}

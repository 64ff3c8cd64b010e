#include "linux/InstancePath.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "linux/UserFolders.h"
#include "linux/x11/XcbReply.h"

namespace quorvelle::qt {

namespace {

// X servers listen on /tmp/.X11-unix/X<n>, the abstract twin included, and
// on TCP port 6000 + n.
constexpr int kX11TcpPortBase = 6000;

std::string DisplayFromVariable() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        const char* variable = std::getenv("DISPLAY");
        return variable ? variable : "";
    }
    const auto ownedHost = x11::TakeReply(host);
    std::string name = host ? host : "";
    if (name == "unix") name.clear();  // "unix:1" is the local ":1"
    return name + ":" + std::to_string(display);
}

}  // namespace

std::string DisplayOf(xcb_connection_t* connection) {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    const int fd = xcb_get_file_descriptor(connection);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
        if (addr.ss_family == AF_UNIX && length > offsetof(sockaddr_un, sun_path)) {
            const auto* un = reinterpret_cast<const sockaddr_un*>(&addr);
            std::string path(un->sun_path, length - offsetof(sockaddr_un, sun_path));
            path.erase(path.find_last_not_of('\0') + 1);
            const auto x = path.rfind("/X");
            if (x != std::string::npos && x + 2 < path.size() &&
                path.find_first_not_of("0123456789", x + 2) == std::string::npos) {
                // Appended: GCC 12 warns falsely on `":" + string` under
                // the package's hardening flags (-Wrestrict).
                return std::string(1, ':').append(path, x + 2);
            }
        } else if (addr.ss_family == AF_INET || addr.ss_family == AF_INET6) {
            char text[INET6_ADDRSTRLEN] = {};
            int port = 0;
            if (addr.ss_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
                ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
                port = ntohs(in->sin_port);
            } else {
                const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
                ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
                port = ntohs(in6->sin6_port);
            }
            return std::string(text) + ":" + std::to_string(port - kX11TcpPortBase);
        }
    }
    // A server on a socket of another shape: as the variable names it.
    return DisplayFromVariable();
}

std::string InstanceName(uid_t user, const std::string& display) {
    std::string name = "quorvelle-" + std::to_string(user) + "-" + display;
    // A display named by a path (as DISPLAY spells some) stays one file name.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

std::string InstancePath(uid_t user, const std::string& display) {
    const std::string folder = InstanceFolder(user);
    if (folder.empty()) {
        std::fprintf(stderr,
                     "quorvelle: neither /tmp/quorvelle-%u nor %s is a folder of this user's alone; running "
                     "without the one-instance guard and the commands.\n",
                     static_cast<unsigned>(user), StateFolder().c_str());
        return "";
    }
    return folder + "/" + InstanceName(user, display);
}

}  // namespace quorvelle::qt

/*
 * Lists this machine's IPv4 addresses for showing to another player. localAddresses() reads them
 * from the system and hands them to reachableOrder(), which filters, sorts and removes duplicates
 * without touching the system, so it can be tried with made-up interfaces.
 */
#include "net/LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace net {

namespace {

// 0: another machine's reach, 1: link-local (169.254.0.0/16), 2: loopback.
int rank(const InterfaceAddress& a) {
    if (a.loopback || a.address.rfind("127.", 0) == 0) return 2;
    if (a.address.rfind("169.254.", 0) == 0) return 1;
    return 0;
}

}  // namespace

std::vector<std::string> reachableOrder(const std::vector<InterfaceAddress>& interfaces) {
    std::vector<InterfaceAddress> up;
    for (const InterfaceAddress& a : interfaces)
        if (a.up && !a.address.empty()) up.push_back(a);
    // A stable sort keeps the system's order among addresses of equal rank.
    std::stable_sort(up.begin(), up.end(),
                     [](const InterfaceAddress& x, const InterfaceAddress& y) { return rank(x) < rank(y); });
    std::vector<std::string> out;
    for (const InterfaceAddress& a : up)
        if (std::find(out.begin(), out.end(), a.address) == out.end()) out.push_back(a.address);
    return out;
}

std::vector<std::string> localAddresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::vector<InterfaceAddress> found;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {0};
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        // The text is copied into a string here, so the result does not depend on the list freed
        // below.
        found.push_back({text, (i->ifa_flags & IFF_UP) != 0, (i->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return reachableOrder(found);
}

}  // namespace net

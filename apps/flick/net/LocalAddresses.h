#pragma once
// The addresses another device can use to reach this machine, for the listening side to show: the
// IPv4 addresses of the network interfaces that are up, those of other machines' reach first (not
// loopback, not link-local), then link-local ones, and loopback last, each once.
#include <string>
#include <vector>

namespace net {

/// One IPv4 address of an interface, as the system lists it.
struct InterfaceAddress {
    std::string address;  ///< dotted, e.g. "192.168.1.20"
    bool up = true;       ///< the interface is up
    bool loopback = false;
};

/// The addresses of `interfaces` in the order they are worth trying from another device (see above);
/// interfaces that are down are left out.
std::vector<std::string> reachableOrder(const std::vector<InterfaceAddress>& interfaces);

/// This machine's IPv4 addresses in that order (getifaddrs); empty when it cannot list them.
std::vector<std::string> localAddresses();

}  // namespace net

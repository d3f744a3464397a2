#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/LocalAddresses.h"

namespace {

// The host screen names the addresses another device can type: those of the network first, then
// link-local ones, loopback last; interfaces that are down and repeats are left out.
TEST(LocalAddresses, ReachableOnesComeFirstAndLoopbackLast) {
    struct Case {
        const char* what;
        std::vector<net::InterfaceAddress> given;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"loopback listed first",
         {{"127.0.0.1", true, true}, {"192.168.1.20", true, false}},
         {"192.168.1.20", "127.0.0.1"}},
        {"two networks keep their order",
         {{"10.0.0.5", true, false}, {"127.0.0.1", true, true}, {"172.16.3.4", true, false}},
         {"10.0.0.5", "172.16.3.4", "127.0.0.1"}},
        {"link-local after the network",
         {{"169.254.7.7", true, false}, {"192.168.0.9", true, false}},
         {"192.168.0.9", "169.254.7.7"}},
        {"an interface that is down",
         {{"192.168.1.20", false, false}, {"127.0.0.1", true, true}},
         {"127.0.0.1"}},
        {"the same address twice", {{"10.1.1.1", true, false}, {"10.1.1.1", true, false}}, {"10.1.1.1"}},
        {"a 127 address not flagged loopback",
         {{"127.0.1.1", true, false}, {"10.2.2.2", true, false}},
         {"10.2.2.2", "127.0.1.1"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(net::reachableOrder(c.given), c.shown) << c.what;
}

// This machine has at least its loopback address, and no address is listed twice.
TEST(LocalAddresses, ThisMachineListsItsAddressesOnce) {
    const std::vector<std::string> found = net::localAddresses();
    ASSERT_FALSE(found.empty());
    for (size_t i = 0; i < found.size(); ++i)
        for (size_t j = i + 1; j < found.size(); ++j) EXPECT_NE(found[i], found[j]);
}

}  // namespace

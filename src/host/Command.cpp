/*
 * Cuts text at a delimiter; the overload returning by value fills a fresh vector through the
 * other.
 */
#include "host/Command.h"

#include <sstream>

// Appends without clearing elems: "a,,b," adds a, an empty string and b, but nothing after the
// last comma.
std::vector<std::string>& split(const std::string& text, char delim, std::vector<std::string>& elems) {
    std::istringstream stream(text);
    std::string item;
    while (std::getline(stream, item, delim)) elems.push_back(item);
    return elems;
}

std::vector<std::string> split(const std::string& text, char delim) {
    std::vector<std::string> elems;
    split(text, delim, elems);
    return elems;
}

/*
 * Turns a command's raw text into items at ";" and measures the memory it holds, both before and
 * after the cut.
 */
#include "host/Command.h"

#include <sstream>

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

void Command::cutText() {
    if (text.empty()) return;
    split(text, ';', items);
    // Swapping with a temporary frees the buffer; clear() could keep its capacity, which cost()
    // would still count.
    std::string().swap(text);
}

size_t Command::cost() const {
    size_t bytes = FIXED_COST + text.capacity();
    for (const std::string& item : items) bytes += sizeof(std::string) + item.capacity();
    return bytes;
}

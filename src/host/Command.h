#pragma once
// One message from the peer device: the host's code and its text cut into items at every ";". Built on the
// host's thread, queued, then executed once and dropped on the game thread.
#include <string>
#include <vector>

struct Command {
    int code = 0;
    std::vector<std::string> items;
};

/// Cuts text into items the way reading lines with delim as the line end does: a trailing delimiter ends
/// the last item without starting an empty one, an empty text gives no items, and two adjacent delimiters
/// give an empty item between them. Items are not trimmed.
std::vector<std::string> split(const std::string& text, char delim);
/// As above, appending the items to elems; returns elems.
std::vector<std::string>& split(const std::string& text, char delim, std::vector<std::string>& elems);

#pragma once
// One message from the peer device: the host's code and its text cut into items at every ";". Built on the
// host's thread, queued, then executed once and dropped on the game thread.
#include <cstddef>
#include <string>
#include <vector>

struct Command {
    int code = 0;
    std::vector<std::string> items;
    /// The text as it came, while the command waits in the queue: it is cut into `items` only when the
    /// game thread takes it (a waiting command then costs its bytes, not an item object per ";").
    std::string text;

    /// Cuts `text` into `items` (appended) and empties it.
    void cutText();
    /// The memory the command holds, in bytes: its texts plus a fixed part for the objects.
    size_t cost() const;
    /// The fixed part of cost(): the command itself, its queue slot and the allocator's own bookkeeping.
    static constexpr size_t FIXED_COST =
        sizeof(int) + 2 * sizeof(std::string) + sizeof(std::vector<std::string>) + 64;
};

/// Cuts text into items the way reading lines with delim as the line end does: a trailing delimiter ends
/// the last item without starting an empty one, an empty text gives no items, and two adjacent delimiters
/// give an empty item between them. Items are not trimmed.
std::vector<std::string> split(const std::string& text, char delim);
/// As above, appending the items to elems; returns elems.
std::vector<std::string>& split(const std::string& text, char delim, std::vector<std::string>& elems);

#pragma once
// The desktop host's record of training medals: the best medal (1 bronze, 2 silver, 3 gold) per drill and
// field theme, kept as JSON in a file under the user's data directory. A lower medal never replaces a
// higher one. The file is a StoredFile: replaced atomically, so a crash mid-write leaves the old file
// whole, and read only as a regular file of at most 1 MiB; a damaged or unreadable file is moved aside
// with one warning and the record starts empty.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

class Achievements {
  public:
    /// (trainingId, theme) → best medal.
    using Table = std::map<std::pair<int, int>, int>;

    /// The store at `path` (the file need not exist yet; its directory is created on the first write).
    explicit Achievements(std::string path);

    /// $XDG_DATA_HOME/flick/achievements.json, else ~/.local/share/flick/achievements.json; empty when
    /// neither $XDG_DATA_HOME nor $HOME is set to an absolute path.
    static std::string defaultPath();

    /// The medals on file. A missing file is an empty table; a damaged one (not JSON, not a regular file,
    /// too large, a number that is no medal or beyond an int) is moved aside to a time-stamped
    /// `<path>.damaged-…` (with one warning on stderr) and also gives an empty table.
    Table table();
    /// The best medal for a drill and theme, or none.
    std::optional<int> medal(int trainingId, int theme);

    /// Records a medal earned; keeps the better of it and the one on file. Medals outside 1 to 3 are
    /// rejected without effect. Returns false with `error` set when the file cannot be written.
    bool record(int trainingId, int medal, int theme, std::string& error);

    /// The table as text, one line per drill and theme as the menu names them ("DRILL 3: ..." from
    /// `drillName` of the --drill number, "Field 2" for theme 1) with the medal's name; a line saying
    /// there are none when the table is empty. Without `drillName` a drill is "Drill N" (N counted from 1).
    static std::string format(const Table& table,
                              const std::function<std::string(int drill)>& drillName = {});
    /// "gold", "silver", "bronze", or "none".
    static const char* medalName(int medal);

    const std::string& path() const { return path_; }

    /// Removes the temporary files that writes killed mid-way left beside the file.
    void removeStaleTemporaries() const;

  private:
    /// Reads the file; sets `damaged` (and `reason` when the file itself was refused) when it exists but
    /// cannot be read as a table.
    Table read(bool& damaged, std::string& reason);
    bool write(const Table& table, std::string& error);

    std::string path_;
};

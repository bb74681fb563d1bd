#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zp {

class Database;

// One value of this device's sync bookkeeping in sync_state, keyed by id; never logged.
std::optional<std::string> readSyncState(Database& db, const std::string& key);
void writeSyncState(Database& db, const std::string& key, const std::string& value, const std::string& device);

// The bookkeeping one batch of remote operations writes, held back and written in key order by
// flush(), many rows per statement: written row by row inside each operation's savepoint,
// every write journals its pages again. Reads see what is held. The rows flush() leaves are
// those the same writes would have left one by one (rev counts every write).
class SyncStateBuffer {
public:
    SyncStateBuffer(Database& db, std::string device);

    std::optional<std::string> read(const std::string& key);
    // Reads the stored rows of these keys at once; later reads of them look no further. Only
    // where nothing else writes sync_state while the buffer lives.
    void preload(const std::vector<std::string>& keys);
    // Tells keys the caller knows have no stored row: reads of them look no further.
    void setKnownAbsent(std::function<bool(std::string_view key)> absent) { knownAbsent_ = std::move(absent); }
    // Each held key that flush() will write (not those dropped).
    template <class F> void forEachWritten(F&& f) const {
        for (const auto& [key, e] : held_)
            if (e.value) f(key);
    }
    // What is held for the key, not looking in the table: for keys under a prefix that has
    // nothing stored.
    std::optional<std::string> readHeld(const std::string& key) const;
    void write(std::string key, std::string value);
    // Deletes the row.
    void drop(const std::string& key);
    // The live keys from prefix up to prefix + "\x7f", held or stored, in order.
    std::vector<std::string> keysWithPrefix(const std::string& prefix);
    bool anyKeyWithPrefix(const std::string& prefix);

    // Around each savepoint: what a rolled-back one wrote goes with it.
    void begin() { marks_.push_back(undo_.size()); }
    void commit();
    void rollBack();

    // Writes what is held; inside the batch's transaction.
    void flush();

private:
    struct Entry {
        std::optional<std::string> value; // none: dropped
        bool dropStored = false;          // the stored row goes first
        std::int64_t writes = 0;          // since that
        std::int64_t firstAt = 0, lastAt = 0;
    };
    using Held = std::unordered_map<std::string, Entry>;
    std::unordered_map<std::string, std::optional<std::string>> stored_; // preloaded
    std::function<bool(std::string_view)> knownAbsent_;
    void set(Held::iterator it, bool added, Entry next);

    Database& db_;
    std::string device_;
    Held held_;
    // By the held entry itself: an entry stays where it is until erased, and only taking
    // back the write that added it erases it.
    std::vector<std::pair<Held::value_type*, std::optional<Entry>>> undo_;
    std::vector<std::size_t> marks_;
};

} // namespace zp

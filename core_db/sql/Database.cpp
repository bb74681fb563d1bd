#include "core_db/sql/Database.h"

#include "core_db/sql/LogWriteVfs.h"
#include "core_db/sql/SqliteException.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zp {

SqliteException::SqliteException(int extendedCode, const std::string& message, const std::string& sql)
    : ZenPlotException("SqliteException(" + std::to_string(extendedCode) + "): " + message +
                       (sql.empty() ? "" : ", SQL: " + sql)),
      extendedCode_(extendedCode), message_(message) {}

namespace {

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view sql) {
    int code = db ? sqlite3_extended_errcode(db) : rc;
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqliteException(code, msg, std::string(sql));
}

// The values are bound without a copy: run() resets the statement and clears its bindings
// before the caller's params go.
void bind(sqlite3* db, sqlite3_stmt* st, const Params& params, std::string_view sql) {
    int n = sqlite3_bind_parameter_count(st);
    if (n != static_cast<int>(params.size()))
        throw ZenPlotException("statement takes " + std::to_string(n) + " values, got " +
                               std::to_string(params.size()) + ": " + std::string(sql));
    for (int i = 0; i < n; ++i) {
        const SqlValue& v = params[i];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(v)) rc = sqlite3_bind_null(st, i + 1);
        else if (auto x = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(st, i + 1, *x);
        else if (auto d = std::get_if<double>(&v)) rc = sqlite3_bind_double(st, i + 1, *d);
        else if (auto s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text64(st, i + 1, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
        else if (auto b = std::get_if<Bytes>(&v))
            // An empty vector has no data pointer, which SQLite would store as NULL.
            rc = b->empty() ? sqlite3_bind_zeroblob(st, i + 1, 0)
                            : sqlite3_bind_blob64(st, i + 1, b->data(), b->size(), SQLITE_STATIC);
        if (rc != SQLITE_OK) fail(db, rc, sql);
    }
}

SqlValue columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT: {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return std::string(p, sqlite3_column_bytes(st, i));
    }
    case SQLITE_BLOB: {
        auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
        return Bytes(p, p + sqlite3_column_bytes(st, i));
    }
    default: return std::monostate{};
    }
}

// SQLite takes UTF-8 names everywhere; path::string() is the ANSI code page on Windows.
std::string sqliteName(const std::filesystem::path& path) {
    auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

void execOrThrow(sqlite3* raw, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(raw, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw SqliteException(sqlite3_extended_errcode(raw), msg, sql);
    }
}

std::string journalModeAfter(sqlite3* raw, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK) fail(raw, SQLITE_ERROR, sql);
    int rc = sqlite3_step(st);
    std::string mode;
    if (rc == SQLITE_ROW) mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) fail(raw, rc, sql);
    return mode;
}

void removeWithLogs(const std::filesystem::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(std::filesystem::path(file).concat(suffix), ec);
}

// One per process, so that two starts making the same file never write into each other's.
std::filesystem::path creatingName(const std::filesystem::path& file) {
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(::getpid());
#endif
    return std::filesystem::path(file).concat(".creating-" + std::to_string(pid));
}

// What starts that died while making the file left. Should another start be making it right
// now, it finds its file gone and makes the file in place instead.
void removeLeftCreations(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".creating-";
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::vector<std::filesystem::path> left;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) left.push_back(it->path());
    for (const auto& p : left) std::filesystem::remove(p, ec);
}

// Only a plain file name can be made aside and renamed ("" and ":memory:" are not files).
bool isNewPlainFile(const std::filesystem::path& path) {
    const std::string name = sqliteName(path);
    if (name.empty() || name == ":memory:" || name.rfind("file:", 0) == 0) return false;
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal"})
        if (std::filesystem::exists(std::filesystem::path(path).concat(suffix), ec) || ec) return false;
    return true;
}

bool syncFile(const std::filesystem::path& file) {
#ifdef _WIN32
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = FlushFileBuffers(h);
    CloseHandle(h);
    return ok;
#else
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

// Never over a file that is there: another start may have made one in the meantime.
bool moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
#else
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // A file system without hard links (FAT, some network shares).
    std::error_code ec;
    if (std::filesystem::exists(to, ec) || ec) return false;
    std::filesystem::rename(from, to, ec);
    return !ec;
#endif
}

} // namespace

Database::Database(std::filesystem::path path, DatabaseOptions options)
    : path_(std::move(path)), options_(std::move(options)) {}

Database::~Database() {
    try {
        close();
    } catch (...) {
    }
}

void Database::applyConnectionPragmas(sqlite3* raw) {
    for (const char* sql : {"PRAGMA foreign_keys = ON;", "PRAGMA busy_timeout = 5000;", "PRAGMA synchronous = NORMAL;"})
        execOrThrow(raw, sql);
    // Some file systems refuse write-ahead logging; the file keeps its old journal mode then.
    sqlite3_exec(raw, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr);
}

void Database::ensureOpen() {
    if (closed_) throw StateError("数据库已关闭");
    if (schemaError_) std::rethrow_exception(schemaError_);
    if (db_) return;

    if (path_.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path_.parent_path(), ec);
    }
    // A new file is made under another name and renamed into place once whole, with its schema
    // step already run: the disk is waited for once, instead of at every journal and log step of
    // the creation, and a start that dies half-way leaves no file rather than part of one. The
    // folder is not synced for the new name: SQLite syncs it when the first write makes the log
    // beside the file, and a name lost before then is a start that died before the rename.
    // False when the file could not be made aside (the in-place creation then runs and reports
    // any failure); a failed schema step throws as it would there.
    auto buildNewFile = [this]() -> bool {
        const std::filesystem::path temp = creatingName(path_);
        removeLeftCreations(path_);
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(sqliteName(temp).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 options_.vfs.empty() ? logWriteVfsName() : options_.vfs.c_str());
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(raw);
            removeWithLogs(temp);
            return false;
        }
        sqlite3_extended_result_codes(raw, 1);
        auto closeTemp = [&] {
            for (auto& [sql, entry] : cache_) sqlite3_finalize(entry.statement);
            cache_.clear();
            db_ = nullptr;
            return sqlite3_close_v2(raw);
        };
        try {
            // Nothing reads the file before it has its name, so nothing waits for the disk until then.
            execOrThrow(raw, "PRAGMA foreign_keys = ON; PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;");
            db_ = raw;
            opening_ = true;
            runSchemaStep();
            opening_ = false;
            pending_.clear();
            // The switch to write-ahead logging commits with the one sync of the whole file.
            execOrThrow(raw, "PRAGMA synchronous = FULL;");
            if (journalModeAfter(raw, "PRAGMA journal_mode = WAL;") != "wal" && !syncFile(temp))
                throw SqliteException(SQLITE_IOERR_FSYNC, "cannot sync " + sqliteName(temp));
        } catch (...) {
            opening_ = false;
            pending_.clear();
            closeTemp();
            removeWithLogs(temp);
            schemaError_ = std::current_exception();
            throw;
        }
        if (closeTemp() != SQLITE_OK || !moveIntoPlace(temp, path_)) {
            removeWithLogs(temp);
            return false;
        }
        return true;
    };
    const bool schemaDone = isNewPlainFile(path_) && buildNewFile();
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const std::string name = sqliteName(path_);
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, options_.vfs.empty() ? logWriteVfsName() : options_.vfs.c_str());
    if (rc != SQLITE_OK) {
        std::string msg = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        int code = raw ? sqlite3_extended_errcode(raw) : rc;
        sqlite3_close_v2(raw);
        throw SqliteException(code, "cannot open " + name + ": " + msg);
    }
    sqlite3_extended_result_codes(raw, 1);
    try {
        applyConnectionPragmas(raw);
    } catch (...) {
        sqlite3_close_v2(raw);
        throw;
    }
    db_ = raw;
    sqlite3_update_hook(db_, &Database::updateHook, this);
    if (schemaDone) return;

    opening_ = true;
    try {
        runSchemaStep();
    } catch (...) {
        // Kept: every later statement on this object fails the same way, without another try.
        schemaError_ = std::current_exception();
        opening_ = false;
        pending_.clear();
        throw;
    }
    opening_ = false;
    pending_.clear();
}

sqlite3* Database::handle() {
    ensureOpen();
    return db_;
}

sqlite3_stmt* Database::prepare(std::string_view sql, CachedStatement*& cached) {
    // Looked up by the text as given: most statements run many times, and a copy of a long
    // text for each lookup shows.
    auto it = cache_.find(sql);
    if (it != cache_.end() && !sqlite3_stmt_busy(it->second.statement)) {
        cached = &it->second;
        return it->second.statement;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc, sql);
    if (!st) throw ZenPlotException("empty statement");
    if (it == cache_.end()) {
        cached = &cache_.emplace(std::string(sql), CachedStatement{st, nullptr}).first->second;
    } else {
        cached = nullptr; // the cached one is running further up (a listener's query, say)
    }
    return st;
}

namespace {

// The names of the statement's columns, shared by its rows; kept from the last run while
// they still match (a schema change re-prepares the statement, and "SELECT *" may change).
std::shared_ptr<const std::vector<std::string>> columnNames(sqlite3_stmt* st,
                                                            std::shared_ptr<const std::vector<std::string>>& kept) {
    const int n = sqlite3_column_count(st);
    bool same = kept && kept->size() == static_cast<std::size_t>(n);
    // No name (SQLite out of memory) reads as empty.
    auto nameOf = [&](int i) {
        const char* name = sqlite3_column_name(st, i);
        return std::string_view(name ? name : "");
    };
    for (int i = 0; same && i < n; ++i) same = (*kept)[i] == nameOf(i);
    if (same) return kept;
    auto names = std::make_shared<std::vector<std::string>>();
    names->reserve(n);
    for (int i = 0; i < n; ++i) names->emplace_back(nameOf(i));
    kept = names;
    return names;
}

// Puts a statement back when its run ends, thrown or not: a cached one is reset for its next
// run, any other finalized.
struct StatementDone {
    sqlite3_stmt* st;
    bool cached;
    ~StatementDone() {
        if (cached) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        } else {
            sqlite3_finalize(st);
        }
    }
};

} // namespace

std::vector<Row> Database::run(std::string_view sql, const Params& params, bool wantRows) {
    ensureOpen();
    throwIfAborted();
    CachedStatement* cached = nullptr;
    sqlite3_stmt* st = prepare(sql, cached);
    const StatementDone done{st, cached != nullptr};

    bind(db_, st, params, sql);
    std::vector<Row> rows;
    std::shared_ptr<const std::vector<std::string>> names;
    std::shared_ptr<const std::vector<std::string>> uncachedNames;
    while (true) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) failStatement(rc, sql);
        if (!wantRows) continue;
        if (!names) names = columnNames(st, cached ? cached->names : uncachedNames);
        const int n = static_cast<int>(names->size());
        std::vector<SqlValue> values;
        values.reserve(n);
        for (int i = 0; i < n; ++i) values.push_back(columnValue(st, i));
        rows.emplace_back(names, std::move(values));
    }
    if (depth_ == 0 && !opening_) flushChanges();
    return rows;
}

void Database::forEachRow(std::string_view sql, const Params& params,
                          const std::function<void(std::vector<SqlValue>&)>& visit) {
    ensureOpen();
    throwIfAborted();
    CachedStatement* cached = nullptr;
    sqlite3_stmt* st = prepare(sql, cached);
    const StatementDone done{st, cached != nullptr};

    bind(db_, st, params, sql);
    const int n = sqlite3_column_count(st);
    std::vector<SqlValue> values(static_cast<std::size_t>(n));
    while (true) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) failStatement(rc, sql);
        for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = columnValue(st, i);
        visit(values);
    }
    if (depth_ == 0 && !opening_) flushChanges();
}

int Database::execute(std::string_view sql, const Params& params) {
    run(sql, params, false);
    return sqlite3_changes(db_);
}

void Database::executeScript(std::string_view sql) {
    ensureOpen();
    throwIfAborted();
    std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        failStatement(rc, text, msg);
    }
    if (depth_ == 0 && !opening_) flushChanges();
}

std::vector<Row> Database::select(std::string_view sql, const Params& params) { return run(sql, params, true); }

std::optional<Row> Database::selectFirst(std::string_view sql, const Params& params) {
    auto rows = select(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::int64_t Database::lastInsertRowId() {
    ensureOpen();
    return sqlite3_last_insert_rowid(db_);
}

void Database::throwIfAborted() {
    if (aborted_ && depth_ > 0) std::rethrow_exception(aborted_);
}

void Database::noteAbortedIfEnded(std::exception_ptr error) {
    // After a full disk, an I/O error or no memory SQLite may have rolled back the whole
    // transaction on its own; going on would run the rest of it in autocommit, row by row.
    if (depth_ > 0 && !aborted_ && sqlite3_get_autocommit(db_)) aborted_ = std::move(error);
}

void Database::failStatement(int rc, std::string_view sql, const std::string& errmsg) {
    int code = sqlite3_extended_errcode(db_);
    if (code == SQLITE_OK) code = rc;
    SqliteException error(code, errmsg.empty() ? std::string(sqlite3_errmsg(db_)) : errmsg, std::string(sql));
    if (depth_ == 0) pending_.clear();
    else noteAbortedIfEnded(std::make_exception_ptr(error));
    throw error;
}

void Database::diagnostic(const std::string& line) {
    if (diagnostics_) {
        try {
            diagnostics_(line);
            return;
        } catch (...) {
        }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void Database::begin() {
    ensureOpen();
    if (depth_ == 0) {
        run("BEGIN IMMEDIATE", {}, false);
    } else {
        run("SAVEPOINT zp_" + std::to_string(depth_), {}, false);
        savepointMarks_.push_back(pending_);
    }
    ++depth_;
}

void Database::commit() {
    throwIfAborted();
    if (depth_ == 1) {
        run("COMMIT", {}, false);
        depth_ = 0;
    } else {
        run("RELEASE zp_" + std::to_string(depth_ - 1), {}, false);
        savepointMarks_.pop_back();
        --depth_;
    }
}

void Database::rollback() {
    if (depth_ == 0 || !db_) return;
    if (depth_ == 1) {
        // A failed statement may already have ended the transaction.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        depth_ = 0;
        pending_.clear();
        savepointMarks_.clear();
        aborted_ = nullptr;
    } else {
        if (!aborted_) {
            std::string name = "zp_" + std::to_string(depth_ - 1);
            int rc = sqlite3_exec(db_, ("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK || sqlite3_get_autocommit(db_)) {
                // The savepoint could not be undone on its own: the outer levels must not commit.
                SqliteException error(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc,
                                      std::string("transaction aborted: ") + sqlite3_errmsg(db_), "ROLLBACK TO " + name);
                aborted_ = std::make_exception_ptr(error);
            }
        }
        pending_ = std::move(savepointMarks_.back());
        savepointMarks_.pop_back();
        --depth_;
    }
}

void Database::noteChange(const char* table, bool isDelete) {
    // Called for every row written; the few tables already noted are found without a copy.
    const std::string_view name(table);
    if (std::none_of(pending_.begin(), pending_.end(), [&](const std::string& t) { return t == name; }))
        pending_.emplace(name);
    if (!isDelete) return;
    for (const auto& rule : propagation_)
        if (rule.onTable == name) pending_.insert(rule.target);
}

void Database::flushChanges() {
    if (pending_.empty()) return;
    TableSet tables;
    tables.swap(pending_);
    hub_.emit(tables);
}

void Database::updateHook(void* self, int op, const char*, const char* table, long long) {
    static_cast<Database*>(self)->noteChange(table, op == SQLITE_DELETE);
}

WatchHandle Database::watch(std::string sql, Params params, TableSet tables,
                            std::function<void(const std::vector<Row>&)> onRows) {
    onRows(select(sql, params));
    auto sub = hub_.listen([this, sql = std::move(sql), params = std::move(params), tables = std::move(tables),
                            onRows = std::move(onRows)](const TableSet& changed) {
        for (const auto& t : changed) {
            if (tables.count(t)) {
                onRows(select(sql, params));
                return;
            }
        }
    });
    return WatchHandle(std::move(sub));
}

void Database::close() {
    if (closed_) return;
    closed_ = true;
    for (auto& [sql, entry] : cache_) sqlite3_finalize(entry.statement);
    cache_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

} // namespace zp

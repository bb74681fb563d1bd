#pragma once

#include "core_db/sql/ChangeHub.h"
#include "core_db/sql/Row.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zp {

// A delete on one table also changes another through a foreign key's ON DELETE action.
struct DeletePropagation {
    enum class Kind { Update, Delete };
    std::string onTable;
    Kind countsAs;
    std::string target;
};

struct DatabaseOptions {
    std::string vfs; // empty: SQLite's default, under the layer that gathers log writes
};

// Re-runs a query whenever one of the tables it reads changes; alive while the handle lives.
class WatchHandle {
public:
    WatchHandle() = default;
    explicit WatchHandle(ChangeHub::Subscription s) : sub_(std::move(s)) {}
    void cancel() { sub_.reset(); }

private:
    ChangeHub::Subscription sub_;
};

// One lazily opened SQLite connection. Every statement binds its values; none splices them
// into the SQL text. The file is opened, set up and given its schema by the first statement.
class Database {
public:
    explicit Database(std::filesystem::path path, DatabaseOptions options = {});
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Runs one statement; returns the number of rows it changed.
    int execute(std::string_view sql, const Params& params = {});
    // Runs several statements without parameters (schema text).
    void executeScript(std::string_view sql);
    std::vector<Row> select(std::string_view sql, const Params& params = {});
    std::optional<Row> selectFirst(std::string_view sql, const Params& params = {});
    // The same read without a Row per result: visit gets each row's values in column order,
    // to take what it keeps; for long lists whose columns the SQL text names.
    void forEachRow(std::string_view sql, const Params& params,
                    const std::function<void(std::vector<SqlValue>&)>& visit);
    std::int64_t lastInsertRowId();

    // BEGIN IMMEDIATE at depth 0, a savepoint below. A throw rolls back this level and
    // propagates; the change hub hears only of the outermost commit, after it.
    // When SQLite itself ends the transaction (a full disk, an I/O error, no memory), the
    // transaction is aborted: every later statement in it throws that first error until the
    // outermost level has unwound, and nothing of it commits.
    template <class F> auto transaction(F&& action);
    bool inTransaction() const { return depth_ > 0; }
    int transactionDepth() const { return depth_; }
    bool transactionAborted() const { return aborted_ != nullptr; }

    // Where notes about the file go that are neither errors nor results (a value the upgrade
    // had to bound, say); the start-up routes them into its log. Without a sink: stderr.
    using DiagnosticSink = std::function<void(const std::string& line)>;
    void setDiagnosticSink(DiagnosticSink sink) { diagnostics_ = std::move(sink); }
    void diagnostic(const std::string& line);

    ChangeHub& changeHub() { return hub_; }
    // Runs the query now and again after each commit that changes one of the tables.
    [[nodiscard]] WatchHandle watch(std::string sql, Params params, TableSet tables,
                                    std::function<void(const std::vector<Row>&)> onRows);
    // For writes the update hook cannot see: call before the statement; the table is reported
    // when that statement (or the enclosing transaction) completes.
    void markChanged(const std::string& table) { pending_.insert(table); }

    void close();
    bool isClosed() const { return closed_; }
    bool isOpen() const { return db_ != nullptr; }

    // The raw handle, opening the file first; for backup and checkpoint work.
    sqlite3* handle();

protected:
    // Runs right after the file is opened, before anything else.
    virtual void applyConnectionPragmas(sqlite3* raw);
    // Creates or upgrades the schema; runs once per object, on the first statement.
    virtual void runSchemaStep() {}
    void setDeletePropagation(std::vector<DeletePropagation> rules) { propagation_ = std::move(rules); }

private:
    // A prepared statement kept for its text, with the column names its rows share.
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        std::shared_ptr<const std::vector<std::string>> names;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    void ensureOpen();
    sqlite3_stmt* prepare(std::string_view sql, CachedStatement*& cached);
    std::vector<Row> run(std::string_view sql, const Params& params, bool wantRows);
    void begin();
    void commit();
    void rollback();
    void throwIfAborted();
    [[noreturn]] void failStatement(int rc, std::string_view sql, const std::string& errmsg = {});
    void noteAbortedIfEnded(std::exception_ptr error);
    void noteChange(const char* table, bool isDelete);
    void flushChanges();
    static void updateHook(void* self, int op, const char* dbName, const char* table, long long rowid);

    std::filesystem::path path_;
    DatabaseOptions options_;
    sqlite3* db_ = nullptr;
    bool closed_ = false;
    bool opening_ = false;
    std::exception_ptr schemaError_;
    std::exception_ptr aborted_;
    int depth_ = 0;
    TableSet pending_;
    std::vector<TableSet> savepointMarks_;
    std::unordered_map<std::string, CachedStatement, TextHash, std::equal_to<>> cache_;
    std::vector<DeletePropagation> propagation_;
    ChangeHub hub_;
    DiagnosticSink diagnostics_;
};

template <class F> auto Database::transaction(F&& action) {
    begin();
    // The listeners hear of the commit outside the try: once committed, the write stands.
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
        try {
            action();
            commit();
        } catch (...) {
            rollback();
            throw;
        }
        if (depth_ == 0 && !opening_) flushChanges();
    } else {
        std::optional<std::remove_cvref_t<std::invoke_result_t<F&>>> result;
        try {
            result.emplace(action());
            commit();
        } catch (...) {
            rollback();
            throw;
        }
        if (depth_ == 0 && !opening_) flushChanges();
        return std::move(*result);
    }
}

} // namespace zp

#include "platform/store/progress_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

namespace binrun {

namespace {

constexpr const char* kMemoryOnly = "; progress is kept in memory only for this run";
constexpr const char* kUntilWritable = "; progress is kept in memory only until the record can be written";
constexpr const char* kTableShape = "key TEXT PRIMARY KEY, value INTEGER NOT NULL";

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using Row = std::vector<std::string>;

// SQLite hands back a null pointer for an empty string_view; a null would bind SQL NULL, not "".
const char* textOf(std::string_view text) {
    return text.empty() ? "" : text.data();
}
int sizeOf(std::string_view text) {
    return static_cast<int>(text.size());
}

int toInt(sqlite3_int64 value) {
    // Only this game writes the record, but a value edited by hand must not wrap around.
    return static_cast<int>(
        std::clamp<sqlite3_int64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool iequals(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Runs fixed SQL (no outside input) and collects its rows as text. Returns false with `error` set when
// SQLite refuses.
bool query(sqlite3* db, const char* sql, std::vector<Row>& rows, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const unsigned char* text = sqlite3_column_text(statement, column);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

bool exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

struct Inspection {
    std::string problem;         // what is wrong with the file; empty when it is a usable record
    bool empty = false;          // an empty database: the record's table still has to be made
    bool needsRecovery = false;  // a write was cut short (a crash): only a writer can roll it back
    bool surroundings = false;   // the folder or the disk refused, not the file's contents
};

// Whether SQLite's refusal is about the file's contents (not a database, damaged) rather than what
// stands around it: permissions, a full disk, a folder where its journal cannot be made.
bool aboutTheContents(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
           primary == SQLITE_SCHEMA || primary == SQLITE_ERROR;
}

// An SQLite URI that reads the file as it lies, taking no locks and making no journal files: for a
// record whose folder cannot be written.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// True when the file is an SQLite database or still empty: its own journal may be rolled back.
bool looksLikeSqlite(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    return in.gcount() == 0 || (in.gcount() == 16 && std::memcmp(header, "SQLite format 3", 16) == 0);
}

std::string describeColumns(const std::vector<Row>& columns) {
    std::string text;
    for (const Row& column : columns) {
        if (!text.empty()) text += ", ";
        text += column[1] + " " + column[2];
    }
    return text;
}

// Looks at an existing file through a read-only connection, so that a file which is not ours (or not
// ours any more) is never touched. `writable` is only for an SQLite file whose last write was cut
// short: SQLite's own recovery then rolls the journal back to the last commit before anything is read.
Inspection inspect(const std::string& path, bool writable = false, bool immutable = false) {
    sqlite3* raw = nullptr;
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX |
                      (immutable ? SQLITE_OPEN_URI : 0);
    int rc = sqlite3_open_v2(immutable ? immutableUri(path).c_str() : path.c_str(), &raw, flags, nullptr);
    Connection db(raw, &sqlite3_close_v2);
    if (rc != SQLITE_OK) {
        Inspection failed{"cannot be read (" + std::string(sqlite3_errmsg(raw)) + ")"};
        failed.surroundings = true;
        return failed;
    }

    std::vector<Row> rows;
    std::string error;
    if (!query(raw, "PRAGMA user_version", rows, error) || rows.empty()) {
        const int code = sqlite3_extended_errcode(raw);
        if (!aboutTheContents(code)) {
            // A journal that cannot be made or a full disk says nothing about the record itself.
            Inspection failed{"cannot be read (" + error + ")"};
            failed.needsRecovery = !writable && (code & 0xff) == SQLITE_READONLY;
            failed.surroundings = true;
            return failed;
        }
        return {"is not a progress record (" + error + ")"};
    }
    const int version = std::atoi(rows[0][0].c_str());
    if (version > ProgressStore::kSchemaVersion) {
        return {"was saved by a newer version of the game (record version " + std::to_string(version) +
                ", this game reads up to " + std::to_string(ProgressStore::kSchemaVersion) + ")"};
    }
    if (version < 0) return {"has an unknown record version " + std::to_string(version)};

    // The full check: the record is small, and damage the quick check misses (an index that no longer
    // matches its table) makes later writes vanish.
    rows.clear();
    if (!query(raw, "PRAGMA integrity_check", rows, error)) return {"is damaged (" + error + ")"};
    if (rows.empty() || rows[0][0] != "ok") {
        return {"is damaged (" + (rows.empty() ? std::string("no check result") : rows[0][0]) + ")"};
    }

    rows.clear();
    if (!query(raw, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", rows,
               error)) {
        return {"cannot be read (" + error + ")"};
    }
    bool hasProgress =
        std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row[0] == "progress"; });
    if (version == 0) {
        if (rows.empty()) return {"", true};
        return {"is a database of something else, not a progress record"};
    }
    if (!hasProgress) return {"has no progress table"};

    std::vector<Row> columns;  // cid, name, type, notnull, dflt_value, pk
    if (!query(raw, "PRAGMA table_info(progress)", columns, error)) return {"cannot be read (" + error + ")"};
    bool shapeOk = columns.size() == 2 && columns[0][1] == "key" && iequals(columns[0][2], "TEXT") &&
                   columns[0][5] == "1" && columns[1][1] == "value" && iequals(columns[1][2], "INTEGER") &&
                   columns[1][3] == "1" && columns[1][5] == "0";
    if (!shapeOk) {
        return {"has a progress table of the wrong shape (found " + describeColumns(columns) + ", expected " +
                kTableShape + ")"};
    }
    return {};
}

}  // namespace

void ProgressStore::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void ProgressStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

ProgressStore ProgressStore::open(const std::string& path, Durability durability) {
    ProgressStore store;
    store.path_ = path;
    store.durability_ = durability;
    const OpenFailure failure = store.openFile();
    if (failure.what.empty()) return store;
    store.releaseDb();
    const std::string name = "progress record \"" + path + "\" ";
    if (!failure.readable) {
        // No record to read (its folder or file could not be made), or one that is not ours.
        store.retry_ = failure.passing;
        store.problem_ = name + failure.what + (store.retry_ ? kUntilWritable : kMemoryOnly);
        return store;
    }
    // The file is there but cannot be written: what it holds is still the player's progress.
    const std::string unread = store.readWithoutWriting();
    if (unread.empty()) {
        store.retry_ = failure.passing;
        store.problem_ = name + failure.what + "; the saved progress is used" +
                         (store.retry_ ? kUntilWritable : kMemoryOnly);
    } else {
        store.problem_ = name + failure.what + " and " + unread + kMemoryOnly;
    }
    return store;
}

ProgressStore ProgressStore::inMemory() {
    return ProgressStore();
}

ProgressStore::ProgressStore(ProgressStore&& other) noexcept = default;

ProgressStore& ProgressStore::operator=(ProgressStore&& other) noexcept {
    if (this != &other) {
        releaseDb();  // statements before their connection
        path_ = std::move(other.path_);
        durability_ = other.durability_;
        memory_ = std::move(other.memory_);
        problem_ = std::move(other.problem_);
        db_ = std::move(other.db_);
        select_ = std::move(other.select_);
        upsert_ = std::move(other.upsert_);
        device_ = other.device_;
        inode_ = other.inode_;
        retry_ = other.retry_;
        reporter_ = std::move(other.reporter_);
    }
    return *this;
}

ProgressStore::~ProgressStore() {
    releaseDb();
}

ProgressStore::OpenFailure ProgressStore::openFile() {
    namespace fs = std::filesystem;
    if (path_.empty()) return {"has no file name"};
    std::error_code ec;
    const fs::path file(path_);
    const fs::path folder = file.parent_path();
    if (!folder.empty()) {
        if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
            return {"cannot be kept: its folder \"" + folder.string() + "\" is a file, not a folder", false,
                    true};
        fs::create_directories(folder, ec);
        if (ec)
            return {"cannot get its folder \"" + folder.string() + "\" (" + ec.message() + ")", false, true};
    }

    const fs::file_status status = fs::status(file, ec);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status)) return {"is not a regular file", false, true};
    bool setUp = !exists;
    if (exists) {
        Inspection inspection = inspect(path_);
        if (inspection.needsRecovery && looksLikeSqlite(path_)) inspection = inspect(path_, true);
        if (!inspection.problem.empty())
            return {inspection.problem, inspection.surroundings, inspection.surroundings};
        setUp = inspection.empty;
    }

    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(path_.c_str(), &raw, flags, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) return {"cannot be opened (" + std::string(sqlite3_errmsg(raw)) + ")", exists, true};
    // SQLite quietly opens a write-protected file read-only.
    if (sqlite3_db_readonly(raw, "main") == 1)
        return {"cannot be written (the file is read-only)", exists, true};
    // Another copy of the game could hold the write lock for a moment; a frame can wait this long.
    sqlite3_busy_timeout(raw, 250);

    // From here on a refusal is the folder's or the disk's: the inspection found a sound record.
    std::string error;
    const char* sync =
        durability_ == Durability::PowerCut ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
    if (!exec(raw, "PRAGMA journal_mode = WAL", error) || !exec(raw, sync, error)) {
        return {"cannot be written (" + error + ")", exists, true};
    }
    if (setUp) {
        const std::string create = "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS progress(" +
                                   std::string(kTableShape) +
                                   "); PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
        if (!exec(raw, create, error)) return {"cannot be set up (" + error + ")", false, true};
    }

    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(raw, "SELECT value FROM progress WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        return {"cannot be read (" + std::string(sqlite3_errmsg(raw)) + ")", exists, true};
    }
    select_.reset(statement);
    if (sqlite3_prepare_v3(raw,
                           "INSERT INTO progress(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        return {"cannot be written (" + std::string(sqlite3_errmsg(raw)) + ")", exists, true};
    }
    upsert_.reset(statement);

    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) return {"vanished while it was opened", false, true};
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return {};
}

// Opens the file that could not be written at start-up. On success the values held in memory are
// saved by the caller's write, as after a failed write.
bool ProgressStore::retryFile() {
    if (!openFile().what.empty()) {
        releaseDb();
        return false;
    }
    retry_ = false;
    return true;
}

std::string ProgressStore::readWithoutWriting() {
    const Inspection inspection = inspect(path_, false, true);
    if (!inspection.problem.empty()) return inspection.problem;
    if (inspection.empty) return "";
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(immutableUri(path_).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Connection db(raw, &sqlite3_close_v2);
    if (rc != SQLITE_OK) return "cannot be read (" + std::string(sqlite3_errmsg(raw)) + ")";
    std::vector<Row> rows;
    std::string error;
    if (!query(raw, "SELECT key, value FROM progress", rows, error)) return "cannot be read (" + error + ")";
    for (const Row& row : rows)
        memory_.insert_or_assign(row[0], toInt(std::strtoll(row[1].c_str(), nullptr, 10)));
    return "";
}

void ProgressStore::report(const std::string& line) const {
    if (reporter_) reporter_(line);
}

void ProgressStore::reportSavedAgain() const {
    report("progress record \"" + path_ + "\": saved again; the values kept in memory are on disk now");
}

int ProgressStore::get(std::string_view key) const {
    if (auto it = memory_.find(key); it != memory_.end()) return it->second;
    int value = 0;
    readFromDb(key, &value);
    return value;
}

bool ProgressStore::has(std::string_view key) const {
    return memory_.find(key) != memory_.end() || readFromDb(key, nullptr);
}

void ProgressStore::set(std::string_view key, int value) {
    if (db_ && !fileStillThere()) {
        // Writes would go on into a file nobody can find again; keep what it held in memory instead.
        copyDbIntoMemory();
        releaseDb();
        problem_ =
            "progress record \"" + path_ + "\" was removed or replaced while the game ran" + kMemoryOnly;
        report(problem_);
    }
    bool wasUnsaved = db_ && !memory_.empty();
    // At open the file could not be written, and problem() said so: every value held is unsaved.
    if (!db_ && retry_ && retryFile()) wasUnsaved = true;
    if (db_ && writeToDb(key, value)) {
        if (auto it = memory_.find(key); it != memory_.end()) memory_.erase(it);
        saveUnsaved();
        if (wasUnsaved && memory_.empty()) reportSavedAgain();
        return;
    }
    memory_.insert_or_assign(std::string(key), value);
    if (db_ && !wasUnsaved) report(problem_);
}

std::string ProgressStore::notSaved(std::string_view key) const {
    if (path_.empty()) return "";  // a record in memory by design
    if (!db_) return problem_.empty() ? "progress is kept in memory only" : problem_;
    if (memory_.find(key) != memory_.end()) return problem_;
    return "";
}

std::string ProgressStore::flush() {
    bool wasUnsaved = !memory_.empty();
    if (!db_) {
        if (!(retry_ && retryFile())) return problem_;
        wasUnsaved = true;
    }
    saveUnsaved();
    if (wasUnsaved && memory_.empty()) reportSavedAgain();
    if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) !=
        SQLITE_OK) {
        problem_ = "progress record \"" + path_ + "\": could not write the journal into the file (" +
                   sqlite3_errmsg(db_.get()) + ")";
        return problem_;
    }
    return memory_.empty() ? "" : problem_;
}

void ProgressStore::close() {
    if (!db_) return;
    copyDbIntoMemory();
    releaseDb();
}

bool ProgressStore::readFromDb(std::string_view key, int* value) const {
    if (!select_) return false;
    sqlite3_stmt* statement = select_.get();
    sqlite3_bind_text(statement, 1, textOf(key), sizeOf(key), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    const bool found = rc == SQLITE_ROW;
    if (found && value) *value = toInt(sqlite3_column_int64(statement, 0));
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        problem_ = "progress record \"" + path_ + "\": could not read \"" + std::string(key) + "\" (" +
                   sqlite3_errmsg(db_.get()) + ")";
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return found;
}

bool ProgressStore::writeToDb(std::string_view key, int value) {
    sqlite3_stmt* statement = upsert_.get();
    sqlite3_bind_text(statement, 1, textOf(key), sizeOf(key), SQLITE_STATIC);
    sqlite3_bind_int(statement, 2, value);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        problem_ = "progress record \"" + path_ + "\": could not save \"" + std::string(key) +
                   "\" = " + std::to_string(value) + " (" + sqlite3_errmsg(db_.get()) +
                   "); values are kept in memory only until a write succeeds";
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // A failed commit normally rolls itself back; make sure the next write starts afresh.
    if (rc != SQLITE_DONE && !sqlite3_get_autocommit(db_.get())) {
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc == SQLITE_DONE;
}

void ProgressStore::saveUnsaved() {
    for (auto it = memory_.begin(); it != memory_.end();) {
        if (!writeToDb(it->first, it->second)) return;
        it = memory_.erase(it);
    }
}

bool ProgressStore::fileStillThere() const {
    struct stat info {};
    return ::stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

void ProgressStore::copyDbIntoMemory() {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT key, value FROM progress", -1, &statement, nullptr) !=
        SQLITE_OK) {
        problem_ = "progress record \"" + path_ + "\" cannot be read (" + sqlite3_errmsg(db_.get()) + ")";
        return;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::string key(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        // Values kept in memory after a failed write are newer than the file's.
        memory_.emplace(std::move(key), toInt(sqlite3_column_int64(statement, 1)));
    }
    if (rc != SQLITE_DONE) {
        problem_ = "progress record \"" + path_ + "\" cannot be read (" + sqlite3_errmsg(db_.get()) + ")";
    }
    sqlite3_finalize(statement);
}

std::map<std::string, int, std::less<>> ProgressStore::values() const {
    std::map<std::string, int, std::less<>> out;
    if (db_) {
        std::vector<Row> rows;
        std::string error;
        if (!query(db_.get(), "SELECT key, value FROM progress", rows, error))
            problem_ = "progress record \"" + path_ + "\" cannot be read (" + error + ")";
        for (const Row& row : rows)
            out.insert_or_assign(row[0], toInt(std::strtoll(row[1].c_str(), nullptr, 10)));
    }
    // Values kept in memory after a failed write are newer than the file's.
    for (const auto& [key, value] : memory_) out.insert_or_assign(key, value);
    return out;
}

void ProgressStore::releaseDb() {
    select_.reset();
    upsert_.reset();
    db_.reset();
}

}  // namespace binrun

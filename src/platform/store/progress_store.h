#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace binrun {

// The player's progress record: 32-bit signed integers by string key, kept in one SQLite file.
//
// Durability: every set() is its own committed transaction before it returns. By default
// (Durability::PowerCut: WAL journal, synchronous=FULL) the disk has it, so a value whose write returned
// survives a killed process and a power cut. A tool run (headless: the autopilot, the console) opens
// the record with Durability::ProcessKill (synchronous=NORMAL): the commit is in the system's hands
// when set() returns, so it still survives the game being killed, but a power cut may take the latest
// writes back (the record stays whole). It spares the run a wait for the disk at every pickup.
//
// Fallback: the store never throws and never crashes the game over its file. When the file cannot be
// used (folder cannot be made or written, not a database, damaged, written by a newer version of the
// game, a "progress" table of another shape, a database of something else), open() leaves the file
// exactly as it was and returns an in-memory store; problem() then names the file and what is wrong.
// A record that can be read but not written (a read-only file or folder, a full disk at start-up) is
// read and used, in memory only; every later write (and flush()) tries the file again, and once it can
// be written everything held in memory is saved into it. A record that could not be read at all is
// not tried again: writing over it could replace the player's progress. When a write fails while the
// game runs (disk full), the value is kept in memory so the game goes on, and problem() says what was
// lost; values kept in memory are written again after the next write that succeeds. A file removed
// under the game is not looked for again. The reporter hears one line when values start to live in
// memory only (at open, problem() is that line) and one when they are all on disk again. problem()
// holds the latest problem until another one replaces it.
//
// Keys and values always reach SQL as bound parameters.
//
// Thread: main loop only. Move-only; the destructor closes the file.
class ProgressStore final : public KeyValueStore {
  public:
    // How safe a write is when set() returns (see Durability above).
    enum class Durability {
        PowerCut,     // on the disk: survives a killed process and a power cut
        ProcessKill,  // with the system: survives a killed process
    };

    // Opens or creates the record at `path`, creating its folder if missing. A new, 0-byte or empty
    // database file is initialised; any other file is inspected read-only first and left untouched
    // unless it is a valid progress record.
    static ProgressStore open(const std::string& path, Durability durability = Durability::PowerCut);
    // A record that lives only as long as the store (tests, and the fallback when the file is unusable).
    static ProgressStore inMemory();

    ProgressStore(ProgressStore&& other) noexcept;
    ProgressStore& operator=(ProgressStore&& other) noexcept;
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;
    ~ProgressStore();

    // The stored value, 0 for a key never written.
    int get(std::string_view key) const override;
    // Stores the value; committed to disk before it returns (or kept in memory, see problem()).
    void set(std::string_view key, int value) override;
    bool has(std::string_view key) const override;
    std::string notSaved(std::string_view key) const override;
    std::map<std::string, int, std::less<>> values() const override;

    // Hears the start and the end of a stretch in which written values are kept in memory only.
    void setReporter(std::function<void(const std::string&)> reporter) { reporter_ = std::move(reporter); }

    // True while values are written to a file.
    bool persistent() const { return db_ != nullptr; }
    // The latest problem with the file, ready to log; empty when all is well.
    const std::string& problem() const { return problem_; }
    // Makes sure every value is in the record's main file before the game may be stopped without a
    // word (a phone app in the background): values kept in memory after a failed write are tried
    // again, and the write-ahead log is copied into the file. "" when all is well, else what is not saved.
    std::string flush();
    // Releases the file. The store keeps every value it held and goes on in memory only.
    // Calling it again does nothing.
    void close();

    // The file of the record ("" for an in-memory store).
    const std::string& path() const { return path_; }

    // SQLite's own schema number for this record's layout (PRAGMA user_version).
    static constexpr int kSchemaVersion = 1;

  private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    ProgressStore() = default;

    struct OpenFailure {
        std::string what;
        bool readable = false;  // the file may still be read (it is the folder or the disk that refuses)
        bool passing = false;   // the surroundings refuse (permissions, a full disk): worth trying again
    };
    OpenFailure openFile();
    bool retryFile();
    std::string readWithoutWriting();
    void report(const std::string& line) const;
    void reportSavedAgain() const;
    bool readFromDb(std::string_view key, int* value) const;
    bool writeToDb(std::string_view key, int value);
    void saveUnsaved();
    bool fileStillThere() const;
    void copyDbIntoMemory();
    void releaseDb();

    std::string path_;
    Durability durability_ = Durability::PowerCut;
    // Values that live only in memory: all of them for an in-memory store, and for a file store the ones
    // whose write failed (they win over what the file says).
    std::map<std::string, int, std::less<>> memory_;
    mutable std::string problem_;  // reads report problems too
    // Declared before the statements so that the statements are finalized first.
    Db db_;
    Statement select_;
    Statement upsert_;
    // Identity of the file at open, to notice when it is removed or replaced under the game.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    // The file could not be written at open, but what it holds is known (read into memory_, or there
    // was no record yet): the next write opens it again.
    bool retry_ = false;
    std::function<void(const std::string&)> reporter_;
};

}  // namespace binrun

/*
 * Checks that game progress stored in an SQLite file survives closing, killing, full disks and
 * unusable files, and that the store carries on from memory when the file can't be used. The
 * helpers at the top build files and read them back with plain SQLite, so results on disk are
 * judged without going through the store. Tests work in a fresh temporary folder that the fixture
 * creates and removes. Those that lower the file size limit or kill a writer do it in a child
 * process, which reports back by exit code or pipe, so the test runner itself keeps its normal
 * limits.
 */
#include "platform/store/progress_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using binrun::ProgressStore;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Plays a full disk in this process (a child of EXPECT_EXIT): a file size limit of 0, so every write
// to a file fails. Returns the limit to put back when space returns.
rlimit fillTheDisk() {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error the store can handle; by
    // default the signal would end the process.
    rlimit normal{};
    ::getrlimit(RLIMIT_FSIZE, &normal);
    rlimit full = normal;
    // Only the soft limit drops. The hard limit stays as it was, so an ordinary user may raise the
    // soft one again later.
    full.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &full);
    return normal;
}

// Gives "" for a file that can't be opened, so a before-and-after comparison also works for a path
// where nothing exists yet.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces whatever the file held. The stream closes on return, so the bytes are there for the
// next reader.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs fixed SQL on a file with SQLite directly, to build the files a player might have lying around.
void execSql(const fs::path& file, const std::string& sql) {
    // sqlite3_open creates the file when there is none, and sqlite3_exec runs several statements
    // separated by semicolons, stopping at the first that fails. A failed ASSERT here leaves just
    // this helper; the calling test goes on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // On success error is still null, which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

// The first column of the first row of a query, read straight from the file.
std::string querySql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // This text stays when opening, preparing or stepping fails or no row comes back, so a failure
    // can't be confused with an empty value. A NULL column gives "".
    std::string result = "<error>";
    // Read-only, so looking at a path can't create a database there.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            // The text belongs to the statement and is gone after sqlite3_finalize, so it is
            // copied into result first.
            const unsigned char* text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(statement);
    }
    // The handle is closed even when opening failed, since SQLite may hand one out then too. The
    // statement has to be finalized before this, or the close is refused as busy.
    sqlite3_close(db);
    return result;
}

// Gives a test its own folder, so that tests running side by side don't meet in the same database
// file.
class ProgressStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place with a unique ending, which is why it gets the
        // string's own buffer and folder_ is set only afterwards.
        std::string pattern = (fs::temp_directory_path() / "binrun_store_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // With an error code, remove_all reports trouble through it instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path file(const std::string& name = "progress.db") const { return folder_ / name; }
    void killWriterAtRandom(const std::string& path, ProgressStore::Durability durability);

    fs::path folder_;
};

// The same behaviour is owed by a file-backed and an in-memory store.
class ProgressStoreKindsTest : public ProgressStoreTest, public ::testing::WithParamInterface<bool> {
  protected:
    // The parameter is true for the file-backed store and false for the in-memory one, so it also
    // equals what persistent() should answer.
    ProgressStore makeStore() const {
        return GetParam() ? ProgressStore::open(file().string()) : ProgressStore::inMemory();
    }
};

TEST_P(ProgressStoreKindsTest, StoresValuesByKeyWithZeroForMissingKeys) {
    ProgressStore store = makeStore();
    EXPECT_EQ(store.persistent(), GetParam());
    EXPECT_EQ(store.problem(), "");

    EXPECT_EQ(store.get("CASH"), 0);
    EXPECT_FALSE(store.has("CASH"));

    store.set("CASH", 250);
    store.set("cash", -7);  // keys are case-sensitive
    store.set("GUNS0", 0);  // a stored 0 is still a key that exists
    store.set("", 3);
    EXPECT_EQ(store.get("CASH"), 250);
    EXPECT_EQ(store.get("cash"), -7);
    EXPECT_TRUE(store.has("GUNS0"));
    EXPECT_EQ(store.get(""), 3);
    EXPECT_FALSE(store.has("CASH1"));

    // Both ends of the int range must come back unchanged, and each set replaces the value before
    // it.
    store.set("CASH", INT_MAX);
    EXPECT_EQ(store.get("CASH"), INT_MAX);
    store.set("CASH", INT_MIN);
    EXPECT_EQ(store.get("CASH"), INT_MIN);
    EXPECT_EQ(store.problem(), "");
}

// Bool() runs the suite for false and true; the lambda turns these into the test name endings
// "Memory" and "File".
INSTANTIATE_TEST_SUITE_P(FileAndMemory, ProgressStoreKindsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_F(ProgressStoreTest, KeysReachTheDatabaseAsDataNotSql) {
    // Quotes, semicolons and whole SQL statements would break a query glued together from text; %
    // and _ would match other keys if the lookup used LIKE.
    const std::vector<std::string> keys = {
        "it's", "say \"hi\"", "a; b", "'); DROP TABLE progress;--", "\"); DELETE FROM progress; --",
        "%",    "_"};
    {
        ProgressStore store = ProgressStore::open(file().string());
        store.set("CASH", 1000);
        for (size_t i = 0; i < keys.size(); ++i) store.set(keys[i], static_cast<int>(i) + 1);
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(store.get(keys[i]), static_cast<int>(i) + 1) << keys[i];
        // A lone quote was not stored, so it must be reported as absent rather than upset the
        // query.
        EXPECT_FALSE(store.has("'"));
    }
    ProgressStore reopened = ProgressStore::open(file().string());
    ASSERT_TRUE(reopened.persistent()) << reopened.problem();
    EXPECT_EQ(reopened.get("CASH"), 1000);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(reopened.get(keys[i]), static_cast<int>(i) + 1) << keys[i];
    // Seven keys plus CASH make 8 rows: the table is still there, nothing was deleted and no key
    // overwrote another.
    EXPECT_EQ(querySql(file(), "SELECT count(*) FROM progress"), std::to_string(keys.size() + 1));
}

TEST_F(ProgressStoreTest, ValuesSurviveClosingAndReopening) {
    // Neither "new" nor "folders" exists yet, so opening has to create both.
    const fs::path path = folder_ / "new" / "folders" / "progress.db";
    {
        ProgressStore store = ProgressStore::open(path.string());
        ASSERT_TRUE(store.persistent()) << store.problem();
        store.set("OPENLEVELS", 4);
        store.set("CASH", 450);
        store.close();
        // A second close must do no harm.
        store.close();
        // After closing, the store goes on from memory with what it held.
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(store.get("CASH"), 450);
        store.set("CASH", 1);  // memory only now
    }
    ProgressStore store = ProgressStore::open(path.string());
    ASSERT_TRUE(store.persistent()) << store.problem();
    EXPECT_EQ(store.get("OPENLEVELS"), 4);
    // 450 was set before the close; the 1 set after it must not have reached the file.
    EXPECT_EQ(store.get("CASH"), 450);
    // querySql returns text, so numbers are compared as strings. WAL mode is recorded in the
    // database file, which is why this separate connection sees it too.
    EXPECT_EQ(querySql(path, "PRAGMA user_version"), "1");
    EXPECT_EQ(querySql(path, "PRAGMA journal_mode"), "wal");
}

TEST_F(ProgressStoreTest, MovedStoreKeepsItsFile) {
    ProgressStore first = ProgressStore::open(file().string());
    first.set("CASH", 5);
    // The open file goes over to second. Assigning a new store to first afterwards must not close
    // or redirect it, so the two then write 6 and 7 to different files.
    ProgressStore second = std::move(first);
    second.set("CASH", 6);
    first = ProgressStore::open(file("other.db").string());
    first.set("CASH", 7);
    EXPECT_EQ(second.get("CASH"), 6);
    EXPECT_EQ(first.get("CASH"), 7);
    second.close();
    EXPECT_EQ(ProgressStore::open(file().string()).get("CASH"), 6);
}

TEST_F(ProgressStoreTest, EmptyFilesBecomeRecords) {
    // Zero bytes, without even a database header. Like a database without tables, this counts as a
    // new record and not as a foreign file.
    writeBytes(file("zero.db"), "");
    execSql(file("empty.db"), "PRAGMA user_version = 0");  // a database with nothing in it
    for (const char* name : {"zero.db", "empty.db"}) {
        SCOPED_TRACE(name);
        ProgressStore store = ProgressStore::open(file(name).string());
        ASSERT_TRUE(store.persistent()) << store.problem();
        store.set("initOnce", 100);
        store.close();
        EXPECT_EQ(ProgressStore::open(file(name).string()).get("initOnce"), 100);
    }
}

// One kind of file the store must refuse: how to build it, and a piece of the message the player
// should get.
struct BadFile {
    // Shown in failure traces, and with ".db" added it is also the file's name.
    const char* name;
    void (*make)(const fs::path& file);
    const char* says;
};

void makeTextFile(const fs::path& file) {
    writeBytes(file, "CASH=1000\nOPENLEVELS=20\n");
}
void makeBinaryJunk(const fs::path& file) {
    std::string bytes(9000, '\0');
    // A fixed pattern, so each run gets the same bytes: 11, 48, 85 and so on, wrapping at 256. It
    // doesn't begin with SQLite's header text.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    writeBytes(file, bytes);
}
// Version 2 and an extra column. The expected message speaks of the version, so that has to be
// noticed rather than reported as a wrong shape.
void makeNewerRecord(const fs::path& file) {
    execSql(file,
            "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL, saved_at INTEGER);"
            "INSERT INTO progress VALUES('CASH', 9000, 0); PRAGMA user_version = 2;");
}
// The table name, column names and version all fit; only the value column's type and the absent
// primary key give it away.
void makeWrongShape(const fs::path& file) {
    execSql(file,
            "CREATE TABLE progress(key TEXT, value TEXT); INSERT INTO progress VALUES('CASH', 'lots');"
            "PRAGMA user_version = 1;");
}
// The reverse case: types and primary key fit, but the columns have other names.
void makeRenamedColumns(const fs::path& file) {
    execSql(
        file,
        "CREATE TABLE progress(name TEXT PRIMARY KEY, amount INTEGER NOT NULL); PRAGMA user_version = 1;");
}
// user_version stays at its default 0, as in the empty database that is accepted elsewhere. The
// foreign table makes the difference.
void makeOtherDatabase(const fs::path& file) {
    execSql(file, "CREATE TABLE contacts(name TEXT, phone TEXT); INSERT INTO contacts VALUES('Ann', '555');");
}
// Version 1 claims to be a record, yet there is no progress table to read.
void makeRecordWithoutTable(const fs::path& file) {
    execSql(file, "CREATE TABLE notes(text TEXT); PRAGMA user_version = 1;");
}
void makeDamagedRecord(const fs::path& file) {
    std::string sql = "BEGIN; CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    sql += "PRAGMA user_version = 1;";
    // 300 rows make the file spread over several pages, so that a later page can be damaged while
    // the first, with the header and schema, stays readable.
    for (int i = 0; i < 300; ++i) sql += "INSERT INTO progress VALUES('key" + std::to_string(i) + "', 1);";
    execSql(file, sql + "COMMIT;");
    std::string bytes = readBytes(file);
    ASSERT_GE(bytes.size(), 3u * 4096);
    // Pages count from 1 and are taken as 4096 bytes: page 1 starts at 0, page 3 at 8192. Bytes
    // 8192 to 8255 are overwritten.
    std::fill_n(bytes.begin() + 2 * 4096, 64, '\xff');  // wreck the header of page 3
    writeBytes(file, bytes);
}

TEST_F(ProgressStoreTest, UnusableFileIsLeftAloneAndTheGameGoesOnInMemory) {
    const BadFile cases[] = {
        {"text", makeTextFile, "is not a progress record (file is not a database)"},
        {"binary junk", makeBinaryJunk, "is not a progress record"},
        {"newer record", makeNewerRecord, "newer version of the game (record version 2"},
        {"wrong column types", makeWrongShape, "wrong shape (found key TEXT, value TEXT"},
        {"renamed columns", makeRenamedColumns, "wrong shape"},
        {"other database", makeOtherDatabase, "a database of something else"},
        {"record without table", makeRecordWithoutTable, "has no progress table"},
        {"damaged record", makeDamagedRecord, "is damaged"},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const fs::path path = file(std::string(bad.name) + ".db");
        bad.make(path);
        const std::string before = readBytes(path);
        // The second attempt shows that the first left nothing behind that would make the file
        // look acceptable or change the message.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ProgressStore store = ProgressStore::open(path.string());
            EXPECT_FALSE(store.persistent());
            EXPECT_THAT(store.problem(), HasSubstr("progress record \"" + path.string() + "\" "));
            EXPECT_THAT(store.problem(), HasSubstr(bad.says));
            EXPECT_THAT(store.problem(), HasSubstr("kept in memory only"));
            store.set("CASH", 20);
            EXPECT_EQ(store.get("CASH"), 20);
            EXPECT_TRUE(store.has("CASH"));
        }
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not thousands
        // of raw bytes.
        EXPECT_TRUE(readBytes(path) == before) << "the file was changed";
    }
}

TEST_F(ProgressStoreTest, FolderThatCannotBeMadeFallsBackToMemory) {
    writeBytes(file("blocker"), "a file where the folder should be");
    // "blocker" is a regular file in the middle of this path, so the folder "save" can't be
    // created below it.
    const fs::path path = folder_ / "blocker" / "save" / "progress.db";
    ProgressStore store = ProgressStore::open(path.string());
    EXPECT_FALSE(store.persistent());
    EXPECT_THAT(store.problem(),
                HasSubstr("progress record \"" + path.string() + "\" cannot get its folder"));
    store.set("CASH", 1);
    EXPECT_EQ(store.get("CASH"), 1);
    EXPECT_EQ(readBytes(file("blocker")), "a file where the folder should be");

    // Now the path exists but names a folder where the record itself should be.
    fs::create_directory(file("a folder"));
    ProgressStore onFolder = ProgressStore::open(file("a folder").string());
    EXPECT_FALSE(onFolder.persistent());
    EXPECT_THAT(onFolder.problem(), HasSubstr("is not a regular file"));

    // The data folder itself is a file: said so, not "Input/output error".
    const fs::path inFile = file("blocker") / "progress.db";
    ProgressStore onFile = ProgressStore::open(inFile.string());
    EXPECT_FALSE(onFile.persistent());
    EXPECT_THAT(onFile.problem(),
                HasSubstr("its folder \"" + file("blocker").string() + "\" is a file, not a folder"));
}

// Damage that SQLite's quick check lets through (an index that no longer matches its table) is found
// by the full check: the record is left as it is and the game goes on in memory.
TEST_F(ProgressStoreTest, DamageOnlyTheFullCheckFindsIsTreatedAsDamage) {
    const fs::path path = file();
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // SQLite edits it directly.
    ProgressStore::open(path.string()).set("CASH", 7);
    // The index is built over value and then its stored definition is changed to key. Its entries
    // still hold the value 7, while the schema now promises the key "CASH".
    execSql(
        path,
        "CREATE INDEX by_value ON progress(value); PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = 'CREATE INDEX by_value ON progress(key)' WHERE name = 'by_value';");
    ASSERT_EQ(querySql(path, "PRAGMA quick_check"), "ok") << "the fixture must pass the quick check";
    ASSERT_NE(querySql(path, "PRAGMA integrity_check"), "ok");
    const std::string before = readBytes(path);
    ProgressStore store = ProgressStore::open(path.string());
    EXPECT_FALSE(store.persistent());
    EXPECT_THAT(store.problem(), HasSubstr("is damaged"));
    EXPECT_THAT(store.problem(), HasSubstr("kept in memory only"));
    store.set("CASH", 9);
    EXPECT_EQ(store.get("CASH"), 9);
    // notSaved gives the reason a value isn't on disk, and an empty string once it is.
    EXPECT_THAT(store.notSaved("CASH"), HasSubstr("is damaged"));
    EXPECT_TRUE(readBytes(path) == before) << "the file was changed";
}

// A full disk at start-up is not a damaged record: the saved progress is read and used.
TEST_F(ProgressStoreTest, FullDiskAtStartUpStillReadsTheRecord) {
    const std::string path = file().string();
    {
        ProgressStore store = ProgressStore::open(path);
        store.set("CASH", 1234);
    }
    // EXPECT_EXIT runs this in a child process, so the lowered limit ends with it. Exit code 10
    // means the full disk was taken for a bad file, 11 that the saved value wasn't read.
    auto play = [&path]() {
        fillTheDisk();
        ProgressStore store = ProgressStore::open(path);
        if (store.problem().find("not a progress record") != std::string::npos) {
            std::fprintf(stderr, "problem: %s\n", store.problem().c_str());
            std::_Exit(10);
        }
        std::_Exit(store.get("CASH") == 1234 ? 0 : 11);
    };
    EXPECT_EXIT(play(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProgressStoreTest, ReadOnlyFileOrFolderIsReadAndUsedInMemory) {
    // Root ignores permission bits, so the writes meant to fail would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root can write anywhere (run as another user to check this)";
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // A folder needs its execute bits for the files inside to be reached at all; without them even
    // reading the old record would fail.
    const auto readOnlyFolder =
        readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    ProgressStore::open(file("locked file.db").string()).set("CASH", 3);
    fs::permissions(file("locked file.db"), readOnly);
    fs::create_directory(file("locked folder"));
    ProgressStore::open(file("locked folder/old.db").string()).set("CASH", 3);
    fs::permissions(file("locked folder"), readOnlyFolder);

    // The three cases are a read-only file in a writable folder, a record in a read-only folder,
    // and a read-only folder with no record yet. The last has no saved progress to show.
    for (const char* name : {"locked file.db", "locked folder/old.db", "locked folder/new.db"}) {
        SCOPED_TRACE(name);
        const std::string before = readBytes(file(name));
        ProgressStore store = ProgressStore::open(file(name).string());
        EXPECT_FALSE(store.persistent());
        EXPECT_THAT(store.problem(), HasSubstr("progress record \"" + file(name).string() + "\" "));
        EXPECT_THAT(store.problem(), Not(HasSubstr("not a progress record")));
        if (std::string(name) != "locked folder/new.db") {
            // The saved progress is the player's: shown, not replaced by zeros.
            EXPECT_EQ(store.get("CASH"), 3);
            EXPECT_THAT(store.problem(),
                        HasSubstr("the saved progress is used; progress is kept in memory only until"));
        }
        // Asked before anything is set in this run: the store already says that CASH won't be kept
        // on disk.
        EXPECT_THAT(store.notSaved("CASH"), HasSubstr("progress record"));
        store.set("CASH", 4);
        EXPECT_EQ(store.get("CASH"), 4);
        EXPECT_TRUE(readBytes(file(name)) == before) << "the file was changed";
    }
    // Write permission on the folder is needed to delete its contents, so TearDown depends on
    // this.
    fs::permissions(file("locked folder"), fs::perms::owner_all);
}

namespace {

// A record that cannot be written at start-up is tried again with every write, and once it can be
// written, all the game holds (the saved progress it read and what changed since) is saved, with one
// line when it starts (problem() at open) and one when it ends. Returns what went wrong, "" when all did.
// `saved` is the CASH the record holds at start (with OPENLEVELS 4), 0 for no record.
std::string playThroughAnUnwritableStart(const std::string& path, int saved,
                                         const std::function<void()>& makeWritable) {
    // Problems come back as text instead of failed assertions because this also runs in a child
    // process, where the caller turns the text into an exit code.
    ProgressStore store = ProgressStore::open(path);
    std::vector<std::string> heard;
    store.setReporter([&heard](const std::string& line) { heard.push_back(line); });
    if (store.persistent()) return "the record could be written from the start";
    if (store.problem().find("kept in memory only until the record can be written") == std::string::npos)
        return "problem at open: " + store.problem();
    // With no record, saved is 0, which is also what get answers for an unknown key, so one check
    // serves both cases.
    if (store.get("CASH") != saved) return "the saved progress was not read";
    store.set("CASH", store.get("CASH") + 5);
    // The reporter must stay silent here: problem() already told of the trouble at open, and a
    // failed retry is no news.
    if (store.persistent() || store.notSaved("CASH").empty() || !heard.empty())
        return "a write while the record cannot be written";
    makeWritable();
    // Setting another key triggers the retry. CASH, changed while the record couldn't be written,
    // has to be saved along with it.
    store.set("GUNS1", 10);
    if (!store.persistent() || !store.notSaved("CASH").empty()) return "not saved once writable";
    if (heard.size() != 1 || heard[0].find("saved again") == std::string::npos)
        return "heard " + std::to_string(heard.size()) + " lines";
    store.close();
    ProgressStore reopened = ProgressStore::open(path);
    if (!reopened.persistent()) return "reopened: " + reopened.problem();
    // Starting from 1000, the file must hold CASH 1005, GUNS1 10 and OPENLEVELS 4. Starting
    // without a record, it must hold 5 and 10, and OPENLEVELS reads as 0.
    const bool all = reopened.get("CASH") == saved + 5 && reopened.get("GUNS1") == 10 &&
                     reopened.get("OPENLEVELS") == (saved ? 4 : 0);
    return all ? "" : "values on disk: CASH " + std::to_string(reopened.get("CASH"));
}

// The store closes when this returns, so the caller can then change permissions or limits with no
// connection open.
void saveRecord(const fs::path& path) {
    ProgressStore store = ProgressStore::open(path.string());
    store.set("CASH", 1000);
    store.set("OPENLEVELS", 4);
}

}  // namespace

TEST_F(ProgressStoreTest, RecordThatCannotBeWrittenAtStartUpIsSavedOnceItCan) {
    {
        SCOPED_TRACE("data folder is a file until the player moves it away");
        const fs::path folder = file("data");
        writeBytes(folder, "a file where the folder should be");
        EXPECT_EQ(playThroughAnUnwritableStart((folder / "progress.db").string(), 0,
                                               [&] {
                                                   // The file has to go first, since a folder can't be
                                                   // created under a name that is taken.
                                                   fs::remove(folder);
                                                   fs::create_directory(folder);
                                               }),
                  "");
    }
    {
        SCOPED_TRACE("full disk at start-up until space is freed");
        const std::string path = file("full.db").string();
        saveRecord(path);
        auto play = [&path]() {
            const rlimit normal = fillTheDisk();
            // The limit is put back from inside the child, in the middle of the play-through, to
            // act as space being freed.
            const std::string error =
                playThroughAnUnwritableStart(path, 1000, [&normal] { ::setrlimit(RLIMIT_FSIZE, &normal); });
            // The exit code only tells that something failed; the reason goes to stderr.
            std::fprintf(stderr, "%s\n", error.c_str());
            std::_Exit(error.empty() ? 0 : 1);
        };
        EXPECT_EXIT(play(), ::testing::ExitedWithCode(0), "");
    }
    // A condition and not a skip, because the two cases above have already run and count for root
    // as well.
    if (::geteuid() != 0) {
        SCOPED_TRACE("read-only folder until it is made writable");
        fs::create_directory(file("locked"));
        saveRecord(file("locked/progress.db"));
        fs::permissions(file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(
            playThroughAnUnwritableStart(file("locked/progress.db").string(), 1000,
                                         [&] { fs::permissions(file("locked"), fs::perms::owner_all); }),
            "");
        // Repeated here because the play-through may return early, before it unlocks the folder,
        // and TearDown must still be able to empty it.
        fs::permissions(file("locked"), fs::perms::owner_all);
    }
}

TEST_F(ProgressStoreTest, RemovedFileKeepsEveryValueInMemory) {
    ProgressStore store = ProgressStore::open(file().string());
    store.set("CASH", 100);
    store.set("OPENLEVELS", 3);
    // The side files of WAL mode go too. Removing one that doesn't exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file().string() + suffix);

    // On POSIX systems an open file can still be written after its name is removed, so a write
    // that succeeds proves nothing. The store has to notice that the file is gone from its path.
    store.set("CASH", 150);
    EXPECT_FALSE(store.persistent());
    EXPECT_THAT(store.problem(), HasSubstr("\"" + file().string() + "\" was removed"));
    EXPECT_EQ(store.get("CASH"), 150);
    EXPECT_EQ(store.get("OPENLEVELS"), 3);
    EXPECT_TRUE(store.has("OPENLEVELS"));
}

// A full disk is played by a file size limit of 0 in a child process: every write to a file then fails.
TEST_F(ProgressStoreTest, FullDiskKeepsTheValueAndSavesItWhenSpaceReturns) {
    const std::string path = file().string();
    auto play = [&path]() {
        // Opened and written once before the disk fills, so the trouble begins in a store that was
        // working.
        ProgressStore store = ProgressStore::open(path);
        std::vector<std::string> heard;
        store.setReporter([&heard](const std::string& line) { heard.push_back(line); });
        store.set("CASH", 1);
        const rlimit normal = fillTheDisk();
        store.set("CASH", 2);
        store.set("GUNS1", 10);
        if (store.get("CASH") != 2 || store.get("GUNS1") != 10 || !store.has("GUNS1")) std::_Exit(10);
        // problem() follows the latest failure, GUNS1, while the reporter heard only the first,
        // CASH.
        if (store.problem().find("could not save \"GUNS1\" = 10") == std::string::npos) {
            std::fprintf(stderr, "problem: %s\n", store.problem().c_str());
            std::_Exit(11);
        }
        // Not answered as done, and one line when it starts.
        if (store.notSaved("GUNS1").empty() || heard.size() != 1 ||
            heard[0].find("could not save \"CASH\" = 2") == std::string::npos ||
            heard[0].find("kept in memory only until a write succeeds") == std::string::npos)
            std::_Exit(13);
        ::setrlimit(RLIMIT_FSIZE, &normal);
        store.set("OPENLEVELS", 2);  // succeeds, and brings the values kept in memory along
        // One line when it ends.
        if (heard.size() != 2 || heard[1].find("saved again") == std::string::npos ||
            !store.notSaved("GUNS1").empty())
            std::_Exit(14);
        store.close();
        ProgressStore reopened = ProgressStore::open(path);
        // CASH and GUNS1 failed when they were set, so finding 2 and 10 here shows that the later
        // write carried them to disk.
        const bool saved = reopened.persistent() && reopened.get("CASH") == 2 &&
                           reopened.get("GUNS1") == 10 && reopened.get("OPENLEVELS") == 2;
        std::_Exit(saved ? 0 : 12);
    };
    EXPECT_EXIT(play(), ::testing::ExitedWithCode(0), "");
}

// A child commits increasing values and reports every write that returned; it is killed at random
// moments, and no reported value may be missing afterwards. Both durabilities promise this.
TEST_F(ProgressStoreTest, KilledWriterLosesNoReturnedWrite) {
    for (const auto durability :
         {ProgressStore::Durability::PowerCut, ProgressStore::Durability::ProcessKill}) {
        const bool powerCut = durability == ProgressStore::Durability::PowerCut;
        SCOPED_TRACE(powerCut ? "power cut" : "process kill");
        killWriterAtRandom(file(powerCut ? "power_cut.db" : "process_kill.db").string(), durability);
    }
}

void ProgressStoreTest::killWriterAtRandom(const std::string& path, ProgressStore::Durability durability) {
    // A new seed each run varies the moments of the kill. It is put in the trace so that the same
    // delays can be tried again, though process timing still differs.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 40);
    int reportedWrites = 0;

    // All rounds use the same file, so each writer after the first opens a record whose last user
    // was killed, and counts on from there.
    for (int round = 0; round < 40; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            ProgressStore store = ProgressStore::open(path, durability);
            if (!store.persistent()) std::_Exit(2);
            // If the parent dies before it can kill this child, the child still ends by itself
            // after ten seconds.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (int value = store.get("counter") + 1; std::chrono::steady_clock::now() < giveUp; ++value) {
                // The order matters: the value is reported only after set has returned without a
                // problem. Reporting first would claim values the store had not promised yet.
                store.set("counter", value);
                if (!store.problem().empty()) std::_Exit(3);
                if (::write(pipeEnds[1], &value, sizeof value) != sizeof value) std::_Exit(4);
            }
            std::_Exit(5);
        }
        ::close(pipeEnds[1]);
        // The parent's copy of the write end is closed by now. If it stayed open, the read loop
        // below would wait forever for an end of file.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must have died from the kill. An exit code of 2 to 5 means it stopped on one
        // of its own checks or ran out its ten seconds.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself with code " << WEXITSTATUS(status);

        // Stays -1 when the child was killed before its first report; the lower bound then holds
        // for whatever the file contains.
        int lastReported = -1;
        int value = 0;
        // What the child wrote stays in the pipe after its death. An int is small enough for a
        // pipe to take whole, so no half value turns up.
        while (::read(pipeEnds[0], &value, sizeof value) == sizeof value) {
            lastReported = value;
            ++reportedWrites;
        }
        ::close(pipeEnds[0]);

        ProgressStore store = ProgressStore::open(path);
        ASSERT_TRUE(store.persistent()) << "round " << round << ": " << store.problem();
        EXPECT_GE(store.get("counter"), lastReported) << "round " << round;
        // At most the one write in flight when the child died may be in the file without a report.
        if (lastReported >= 0) {
            // If 57 was the last report, the file may hold 57, or 58 when the child died between
            // saving and reporting.
            EXPECT_LE(store.get("counter"), lastReported + 1) << "round " << round;
        }
        store.close();
        ASSERT_EQ(querySql(path, "PRAGMA integrity_check"), "ok") << "round " << round;
    }
    // If each child died before its first report, the checks above would pass without testing
    // anything.
    EXPECT_GT(reportedWrites, 0);
}

}  // namespace

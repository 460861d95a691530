/*
 * Exercises the settings store, a small typed key-value table in an SQLite file, through the
 * global Settings functions and, at the end, through separate store objects. The fixture opens the
 * store in a fresh directory for each test; many tests close it, change the file or its
 * permissions from outside, and open it again. Together they fix the rules a change must keep:
 * reads fall back to the caller's default, writes survive a reopen, files belong to the owner
 * only, and a file that cannot be used is moved aside instead of being overwritten.
 */
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "tests/engine/platform/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Settings;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Settings::open(dir.path())); }
    // Runs before the directory member is destroyed, so the database is closed while its files
    // still exist. Some tests have already closed the store, so closing twice must be harmless.
    void TearDown() override { Settings::close(); }

    // Lists the files the store has moved out of the way, matched by prefix because the rest of
    // the name varies.
    std::vector<fs::path> setAside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with("settings.db.corrupt-")) out.push_back(e.path());
        return out;
    }

    enginetest::TempDir dir;
};

TEST_F(SettingsTest, KeysNeverWrittenYieldTheReadersDefault) {
    EXPECT_EQ(Settings::getInt("home_count"), 0);
    EXPECT_EQ(Settings::getInt("max_home_count", 4), 4);
    EXPECT_EQ(Settings::getString("language_code"), "");
    EXPECT_EQ(Settings::getString("language_code", "fr"), "fr");
    // The key was read with a default above; reading must not create it.
    EXPECT_FALSE(Settings::hasKey("home_count"));
}

TEST_F(SettingsTest, ReadsBackWhatWasWritten) {
    Settings::setInt("sound_enabled", 1);
    Settings::setInt("negative", -7);
    Settings::setString("language_code", "fr");
    Settings::setString("empty", "");
    Settings::setString("unicode", "Côte d’Ivoire 🇨🇮");
    // Lengths are given because both strings contain a NUL: 4 + 1 + 3 = 8 bytes for the key and 3
    // for the value.
    Settings::setString(std::string("with\0nul", 8), std::string("a\0b", 3));

    EXPECT_EQ(Settings::getInt("sound_enabled"), 1);
    EXPECT_EQ(Settings::getInt("negative", 3), -7);
    EXPECT_EQ(Settings::getString("language_code"), "fr");
    EXPECT_TRUE(Settings::hasKey("empty"));
    // A stored empty string is a value, so the default must not replace it.
    EXPECT_EQ(Settings::getString("empty", "default"), "");
    EXPECT_EQ(Settings::getString("unicode"), "Côte d’Ivoire 🇨🇮");
    EXPECT_EQ(Settings::getString(std::string("with\0nul", 8)), std::string("a\0b", 3));
    // Had the key been cut at its NUL, it would have been stored as "with".
    EXPECT_FALSE(Settings::hasKey("with"));

    Settings::setInt("sound_enabled", 0);  // overwrite
    EXPECT_EQ(Settings::getInt("sound_enabled", 1), 0);
}

TEST_F(SettingsTest, ReadingAKeyAsTheOtherTypeYieldsTheDefault) {
    Settings::setString("access", "abc");
    Settings::setInt("count", 12);
    // A value of the other type is not converted: "abc" does not become 0, nor 12 the text "12";
    // the reader gets its default.
    EXPECT_EQ(Settings::getInt("access", -1), -1);
    EXPECT_EQ(Settings::getString("count", "none"), "none");
    Settings::setInt("access", 5);  // a key may change type
    EXPECT_EQ(Settings::getInt("access"), 5);
}

TEST_F(SettingsTest, DeleteKeyAndDeleteAll) {
    Settings::setInt("a", 1);
    Settings::setString("b", "two");
    Settings::deleteKey("a");
    // Deleting a key that does not exist does nothing and must not disturb the others.
    Settings::deleteKey("never-written");
    EXPECT_FALSE(Settings::hasKey("a"));
    EXPECT_EQ(Settings::getInt("a", 9), 9);
    EXPECT_TRUE(Settings::hasKey("b"));
    Settings::deleteAll();
    EXPECT_FALSE(Settings::hasKey("b"));
    Settings::setInt("c", 3);  // still usable afterwards
    EXPECT_EQ(Settings::getInt("c"), 3);
}

TEST_F(SettingsTest, WritesAreDurableAndSeenByAnotherConnection) {
    Settings::setInt("home_count", 3);
    Settings::setString("player_id", "p-42");

    // A second connection sees the writes while the store is still open.
    sqlite3* other = nullptr;
    // Opened straight through SQLite and read-only, so the check does not pass through the store's
    // own code or any cache it might keep.
    ASSERT_EQ(sqlite3_open_v2((dir / "settings.db").c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM prefs WHERE key = 'player_id'", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Compared before the statement is finalized, since the text belongs to the statement and is
    // gone afterwards.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "p-42");
    sqlite3_finalize(stmt);
    // Write-ahead logging is recorded in the database file itself, so another connection reports
    // it too.
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(other);

    Settings::close();
    EXPECT_FALSE(Settings::isOpen());
    ASSERT_TRUE(Settings::open(dir.path()));
    EXPECT_EQ(Settings::getInt("home_count"), 3);
    EXPECT_EQ(Settings::getString("player_id"), "p-42");
}

mode_t storeFileMode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // The mask also keeps the set-id and sticky bits, so a stray one would fail the comparison. If
    // stat() fails, the mode is 0 and matches none of the expected ones.
    return st.st_mode & 07777;
}

// The store holds a bearer value (the push stream's token): the folder and the database with its
// -wal and -shm files are the owner's only, whether made now under a permissive umask or left
// readable by an earlier run.
TEST_F(SettingsTest, FolderAndFilesAreOwnerOnly) {
    // Settings holds one store at a time, and the cases below open others in subfolders.
    Settings::close();
    const struct {
        const char* what;
        bool existing;
    } cases[] = {{"made under umask 0", false}, {"left readable by others", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path data = dir / (c.existing ? "old" : "new");
        const fs::path db = data / "settings.db";
        if (c.existing) {
            ASSERT_TRUE(Settings::open(data));
            Settings::setString("message_token", "push-secret");
            Settings::close();
            // Opens the folder up to 0755 and, below, the database to 0604, so the next open has
            // something to tighten.
            fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
            fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
        }
        // With nothing masked, new files get just the mode their creator asks for. The umask
        // belongs to the whole process, so it is put back before the first assertion that could
        // leave the test.
        const mode_t old = ::umask(0);
        const bool opened = Settings::open(data);
        // The write makes sure the -wal and -shm files exist by the time their modes are checked.
        if (opened) Settings::setString("message_token", "push-secret");
        ::umask(old);
        ASSERT_TRUE(opened);
        EXPECT_EQ(storeFileMode(data), 0700u);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            ASSERT_TRUE(fs::exists(db.string() + suffix));
            EXPECT_EQ(storeFileMode(db.string() + suffix), 0600u);
        }
        EXPECT_EQ(Settings::getString("message_token"), "push-secret");
        Settings::close();
    }
    // Leaves the fixture's own store open again, as SetUp() did.
    ASSERT_TRUE(Settings::open(dir.path()));
}

TEST_F(SettingsTest, WithoutAnOpenStoreReadsDefaultAndWritesAreReported) {
    Settings::close();
    engine::LogCapture capture;
    EXPECT_EQ(Settings::getInt("x", 5), 5);
    EXPECT_EQ(Settings::getString("y", "d"), "d");
    // The write is dropped, not kept for a later open: the next read still gives the default, and
    // the log tells why.
    Settings::setInt("x", 1);
    EXPECT_EQ(Settings::getInt("x", 5), 5);
    EXPECT_TRUE(capture.contains("no store is open"));
}

TEST_F(SettingsTest, CorruptFileIsSetAsideAndAFreshStoreStarts) {
    Settings::setInt("old", 1);
    Settings::close();
    // Removed so that the garbage written below is all SQLite finds; removing a file that is
    // already gone is not an error.
    fs::remove(dir / "settings.db-wal");
    fs::remove(dir / "settings.db-shm");
    const std::string garbage(8192, '\x5a');
    std::ofstream(dir / "settings.db", std::ios::binary | std::ios::trunc) << garbage;

    engine::LogCapture capture;
    ASSERT_TRUE(Settings::open(dir.path()));
    const auto aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    // The damaged file is kept byte for byte, so whatever can be recovered from it is still there.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    EXPECT_TRUE(capture.contains("set aside")) << capture.text();
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines().back().level, engine::LogLevel::Error);

    EXPECT_FALSE(Settings::hasKey("old"));
    Settings::setInt("fresh", 2);
    Settings::close();
    ASSERT_TRUE(Settings::open(dir.path()));
    EXPECT_EQ(Settings::getInt("fresh"), 2);
    EXPECT_EQ(setAside().size(), 1u);  // a sound store is left alone
}

TEST_F(SettingsTest, DamagedPagesInARealDatabaseAreCaughtToo) {
    // 400 values of 200 bytes make at least 80,000 bytes, so the damage below lands well inside
    // the file.
    for (int i = 0; i < 400; ++i) Settings::setString("key" + std::to_string(i), std::string(200, 'v'));
    Settings::close();  // checkpoints the WAL into the main file
    {
        // Opened for both reading and writing, because writing alone would empty the file first.
        std::fstream f(dir / "settings.db", std::ios::binary | std::ios::in | std::ios::out);
        // Overwrites bytes 8192 to 20479 and leaves the file's header intact. It still looks like
        // a database, so the damage shows only if opening checks the contents and not just the
        // header.
        f.seekp(4096 * 2);
        const std::string noise(4096 * 3, '\x01');
        f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    engine::LogCapture capture;
    ASSERT_TRUE(Settings::open(dir.path()));
    EXPECT_EQ(setAside().size(), 1u) << capture.text();
    EXPECT_FALSE(Settings::hasKey("key1"));
}

TEST_F(SettingsTest, UnreadableFileIsSetAsideNotOverwritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    Settings::setString("kept", "yes");
    Settings::close();
    // Taking away the file's permissions stops it from being read but not from being renamed,
    // which depends on the directory.
    fs::permissions(dir / "settings.db", fs::perms::none);
    engine::LogCapture capture;
    ASSERT_TRUE(Settings::open(dir.path()));
    const auto aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    // Given back only so that the test can look inside.
    fs::permissions(aside[0], fs::perms::owner_read | fs::perms::owner_write);
    // The old data is still in the file that was set aside.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(aside[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'kept'", -1, &stmt, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(SettingsStore, InstancesInDifferentDirectoriesAreIndependent) {
    enginetest::TempDir a, b;
    auto first = engine::SettingsStore::open(a.path());
    // The missing parent directories are created along the way.
    auto second = engine::SettingsStore::open(b.path() / "nested" / "dir");
    ASSERT_TRUE(first && second);
    first->setInt("k", 1);
    // Key "k" was written to the first store only, so the second must still answer with the
    // default.
    EXPECT_EQ(second->getInt("k", 0), 0);
    EXPECT_EQ(second->path(), b.path() / "nested" / "dir" / "settings.db");
}

TEST(SettingsStore, ReportsWhenNoStoreCanBeMade) {
    enginetest::TempDir dir;
    std::ofstream(dir / "file") << "x";
    engine::LogCapture capture;
    EXPECT_EQ(engine::SettingsStore::open(dir / "file"), nullptr);  // a file where the directory should be
    // Failure is reported twice, as a null result to the caller and as a line in the log.
    EXPECT_FALSE(capture.lines().empty());
}

}  // namespace

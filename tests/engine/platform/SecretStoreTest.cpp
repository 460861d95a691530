/*
 * Checks a store of named secrets that lives in one file, called secrets, inside the directory
 * passed to open(). Values written by set() survive close() and a new open(), and a closed store
 * returns nothing and refuses writes. Several tests reach around the store and change the file or
 * its directory directly, to check permissions, recovery from damage and failed writes. The store
 * is static, so the fixture opens it on a new directory for each test and closes it afterwards.
 */
#include "engine/platform/SecretStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "engine/platform/Log.h"
#include "tests/engine/platform/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::SecretStore;

// Returns the permission bits with the file type masked off, so the result compares directly with
// values such as 0600. A failed stat is recorded as a test failure but does not stop the test.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SecretStore::open(dir.path())); }
    void TearDown() override { SecretStore::close(); }
    // As a member, the directory exists before SetUp and outlasts TearDown, so the store is closed
    // before it goes away.
    enginetest::TempDir dir;
};

TEST_F(SecretStoreTest, StoresReadsAndErasesNamedSecrets) {
    EXPECT_FALSE(SecretStore::get("access_token"));
    ASSERT_TRUE(SecretStore::set("access_token", "tok-1"));
    // The explicit length of 9 carries the zero byte and the newline into the value, two bytes
    // that a plain line-based text file could not hold unescaped.
    ASSERT_TRUE(SecretStore::set("other", std::string("bin\0\n ary", 9)));
    EXPECT_EQ(SecretStore::get("access_token"), "tok-1");
    // Empty and absent differ: after this, get() returns an empty string, while after erase() it
    // returns no value.
    ASSERT_TRUE(SecretStore::set("access_token", ""));  // sign-out empties it
    EXPECT_EQ(SecretStore::get("access_token"), "");
    ASSERT_TRUE(SecretStore::erase("access_token"));
    EXPECT_FALSE(SecretStore::get("access_token"));
    EXPECT_TRUE(SecretStore::erase("never-stored"));

    SecretStore::close();
    EXPECT_FALSE(SecretStore::get("other"));
    ASSERT_TRUE(SecretStore::open(dir.path()));
    EXPECT_EQ(SecretStore::get("other"), std::string("bin\0\n ary", 9));
    EXPECT_FALSE(SecretStore::get("access_token"));
}

TEST_F(SecretStoreTest, FileIsOwnerOnlyEvenUnderAPermissiveUmask) {
    // With a umask of 0 the system removes no bits from new files, so the 0600 below must come
    // from the store itself.
    const mode_t old = ::umask(0);
    // The result is held back so that the umask is restored before an assertion can leave the
    // test; otherwise the whole process would keep a umask of 0.
    const bool stored = SecretStore::set("access_token", "tok-2");
    ::umask(old);
    ASSERT_TRUE(stored);
    EXPECT_EQ(modeOf(SecretStore::path()), 0600u);
    EXPECT_EQ(SecretStore::path(), dir / "secrets");
    // Nothing else (such as a temporary copy) is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(SecretStoreTest, WidenedFileIsRestrictedAgainOnOpen) {
    ASSERT_TRUE(SecretStore::set("access_token", "tok-3"));
    SecretStore::close();
    // This makes the mode 0604, which open() must both narrow to 0600 and report.
    fs::permissions(dir / "secrets", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    engine::LogCapture capture;
    ASSERT_TRUE(SecretStore::open(dir.path()));
    EXPECT_EQ(modeOf(dir / "secrets"), 0600u);
    EXPECT_EQ(SecretStore::get("access_token"), "tok-3");
    EXPECT_TRUE(capture.contains("readable by others"));
}

TEST_F(SecretStoreTest, CorruptFileIsSetAsideAndAFreshStoreStarts) {
    ASSERT_TRUE(SecretStore::set("access_token", "tok-4"));
    SecretStore::close();
    // Not ours at all, a bad value, a file cut short, an empty file.
    const char* damaged[] = {"garbage\n", "quiz-secrets 1\n6162 zz\n", "quiz-secrets 1\n6162 63", ""};
    for (const char* text : damaged) {
        // The temporary stream is closed at the end of this statement, so the damaged text is on
        // disk before open() reads it.
        std::ofstream(dir / "secrets", std::ios::binary | std::ios::trunc) << text;
        engine::LogCapture capture;
        ASSERT_TRUE(SecretStore::open(dir.path())) << text;
        EXPECT_FALSE(SecretStore::get("access_token"));
        EXPECT_TRUE(capture.contains("set aside")) << text;
        ASSERT_TRUE(SecretStore::set("access_token", "tok-5"));
        EXPECT_EQ(SecretStore::get("access_token"), "tok-5");
        SecretStore::close();
    }
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (!e.path().filename().string().starts_with("secrets.corrupt-")) continue;
        ++aside;
        EXPECT_EQ(modeOf(e.path()) & 077, 0u);  // still private once set aside
    }
    // One file for each of the four rounds: the names must differ even when made in quick
    // succession, or a later round would overwrite an earlier copy.
    EXPECT_EQ(aside, 4);
}

TEST_F(SecretStoreTest, FailedWriteKeepsTheStoredValue) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    ASSERT_TRUE(SecretStore::set("access_token", "tok-old"));
    // Without write permission on the directory no new file can be created in it, while the
    // existing one stays readable. Both set() and erase() must then fail.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    engine::LogCapture capture;
    EXPECT_FALSE(SecretStore::set("access_token", "tok-new"));
    EXPECT_FALSE(SecretStore::erase("access_token"));
    fs::permissions(dir.path(), fs::perms::owner_all);
    // The first read checks that the open store still answers with the old value; the one after
    // reopening checks the file.
    EXPECT_EQ(SecretStore::get("access_token"), "tok-old");
    EXPECT_TRUE(capture.contains("cannot create"));
    EXPECT_FALSE(capture.contains("tok-new"));
    SecretStore::close();
    ASSERT_TRUE(SecretStore::open(dir.path()));
    EXPECT_EQ(SecretStore::get("access_token"), "tok-old");
}

TEST_F(SecretStoreTest, ClosedStoreRefusesWrites) {
    SecretStore::close();
    engine::LogCapture capture;
    EXPECT_FALSE(SecretStore::set("access_token", "tok-6"));
    EXPECT_FALSE(SecretStore::isOpen());
    EXPECT_TRUE(SecretStore::path().empty());
    // Even a refused write must not put the value into the log.
    EXPECT_EQ(capture.text().find("tok-6"), std::string::npos);
}

}  // namespace

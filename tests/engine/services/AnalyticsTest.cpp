/*
 * Checks LocalAnalytics by the files it writes and the answers it queues, and CrashReporter by the
 * reports that crashing child processes leave behind. Events are in the log file as soon as
 * logEvent returns, so those tests read it straight away. The instance id and the dependency
 * status are delivered through the main-thread queue, so those tests call MainThread::drain before
 * they look. ServiceKnobs supplies the data directory and the settings that force failures, and is
 * created before the analytics object that uses them. The crash and collection switches are
 * process-wide, so a test that turns one off turns it on again.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/services/CrashReporter.h"
#include "engine/services/LocalAnalytics.h"
#include "tests/engine/services/ServicesTestSupport.h"

using namespace engine;
using servicestest::ServiceKnobs;

namespace {

TEST(LocalAnalytics, EventsAreAppendedOnePerLineWithTheirTime) {
    ServiceKnobs knobs;
    LocalAnalytics analytics;
    analytics.logEvent(Analytics::EventLogin);
    analytics.logEvent("login_facebook");
    analytics.logEvent("ironsource_impressions_error_code509");

    // The path is spelled out here and not asked of the analytics object, which pins the file's
    // place inside the data directory.
    const auto lines = servicestest::readLines(knobs.dir.path() / "analytics" / "events.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    const char* names[] = {"login", "login_facebook", "ironsource_impressions_error_code509"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto j = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(j.at("name"), names[i]);
        const std::string time = j.at("time");
        // 2026-12-23T05:30:00.123Z
        ASSERT_EQ(time.size(), 24u) << time;
        // The 24 characters are 10 for the date, the T, 12 for the time with milliseconds and the
        // Z. Index 4 is thus the first dash and index 10 the T.
        EXPECT_EQ(time[4], '-');
        EXPECT_EQ(time[10], 'T');
        EXPECT_EQ(time.back(), 'Z');
    }
}

TEST(LocalAnalytics, CollectionOffAndEmptyNamesWriteNothing) {
    ServiceKnobs knobs;
    LocalAnalytics analytics;
    LogCapture log;
    analytics.setAnalyticsCollectionEnabled(false);
    analytics.logEvent("solo_game");
    analytics.setAnalyticsCollectionEnabled(true);
    analytics.logEvent("");
    // Neither call may create even an empty file. The one line found after the next event also
    // shows that the earlier calls were dropped and not kept for later.
    EXPECT_FALSE(std::filesystem::exists(analytics.eventLogPath()));
    EXPECT_TRUE(log.contains("without a name"));
    analytics.logEvent("solo_game");
    EXPECT_EQ(servicestest::readLines(analytics.eventLogPath()).size(), 1u);
}

TEST(LocalAnalytics, ParametersGoIntoTheirLine) {
    ServiceKnobs knobs;
    LocalAnalytics analytics;
    analytics.logEvent("level_up", {{"level", 3LL}, {"character", std::string("ada")}, {"score", 2.5}});
    const auto lines = servicestest::readLines(analytics.eventLogPath());
    ASSERT_EQ(lines.size(), 1u);
    const auto j = nlohmann::json::parse(lines[0]);
    // The whole object is compared, so a missing or an extra parameter fails as well as a wrong
    // value.
    EXPECT_EQ(j.at("params"), (nlohmann::json{{"level", 3}, {"character", "ada"}, {"score", 2.5}}));
}

TEST(LocalAnalytics, CallbackFormGivesEmptyIdWhenTheRequestFails) {
    ServiceKnobs knobs;
    LocalAnalytics analytics;
    // The optional tells a callback that did not run from one that ran with an empty id, which is
    // the outcome expected in the second half.
    std::optional<std::string> got;
    analytics.appInstanceId([&](const std::string& id) { got = id; });
    MainThread::drain();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 32u);
    // The same object already gave out a valid id, yet the next request must fail: the knob is
    // read per request and the known id does not hide the failure.
    knobs.set("analytics_instance_id_result", "canceled");
    got.reset();
    analytics.appInstanceId([&](const std::string& id) { got = id; });
    MainThread::drain();
    EXPECT_EQ(got, std::optional<std::string>(""));
}

TEST(LocalAnalytics, CrashSwitchIsTheCrashReportersOne) {
    LocalAnalytics analytics;
    analytics.setCrashlyticsCollectionEnabled(false);
    EXPECT_FALSE(CrashReporter::collectionEnabled());
    // Switched back on because the flag belongs to the process and the crash tests below need
    // reports to be written.
    analytics.setCrashlyticsCollectionEnabled(true);
    EXPECT_TRUE(CrashReporter::collectionEnabled());
}

TEST(LocalAnalytics, AppInstanceIdArrivesLaterAndStaysWithTheInstallation) {
    ServiceKnobs knobs;
    // The temporary LocalAnalytics is gone at the end of this statement, while the answer comes at
    // the drain. The pending work therefore must not depend on the object.
    auto task = LocalAnalytics().requestAppInstanceId();
    EXPECT_FALSE(task->isDone()) << "delivered asynchronously";
    MainThread::drain();
    ASSERT_TRUE(task->isCompleted());
    const std::string id = task->result();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;

    const auto file = knobs.dir.path() / "analytics" / "app_instance_id";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file-type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "it signs the guest in: owner only";

    auto again = LocalAnalytics().requestAppInstanceId();  // a new run, same data directory
    MainThread::drain();
    EXPECT_EQ(again->result(), id);

    {
        // The capture is closed before the next request, so it sees just this one line, in which
        // the id must have been masked.
        LogCapture log;
        Log::info("token {}", id);
        EXPECT_FALSE(log.contains(id)) << "the id is a guest's credential";
    }

    // A second directory must get its own id, which shows that the id belongs to the stored file
    // and is not derived from the machine.
    servicestest::TempDir other;
    auto elsewhere = LocalAnalytics(other.path()).requestAppInstanceId();
    MainThread::drain();
    EXPECT_NE(elsewhere->result(), id);
}

TEST(LocalAnalytics, BrokenIdFileIsReplaced) {
    ServiceKnobs knobs;
    // No analytics object has run yet, so the folder is made by hand. The temporary stream below
    // closes at the end of its statement, which puts the bad content on disk before the request
    // reads it.
    std::filesystem::create_directories(knobs.dir.path() / "analytics");
    std::ofstream(knobs.dir.path() / "analytics" / "app_instance_id") << "not-an-id\n";
    auto task = LocalAnalytics().requestAppInstanceId();
    MainThread::drain();
    ASSERT_TRUE(task->isCompleted());
    EXPECT_EQ(task->result().size(), 32u);
}

TEST(LocalAnalytics, AppInstanceIdCanFailOrBeCancelled) {
    struct Case {
        const char* knob;
        TaskStatus status;
    };
    for (const Case& c : {Case{"faulted", TaskStatus::Faulted}, Case{"canceled", TaskStatus::Cancelled},
                          Case{"completed", TaskStatus::Completed}}) {
        SCOPED_TRACE(c.knob);
        // Created anew for each case, so every round starts with an empty data directory.
        ServiceKnobs knobs;
        knobs.set("analytics_instance_id_result", c.knob);
        auto task = LocalAnalytics().requestAppInstanceId();
        MainThread::drain();
        ASSERT_TRUE(task->isDone());
        EXPECT_EQ(task->status(), c.status);
        EXPECT_EQ(task->succeeded(), c.status == TaskStatus::Completed);
        if (c.status == TaskStatus::Faulted) {
            ASSERT_EQ(task->innerErrors().size(), 1u);
            // A set serviceCode marks a failure reported by the service; the I/O failure in the
            // next test must leave it unset. Callers can tell the two apart by it.
            EXPECT_TRUE(task->innerErrors()[0].serviceCode);
        }
    }
}

TEST(LocalAnalytics, UnwritableFolderFaultsWithTheIoError) {
    ServiceKnobs knobs;
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // the user's permissions are, even for root.
    std::ofstream(knobs.dir.path() / "file") << "x";
    auto task = LocalAnalytics(knobs.dir.path() / "file" / "analytics").requestAppInstanceId();
    MainThread::drain();
    ASSERT_TRUE(task->isFaulted());
    ASSERT_EQ(task->innerErrors().size(), 1u);
    EXPECT_FALSE(task->innerErrors()[0].serviceCode);
}

TEST(LocalAnalytics, DependencyCheckIsAnsweredOnTheMainThread) {
    struct Case {
        const char* knob;
        DependencyStatus expected;
    };
    // A null knob leaves the setting unset and expects Available. The all-lowercase value shows
    // that case is ignored, and an unknown word becomes UnavailableOther and not Available.
    for (const Case& c :
         {Case{nullptr, DependencyStatus::Available}, Case{"UnavailableMissing", DependencyStatus::UnavailableMissing},
          Case{"unavailableupdaterequired", DependencyStatus::UnavailableUpdateRequired},
          Case{"nonsense", DependencyStatus::UnavailableOther}}) {
        SCOPED_TRACE(c.knob ? c.knob : "default");
        ServiceKnobs knobs;
        if (c.knob) knobs.set("analytics_dependency_status", c.knob);
        std::optional<DependencyStatus> got;
        std::thread::id thread;
        // The callback writes to locals by reference, so the queue has to be drained before this
        // round's scope ends.
        LocalAnalytics().checkDependencies([&](DependencyStatus s) {
            got = s;
            thread = std::this_thread::get_id();
        });
        EXPECT_FALSE(got) << "answered later, from the main-thread queue";
        MainThread::drain();
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.expected);
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(toString(DependencyStatus::UnavailableMissing), "UnavailableMissing");
}

// The crash happens in a child process; the parent reads the report it left.
int crashChild(void (*crash)()) {
    // The child starts as a copy of this process, signal handlers and collection flag included, so
    // both must be set up before the call. The raw wait status is returned for the W* macros.
    const pid_t pid = fork();
    if (pid == 0) {
        crash();
        // _exit skips the exit handlers and stream flushing that the child inherited from the test
        // runner. Its status 0 is what tells the parent that the crash did not end the process.
        _exit(0);  // not reached
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::vector<std::filesystem::path> reports(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // With the error_code form a folder that does not exist gives an empty list and no exception.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path());
    return out;
}

TEST(CrashReporter, FatalSignalLeavesAReportAndStillEndsTheProcess) {
    struct Case {
        const char* name;
        void (*crash)();
    };
    const Case cases[] = {
        {"SIGABRT", [] { std::abort(); }},
        {"SIGSEGV", [] { std::raise(SIGSEGV); }},
        {"SIGFPE", [] { std::raise(SIGFPE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        servicestest::TempDir dir;
        ASSERT_TRUE(CrashReporter::install(dir.path() / "crashes"));
        const int status = crashChild(c.crash);
        // Uninstalled before any assertion can leave the test, so the parent does not keep
        // handlers that point at a deleted folder.
        CrashReporter::uninstall();
        // Death by signal and a non-zero exit both pass; just a normal exit with status 0 fails.
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the crash must still end the process";

        const auto found = reports(dir.path() / "crashes");
        ASSERT_EQ(found.size(), 1u);
        // rfind with position 0 can match at the start alone, so a result of 0 means the name
        // begins with "crash-".
        EXPECT_EQ(found[0].filename().string().rfind("crash-", 0), 0u);
        const std::string text = servicestest::readFile(found[0]);
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
        EXPECT_NE(text.find("time: 20"), std::string::npos) << text;
        EXPECT_NE(text.find("pid: "), std::string::npos) << text;
    }
}

TEST(CrashReporter, CollectionOffWritesNoReport) {
    servicestest::TempDir dir;
    ASSERT_TRUE(CrashReporter::install(dir.path()));
    // Set in the parent before the fork, so the child crashes with the handlers installed but
    // collection off.
    CrashReporter::setCollectionEnabled(false);
    crashChild([] { std::abort(); });
    CrashReporter::setCollectionEnabled(true);
    CrashReporter::uninstall();
    EXPECT_TRUE(reports(dir.path()).empty());
}

}  // namespace

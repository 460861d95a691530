/*
 * Simulates an ad network whose loads, failures, stock and rewards follow the service knobs. The
 * main thread reads the knobs, draws the random failures and owns the overlay, while a single
 * event thread finishes the loads and calls the listeners. The two sides meet in a few atomic
 * flags and in the locked listener list. A load sets a ready flag after its delay, and a show uses
 * that flag up, so another show needs another load. The overlay's controller runs the countdown
 * and hands clicks and closes to callbacks that the show methods set.
 */
#include "engine/services/SimulatedAdNetwork.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/core/App.h"
#include "engine/core/Layout.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/services/ServiceConfig.h"
#include "engine/services/ServiceText.h"
#include "engine/ui/widgets/Text.h"

namespace engine {

std::string ImpressionData::describe() const {
    return fmt::format("impression: {} / {} / {} revenue {}", adUnit, placement, adNetwork, revenue);
}

namespace {

// kNoFill and kLoadFailed are also results of loadProblem(), where 0 means that the load can fill,
// so neither may become 0.
constexpr int kNotInitialised = 508;
constexpr int kNoFill = 509;
constexpr int kLoadFailed = 510;
constexpr int kShowFailed = 520;

// Runs closures on one thread, each at its due time, in due order (ties in posting order).
class EventThread {
public:
    using Clock = std::chrono::steady_clock;
    EventThread() : thread_([this] { run(); }) {}
    // The flag is set under the lock so that run() cannot miss it between its test and its wait. A
    // closure already running is finished first; those still queued are dropped.
    ~EventThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void post(std::function<void()> fn, std::chrono::milliseconds delay = {}) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({Clock::now() + delay, next_++, std::move(fn)});
            // An event posted without delay 100 ms after a load of 800 ms runs before that load
            // ends. The sequence number keeps events of equal due time in the order they were
            // posted.
            std::stable_sort(queue_.begin(), queue_.end(), [](const Item& a, const Item& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
        }
        wake_.notify_all();
    }
    // Waits until everything due by now has run.
    void flush() {
        std::unique_lock lock(mutex_);
        // Taken once on entry, so a load due 800 ms from now does not hold the caller.
        const auto now = Clock::now();
        idle_.wait(lock, [&] { return stopping_ || queue_.empty() || (queue_.front().due > now && !running_); });
    }

private:
    struct Item {
        Clock::time_point due;
        unsigned long long seq;
        std::function<void()> fn;
    };
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (queue_.empty()) {
                idle_.notify_all();
                wake_.wait(lock);
                continue;
            }
            if (queue_.front().due > Clock::now()) {
                idle_.notify_all();
                // post() may end this sleep early, since its item can be due sooner than the one
                // waited for; the loop then looks at the front again.
                wake_.wait_until(lock, queue_.front().due);
                continue;
            }
            // Moved out of the queue before unlocking, because a post() made meanwhile may re-sort
            // the queue. The lock is released for the call so that the closure itself can post.
            Item item = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
            lock.unlock();
            item.fn();
            lock.lock();
            running_ = false;
        }
        idle_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Item> queue_;
    unsigned long long next_ = 0;
    bool stopping_ = false;
    bool running_ = false;
    std::thread thread_;  // last: starts once the rest is built
};

}  // namespace

struct SimulatedAdNetwork::Impl {
    // Listeners: called on the event thread under `listenerMutex` (recursive: a listener may
    // remove itself).
    std::recursive_mutex listenerMutex;
    std::vector<std::shared_ptr<AdListener>> listeners;

    // These flags are atomic because the event thread writes them at the end of a load while the
    // main thread reads and clears them.
    std::atomic<bool> initialized{false};
    std::atomic<bool> rewardAvailable{false};
    std::atomic<bool> interstitialReady{false};
    std::atomic<bool> rewardLoading{false};
    std::atomic<bool> interstitialLoading{false};

    // Main thread.
    int rewardShown = 0;
    int interstitialShown = 0;
    std::mt19937 rng{std::random_device{}()};
    bool seeded = false;
    Node* overlayNode = nullptr;
    AdOverlay* overlay = nullptr;
    std::weak_ptr<const Lifetime> overlayLife;  // the App may go first and take the overlay with it
    bool paused = false;

    // Its closures hold references to this Impl, so its thread has to be joined while the members
    // above still exist.
    EventThread events;  // last member: destroyed (joined) first

    // Queues one listener call for the event thread, so listeners never run inside the method that
    // caused the event. Events raised one after another with no delay arrive in that order.
    void raise(std::function<void(AdListener&)> call, std::chrono::milliseconds delay = {}) {
        events.post(
            [this, call = std::move(call)] {
                std::lock_guard lock(listenerMutex);
                const auto copy = listeners;
                // Walks a copy because a listener may change the list during its call. The search
                // in the live list then skips a listener that an earlier one has just removed.
                for (const auto& l : copy)
                    if (std::find(listeners.begin(), listeners.end(), l) != listeners.end()) call(*l);
            },
            delay);
    }

    bool draw(std::string_view knob) {
        // Seeding waits for the first draw, so "ads_seed" can still be set after construction;
        // later changes to it have no effect. A negative seed keeps the random start.
        if (!seeded) {
            const int seed = ServiceConfig::getInt("ads_seed", -1);
            if (seed >= 0) rng.seed(static_cast<unsigned>(seed));
            seeded = true;
        }
        const double rate = std::clamp(ServiceConfig::getNumber(knob, 0.0), 0.0, 1.0);
        // Rates of 0 and 1 are settled without using a random number, so a knob at either end does
        // not shift a seeded sequence. A rate of 0.25 fails about one draw in four.
        if (rate <= 0.0) return false;
        if (rate >= 1.0) return true;
        return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < rate;
    }

    // Why a load cannot fill now, or 0 when it can.
    int loadProblem(std::string_view stockKnob, int shown) {
        if (ServiceConfig::getBool("ads_no_fill", false)) return kNoFill;
        const int stock = ServiceConfig::getInt(stockKnob, -1);
        // A negative stock means no limit. With a stock of 2, loads can fill while 0 or 1 ads have
        // been shown, and from the second shown ad on they get kNoFill.
        if (stock >= 0 && shown >= stock) return kNoFill;
        if (draw("ads_load_failure_rate")) return kLoadFailed;
        return 0;
    }

    std::chrono::milliseconds loadDelay() {
        return std::chrono::milliseconds(std::max(0, ServiceConfig::getInt("ads_load_delay_ms", 800)));
    }

    void closeOverlay() {
        auto life = overlayLife.lock();
        // If the App has already taken the overlay down, both pointers are stale and may only be
        // cleared, not followed.
        if (life && life->alive && overlay) {
            // The callbacks refer to this Impl, so they are cut before the node is destroyed.
            overlay->onClose = overlay->onClick = overlay->onCountdownEnd = nullptr;
            overlayNode->destroy();
        }
        overlayNode = nullptr;
        overlay = nullptr;
    }

    AdOverlay* openOverlay() {
        if (!App::current()) return nullptr;
        auto tree = Layout::build("services/AdOverlay");
        if (!tree) return nullptr;
        // The members below are set only once the controller is found, so a failed open leaves
        // showing() false.
        AdOverlay* controller = tree->getComponent<AdOverlay>();
        if (!controller) {
            Log::error("services/AdOverlay: no AdOverlay component on its root");
            return nullptr;
        }
        ServiceText::localize(*tree);
        overlayNode = &SceneManager::persistentScene().addRoot(std::move(tree));
        overlay = controller;
        overlayLife = controller->lifetime();
        // An overlay opened while the application is paused must start with its countdown stopped.
        overlay->setPaused(paused);
        return overlay;
    }
};

SimulatedAdNetwork::SimulatedAdNetwork() : impl_(std::make_unique<Impl>()) {}

// Takes an open overlay off the screen, as its callbacks would otherwise outlive the Impl they
// refer to.
SimulatedAdNetwork::~SimulatedAdNetwork() { impl_->closeOverlay(); }

// Null is ignored, so deliveries need no null test. A listener added twice is called twice.
void SimulatedAdNetwork::addListener(std::shared_ptr<AdListener> listener) {
    if (!listener) return;
    std::lock_guard lock(impl_->listenerMutex);
    impl_->listeners.push_back(std::move(listener));
}

// Removes every entry of this listener. Called from another thread, it waits for a delivery in
// progress, as the lock is held during the listener calls.
void SimulatedAdNetwork::removeListener(const std::shared_ptr<AdListener>& listener) {
    std::lock_guard lock(impl_->listenerMutex);
    std::erase(impl_->listeners, listener);
}

void SimulatedAdNetwork::validateIntegration() {
    Log::info("ads: simulated network, integration ok (no adapters needed)");
}

void SimulatedAdNetwork::init(std::string_view appKey) {
    if (appKey.empty()) {
        Log::error("ads: no application key; the network stays off");
        return;
    }
    // The exchange makes a second init() do nothing. The flag must be set before the load below,
    // which returns at once while it is false.
    if (impl_->initialized.exchange(true)) return;
    Log::info("ads: simulated network started");
    loadRewardedVideo();  // like the real SDKs, reward videos load by themselves at start
}

bool SimulatedAdNetwork::initialized() const { return impl_->initialized; }

// The state is kept even with no ad on screen, for openOverlay() to pass on to the next one.
void SimulatedAdNetwork::onApplicationPause(bool paused) {
    impl_->paused = paused;
    if (showing()) impl_->overlay->setPaused(paused);
}

bool SimulatedAdNetwork::isRewardedVideoAvailable() const { return impl_->rewardAvailable; }
bool SimulatedAdNetwork::isInterstitialReady() const { return impl_->interstitialReady; }

void SimulatedAdNetwork::loadRewardedVideo() {
    Impl& m = *impl_;
    // The order of the tests matters: rewardLoading may be set only when a load really starts,
    // because the closure posted below is what clears it.
    if (!m.initialized || m.rewardAvailable || m.rewardLoading.exchange(true)) return;
    // The outcome is settled here, on the main thread, where the knobs and the random generator
    // belong. The delay only postpones the news of it, so a knob changed meanwhile counts for the
    // next load.
    const int problem = m.loadProblem("ads_reward_stock", m.rewardShown);
    m.events.post(
        [&m, problem] {
            m.rewardLoading = false;
            if (problem) {
                Log::info("ads: reward video load failed ({})", problem == kNoFill ? "no fill" : "load failed");
                return;  // availability stays false: nothing to report
            }
            // Set before the listeners are called, so one that asks isRewardedVideoAvailable() in
            // its callback gets true.
            m.rewardAvailable = true;
            std::lock_guard lock(m.listenerMutex);
            for (const auto& l : std::vector(m.listeners)) l->onRewardedVideoAvailabilityChanged(true);
        },
        m.loadDelay());
}

// Reports each failure to the listeners, even a call before init(), whereas loadRewardedVideo()
// tells them only of success.
void SimulatedAdNetwork::loadInterstitial() {
    Impl& m = *impl_;
    if (!m.initialized) {
        m.raise([](AdListener& l) { l.onInterstitialAdLoadFailed({kNotInitialised, "not initialised"}); });
        return;
    }
    // With an ad ready or a load under way the call does nothing, and no second ready event
    // follows from it.
    if (m.interstitialReady || m.interstitialLoading.exchange(true)) return;
    const int problem = m.loadProblem("ads_interstitial_stock", m.interstitialShown);
    m.events.post(
        [&m, problem] {
            m.interstitialLoading = false;
            std::lock_guard lock(m.listenerMutex);
            const auto copy = m.listeners;
            if (problem) {
                const AdError e{problem, problem == kNoFill ? "No fill" : "Load failed"};
                for (const auto& l : copy) l->onInterstitialAdLoadFailed(e);
                return;
            }
            m.interstitialReady = true;
            for (const auto& l : copy) l->onInterstitialAdReady();
        },
        m.loadDelay());
}

void SimulatedAdNetwork::showRewardedVideo(std::string_view placementName) {
    Impl& m = *impl_;
    // Failures go through raise() like other events, so the caller gets them on the event thread.
    auto fail = [&m](int code, std::string text) {
        m.raise([e = AdError{code, std::move(text)}](AdListener& l) { l.onRewardedVideoAdShowFailed(e); });
    };
    if (!m.initialized) return fail(kNotInitialised, "not initialised");
    if (showing()) return fail(kShowFailed, "an ad is already showing");
    // Tests and uses up the loaded ad in one step. The failures further down do not give it back,
    // so a new load is needed after them too.
    if (!m.rewardAvailable.exchange(false)) return fail(kNoFill, "No ads to show");
    m.raise([](AdListener& l) { l.onRewardedVideoAvailabilityChanged(false); });
    if (m.draw("ads_show_failure_rate")) return fail(kShowFailed, "Show failed");
    AdOverlay* overlay = m.openOverlay();
    if (!overlay) return fail(kShowFailed, "no screen to show the ad on");
    // Counted only once the overlay is open: a failed show costs the loaded ad but nothing from
    // the stock.
    ++m.rewardShown;

    // The reward, its order and the click address are read now and copied into the callbacks, so a
    // knob changed while the ad is up does not alter this ad.
    AdPlacement placement{std::string(placementName), ServiceConfig::getString("ads_reward_name", "coins"),
                          ServiceConfig::getInt("ads_reward_amount", 1)};
    const bool closedFirst = ServiceConfig::getString("ads_reward_order", "rewarded_first") == "closed_first";
    const std::string clickUrl = ServiceConfig::getString("ads_click_url");
    m.raise([](AdListener& l) { l.onRewardedVideoAdOpened(); });
    m.raise([](AdListener& l) { l.onRewardedVideoAdStarted(); });
    m.raise([placement](AdListener& l) {
        l.onImpressionSuccess({"rewarded_video", placement.name, "simulated", 0.01});
    });

    overlay->configure(ServiceText::tr("Reward video"),
                       static_cast<float>(ServiceConfig::getNumber("ads_reward_seconds", 5.0)), true);
    overlay->onCountdownEnd = [&m] { m.raise([](AdListener& l) { l.onRewardedVideoAdEnded(); }); };
    overlay->onClick = [&m, placement, clickUrl] {
        m.raise([placement](AdListener& l) { l.onRewardedVideoAdClicked(placement); });
        if (clickUrl.empty()) Log::info("ads: click-through");
        else Device::openUrl(clickUrl);
    };
    // Needs no test that the reward was earned, because AdClose() does not call it before the
    // countdown has ended. The overlay goes first, so showing() is already false when the
    // listeners hear of the close.
    overlay->onClose = [&m, placement, closedFirst] {
        m.closeOverlay();
        auto rewarded = [placement](AdListener& l) { l.onRewardedVideoAdRewarded(placement); };
        auto closed = [](AdListener& l) { l.onRewardedVideoAdClosed(); };
        // Both orders can be chosen so that a game can be tried with a reward that arrives after
        // the close. Any value other than "closed_first" rewards first.
        if (closedFirst) {
            m.raise(closed);
            m.raise(rewarded);
        } else {
            m.raise(rewarded);
            m.raise(closed);
        }
    };
}

// Follows the same steps as showRewardedVideo(), but gives no reward, and its overlay can be
// closed from the start, as configure() gets false.
void SimulatedAdNetwork::showInterstitial(std::string_view placementName) {
    Impl& m = *impl_;
    auto fail = [&m](int code, std::string text) {
        m.raise([e = AdError{code, std::move(text)}](AdListener& l) { l.onInterstitialAdShowFailed(e); });
    };
    if (!m.initialized) return fail(kNotInitialised, "not initialised");
    if (showing()) return fail(kShowFailed, "an ad is already showing");
    if (!m.interstitialReady.exchange(false)) return fail(kNoFill, "No ads to show");
    if (m.draw("ads_show_failure_rate")) return fail(kShowFailed, "Show failed");
    AdOverlay* overlay = m.openOverlay();
    if (!overlay) return fail(kShowFailed, "no screen to show the ad on");
    ++m.interstitialShown;

    const std::string placement(placementName);
    const std::string clickUrl = ServiceConfig::getString("ads_click_url");
    m.raise([](AdListener& l) { l.onInterstitialAdOpened(); });
    m.raise([](AdListener& l) { l.onInterstitialAdShowSucceeded(); });
    m.raise([placement](AdListener& l) { l.onImpressionSuccess({"interstitial", placement, "simulated", 0.005}); });

    overlay->configure(ServiceText::tr("Sponsored"),
                       static_cast<float>(ServiceConfig::getNumber("ads_interstitial_seconds", 3.0)), false);
    overlay->onClick = [&m, clickUrl] {
        m.raise([](AdListener& l) { l.onInterstitialAdClicked(); });
        if (clickUrl.empty()) Log::info("ads: click-through");
        else Device::openUrl(clickUrl);
    };
    overlay->onClose = [&m] {
        m.closeOverlay();
        m.raise([](AdListener& l) { l.onInterstitialAdClosed(); });
    };
}

void SimulatedAdNetwork::removeBanner() {}

bool SimulatedAdNetwork::showing() const {
    // The pointer alone is not enough, since it stays set when the App goes and takes the overlay
    // along; the lifetime tells the two cases apart.
    auto life = impl_->overlayLife.lock();
    return impl_->overlay && life && life->alive;
}

void SimulatedAdNetwork::flushEvents() { impl_->events.flush(); }

// --- the overlay ---

void AdOverlay::configure(std::string title, float seconds, bool closeOnlyAfterCountdown) {
    // A negative duration counts as 0, and the countdown then ends on the first update that is not
    // paused.
    remaining_ = std::max(0.f, seconds);
    closeOnlyAfterCountdown_ = closeOnlyAfterCountdown;
    ended_ = false;
    // No real countdown value is negative, so -1 makes showCountdown() write the label even if the
    // new ad starts at the number the last one showed.
    shownSeconds_ = -1;
    if (titleText) titleText->setText(std::move(title));
    if (closeButton) closeButton->setActive(!closeOnlyAfterCountdown_ || remaining_ <= 0.f);
    showCountdown();
}

void AdOverlay::showCountdown() {
    // Rounded up, so 4.2 seconds left reads 5 and the label disappears only when the time is fully
    // over.
    const int secs = static_cast<int>(std::ceil(remaining_));
    if (secs == shownSeconds_) return;  // the label changes once a second, not every frame
    shownSeconds_ = secs;
    if (countdownText) countdownText->setText(secs > 0 ? std::to_string(secs) : std::string());
    if (countdown) countdown->setActive(secs > 0);
}

// The delta passed in is ignored in favour of Time::unscaledDeltaTime(). While paused, nothing is
// subtracted, so the countdown resumes where it stopped.
void AdOverlay::update(float) {
    if (ended_ || paused_) return;
    remaining_ -= Time::unscaledDeltaTime();
    if (remaining_ > 0.f) {
        showCountdown();
        return;
    }
    // The last step usually overshoots, for example from 0.01 to -0.006, so the rest is put back
    // to 0. Setting ended_ makes onCountdownEnd fire once per configure().
    remaining_ = 0.f;
    ended_ = true;
    showCountdown();
    if (closeButton) closeButton->setActive(true);
    if (onCountdownEnd) onCountdownEnd();
}

void AdOverlay::AdClose() {
    if (closeOnlyAfterCountdown_ && !ended_) return;  // the button is hidden until then anyway
    // Calls a copy because the handler leads to closeOverlay(), which clears onClose. Without the
    // copy the closure would be destroyed while running, along with the placement it still needs.
    // The node is destroyed on the way, so use no member after this call.
    if (auto close = onClose) close();
}

void AdOverlay::AdClickThrough() {
    if (auto click = onClick) click();
}

}  // namespace engine

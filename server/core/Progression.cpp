/*
 * Turns experience into a level and credits lives that return with time, keeping no state beyond
 * the row passed in.
 */
#include "server/core/Progression.h"

#include <algorithm>

namespace quizserver::progression {

int levelStart(int level) { return 50 * (level - 1) * level; }

LevelInfo levelOf(int exp) {
    LevelInfo info;
    exp = std::max(exp, 0);
    while (levelStart(info.level + 1) <= exp && info.level < 1000) ++info.level;
    const int start = levelStart(info.level);
    info.nextScore = levelStart(info.level + 1);
    info.percent = (exp - start) * 100 / (info.nextScore - start);
    return info;
}

void settleLives(PlayerRow& p, Time now) {
    if (p.lives >= kMaxLives) return;
    if (now <= p.livesAnchor) return;
    const Time periods = (now - p.livesAnchor) / kLifeSeconds;
    if (periods <= 0) return;
    p.lives = static_cast<int>(std::min<Time>(kMaxLives, p.lives + periods));
    // Only whole periods move the anchor, so the started one still counts: 1 life and 3000 seconds
    // give 2 periods, 3 lives and 600 seconds towards the next.
    p.livesAnchor += periods * kLifeSeconds;
}

void takeLife(PlayerRow& p, Time now) {
    settleLives(p, now);
    if (p.lives <= 0) return;
    // Must be tested before the decrement, while full lives can still be seen.
    if (p.lives >= kMaxLives) p.livesAnchor = now;
    p.lives -= 1;
}

Time nextLifeAt(const PlayerRow& p, Time now) {
    if (p.lives >= kMaxLives) return now;
    return p.livesAnchor + kLifeSeconds;
}

}  // namespace quizserver::progression

/*
 * Draws random values from two separate sources and hashes tokens. Tokens come from OpenSSL's
 * generator, while the number helpers share one Mersenne Twister guarded by a mutex. Token text
 * and digests both leave as lower-case hex.
 */
#include "server/core/Tokens.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <mutex>
#include <random>
#include <stdexcept>

namespace quizserver {

namespace {
std::string hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 15]);
    }
    return out;
}

// The caller owns the lock, so the mutex stays held after this returns and until the caller has
// drawn its number. The engine changes with each draw and must not be used by two threads at once.
std::mt19937_64& rng(std::unique_lock<std::mutex>& lock) {
    static std::mutex m;
    static std::mt19937_64 engine{std::random_device{}()};
    lock = std::unique_lock<std::mutex>(m);
    return engine;
}
}  // namespace

std::string randomToken() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
    return hex(bytes, sizeof bytes);
}

// Hashes the characters as given: for a token from randomToken that is its 64 hex digits, not the
// 32 bytes behind them.
std::string hashToken(std::string_view token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(token.data(), token.size(), digest, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("sha256 failed");
    return hex(digest, len);
}

// lo must not exceed hi, as the distribution requires.
int randomInt(int lo, int hi) {
    std::unique_lock<std::mutex> lock;
    auto& e = rng(lock);
    return std::uniform_int_distribution<int>(lo, hi)(e);
}

double randomUnit() {
    std::unique_lock<std::mutex> lock;
    auto& e = rng(lock);
    return std::uniform_real_distribution<double>(0.0, 1.0)(e);
}

}  // namespace quizserver

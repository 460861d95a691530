/*
 * Turns the picture of a submitted proposal from data-URL text into raw bytes and a file
 * extension. decodePicture checks the frame and length of the URL, base64Decode unpacks the
 * payload, and the leading bytes then decide between PNG and JPEG, whatever type the URL names. An
 * empty payload gives nullopt; the other failures throw an ApiError.
 */
#include "server/core/Proposals.h"

// The picture decoder stands alone: it reads untrusted bytes and needs nothing of the store.

#include "server/core/ApiError.h"

namespace quizserver {

namespace {

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::optional<std::string> base64Decode(const std::string& in) {
    if (in.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // Padding counts only as the last one or two characters of the whole text. "TWE="
            // gives 19, 22, 4 and 0, so n is 0x4D6100 and, with one pad, the two bytes "Ma" come
            // out.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad > 0 || (v[k] = base64Value(c)) < 0) {
                return std::nullopt;
            }
        }
        const unsigned n = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
        out += static_cast<char>((n >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::optional<DecodedPicture> Proposals::decodePicture(const std::string& url) {
    const auto comma = url.find(',');
    // The prefix test must come first: it puts the comma at 11 or later, so comma - 7 cannot wrap
    // below zero.
    if (!startsWith(url, "data:image/") || comma == std::string::npos || url.compare(comma - 7, 7, ";base64") != 0)
        throw ApiError::badRequest("picture must be a data URL of a PNG or JPEG picture");
    const std::string payload = url.substr(comma + 1);
    if (payload.empty()) return std::nullopt;  // the bare prefix: no picture
    // Checked before decoding, to bound the work. A picture of 2097152 bytes encodes to 2796204
    // characters, which is exactly this limit.
    if (payload.size() > proposal::kPictureMaxBytes / 3 * 4 + 4) throw ApiError(413, "picture too large");
    auto bytes = base64Decode(payload);
    if (!bytes) throw ApiError::badRequest("picture is not valid base64");
    static const std::string png("\x89PNG\r\n\x1a\n", 8);
    static const std::string jpeg("\xFF\xD8\xFF", 3);
    if (startsWith(*bytes, png)) return DecodedPicture{std::move(*bytes), "png"};
    if (startsWith(*bytes, jpeg)) return DecodedPicture{std::move(*bytes), "jpg"};
    throw ApiError::badRequest("picture must be a PNG or JPEG picture");
}

}  // namespace quizserver

#pragma once

// Every key the client keeps in the device's settings store, and the defaults that are not 0 or
// the empty text. "access_token" is listed for completeness: it never goes to the settings store
// but to the protected store, through AccessToken (AccessToken.h).

namespace orvanel::PrefKeys {

inline constexpr const char* access_token = "access_token";
inline constexpr const char* player_id = "player_id";
inline constexpr const char* country_code = "country_code";
inline constexpr const char* language_code = "language_code";
inline constexpr const char* current_language_name = "CGLocalization.currentLanguageName";
inline constexpr const char* message_token = "message_token";
inline constexpr const char* sound_enabled = "sound_enabled";
inline constexpr const char* music_enabled = "music_enabled";
inline constexpr const char* remove_add_enabled = "remove_add_enabled";
inline constexpr const char* badge_indicator_animation = "badge_indicator_animation";
inline constexpr const char* home_count = "home_count";
inline constexpr const char* max_home_count = "max_home_count";
inline constexpr const char* rate_us = "rate_us";
inline constexpr const char* incorrect_count = "incorrect_count";
inline constexpr const char* close_solo_game_popup = "close_solo_game_popup";
inline constexpr const char* show_pub_for_solo_game = "show_pub_for_solo_game";
inline constexpr const char* hide_out_of_lives_reward = "hide_out_of_lives_reward";
inline constexpr const char* reward_activation_date = "reward_activation_date";
inline constexpr const char* hide_other_page_reward = "hide_other_page_reward";
inline constexpr const char* other_page_reward_activation_date = "other_page_reward_activation_date";

}  // namespace orvanel::PrefKeys

namespace orvanel::PrefDefaults {

inline constexpr int max_home_count = 4;
// What the activation-date keys read as before their first write: long past, so the offer shows.
inline constexpr const char* earliest_date = "0001-01-01T00:00:00Z";

}  // namespace orvanel::PrefDefaults

#pragma once

// JSON texts of the wire records.
//
// Writing: every field, in declaration order; a text without value goes out as "", a nested
// record without value as an object of defaults, never null nor a missing key.
// Reading: unknown keys are ignored; an absent or null key leaves the field empty; a key of the
// wrong type, an int outside 32 bits, a non-integer number where an int is expected, or bad JSON
// makes the whole read fail (nullopt), so a caller never replaces its record with half a reply.

#include "client/foundation/Records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every record the wire knows; read, write and readList exist for each.
#define ORVANEL_WIRE_RECORDS(X)      \
    X(Player)                        \
    X(Badge)                         \
    X(BadgeId)                       \
    X(Avatar)                        \
    X(LeagueInfo)                    \
    X(VersusResponse)                \
    X(CategoriesPerformanceResponse) \
    X(Country)                       \
    X(Language)                      \
    X(Category)                      \
    X(CountryLoginResponse)          \
    X(GameSession)                   \
    X(Game)                          \
    X(QuestionReview)                \
    X(Question)                      \
    X(Message)                       \
    X(Proposition)                   \
    X(GuestRequest)                  \
    X(ChangeLoginTypeRequest)        \
    X(CountryUpdateRequest)          \
    X(DeviceRequest)                 \
    X(PictureUpdateRequest)          \
    X(UpdatePlayerProfilRequest)     \
    X(FollowRequest)                 \
    X(BlockedPlayerRequest)          \
    X(ItemUsedRequest)               \
    X(PurchaseRequest)               \
    X(SpinRequest)                   \
    X(GameRequest)                   \
    X(MultiplayerRequest)            \
    X(SoloRequest)                   \
    X(GameResultRequest)             \
    X(MessageRequest)                \
    X(PropositionRequest)            \
    X(Answer)                        \
    X(Bonus)

namespace orvanel::Wire {

// Body of the requests that carry no record.
inline constexpr std::string_view noRecord = "{}";

template <class T>
std::optional<T> read(std::string_view json);

template <class T>
std::string write(const T& record);

// A bare JSON array of records.
template <class T>
std::optional<std::vector<T>> readList(std::string_view json);

#define ORVANEL_WIRE_DECLARE(R)                                 \
    extern template std::optional<R> read<R>(std::string_view); \
    extern template std::string write<R>(const R&);             \
    extern template std::optional<std::vector<R>> readList<R>(std::string_view);
ORVANEL_WIRE_RECORDS(ORVANEL_WIRE_DECLARE)
#undef ORVANEL_WIRE_DECLARE

}  // namespace orvanel::Wire

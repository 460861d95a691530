// The wire records through Wire::read, and lists of them through Wire::readList and
// JsonHelper::getJsonArray. The first byte of an input picks the record ('A' the first of
// ORVANEL_WIRE_RECORDS, 'B' the second...), the rest is the reply. A record that reads must
// write a text that reads back to the same text: what the client stores or sends again is what
// it got.

#include "fuzz/Fuzz.h"

#include "client/foundation/JsonHelper.h"
#include "client/foundation/Wire.h"

using namespace orvanel;

namespace {

template <class R>
void readRecord(std::string_view text) {
    if (const auto record = Wire::read<R>(text)) {
        const std::string written = Wire::write(*record);
        const auto again = Wire::read<R>(written);
        fuzz::require(again.has_value());
        fuzz::require(Wire::write(*again) == written);
    }
    const auto list = Wire::readList<R>(text);
    const auto array = JsonHelper::getJsonArray<R>(text);
    // Both read a bare array by the same rules.
    fuzz::require(list.has_value() == array.has_value());
    if (list) fuzz::require(list->size() == array->size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using Reader = void (*)(std::string_view);
#define FUZZ_READER(R) &readRecord<R>,
    static constexpr Reader readers[] = {ORVANEL_WIRE_RECORDS(FUZZ_READER)};
#undef FUZZ_READER
    constexpr std::size_t count = sizeof readers / sizeof readers[0];
    readers[static_cast<std::size_t>(data[0] - 'A') % count](fuzz::text(data + 1, size - 1));
    return 0;
}

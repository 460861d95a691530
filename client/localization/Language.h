#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/localization/Key.h"

namespace CGLocalization {

// One language's table: its name ("French", "English (United Kingdom)") and its keys.
class Language {
public:
    std::string m_name;
    std::vector<Key> keys;

    Language() = default;
    Language(std::string name, std::vector<Key> keys) : m_name(std::move(name)), keys(std::move(keys)) {}

    const std::string& name() const { return m_name; }

    // Linear search, first match; tables hold a few hundred keys and screens look texts up when
    // they are built.
    const Key* GetKey(std::string_view name) const;
    const Key* GetKey(int id) const;
    bool ContainsKey(std::string_view name) const { return GetKey(name) != nullptr; }
    bool ContainsKey(int id) const { return GetKey(id) != nullptr; }

    // The locale code of the language, "/" and its name: "fr_FR/French".
    std::string ToString() const;
};

}  // namespace CGLocalization

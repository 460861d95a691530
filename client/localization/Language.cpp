/*
 * Looks keys up in table order and forms the language's locale text.
 */
#include "client/localization/Language.h"

#include "client/localization/LocaleHelper.h"

namespace CGLocalization {

const Key* Language::GetKey(std::string_view name) const {
    for (const Key& key : keys)
        if (key.name == name) return &key;
    return nullptr;
}

const Key* Language::GetKey(int id) const {
    for (const Key& key : keys)
        if (key.m_id == id) return &key;
    return nullptr;
}

// A name missing from the locale table gives an empty locale, leaving "/" and the name.
std::string Language::ToString() const { return LocaleHelper::GetLocale(m_name) + "/" + m_name; }

}  // namespace CGLocalization

/*
 * Passes reads, writes and removal of the token to the secret store under one key; get() turns a
 * missing value into empty text.
 */
#include "client/foundation/AccessToken.h"

#include "client/foundation/PrefKeys.h"
#include "engine/platform/SecretStore.h"

namespace orvanel {

std::string AccessToken::get() { return engine::SecretStore::get(PrefKeys::access_token).value_or(std::string()); }

bool AccessToken::set(std::string_view token) { return engine::SecretStore::set(PrefKeys::access_token, token); }

bool AccessToken::clear() { return engine::SecretStore::erase(PrefKeys::access_token); }

}  // namespace orvanel

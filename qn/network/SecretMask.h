#pragma once
// Secrets in logged text: passwords, access keys, tokens and session ids are
// replaced by a mask wherever the client writes requests, headers or answers
// to a log.
#include <string>
#include <string_view>

namespace QN::Network
{

inline constexpr const char* SecretMask = "********";

// Whether a JSON member or header name names a secret, ignoring letter case:
// "pwd", "password", "key", "api_key", "sid", "token", "access_token",
// "X-Redmine-API-Key", … (any name that is, or ends in, a key, token, secret,
// password or session word).
bool IsSecretName(std::string_view name);

// The JSON text with the value of every secret-named member, at any depth,
// replaced by the mask; text that is not JSON is masked as a whole.
std::string MaskSecrets(std::string_view json);

} // namespace QN::Network

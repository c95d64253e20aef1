/*
 * Keeps the screen-saver password as a crypt hash in the registry next to an on/off switch.
 * SetPassword writes both values. HasPassword and Verify read only the hash, so an empty or absent
 * hash means no password. Verify rehashes the entry using the stored hash as the setting, which
 * carries the method and salt, and compares the two strings.
 */
#include "platform/password/PasswordStore.h"

#include <crypt.h>

#include <cstring>
#include <stdexcept>

#include "platform/Registry.h"

namespace dorix::password {

namespace {

const char kKey[] = "Control Panel\\desktop";
const char kHash[] = "ScreenSavePasswordHash";
const char kUse[] = "ScreenSaveUsePassword";

}  // namespace

void SetPassword(const std::string& plain) {
  // An empty password clears the hash and switches the check off.
  if (plain.empty()) {
    registry::WriteString(kKey, kHash, "");
    registry::WriteString(kKey, kUse, "0");
    return;
  }
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // "$y$" asks libxcrypt for a yescrypt setting. Count 0 and no random bytes leave the cost and
  // the salt's randomness to the library.
  if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt))
    throw std::runtime_error("Cannot make a salt");
  crypt_data data{};
  const char* hash = crypt_rn(plain.c_str(), salt, &data, sizeof data);
  // crypt_rn signals failure with a string starting with '*'; such a string is never stored.
  if (!hash || hash[0] == '*') throw std::runtime_error("Cannot hash the password");
  registry::WriteString(kKey, kHash, hash);
  registry::WriteString(kKey, kUse, "1");
}

bool HasPassword() {
  return !registry::ReadString(kKey, kHash).value_or("").empty();
}

bool Verify(const std::string& plain) {
  const std::string stored = registry::ReadString(kKey, kHash).value_or("");
  // With no stored hash every entry passes, the empty one included.
  if (stored.empty()) return true;
  crypt_data data{};
  const char* hash = crypt_rn(plain.c_str(), stored.c_str(), &data, sizeof data);
  if (!hash || hash[0] == '*') return false;
  // Same length by construction; compare every byte so timing says nothing.
  const size_t n = std::strlen(hash);
  if (n != stored.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(hash[i] ^ stored[i]);
  return diff == 0;
}

}  // namespace dorix::password

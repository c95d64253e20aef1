#pragma once

// Reading and writing one option of the settings record by its settings key, so the
// option bindings need no field list of their own. Booleans read as 0/1, colours as
// their 32-bit pattern, the caption position as 0..5.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Settings.h"

namespace dorix::builder {

// Unknown keys and keys of another kind throw std::invalid_argument.
int32_t ReadSettingNumber(const TSaverSetting& setting, std::string_view key);
void WriteSettingNumber(TSaverSetting& setting, std::string_view key, int32_t value);
std::string ReadSettingText(const TSaverSetting& setting, std::string_view key);
void WriteSettingText(TSaverSetting& setting, std::string_view key, const std::string& value);

}  // namespace dorix::builder

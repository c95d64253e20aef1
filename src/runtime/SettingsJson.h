#pragma once

#include <string>

#include "runtime/Settings.h"

namespace dorix {

// The loaded record as one JSON object: the media lists as arrays of resolved paths,
// the enabled effects as a sorted array, every option of the settings table by its
// member's name, then MissingPictures and MissingMusic.
std::string SettingsToJson(const SaverContext& ctx);

std::string JsonQuote(const std::string& text);

}  // namespace dorix

#pragma once

namespace dorix {

// Who makes the builder: shown in every saver's settings dialog and in the about box.
inline constexpr char kProductTitle[] = "Mavro Screen Saver Builder";
inline constexpr char kMakerWebsite[] = "www.mavro-saver.example";
inline constexpr char kMakerEmail[] = "saver@mavro-saver.example";

}  // namespace dorix

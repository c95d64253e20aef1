#pragma once

#include <string>

namespace dorix::platform {

// The file in folder whose name equals name ignoring case (the exact name wins);
// empty when there is none. folder may or may not end in '/'.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);

// A shared object loaded at run time, unloaded when the Module goes away.
class Module {
 public:
  Module() = default;
  // Loads path as given; a bare name goes through the system's library search.
  explicit Module(const std::string& path);
  ~Module();
  Module(Module&& other) noexcept;
  Module& operator=(Module&& other) noexcept;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  bool IsLoaded() const { return handle_ != nullptr; }
  void* Symbol(const char* name) const;
  // Keep the object mapped for the rest of the process.
  void Leak() { handle_ = nullptr; }
  const std::string& Error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace dorix::platform

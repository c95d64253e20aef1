// A stand-in mpegdll.dll that records its calls and answers as the test sets it up,
// to check how the player drives a library. Built once more without "Seek".
#include <stdint.h>

#include <atomic>
#include <map>
#include <string>

// C names with default visibility, so a loader finds each function by its plain name.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Names in call order, each followed by a space: init then Open gives "init Open ".
std::string calls;
std::map<std::string, int32_t> errors;  // the code LastError reports after a call
// Return value per call name; a name without one returns 0.
std::map<std::string, int32_t> answers;
int32_t lastError = 0;
uint8_t* endOfStream = nullptr;

// Records the call, sets the code LastError will report (0 when none is set) and returns the set
// answer.
int32_t Call(const char* name) {
  calls += name;
  calls += ' ';
  const auto e = errors.find(name);
  lastError = e == errors.end() ? 0 : e->second;
  const auto a = answers.find(name);
  return a == answers.end() ? 0 : a->second;
}

}  // namespace

// endOfStream is kept, so a flag from an earlier Play is still the one FakeEndOfStream sets.
FAKE_EXPORT void FakeReset() {
  calls.clear();
  errors.clear();
  answers.clear();
  lastError = 0;
}
FAKE_EXPORT const char* FakeCalls() {
  return calls.c_str();
}
FAKE_EXPORT void FakeError(const char* call, int32_t code) {
  errors[call] = code;
}
FAKE_EXPORT void FakeAnswer(const char* call, int32_t value) {
  answers[call] = value;
}
// Sets to 1 the end-of-stream byte Play was given; Play must have been called first.
FAKE_EXPORT void FakeEndOfStream() {
  std::atomic_ref<uint8_t>(*endOfStream).store(1);
}

FAKE_EXPORT int32_t init(void) {
  // Returns 1 unless an answer for init was set, and records the call either way.
  return answers.count("init") ? Call("init") : (Call("init"), 1);
}
FAKE_EXPORT void deinit(void) {
  Call("deinit");
}
FAKE_EXPORT void Open(const char*, int32_t stream, void*, void*, void*, void*, void*, void*, void*) {
  // A nonzero stream is recorded as OpenStream.
  Call(stream ? "OpenStream" : "Open");
}
FAKE_EXPORT void Pause(int32_t resume) {
  // A nonzero resume is recorded as Continue.
  Call(resume ? "Continue" : "Pause");
}
FAKE_EXPORT void Restart(void) {
  Call("Restart");
}
FAKE_EXPORT void Stop(void) {
  Call("Stop");
}
FAKE_EXPORT void Close(void) {
  Call("Close");
}
FAKE_EXPORT void SetPriority(int32_t) {
  Call("SetPriority");
}
FAKE_EXPORT void SetOutputDevice(int32_t, const char*) {
  Call("SetOutputDevice");
}
FAKE_EXPORT int32_t Play(int32_t, int32_t, uint8_t* eos) {
  endOfStream = eos;
  return Call("Play");
}
FAKE_EXPORT int32_t GetPlayerMode(void) {
  return Call("GetPlayerMode");
}
FAKE_EXPORT int32_t GetCurrentPos(void) {
  return Call("GetCurrentPos");
}
FAKE_EXPORT int32_t GetLength(void) {
  return Call("GetLength");
}
// Not routed through Call, so it is neither recorded nor changes the code.
FAKE_EXPORT int32_t LastError(void) {
  return lastError;
}
FAKE_EXPORT int32_t GetFrequency(void) {
  return Call("GetFrequency");
}
FAKE_EXPORT int32_t GetBitrate(void) {
  return Call("GetBitrate");
}
FAKE_EXPORT int32_t GetLayer(void) {
  return Call("GetLayer");
}
FAKE_EXPORT void ResetPlayerMode(void) {
  Call("ResetPlayerMode");
}
#ifndef FAKE_WITHOUT_SEEK
FAKE_EXPORT void Seek(int32_t) {
  Call("Seek");
}
#endif

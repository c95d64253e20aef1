/*
 * Runs the export subcommand from start to finish. Parse turns the arguments into an ExportJob;
 * the command then makes sure a Qt GUI application exists and points SIGINT and SIGTERM at a
 * handler that only raises gInterrupted. ExportVideo gets that flag and a ProgressBar that redraws
 * one line on standard error. After the export the old handlers come back, warnings are printed,
 * and the result's status decides the exit code.
 */
#include "export/ExportCommand.h"

#include <unistd.h>

#include <QGuiApplication>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/QtShowMedia.h"
#include "media/GuiApplication.h"

namespace dorix {

namespace {

// The handler sets this flag and the export reads it through a reference; it is cleared before
// each run.
std::atomic<bool> gInterrupted{false};

// Does nothing but set the flag, so the export notices the interruption and stops in its own time.
extern "C" void OnInterrupt(int) {
  gInterrupted.store(true);
}

// The whole text must be consumed: "12x", " 12" and "+12" all fail, because from_chars accepts no
// sign or spaces and no leftover characters.
template <typename T>
std::optional<T> Number(const std::string& text, T lo, T hi) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !(v >= lo) || !(v <= hi)) return std::nullopt;
  return v;
}

// stod throws on text that is not a number or is out of range, and those throws become nothing
// here. "nan" fails !(v > 0), and "inf" fails the one-day cap.
std::optional<double> Seconds(const std::string& text) {
  try {
    size_t used = 0;
    const double v = std::stod(text, &used);
    if (used != text.size() || !(v > 0) || v > 24 * 3600) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

int Usage(const std::string& error) {
  // The + 2 skips the two leading spaces of the usage text, so this line reads "usage: dorixtool
  // export PROJECT ...".
  std::fprintf(stderr, "dorixtool export: %s\nusage: dorixtool %s", error.c_str(), ExportCommandUsage() + 2);
  return 2;
}

// Any argument starting with "--" takes the next argument as its value; anything else is a file,
// in order. Options may come anywhere, and a repeated option other than the length keeps its last
// value.
std::optional<ExportJob> Parse(const std::vector<std::string>& args, std::string& error) {
  ExportJob job;
  std::vector<std::string> files;
  bool lengthGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-' || a[1] != '-') {
      files.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    const std::string& v = args[++i];
    bool ok = true;
    if (a == "--size") {
      // "1280x720" splits at the first 'x'; both sides must be 16..8192 and even, so "1281x720"
      // fails.
      const size_t x = v.find('x');
      const auto w = x == std::string::npos ? std::nullopt : Number<int>(v.substr(0, x), 16, 8192);
      const auto h = x == std::string::npos ? std::nullopt : Number<int>(v.substr(x + 1), 16, 8192);
      ok = w && h && *w % 2 == 0 && *h % 2 == 0;
      if (ok) job.width = *w, job.height = *h;
    } else if (a == "--fps") {
      const auto n = Number<int>(v, 1, 120);
      ok = n.has_value();
      if (ok) job.fps = *n;
    } else if (a == "--slides" || a == "--seconds") {
      // A second length option is refused even when it is the same kind as the first.
      if (lengthGiven) {
        error = "give --slides or --seconds, not both";
        return std::nullopt;
      }
      lengthGiven = true;
      if (a == "--slides") {
        const auto n = Number<int>(v, 1, 1000000);
        ok = n.has_value();
        if (ok) job.length = {ExportLength::Slides, static_cast<double>(*n)};
      } else {
        const auto s = Seconds(v);
        ok = s.has_value();
        if (ok) job.length = {ExportLength::Seconds, *s};
      }
    } else if (a == "--seed") {
      const auto n = Number<uint64_t>(v, 0, UINT64_MAX);
      ok = n.has_value();
      if (ok) job.seed = *n;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value for " + a + ": " + v;
      return std::nullopt;
    }
  }
  // Exactly two files: the first is the project and the second is the output.
  if (files.size() != 2) {
    error = "needs the files PROJECT and OUT";
    return std::nullopt;
  }
  job.project = files[0];
  job.output = files[1];
  return job;
}

// Rounds to whole seconds, and minutes are not capped at 59: 3725.4 gives "62:05".
std::string Clock(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

// One line on standard error, redrawn in place: bar, frames, percent, time left.
class ProgressBar {
 public:
  void operator()(const ExportProgress& p) {
    const auto now = std::chrono::steady_clock::now();
    const bool last = p.framesDone == p.framesTotal;
    // Draws at most every 200 ms, but the last frame always draws, so the bar ends at 100%.
    if (!last && now - shown_ < std::chrono::milliseconds(200)) return;
    shown_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // With no frames in total the bar shows full instead of dividing by zero.
    const double share = p.framesTotal > 0 ? static_cast<double>(p.framesDone) / p.framesTotal : 1.0;
    const int filled = static_cast<int>(share * kWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    // Assumes the rate so far holds: 10 s for 100 of 400 frames gives 10 * 300 / 100 = 30 s, shown
    // as "0:30".
    const std::string left =
        p.framesDone > 0 ? Clock(elapsed * (p.framesTotal - p.framesDone) / p.framesDone) : "?";
    std::fprintf(stderr, "\r[%s] %lld/%lld frames %3d%%  %s left ", bar.c_str(),
                 static_cast<long long>(p.framesDone), static_cast<long long>(p.framesTotal),
                 static_cast<int>(share * 100), left.c_str());
    // The newline is written only after the last frame; until then \r redraws the same line.
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  static constexpr int kWidth = 30;
  // Set when the bar is built, just before ExportVideo, so elapsed time covers the export itself.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  // The epoch value lets the very first call draw.
  std::chrono::steady_clock::time_point shown_{};
};

}  // namespace

const char* ExportCommandUsage() {
  return "  export PROJECT OUT [--size WxH] [--fps N] [--slides N | --seconds S] [--seed K]\n"
         "               play the settings file or .dor project PROJECT as the saver would,\n"
         "               with K (1 by default) in place of the clock, into the video OUT\n"
         "               (.mp4, .mkv or .webm); 1920x1080 at 30 frames a second showing\n"
         "               every picture once unless told otherwise\n";
}

int RunExportCommand(int argc, char** argv) {
  std::string error;
  const std::optional<ExportJob> job = Parse({argv, argv + argc}, error);
  if (!job) return Usage(error);

  // Captions and metafiles are drawn with Qt's painter.
  const std::unique_ptr<QGuiApplication> app = EnsureGuiApplication();

  // Cleared so that an interruption from an earlier run in this process does not cancel this one.
  gInterrupted.store(false);
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  struct sigaction oldInt, oldTerm;
  // The previous handlers are saved here so they can be put back once the export returns.
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);

  ProgressBar bar;
  // std::ref hands the export this very bar, so its timing state carries over from call to call.
  const ExportResult result = ExportVideo(*job, std::ref(bar), gInterrupted);

  // Restored only after ExportVideo returns; until then a second Ctrl-C just raises the flag
  // again.
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);

  // Warnings are printed whatever the outcome, before the status line.
  for (const std::string& warning : result.warnings)
    std::fprintf(stderr, "dorixtool export: %s\n", warning.c_str());
  switch (result.status) {
    case ExportResult::Done:
      std::fprintf(stderr, "dorixtool export: wrote %s: %d slides, %lld frames\n", job->output.c_str(),
                   result.slides, static_cast<long long>(result.videoFrames));
      return 0;
    case ExportResult::Cancelled:
      std::fprintf(stderr, "\ndorixtool export: interrupted; %s not written\n", job->output.c_str());
      // 130 is what shells report for a command ended by SIGINT; SIGTERM gives the same code here.
      return 130;
    case ExportResult::Failed:
      // Falls through to print the error and return 1.
      break;
  }
  std::fprintf(stderr, "dorixtool export: %s\n", result.error.c_str());
  return 1;
}

}  // namespace dorix

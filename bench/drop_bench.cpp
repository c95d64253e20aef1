/*
 * Times the two steps of dropping pictures from a file manager. UriListSource offers a fixed URI
 * list as MIME data, and FileManagerUriList builds that list. BM_FileManagerDrag drives a
 * DragDropTarget through one enter, 100 overs and one drop, and counts the delivered names through
 * OnDropFiles. BM_DropPictureFiles passes plain names through DropPictureFiles into a list backed
 * by a vector.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drop/DropHandlers.h"
#include "drop/DropTarget.h"
#include "drop/MimeDropData.h"

namespace {

class UriListSource : public dorix::MimeSource {
 public:
  explicit UriListSource(std::string uriList) : uriList_(std::move(uriList)) {}
  std::vector<std::string> Formats() const override { return {"text/uri-list", "text/plain"}; }
  std::optional<std::string> Data(const std::string& mimeType) const override {
    if (mimeType == "text/uri-list") return uriList_;
    // Any type other than text/uri-list gets the same three-dot text, so only the URI list carries
    // file names.
    return std::string("...");
  }

 private:
  std::string uriList_;
};

std::string FileManagerUriList(int files) {
  std::string list;
  for (int i = 0; i < files; ++i)
    list += "file:///home/user/My%20Pictures/holiday%20" + std::to_string(i) + ".jpg\r\n";
  return list;
}

}  // namespace

// One drag of many files from the file manager: the enter, 100 mouse moves over the
// list, and the drop that hands every name on.
static void BM_FileManagerDrag(benchmark::State& state) {
  const std::string uriList = FileManagerUriList(static_cast<int>(state.range(0)));
  dorix::DropEvents events;
  size_t names = 0;
  // Adds up the names from every drop in every iteration. DoNotOptimize at the end keeps this work
  // from being removed.
  events.OnDropFiles = [&](dorix::DragDropTarget*, const std::vector<std::string>& n) { names += n.size(); };
  dorix::DragDropTarget target(events);
  for (auto _ : state) {
    // Each drag gets a new data object, so no iteration reuses the state of the one before.
    auto data = std::make_shared<dorix::MimeDataObject>(std::make_unique<UriListSource>(uriList));
    dorix::DropEffect effect = dorix::deCopy | dorix::deMove;
    target.DragEnter(data);
    for (int move = 0; move < 100; ++move) target.DragOver(effect);
    target.Drop();
  }
  benchmark::DoNotOptimize(names);
}
BENCHMARK(BM_FileManagerDrag)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The picture list's rules over many names (the list itself is a plain vector here).
static void BM_DropPictureFiles(benchmark::State& state) {
  class VectorList : public dorix::DroppableList {
   public:
    bool ContainsIgnoringCase(const std::string& path) const override {
      // This is a linear scan with exact comparison, so each check costs more as more entries are
      // appended during a drop.
      return std::find(Entries.begin(), Entries.end(), path) != Entries.end();
    }
    void AppendChecked(const std::string& path) override { Entries.push_back(path); }
    void SelectLast() override {}
    void MarkChanged() override {}
    std::vector<std::string> Entries;
  };
  std::vector<std::string> names;
  for (int i = 0; i < state.range(0); ++i)
    names.push_back("/p/" + std::to_string(i) + (i % 2 ? ".JPG" : ".png"));
  for (auto _ : state) {
    VectorList list;
    dorix::DropPictureFiles(list, names);
    benchmark::DoNotOptimize(list.Entries.size());
  }
}
BENCHMARK(BM_DropPictureFiles)->Arg(1000)->Unit(benchmark::kMicrosecond);

/*
 * Holds the builder's editable project: picture and music lists, option values, effect tree and
 * saver name. It moves this state between the settings context's record and its ini file. Editing
 * commands record in marks_ which part changed, and StoreToSettings writes back only the marked
 * lists and tree. The snapshots saved_ and kept_ let ChangedSinceSaved and ChangedSinceKept
 * compare the present state by value. List commands return a Thumbnail telling the caller whether
 * to show, keep or clear the preview.
 */
#include "builder/project/ProjectModel.h"

#include <memory>

#include "base/FileName.h"
#include "drop/DropHandlers.h"
#include "runtime/ProjectSections.h"

namespace dorix::builder {

namespace {

// Must match the speed row's Control in the bindings table, or SetNumber and Number throw.
constexpr std::string_view kSpeedBar = "SpeedScrollBar";

// One of the model's lists as the drop rules see it.
class ListDrop : public DroppableList {
 public:
  ListDrop(MediaList& list, ChangeMarks& marks, Changed part, std::vector<std::string>& refused)
      : list_(list), marks_(marks), part_(part), refused_(refused) {
    // Clearing here means refused_ lists only the paths rejected by this one drop.
    refused_.clear();
  }
  bool ContainsIgnoringCase(const std::string& path) const override { return list_.Contains(path); }
  void AppendChecked(const std::string& path) override {
    // Paths that CanStoreMediaPath rejects are collected for the caller instead of being added.
    if (CanStoreMediaPath(path))
      list_.Append(path);
    else
      refused_.push_back(path);
  }
  void SelectLast() override { list_.SelectLast(); }
  void MarkChanged() override { marks_.Mark(part_); }

 private:
  MediaList& list_;
  ChangeMarks& marks_;
  Changed part_;
  std::vector<std::string>& refused_;
};

// Entries whose file is not found stay out of the list (and in the file while the
// list is unchanged).
void FillList(MediaList& list, const std::vector<StoredMediaEntry>& entries) {
  list.Clear();
  for (const StoredMediaEntry& e : entries)
    if (e.Found()) list.Append(e.path, e.checked);
  // On an empty list this leaves no selection, because Select turns 0 into -1.
  list.Select(0);
}

void WriteList(IniFile& ini, MediaSection section, const MediaList& list) {
  std::vector<dorix::MediaEntry> entries;
  entries.reserve(list.Entries().size());
  // Converts to the runtime's MediaEntry type that WriteMediaSection takes.
  for (const MediaEntry& e : list.Entries()) entries.push_back({e.Path, e.Checked});
  WriteMediaSection(ini, section, entries);
}

}  // namespace

std::string CountLabelText(int count) {
  return "Images Count: " + std::to_string(count);
}

ProjectModel::ProjectModel(SaverContext& ctx) : ctx_(ctx) {
  // Creates an IniFile on the working settings file when the context has none; the other members
  // dereference ctx_.Ini.
  if (!ctx_.Ini) ctx_.Ini = std::make_unique<IniFile>(ctx_.Location.SettingsFileName);
}

Thumbnail ProjectModel::LoadFromSettings() {
  FillList(images_, ReadMediaSection(ctx_, MediaSection::Pictures));
  FillList(music_, ReadMediaSection(ctx_, MediaSection::Music));
  options_.LoadFrom(ctx_.Setting);
  // A build section without the key gives an empty saver name.
  saverName_ = ctx_.Ini->ReadString(kBuildSection, kSaverNameKey, "");
  // An empty project must not keep showing a picture of the previous one.
  return images_.Empty() ? Thumbnail::Empty : Thumbnail::Show;
}

void ProjectModel::StoreToSettings(WriteLists mode) {
  IniFile& ini = *ctx_.Ini;
  // Compares the ini file, not the record, with the current name.
  const bool nameChanged = ini.ReadString(kBuildSection, kSaverNameKey, "") != saverName_;
  // The ini file is written only with WriteLists::Yes and only if a part is marked or the name
  // differs. The record below is updated either way.
  if (mode == WriteLists::Yes && (marks_.Any() || nameChanged)) {
    IniFile::Batch batch(ini);
    if (marks_.Has(Changed::Images)) WriteList(ini, MediaSection::Pictures, images_);
    if (marks_.Has(Changed::Music)) WriteList(ini, MediaSection::Music, music_);
    if (marks_.Has(Changed::Tree)) WriteDisabledTransitions(ini, tree_.UncheckedNumbers());
    if (nameChanged) {
      if (saverName_.empty()) {
        // An empty name removes the whole build section rather than writing an empty key.
        ini.EraseSection(kBuildSection);
      } else {
        ini.WriteString(kBuildSection, kSaverNameKey, saverName_);
      }
    }
    batch.Commit();
  }
  SaverSetting& s = ctx_.Setting;
  // Only checked paths reach the record. An unmarked list leaves the record's list as it was.
  if (marks_.Has(Changed::Images)) s.PictureList = images_.CheckedPaths();
  if (marks_.Has(Changed::Music)) s.MusicList = music_.CheckedPaths();
  if (marks_.Has(Changed::Tree)) s.EnabledTransitions = tree_.CheckedSet();
  options_.StoreTo(s);
}

void ProjectModel::PrepareEffectTree() {
  // The catalogue is built once, from the program's folder, and reused by later calls.
  if (!catalogue_) catalogue_.emplace(EffectCatalogue::BesideProgram(ctx_.Location.ExeDir));
  PrepareEffectTree(*catalogue_);
}

void ProjectModel::PrepareEffectTree(const EffectCatalogue& catalogue) {
  tree_.Load(catalogue, ctx_.Setting.EnabledTransitions);
  // The boxes as loaded are what the files hold.
  for (State* kept : {&saved_, &kept_})
    if (!kept->uncheckedEffects) kept->uncheckedEffects = tree_.UncheckedNumbers();
}

void ProjectModel::ForgetChanges() {
  marks_.Clear();
  tree_.ResetTag();
}

ProjectModel::State ProjectModel::Now() const {
  State now{images_.Entries(), music_.Entries(), std::nullopt, options_, saverName_};
  // The effect boxes are part of the snapshot only while the tree's Tag is 1.
  if (tree_.Tag() == 1) now.uncheckedEffects = tree_.UncheckedNumbers();
  return now;
}

bool ProjectModel::Differs(const State& kept) const {
  if (images_.Entries() != kept.images || music_.Entries() != kept.music || !(options_ == kept.options) ||
      saverName_ != kept.saverName)
    return true;
  return tree_.Tag() == 1 && kept.uncheckedEffects && tree_.UncheckedNumbers() != *kept.uncheckedEffects;
}

void ProjectModel::NoteKept(KeptIn where) {
  // ProjectFile updates only kept_, WorkingFile only saved_, and any other value both.
  if (where != KeptIn::ProjectFile) saved_ = Now();
  if (where != KeptIn::WorkingFile) kept_ = Now();
}

bool ProjectModel::ChangedSinceSaved() const {
  return Differs(saved_);
}

bool ProjectModel::ChangedSinceKept() const {
  return Differs(kept_);
}

bool ProjectModel::Marking(Changed part, bool changed) {
  if (changed) marks_.Mark(part);
  // Marks the part only when the operation reports a change, and passes that result on.
  return changed;
}

bool ProjectModel::AddTo(MediaList& list, Changed part, Duplicates duplicates,
                         const std::vector<std::string>& chosen, std::string& folder) {
  refused_.clear();
  // An empty choice changes nothing but clears refused_.
  if (chosen.empty()) return false;
  for (const std::string& path : chosen) {
    if (!CanStoreMediaPath(path))
      refused_.push_back(path);
    else if (duplicates == Duplicates::Keep || !list.Contains(path))
      list.Append(path);
  }
  // The folder comes from the first chosen path, and the list is marked even when every path was
  // refused or skipped.
  folder = FolderPart(chosen.front());
  list.SelectLast();
  marks_.Mark(part);
  return true;
}

Thumbnail ProjectModel::AddPictures(const std::vector<std::string>& chosen) {
  if (!AddTo(images_, Changed::Images, Duplicates::Skip, chosen, ctx_.Setting.PicturePath))
    return Thumbnail::Keep;
  return images_.HasSelection() ? Thumbnail::Show : Thumbnail::Keep;
}

Thumbnail ProjectModel::RemovePicture() {
  if (!Marking(Changed::Images, images_.RemoveSelected())) return Thumbnail::Keep;
  return images_.Empty() ? Thumbnail::Empty : Thumbnail::Show;
}

Thumbnail ProjectModel::ClearPictures() {
  images_.Clear();
  marks_.Mark(Changed::Images);
  return Thumbnail::Empty;
}

bool ProjectModel::MovePictureUp() {
  return Marking(Changed::Images, images_.MoveSelectedUp());
}

bool ProjectModel::MovePictureDown() {
  return Marking(Changed::Images, images_.MoveSelectedDown());
}

void ProjectModel::SetPictureChecked(int index, bool checked) {
  Marking(Changed::Images, images_.SetChecked(index, checked));
}

Thumbnail ProjectModel::SelectPicture(int index) {
  images_.Select(index);
  return images_.HasSelection() ? Thumbnail::Show : Thumbnail::Keep;
}

Thumbnail ProjectModel::DropPictures(const std::vector<std::string>& names) {
  ListDrop list(images_, marks_, Changed::Images, refused_);
  DropPictureFiles(list, names);
  // An empty drop keeps the thumbnail even while a picture is selected.
  return images_.HasSelection() && !names.empty() ? Thumbnail::Show : Thumbnail::Keep;
}

bool ProjectModel::AddMusic(const std::vector<std::string>& chosen) {
  return AddTo(music_, Changed::Music, Duplicates::Keep, chosen, ctx_.Setting.MusicPath);
}

bool ProjectModel::RemoveMusic() {
  return Marking(Changed::Music, music_.RemoveSelected());
}

void ProjectModel::ClearMusic() {
  music_.Clear();
  marks_.Mark(Changed::Music);
}

bool ProjectModel::MoveMusicUp() {
  return Marking(Changed::Music, music_.MoveSelectedUp());
}

bool ProjectModel::MoveMusicDown() {
  return Marking(Changed::Music, music_.MoveSelectedDown());
}

void ProjectModel::SetMusicChecked(int index, bool checked) {
  Marking(Changed::Music, music_.SetChecked(index, checked));
}

void ProjectModel::SelectMusic(int index) {
  music_.Select(index);
}

void ProjectModel::DropMusic(const std::vector<std::string>& names) {
  ListDrop list(music_, marks_, Changed::Music, refused_);
  DropMusicFiles(list, names);
}

bool ProjectModel::SetEffectChecked(EffectNode node, bool checked) {
  return Marking(Changed::Tree, tree_.SetChecked(node, checked));
}

void ProjectModel::SetAllEffects(bool checked) {
  tree_.SetAll(checked);
  marks_.Mark(Changed::Tree);
}

int ProjectModel::PreviewEffectNumber(EffectNode node) const {
  return tree_.Number(tree_.PreviewNode(node));
}

void ProjectModel::SetSpeedPosition(int position) {
  options_.SetNumber(kSpeedBar, position);
  // The record takes the clamped position. For example, position 7 is clamped to 4, giving
  // EffectSpeed 1.
  ctx_.Setting.EffectSpeed = 5 - options_.Number(kSpeedBar);
}

}  // namespace dorix::builder

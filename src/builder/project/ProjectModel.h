#pragma once

// The project the builder edits, free of any window: the picture and music lists, the
// effect tree, the option controls' values and the three change marks, with every
// editing operation and its selection rules, and the two transfers between them and the
// settings (the record in memory and the working settings file).
//
// The window holds one ProjectModel, shows what it holds and calls its operations; the
// operations say what the window must do with the thumbnail afterwards.

#include <optional>
#include <string>
#include <vector>

#include "builder/project/ChangeMarks.h"
#include "builder/project/EffectCatalogue.h"
#include "builder/project/EffectTree.h"
#include "builder/project/MediaList.h"
#include "builder/project/OptionBindings.h"
#include "runtime/Settings.h"

namespace dorix::builder {

// Whether StoreToSettings rewrites the changed list sections of the settings file.
enum class WriteLists { No, Yes };

// What the window does with the thumbnail after an operation.
enum class Thumbnail {
  Keep,  // leave it as it is
  Show,  // show the selected picture (LoadPictureToBitmap; a failure is shown and the
         // operation's outcome stands)
  Empty  // nothing left to show: clear it
};

// "Images Count: N".
std::string CountLabelText(int count);

// Where the project's state was last kept: the working settings file (a save, the
// window's close), a project file (Save As), or both (the window opened on the working
// file, a project file loaded over it).
enum class KeptIn { WorkingFile, ProjectFile, Both };

// The name of the saver the Build page makes of the project, kept with the project
// ("Build" / "Name"; a built saver's settings never carry it).
inline constexpr char kBuildSection[] = "Build";
inline constexpr char kSaverNameKey[] = "Name";

class ProjectModel {
 public:
  // ctx: the settings record, its location and its open settings file, which the
  // model reads and writes; it must outlive the model. Marks clear, tree Tag 0.
  explicit ProjectModel(SaverContext& ctx);

  SaverContext& Context() { return ctx_; }
  const MediaList& Images() const { return images_; }
  const MediaList& Music() const { return music_; }
  const EffectTree& Tree() const { return tree_; }
  const ChangeMarks& Marks() const { return marks_; }
  OptionValues& Options() { return options_; }
  const OptionValues& Options() const { return options_; }

  std::string CountLabel() const { return CountLabelText(images_.Count()); }

  // Fills the lists from "Pictures" and "Music" of the settings file (in file order,
  // entries resolved by FindMediaFile, unresolved ones left out of the lists), selects
  // the first of each, and sets the option values from the record. The tree is left
  // alone. Show when a first picture was selected.
  Thumbnail LoadFromSettings();
  // Copies the options (and the marked lists and tree) into the record; with
  // WriteLists::Yes also rewrites the sections of the marked lists and tree in the
  // settings file, all in one replacement of the file. An unmarked section stays as it
  // was read, entries that were not found included. Throws IniWriteError.
  void StoreToSettings(WriteLists mode);

  // The Effects page is shown: opens the catalogue beside the program on first call and
  // loads the tree from it and EnabledTransitions when its Tag is 0.
  void PrepareEffectTree();
  // Same with a catalogue of the caller's (tests).
  void PrepareEffectTree(const EffectCatalogue& catalogue);
  // After a project is loaded: marks cleared, Tag 0 (the tree loads again next time).
  void ForgetChanges();

  // The Build page's name for the saver; LoadFromSettings reads it, StoreToSettings(Yes)
  // writes it.
  const std::string& SaverName() const { return saverName_; }
  void SetSaverName(std::string name) { saverName_ = std::move(name); }

  // Unsaved work. What the project holds now (lists, effect boxes once the tree is
  // loaded, options, the saver's name) is noted as kept; the two questions compare with
  // that. The window reads its option controls back before either.
  void NoteKept(KeptIn where);
  // Changes the working settings file does not hold ("Undo and Exit" throws them away).
  bool ChangedSinceSaved() const;
  // Changes no project file holds, nor the working file as the window found it
  // (loading another project replaces them).
  bool ChangedSinceKept() const;

  // Pictures.
  // The dialog's chosen files in its order (empty: the user cancelled). New paths are
  // appended checked, duplicates (ignoring case) skipped; PicturePath := the first
  // file's folder; the last entry is selected; marks the images.
  Thumbnail AddPictures(const std::vector<std::string>& chosen);
  Thumbnail RemovePicture();
  Thumbnail ClearPictures();
  bool MovePictureUp();
  bool MovePictureDown();
  void SetPictureChecked(int index, bool checked);
  // A click on an entry: Show when index is a valid entry.
  Thumbnail SelectPicture(int index);
  // Files dropped on the image list, full paths in drop order, by the drop rules of
  // drop/DropHandlers.h (picture kinds not yet in the list; after
  // each name the last entry selected and the images marked).
  Thumbnail DropPictures(const std::vector<std::string>& names);

  // Paths the last add or drop left out because a settings file cannot hold them as
  // keys (CanStoreMediaPath: '=' or a line break in them, blanks at either end, a
  // leading ';' or '['); the window tells the user.
  const std::vector<std::string>& Refused() const { return refused_; }

  // Music. The window stops playback before Remove and Clear.
  // Every chosen file is appended (duplicates too); MusicPath := the first file's
  // folder; the last entry is selected; marks the music. False when cancelled.
  bool AddMusic(const std::vector<std::string>& chosen);
  bool RemoveMusic();
  void ClearMusic();
  // Moving marks the music list, so a new order reaches the file at the next save.
  bool MoveMusicUp();
  bool MoveMusicDown();
  void SetMusicChecked(int index, bool checked);
  void SelectMusic(int index);
  // .mp3 .wav .mid not yet in the list, by the same rules.
  void DropMusic(const std::vector<std::string>& names);

  // Effects.
  // A box of the tree toggled by the user; marks the tree when it counts (Tag 1).
  bool SetEffectChecked(EffectNode node, bool checked);
  // Select All / Disable All; marks the tree.
  void SetAllEffects(bool checked);
  // The number a click on node previews (its own, or its category's first effect's).
  int PreviewEffectNumber(EffectNode node) const;
  // The speed bar moved: its value, and EffectSpeed in the record at once.
  void SetSpeedPosition(int position);

 private:
  // What a comparison for unsaved work looks at; the tree only once it is loaded.
  struct State {
    std::vector<MediaEntry> images;
    std::vector<MediaEntry> music;
    std::optional<std::vector<int>> uncheckedEffects;
    OptionValues options;
    std::string saverName;
  };
  State Now() const;
  bool Differs(const State& kept) const;

  // Whether a list keeps a path it holds already when it is chosen again.
  enum class Duplicates { Skip, Keep };
  // Marks part when an edit changed it; the edit's answer passed on.
  bool Marking(Changed part, bool changed);
  // The chosen files appended to list (refused when a settings file cannot hold them),
  // folder := the first one's folder, the last entry selected, part marked. False when
  // nothing was chosen.
  bool AddTo(MediaList& list, Changed part, Duplicates duplicates, const std::vector<std::string>& chosen,
             std::string& folder);

  SaverContext& ctx_;
  MediaList images_;
  MediaList music_;
  EffectTree tree_;
  ChangeMarks marks_;
  OptionValues options_;
  std::optional<EffectCatalogue> catalogue_;
  std::vector<std::string> refused_;
  std::string saverName_;
  State saved_;
  State kept_;
};

}  // namespace dorix::builder

#pragma once

// The check states of the effect tree, free of any widget: the window's tree control
// mirrors this object and forwards its clicks here.
//
// Effects are checked or unchecked; a category is checked when all of its effects are,
// unchecked when none is, and partly checked otherwise. Until Load has run (Tag() == 0)
// check changes from the user are ignored, so loading neither cascades nor marks.

#include <string_view>
#include <vector>

#include "builder/project/EffectCatalogue.h"
#include "runtime/Settings.h"

namespace dorix::builder {

enum class CheckState { Unchecked, Checked, Partly };

// A node of the tree: a category (Effect == -1) or one of its effects.
struct EffectNode {
  int Category = 0;
  int Effect = -1;
  bool IsCategory() const { return Effect < 0; }
  bool operator==(const EffectNode&) const = default;
};

class EffectTree {
 public:
  // Every node unchecked, every number kMissingEffectNumber, Tag 0.
  EffectTree();

  // 0 until Load has run, 1 afterwards; ResetTag makes the next Load happen again
  // (after a project is loaded).
  int Tag() const { return tag_; }
  void ResetTag() { tag_ = 0; }

  // Reads every effect's number from the catalogue and checks exactly the effects whose
  // number lies in 0..127 and is in enabled; sets Tag to 1. Does nothing when Tag is 1.
  void Load(const EffectCatalogue& catalogue, const TransitionSet& enabled);

  int CategoryCount() const;
  int EffectCount(int category) const;
  std::string_view Caption(EffectNode node) const;
  // The effect's style number (for a category: that of its first effect).
  int Number(EffectNode node) const;
  CheckState State(EffectNode node) const;

  // The user set node's box to checked or not. For a category every effect follows.
  // Returns false (and changes nothing) while Tag is 0 or for a node out of range;
  // true when the click counts, so the caller marks the tree changed.
  bool SetChecked(EffectNode node, bool checked);
  // Select All / Disable All: every node; counts whatever Tag is.
  void SetAll(bool checked);

  // Effects numbered 0..126 in tree order (e.g. as the tags of a tree control's leaves);
  // -1 for a category or a node out of range, and {0, -1} for an index out of range.
  int EffectIndex(EffectNode node) const;
  EffectNode EffectAt(int index) const;

  // The effect a click on node previews: node itself, or the first effect of a category.
  EffectNode PreviewNode(EffectNode node) const;

  // Style numbers of the unchecked effects, in tree order (duplicates kept): the keys of
  // "Transitions" are three times these.
  std::vector<int> UncheckedNumbers() const;
  // The numbers of the checked effects that lie in 0..127 (larger ones are ignored).
  TransitionSet CheckedSet() const;

 private:
  struct Leaf {
    int number;
    bool checked;
  };
  int Index(EffectNode node) const;  // -1 when out of range or a category
  std::vector<std::vector<Leaf>> leaves_;
  int tag_ = 0;
};

}  // namespace dorix::builder

/*
 * Holds one check flag and one style number per effect, as one inner vector per category in the
 * catalogue table's order, so a node's Category and Effect index it directly. Load fills the
 * numbers and seeds the checks once, and the tag then decides whether SetChecked accepts clicks. A
 * category's state is never stored; State counts it from its leaves on each call. EffectIndex and
 * EffectAt map between nodes and a flat tree-order index, and UncheckedNumbers and CheckedSet read
 * the leaves back out.
 */
#include "builder/project/EffectTree.h"

#include <algorithm>

namespace dorix::builder {

EffectTree::EffectTree() {
  // Sizes leaves_ from the same static table that Caption reads, so every bounds check on leaves_
  // also holds for the captions.
  for (const EffectCategory& category : EffectCategories())
    leaves_.emplace_back(category.Effects.size(), Leaf{kMissingEffectNumber, false});
}

void EffectTree::Load(const EffectCatalogue& catalogue, const TransitionSet& enabled) {
  // A second Load would overwrite the user's checks with the catalogue's, so it waits until
  // ResetTag sets the tag back to 0.
  if (tag_ != 0) return;
  const auto categories = EffectCategories();
  for (size_t c = 0; c < leaves_.size(); ++c) {
    for (size_t e = 0; e < leaves_[c].size(); ++e) {
      Leaf& leaf = leaves_[c][e];
      leaf.number = catalogue.Number(categories[c].Caption, categories[c].Effects[e]);
      // A number outside 0..127, such as a negative one, stays unchecked and never reaches the
      // set.
      leaf.checked = leaf.number >= 0 && leaf.number <= 127 && enabled.test(static_cast<size_t>(leaf.number));
    }
  }
  tag_ = 1;
}

int EffectTree::CategoryCount() const {
  return static_cast<int>(leaves_.size());
}

int EffectTree::EffectCount(int category) const {
  if (category < 0 || category >= CategoryCount()) return 0;
  return static_cast<int>(leaves_[static_cast<size_t>(category)].size());
}

int EffectTree::Index(EffectNode node) const {
  if (node.Effect < 0 || node.Effect >= EffectCount(node.Category)) return -1;
  return node.Effect;
}

std::string_view EffectTree::Caption(EffectNode node) const {
  if (node.Category < 0 || node.Category >= CategoryCount()) return {};
  const EffectCategory& category = EffectCategories()[static_cast<size_t>(node.Category)];
  if (node.IsCategory()) return category.Caption;
  const int e = Index(node);
  return e < 0 ? std::string_view() : category.Effects[static_cast<size_t>(e)];
}

int EffectTree::Number(EffectNode node) const {
  // A category reads as its first effect, so {2, -1} gives the number of {2, 0}; an empty category
  // fails Index and gives kMissingEffectNumber.
  const EffectNode leaf = PreviewNode(node);
  if (Index(leaf) < 0) return kMissingEffectNumber;
  return leaves_[static_cast<size_t>(leaf.Category)][static_cast<size_t>(leaf.Effect)].number;
}

CheckState EffectTree::State(EffectNode node) const {
  if (node.Category < 0 || node.Category >= CategoryCount()) return CheckState::Unchecked;
  const auto& leaves = leaves_[static_cast<size_t>(node.Category)];
  if (!node.IsCategory()) {
    const int e = Index(node);
    return e >= 0 && leaves[static_cast<size_t>(e)].checked ? CheckState::Checked : CheckState::Unchecked;
  }
  // Counts the checked leaves. In a category of 5, 2 checked gives Partly, 0 gives Unchecked and 5
  // gives Checked; an empty category counts 0 and reads as Unchecked.
  const auto checked = std::count_if(leaves.begin(), leaves.end(), [](const Leaf& l) { return l.checked; });
  if (checked == 0) return CheckState::Unchecked;
  return checked == static_cast<long>(leaves.size()) ? CheckState::Checked : CheckState::Partly;
}

bool EffectTree::SetChecked(EffectNode node, bool checked) {
  if (tag_ == 0 || node.Category < 0 || node.Category >= CategoryCount()) return false;
  auto& leaves = leaves_[static_cast<size_t>(node.Category)];
  if (node.IsCategory()) {
    for (Leaf& leaf : leaves) leaf.checked = checked;
    return true;
  }
  const int e = Index(node);
  if (e < 0) return false;
  leaves[static_cast<size_t>(e)].checked = checked;
  return true;
}

void EffectTree::SetAll(bool checked) {
  for (auto& leaves : leaves_)
    for (Leaf& leaf : leaves) leaf.checked = checked;
}

int EffectTree::EffectIndex(EffectNode node) const {
  if (Index(node) < 0) return -1;
  int index = node.Effect;
  // Adds the sizes of all earlier categories: with categories of 10 and 12 effects, node {2, 3}
  // gives 10 + 12 + 3 = 25.
  for (int c = 0; c < node.Category; ++c) index += EffectCount(c);
  return index;
}

EffectNode EffectTree::EffectAt(int index) const {
  if (index < 0) return {};
  for (int c = 0; c < CategoryCount(); ++c) {
    if (index < EffectCount(c)) return {c, index};
    // Walks the categories in reverse of EffectIndex: index 25 becomes 15 after the first category
    // and 3 after the second, giving {2, 3}.
    index -= EffectCount(c);
  }
  // An index past the last effect gives the default node {0, -1}, the first category.
  return {};
}

EffectNode EffectTree::PreviewNode(EffectNode node) const {
  return node.IsCategory() ? EffectNode{node.Category, 0} : node;
}

std::vector<int> EffectTree::UncheckedNumbers() const {
  std::vector<int> numbers;
  for (const auto& leaves : leaves_)
    for (const Leaf& leaf : leaves)
      if (!leaf.checked) numbers.push_back(leaf.number);
  return numbers;
}

TransitionSet EffectTree::CheckedSet() const {
  TransitionSet set;
  for (const auto& leaves : leaves_)
    for (const Leaf& leaf : leaves)
      if (leaf.checked && leaf.number >= 0 && leaf.number <= 127) set.set(static_cast<size_t>(leaf.number));
  return set;
}

}  // namespace dorix::builder

/*
 * Builds a vertical navigation bar of groups. Each group adds a header and a page to one column;
 * only the open page is visible, and its stretch pushes later headers to the bottom. Every item
 * button joins one exclusive QButtonGroup, so checking one unchecks the rest. Each toggle reruns
 * FollowCurrentWithTab. An accessibility factory, installed once, presents the bar as a page-tab
 * list.
 */
#include "widgets/OutlookBar.h"

#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace dorix::widgets {

namespace {

// Marks item buttons both for the style sheet and for the accessibility factory.
constexpr char kItemRole[] = "outlook-item";

// To a screen reader the bar is a list of page tabs, as it works: one of them selected,
// each pressed to show its page, the arrow keys going from one to the next.
class AccessibleItem : public QAccessibleWidget {
 public:
  explicit AccessibleItem(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}
  QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.selectable = true;
    // Selected follows checked, which is the bar's current item.
    st.selected = Button()->isChecked();
    return st;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      Button()->click();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }
};

QAccessibleInterface* AccessibleBar(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  // Qt asks the factory with each class name up a widget's hierarchy, so items match "QToolButton"
  // together with the role, and other tool buttons fall through.
  if (className == QLatin1String("QToolButton") && widget->property("role").toString() == kItemRole)
    return new AccessibleItem(static_cast<QAbstractButton*>(widget));
  if (className == QLatin1String(OutlookBar::staticMetaObject.className()))
    return new QAccessibleWidget(widget, QAccessible::PageTabList);
  // Null lets Qt fall back to its own interfaces.
  return nullptr;
}

}  // namespace

OutlookBar::OutlookBar(QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), exclusive_(new QButtonGroup(this)) {
  setProperty("role", "outlookbar");
  setAttribute(Qt::WA_StyledBackground);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  exclusive_->setExclusive(true);
  // A function-local static installs the factory once, on the first bar built, not once per bar.
  static const bool factory = [] {
    QAccessible::installFactory(AccessibleBar);
    return true;
  }();
  (void)factory;
}

int OutlookBar::AddGroup(const QString& caption) {
  const int index = GroupCount();
  Group g;
  g.header = new QPushButton(caption, this);
  g.header->setProperty("role", "outlook-header");
  g.header->setFocusPolicy(Qt::NoFocus);
  g.page = new QWidget(this);
  g.page->setProperty("role", "outlook-page");
  g.items = new QVBoxLayout(g.page);
  g.items->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  g.page->setVisible(false);
  layout_->addWidget(g.header);
  layout_->addWidget(g.page, 1);
  connect(g.header, &QPushButton::clicked, this, [this, index] { SetOpenGroup(index); });
  groups_.push_back(g);
  // The first group added opens at once; later ones stay closed.
  if (open_ < 0) SetOpenGroup(index);
  return index;
}

int OutlookBar::AddItem(int group, const QIcon& icon, const QString& caption) {
  Group& g = groups_.at(static_cast<size_t>(group));
  const int index = static_cast<int>(g.buttons.size());
  auto* button = new QToolButton(g.page);
  button->setProperty("role", kItemRole);
  button->setIcon(icon);
  button->setText(caption);
  // Dropping '&' makes a mnemonic caption such as "&Images" read as "Images".
  button->setAccessibleName(QString(caption).remove('&'));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  button->setCheckable(true);
  // Its caption's mnemonic (Alt and the letter) clicks it from anywhere; Tab reaches the
  // current item (FollowCurrentWithTab).
  const int side = fontMetrics().height() * 2;
  button->setIconSize(QSize(side, side));
  g.items->addWidget(button, 0, Qt::AlignHCenter);
  exclusive_->addButton(button);
  g.buttons.push_back(button);
  connect(button, &QToolButton::clicked, this, [this, group, index] { emit ItemClicked(group, index); });
  // The items are one stop for Tab, the current one, as the tabs of a tab bar are; the
  // arrow keys go from item to item.
  connect(button, &QToolButton::toggled, this, [this] { FollowCurrentWithTab(); });
  // Called here too, so the first item added becomes the Tab stop before anything is checked.
  FollowCurrentWithTab();
  return index;
}

void OutlookBar::FollowCurrentWithTab() {
  const auto [group, item] = CurrentItem();
  for (size_t g = 0; g < groups_.size(); ++g) {
    const auto& buttons = groups_[g].buttons;
    for (size_t i = 0; i < buttons.size(); ++i) {
      // With nothing checked, the first item of the first group is the stop. Example: groups of 2
      // and 3 items with (1,2) checked: that button gets TabFocus, the other four NoFocus.
      const bool stop =
          group < 0 ? g == 0 && i == 0 : static_cast<int>(g) == group && static_cast<int>(i) == item;
      buttons[i]->setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus);
    }
  }
}

int OutlookBar::ItemCount(int group) const {
  return group >= 0 && group < GroupCount()
             ? static_cast<int>(groups_[static_cast<size_t>(group)].buttons.size())
             : 0;
}

void OutlookBar::SetOpenGroup(int group) {
  // Reopening the open group does nothing, so GroupOpened fires only on a real change.
  if (group < 0 || group >= GroupCount() || group == open_) return;
  for (int i = 0; i < GroupCount(); ++i) {
    const Group& g = groups_[static_cast<size_t>(i)];
    g.page->setVisible(i == group);
    g.header->setProperty("open", i == group);
    // A changed property shows only once the sheet has been applied again.
    g.header->style()->unpolish(g.header);
    g.header->style()->polish(g.header);
  }
  open_ = group;
  emit GroupOpened(group);
}

std::pair<int, int> OutlookBar::CurrentItem() const {
  for (int g = 0; g < GroupCount(); ++g) {
    const auto& buttons = groups_[static_cast<size_t>(g)].buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->isChecked()) return {g, static_cast<int>(i)};
  }
  return {-1, -1};
}

void OutlookBar::SetCurrentItem(int group, int item) {
  // A bad group gives ItemCount 0, so this one test rejects bad groups as well as bad items.
  if (item < 0 || item >= ItemCount(group)) return;
  SetOpenGroup(group);
  // The exclusive group unchecks the previous item, and the toggle moves the Tab stop; ItemClicked
  // is not emitted.
  groups_[static_cast<size_t>(group)].buttons[static_cast<size_t>(item)]->setChecked(true);
}

}  // namespace dorix::widgets

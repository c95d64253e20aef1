// The builder with the keyboard alone: every control in reach of Tab, the steps by keys
// and by their letters, the buttons' letters, and what a screen reader is told of each
// control.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <map>
#include <set>

#include "builder/WindowHarness.h"
#include "builder/window/EffectChoicePage.h"
#include "builder/window/SaverBuildPage.h"
#include "runtime/ScreenSlidePlayer.h"
#include "widgets/CheckListBox.h"

using namespace dorix;
using dorix::test::AnswerNextModal;
using dorix::test::BuilderSandbox;
using dorix::test::ShownBuilder;

namespace {

// What a control is called for the keyboard and in the tests: its object name, or, for
// a step of the bar, its caption.
QString Called(const QWidget* w) {
  if (w->property("role").toString() == "outlook-item")
    return static_cast<const QAbstractButton*>(w)->text().remove('&');
  return w->objectName();
}

// The letter Alt presses for a caption ("Pre&view": V), or 0.
QChar Mnemonic(const QString& text) {
  const QKeySequence key = QKeySequence::mnemonic(text);
  return key.isEmpty() ? QChar() : QChar(key[0].key()).toUpper();
}

}  // namespace

class BuilderKeyboardWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BuilderSandbox> box_;
  std::unique_ptr<ShownBuilder> w_;

  BuilderWindow& Form() { return *w_->form; }
  QStackedWidget* Pages() { return w_->Find<QStackedWidget>("StepPages"); }

  // The controls Tab reaches, in order, going once round the window.
  QStringList TabRound() {
    QStringList reached;
    QWidget* first = QApplication::focusWidget();
    for (int i = 0; i < 200; ++i) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &Form(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      if (!now || now == first) break;
      reached << Called(now);
    }
    return reached;
  }

 private slots:
  void init() {
    box_ = std::make_unique<BuilderSandbox>();
    w_ = std::make_unique<ShownBuilder>(box_->ctx);
    Form().AddPictureFiles(
        {QString::fromStdString(box_->Picture("a.jpg")), QString::fromStdString(box_->Picture("b.jpg"))});
  }
  void cleanup() {
    w_.reset();
    box_.reset();
  }

  // Tab reaches, on every step, the steps themselves, the small arrow buttons and every
  // other control of the page.
  void tabReachesEveryControl_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("controls");
    // Of the steps, the current one, as of a tab bar's tabs (the arrows go on from it).
    QTest::newRow("Images") << 0
                            << QStringList{"Images",
                                           "ImageList",
                                           "PictureUpArrow",
                                           "PictureDownArrow",
                                           "ThumbnailPreviewButton",
                                           "AddPicturesButton",
                                           "RemovePictureButton",
                                           "ClearPicturesButton",
                                           "NextArrow1",
                                           "PreviewButton1",
                                           "OKButton1",
                                           "CancelButton1"};
    QTest::newRow("Music") << 1
                           << QStringList{
                                  "Music",          "MusicList",         "MusicUpArrow",     "MusicDownArrow",
                                  "AddMusicButton", "RemoveMusicButton", "ClearMusicButton", "PlayButton",
                                  "StopButton",     "NextArrow2",        "PreviewButton2",   "OKButton2",
                                  "CancelButton2"};
    QTest::newRow("Effects") << 2 << QStringList{"Effects",           "StyleList",       "ExpandAllButton",
                                                 "CollapseAllButton", "SelectAllButton", "DisableAllButton",
                                                 "SpeedScrollBar",    "NextArrow3",      "PreviewButton3",
                                                 "OKButton3",         "CancelButton3"};
    // Of a group of radio buttons Tab reaches the one that is checked.
    QTest::newRow("Options") << 3
                             << QStringList{"Options",
                                            "qt_tabwidget_tabbar",
                                            "OriginalRadio|StretchRadio",
                                            "NormalizeRadio|RandomizeRadio",
                                            "XSpin",
                                            "YSpin",
                                            "FilenameCheck",
                                            "PathCheck",
                                            "ExtensionCheck",
                                            "AdditionalTextCheck",
                                            "ImageCaptionEdit",
                                            "CaptionFontButton",
                                            "NextArrow4",
                                            "PreviewButton4",
                                            "OKButton4",
                                            "CancelButton4"};
    QTest::newRow("Build") << 4
                           << QStringList{"Build", "NameEdit", "FirstStepArrow", "NextButton", "BuildButton"};
  }
  void tabReachesEveryControl() {
    QFETCH(int, step);
    QFETCH(QStringList, controls);
    Form().GoToStep(step);
    Form().setFocus();
    const QStringList reached = TabRound();
    for (const QString& control : controls) {
      bool found = false;
      for (const QString& either : control.split('|')) found = found || reached.contains(either);
      QVERIFY2(found, qPrintable(control + " is not reached: " + reached.join(' ')));
    }
  }

  // On the steps (a column), Up and Down go from step to step, each shown as it is reached.
  void arrowsGoFromStepToStep() {
    QToolButton* images = nullptr;
    for (QToolButton* item : Form().findChildren<QToolButton*>())
      if (item->text() == "&Images") images = item;
    QVERIFY(images);
    images->setFocus(Qt::TabFocusReason);
    for (const auto& [key, step] : std::vector<std::pair<Qt::Key, int>>{
             {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Up, 2}, {Qt::Key_Up, 1}}) {
      QTest::keyClick(QApplication::focusWidget(), key);
      QCOMPARE(Form().CurrentStep(), step);
      QCOMPARE(Pages()->currentIndex(), step);
      QCOMPARE(Called(QApplication::focusWidget()),
               QStringList({"Images", "Music", "Effects", "Options", "Build"})[step]);
    }
  }

  // Ctrl+Tab and Ctrl+PgDn go on to the next step, Ctrl+Shift+Tab and Ctrl+PgUp back,
  // round at the ends; the page's first control takes the focus.
  void ctrlKeysWalkTheSteps() {
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int step;
    } walk[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, 4},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 3},
    };
    for (const auto& k : walk) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &Form(), k.key,
                      k.modifiers);
      QCOMPARE(Form().CurrentStep(), k.step);
      QCOMPARE(Pages()->currentIndex(), k.step);
      QVERIFY(Pages()->currentWidget()->isAncestorOf(QApplication::focusWidget()));
    }
  }

  // Alt and a step's letter goes to it; Alt and a button's letter presses it.
  void lettersGoToStepsAndPressButtons() {
    const std::vector<std::pair<char, int>> steps{{'M', 1}, {'F', 2}, {'O', 3}, {'B', 4}, {'I', 0}};
    // A letter clicks its button as a short press does: a moment later.
    for (const auto& [letter, step] : steps) {
      QTest::keyClick(&Form(), Qt::Key(letter), Qt::AltModifier);
      QTRY_COMPARE(Form().CurrentStep(), step);
    }
    // On Images: Alt+D moves the selected picture down, Alt+U back up, Alt+R removes it.
    auto* list = w_->Find<widgets::CheckListBox>("ImageList");
    list->setCurrentRow(0);
    const QString first = list->item(0)->text();
    QTest::keyClick(&Form(), Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(list->item(1)->text(), first);
    QTest::keyClick(&Form(), Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(list->item(0)->text(), first);
    QTest::keyClick(&Form(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(list->count(), 1);
    // Alt+A opens the pictures' dialog.
    QString title;
    AnswerNextModal([&title](QWidget* w) {
      title = w->windowTitle();
      w->close();
    });
    QTest::keyClick(&Form(), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(title, QString("Open"));
    Form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form()));
    // On Build: Alt+N goes on to the author, Alt+K back.
    QTest::keyClick(&Form(), Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(Form().CurrentStep(), 4);
    QTest::keyClick(&Form(), Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(Form().BuildPage->BuildSheets->currentIndex(), int(SaverBuildPage::Author));
    QTest::keyClick(&Form(), Qt::Key_K, Qt::AltModifier);
    QTRY_COMPARE(Form().BuildPage->BuildSheets->currentIndex(), int(SaverBuildPage::Default));
    QTest::keyClick(&Form(), Qt::Key_A, Qt::AltModifier);  // the Name field's label
    QCOMPARE(QApplication::focusWidget(), Form().BuildPage->NameEdit);
  }

  // On every step (and every sheet of the Build step) each push button and each step has
  // a letter, and no letter in sight means two things: the menus', the steps', the keys
  // Alt+X and Alt+E and the page's own all differ.
  void everyLetterInSightIsOne() {
    std::map<QChar, QString> always;
    const auto claim = [](std::map<QChar, QString>& taken, QChar letter, const QString& what) {
      if (letter.isNull()) return QString();
      const auto [it, fresh] = taken.emplace(letter, what);
      return fresh ? QString() : QString("Alt+%1 is both %2 and %3").arg(letter, it->second, what);
    };
    for (QAction* menu : Form().menuBar()->actions())
      QCOMPARE(claim(always, Mnemonic(menu->text()), menu->text()), QString());
    for (QAction* action : Form().findChildren<QAction*>()) {
      const QKeySequence key = action->shortcut();
      if (!key.isEmpty() && key[0].keyboardModifiers() == Qt::AltModifier)
        QCOMPARE(claim(always, QChar(key[0].key()), action->text()), QString());
    }
    for (int step = 0; step < 5; ++step) {
      Form().GoToStep(step);
      const int sheets = step == 4 ? 3 : 1;
      for (int sheet = 0; sheet < sheets; ++sheet) {
        if (step == 4) Form().BuildPage->BuildSheets->setCurrentIndex(sheet);
        std::map<QChar, QString> taken = always;
        for (QAbstractButton* button : Form().findChildren<QAbstractButton*>()) {
          if (!button->isVisible() || button->text().isEmpty() || qobject_cast<QCheckBox*>(button) ||
              qobject_cast<QRadioButton*>(button) || button->property("role") == "outlook-header")
            continue;
          // Push buttons and steps must have one; the small tool buttons may.
          const QChar letter = Mnemonic(button->text());
          QVERIFY2(!letter.isNull() ||
                       !(qobject_cast<QPushButton*>(button) || button->property("role") == "outlook-item"),
                   qPrintable(button->text() + " has no letter"));
          QCOMPARE(claim(taken, letter, button->text()), QString());
        }
        for (QLabel* label : Form().findChildren<QLabel*>())
          if (label->isVisible() && label->buddy())
            QCOMPARE(claim(taken, Mnemonic(label->text()), label->text()), QString());
        for (QTabBar* tabs : Form().findChildren<QTabBar*>())
          if (tabs->isVisible())
            for (int t = 0; t < tabs->count(); ++t)
              QCOMPARE(claim(taken, Mnemonic(tabs->tabText(t)), tabs->tabText(t)), QString());
      }
    }
  }

  // The lists and the tree answer the keys: Delete removes, Space checks, Enter plays a
  // music entry, and walking the effects with the arrows previews each one.
  void listsAnswerTheKeys() {
    auto* images = w_->Find<widgets::CheckListBox>("ImageList");
    images->setFocus();
    images->setCurrentRow(0);
    QTest::keyClick(images, Qt::Key_Space);
    QVERIFY(!Form().Model().Images().At(0).Checked);
    QTest::keyClick(images, Qt::Key_Delete);
    QCOMPARE(Form().Model().Images().Count(), 1);

    Form().GoToStep(2);
    auto* tree = w_->Find<QTreeWidget>("StyleList");
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    ScreenSlidePlayer* preview = Form().EffectPreview();
    QVERIFY(preview);
    QTest::keyClick(tree, Qt::Key_Right);  // open the group
    QTest::keyClick(tree, Qt::Key_Down);   // its first effect
    const int first = preview->DemoEffect;
    QTest::keyClick(tree, Qt::Key_Down);
    QVERIFY(preview->DemoEffect != first);
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(tree->currentItem()->checkState(0), Qt::Unchecked);
  }

  // What a screen reader is told: every control that takes part has a role and a name.
  void everyControlHasANameForScreenReaders() {
    const std::set<QAccessible::Role> named{
        QAccessible::PushButton, QAccessible::CheckBox,   QAccessible::RadioButton,  QAccessible::ButtonMenu,
        QAccessible::List,       QAccessible::Tree,       QAccessible::EditableText, QAccessible::ComboBox,
        QAccessible::ScrollBar,  QAccessible::Slider,     QAccessible::SpinBox,      QAccessible::PageTab,
        QAccessible::Graphic,    QAccessible::ProgressBar};
    QStringList unnamed;
    int seen = 0;
    for (QWidget* w : Form().findChildren<QWidget*>()) {
      // A combo box's list is a window of its own, part of the box.
      if (w->window() != &Form()) continue;
      if (w->objectName().startsWith("qt_") || (w->inherits("QScrollBar") && w->objectName().isEmpty()))
        continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      if (!a || !named.count(a->role())) continue;
      ++seen;
      if (a->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << w->metaObject()->className() + QString(" ") + w->objectName();
    }
    QVERIFY(seen > 60);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
    // The roles a reader needs to tell the controls apart.
    const std::vector<std::pair<const char*, QAccessible::Role>> roles{
        {"ImageList", QAccessible::List},
        {"StyleList", QAccessible::Tree},
        {"ThumbnailLabel", QAccessible::Graphic},
        {"SpeedScrollBar", QAccessible::ScrollBar},
        {"PictureUpArrow", QAccessible::PushButton},
        {"NameEdit", QAccessible::EditableText},
        {"OutlookBar", QAccessible::PageTabList}};
    for (const auto& [name, role] : roles) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w_->Find<QWidget>(name));
      QVERIFY2(a && a->role() == role, name);
    }
    QCOMPARE(
        QAccessible::queryAccessibleInterface(w_->Find<QWidget>("PictureUpArrow"))->text(QAccessible::Name),
        QString("Move Up"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w_->Find<QWidget>("NextArrow1"))->text(QAccessible::Name),
             QString("Next step"));
    // The steps are page tabs, the current one selected, each pressed to show its page.
    for (QToolButton* item : Form().findChildren<QToolButton*>()) {
      if (item->property("role") != "outlook-item") continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
      QCOMPARE(a->role(), QAccessible::PageTab);
      QCOMPARE(a->state().selected, item->isChecked());
      if (a->text(QAccessible::Name) == "Music")
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QCOMPARE(Form().CurrentStep(), 1);
  }
};

QTEST_MAIN(BuilderKeyboardWindowTest)
#include "BuilderKeyboardWindowTest.moc"

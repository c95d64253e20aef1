/*
 * Drives the custom widgets through their public calls and signals. SpinEdit accepts any typed
 * text and settles it when focus leaves. ColorComboBox keeps values outside its list and opens a
 * colour dialog from its last entry. The tests also cover exclusive SpeedButton groups, check
 * signals from CheckListBox and CheckTree, OutlookBar's single open group, LinkLabel's
 * release-over-it click, the radio-pair and heading helpers, and FlatPanel's caption. Tests
 * needing real focus show a window and wait until it is active first.
 */
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

#include "widgets/CheckListBox.h"
#include "widgets/CheckTree.h"
#include "widgets/ColorComboBox.h"
#include "widgets/FlatPanel.h"
#include "widgets/FormHelpers.h"
#include "widgets/LinkLabel.h"
#include "widgets/OutlookBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpinEdit.h"

using namespace dorix::widgets;

class WidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  void spinEditTakesAnyTextAndReadsItAsANumber() {
    QWidget window;
    auto* spin = new SpinEdit(1, 5, &window);
    auto* other = new QLineEdit(&window);
    window.show();
    // Keyboard focus only moves inside an active window, and the focus changes below depend on it.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->SetValue(3);
    QLineEdit* field = spin->findChild<QLineEdit*>();
    spin->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "xy");
    // The field keeps the typed text as is, while Value() already reads it as the minimum, 1.
    QCOMPARE(field->text(), QString("xy"));
    QCOMPARE(spin->Value(), 1);
    // Leaving the field settles the text on the number it stands for.
    other->setFocus();
    QCOMPARE(field->text(), QString("1"));
    // value() is the spin box's own value, so it also agrees once the text has settled.
    QCOMPARE(spin->value(), 1);

    spin->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "9");
    // 9 is over the maximum of 5 and counts as 5.
    QCOMPARE(spin->Value(), 5);
    // The arrows step from what the text stands for.
    QTest::keyClick(spin, Qt::Key_Down);
    // Down steps from the 5 that "9" counts as, giving 4.
    QCOMPARE(spin->Value(), 4);
  }

  // Typed text taken as another value is said to the user when the field is left; a
  // value in range, or one the arrows stepped to, says nothing.
  void spinEditSaysWhenATypedValueIsOutOfRange() {
    QWidget window;
    auto* spin = new SpinEdit(1, 10, &window);
    auto* other = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy settled(spin, &SpinEdit::TypingSettled);
    // Keeps only non-empty notes. TypingSettled also fires with an empty note when the typed text
    // stood for itself.
    const auto told = [&] {
      QStringList notes;
      for (const QList<QVariant>& signal : settled)
        if (!signal.at(0).toString().isEmpty()) notes << signal.at(0).toString();
      return notes;
    };
    QLineEdit* field = spin->findChild<QLineEdit*>();
    const auto type = [&](const char* text) {
      spin->setFocus();
      field->selectAll();
      QTest::keyClicks(field, text);
    };
    type("15");
    other->setFocus();
    QCOMPARE(field->text(), QString("10"));
    QCOMPARE(told(), QStringList{"15 is more than 10, the largest value here: it counts as 10."});
    type("7");
    other->setFocus();
    // The spy has seen two signals: the "15" note and an empty one for "7".
    QCOMPARE(settled.size(), 2);  // settled, nothing to say
    type("12");
    // 12 counts as 10, and Down steps to 9, a value the arrows chose. Leaving then adds no note,
    // so the count stays 1.
    QTest::keyClick(spin, Qt::Key_Down);
    other->setFocus();
    QCOMPARE(told().size(), 1);
    type("0");
    // Return settles the typed text just as leaving the field does, producing the second note.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(told().size(), 2);
    QVERIFY(told().last().startsWith("0 is less than 1"));
  }

  void colorBoxKeepsAnyValue() {
    ColorComboBox box;
    QSignalSpy changed(&box, &ColorComboBox::ValueChanged);
    const int named = box.count();
    box.SetValue(0x0000FF);
    QCOMPARE(box.currentText(), QString("Red"));
    QCOMPARE(box.Value(), 0x0000FFu);
    // A named colour selects its existing entry and adds none.
    QCOMPARE(box.count(), named);

    // A value outside the list gets one entry of its own, which a later one replaces.
    box.SetValue(0x123456);
    QCOMPARE(box.Value(), 0x123456u);
    QCOMPARE(box.currentText(), QString("#563412"));
    // The one custom entry is reused, so a second unlisted value leaves the count at named + 1.
    QCOMPARE(box.count(), named + 1);
    box.SetValue(0x80000005);
    QCOMPARE(box.Value(), 0x80000005u);
    QCOMPARE(box.count(), named + 1);
    // The entry holding the unlisted value sits above the last one, "Custom...".
    QCOMPARE(box.itemText(box.count() - 1), QString("Custom..."));

    box.SetValue(0xFFFFFF);
    QCOMPARE(box.currentText(), QString("White"));
    // Four changes: Red, 0x123456, 0x80000005 and White. Setting White again emits nothing.
    QCOMPARE(changed.size(), 4);
    QCOMPARE(changed.last().at(0).value<uint32_t>(), 0xFFFFFFu);
    box.SetValue(0xFFFFFF);
    QCOMPARE(changed.size(), 4);  // no news
  }

  void colorBoxCustomEntryPicksAColour_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<uint>("value");
    // The dialog below is given R 0x40, G 0x30, B 0x20, which packs to 0x203040. Cancelling keeps
    // the earlier 0x008000.
    QTest::newRow("picked") << true << 0x203040u;
    QTest::newRow("cancelled") << false << 0x008000u;
  }
  void colorBoxCustomEntryPicksAColour() {
    QFETCH(bool, accept);
    ColorComboBox box;
    box.SetValue(0x008000);
    QTimer answer;
    // The dialog runs modally inside the activated handler and blocks this thread's code. A timer
    // answers it from the event loop once it is the active modal widget.
    connect(&answer, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
        dialog->setCurrentColor(QColor(0x40, 0x30, 0x20));
        if (accept)
          dialog->accept();
        else
          dialog->reject();
      }
    });
    answer.start(10);
    box.setCurrentIndex(box.count() - 1);
    // The signal is emitted by hand because setCurrentIndex alone does not emit activated.
    emit box.activated(box.count() - 1);
    QTEST(uint(box.Value()), "value");
    // After picking or cancelling, the selection moves off the "Custom..." entry.
    QVERIFY(box.currentIndex() != box.count() - 1);
  }

  void speedButtonsOfAGroupStayDownOneAtATime() {
    QWidget bar;
    auto* a = new SpeedButton(QIcon(), "a", &bar);
    auto* b = new SpeedButton(QIcon(), "b", &bar);
    auto* loose = new SpeedButton(QIcon(), "c", &bar);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    loose->SetGroupIndex(2);
    // Tab reaches it; a click leaves the focus where it was.
    QCOMPARE(a->focusPolicy(), Qt::TabFocus);
    QCOMPARE(a->toolTip(), QString("a"));
    a->click();
    loose->click();
    QVERIFY(a->isChecked() && loose->isChecked());
    b->click();
    // Within group 1 only one button stays down. The button in group 2 is not affected.
    QVERIFY(!a->isChecked() && b->isChecked() && loose->isChecked());
    // A down button in a group stays down when clicked again, unless SetAllowAllUp is on.
    b->click();  // stays down
    QVERIFY(b->isChecked());
    b->SetAllowAllUp(true);
    b->click();
    QVERIFY(!b->isChecked());
  }

  void checkListBox() {
    CheckListBox list;
    list.AddItem("one.jpg", true);
    list.AddItem("two.jpg", false);
    list.AddItem("three.jpg", true);
    QSignalSpy changed(&list, &CheckListBox::CheckChanged);
    QCOMPARE(list.CheckedCount(), 2);
    QVERIFY(list.IsChecked(0) && !list.IsChecked(1));
    list.SetChecked(1, true);
    // CheckChanged carries the row and its new state.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(changed.at(0).at(1).toBool(), true);
    // An entry's other changes (its hint, its icon) are no check.
    list.item(2)->setToolTip("three.jpg cannot be shown");
    list.item(2)->setIcon(list.style()->standardIcon(QStyle::SP_MessageBoxWarning));
    list.SetChecked(0, true);  // as it was
    // Changing the tooltip or icon, or setting a check to its current state, emits no
    // CheckChanged.
    QCOMPARE(changed.size(), 1);
    list.CheckAll(false);
    QCOMPARE(list.CheckedCount(), 0);
    // CheckAll(false) signals only the three rows that change, which brings the total to 4.
    QCOMPARE(changed.size(), 4);  // the three that were checked
    // A row number past the end reads as unchecked.
    QVERIFY(!list.IsChecked(7));
    QVERIFY(list.item(0)->flags() & Qt::ItemIsUserCheckable);
  }

  // A path longer than the list is cut in its middle, inside the list, never scrolled
  // off to the side; the tooltip holds the whole of it.
  void longEntriesAreElidedInTheMiddle() {
    CheckListBox list;
    list.resize(200, 100);
    const QString path = "/home/someone/Pictures/holidays/2024/summer/a/very/long/folder/beach-sunset.jpg";
    QListWidgetItem* item = list.AddItem(path, true);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(item->text(), path);
    QCOMPARE(item->toolTip(), path);
    QCOMPARE(list.textElideMode(), Qt::ElideMiddle);
    // The row must fit inside the viewport, and a horizontal scroll range of 0 means nothing
    // scrolls sideways.
    QVERIFY(list.visualItemRect(item).right() <= list.viewport()->width());
    QCOMPARE(list.horizontalScrollBar()->maximum(), 0);
  }

  void checkTreeGroupsFollowTheirLeaves() {
    CheckTree tree;
    QTreeWidgetItem* wipes = tree.AddGroup("Wipes");
    tree.AddLeaf(wipes, "Left", 1, true);
    tree.AddLeaf(wipes, "Right", 2, false);
    QTreeWidgetItem* fades = tree.AddGroup("Fades");
    tree.AddLeaf(fades, "Dissolve", 126, true);
    QSignalSpy changed(&tree, &CheckTree::LeafCheckChanged);

    // A group's box shows the combined state of its leaves: one of two checked gives partial, and
    // all checked gives checked.
    QCOMPARE(wipes->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(fades->checkState(0), Qt::Checked);
    QCOMPARE(tree.CheckedTags(), (std::vector<int>{1, 126}));
    // Groups have tag -1. CheckedTags lists leaf tags only, in tree order.
    QCOMPARE(CheckTree::Tag(wipes), -1);

    // Checking the group pushes the state down to each of its leaves.
    wipes->setCheckState(0, Qt::Checked);  // as a click on the group's box does
    QCOMPARE(tree.CheckedTags(), (std::vector<int>{1, 2, 126}));
    QVERIFY(changed.size() >= 1);
    tree.SetLeafChecked(126, false);
    QCOMPARE(fades->checkState(0), Qt::Unchecked);
    QCOMPARE(changed.last().at(0).toInt(), 126);
    QCOMPARE(changed.last().at(1).toBool(), false);
    tree.CheckAll(false);
    QVERIFY(tree.CheckedTags().empty());
    tree.CheckAll(true);
    QCOMPARE(tree.CheckedTags().size(), size_t(3));
  }

  void outlookBarOpensOneGroupAtATime() {
    OutlookBar bar;
    bar.resize(120, 400);
    const int steps = bar.AddGroup("Steps");
    const int tools = bar.AddGroup("Tools");
    bar.AddItem(steps, QIcon(), "Pictures");
    bar.AddItem(steps, QIcon(), "Music");
    bar.AddItem(tools, QIcon(), "Preview");
    bar.show();
    QSignalSpy opened(&bar, &OutlookBar::GroupOpened);
    QSignalSpy clicked(&bar, &OutlookBar::ItemClicked);
    QCOMPARE(bar.OpenGroup(), steps);
    QCOMPARE(bar.ItemCount(steps), 2);
    // An unknown group number has 0 items.
    QCOMPARE(bar.ItemCount(9), 0);

    // Group headers are the push buttons and items are the tool buttons, both in order of adding.
    auto headers = bar.findChildren<QPushButton*>();
    QCOMPARE(headers.size(), 2);
    headers[1]->click();
    QCOMPARE(bar.OpenGroup(), tools);
    QCOMPARE(opened.size(), 1);
    auto items = bar.findChildren<QToolButton*>();
    QCOMPARE(items.size(), 3);
    // Only the open group's items are visible: Pictures is hidden and Preview is shown.
    QVERIFY(!items[0]->isVisible() && items[2]->isVisible());
    // The headers of the groups below the open one sit at the bottom.
    bar.layout()->activate();
    QVERIFY(headers[1]->geometry().top() < bar.height() / 2);
    headers[0]->click();
    bar.layout()->activate();
    // Once Steps is open, the Tools header below it is pushed to the bottom of the bar.
    QVERIFY(headers[1]->geometry().bottom() > bar.height() * 3 / 4);

    items[1]->click();
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), steps);
    QCOMPARE(clicked.at(0).at(1).toInt(), 1);
    // Music is item 1 of Steps, so the click reports (steps, 1).
    QCOMPARE(bar.CurrentItem(), std::make_pair(steps, 1));
    bar.SetCurrentItem(tools, 0);
    QCOMPARE(bar.OpenGroup(), tools);
    QCOMPARE(bar.CurrentItem(), std::make_pair(tools, 0));
    // SetCurrentItem opens the item's group and unchecks the item that was current before.
    QVERIFY(!items[1]->isChecked());
  }

  void linkLabelClicksOnlyWhenReleasedOverIt() {
    LinkLabel link("www.example.org");
    link.resize(200, 20);
    link.show();
    QSignalSpy clicked(&link, &LinkLabel::clicked);
    QVERIFY(link.font().underline());
    QCOMPARE(link.textFormat(), Qt::PlainText);
    QTest::mouseClick(&link, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QTest::mousePress(&link, Qt::LeftButton);
    // A release at x 500 is outside the 200-pixel label, so no click. A right-button click does
    // not count either.
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(500, 10));
    QTest::mouseClick(&link, Qt::RightButton);
    QCOMPARE(clicked.size(), 1);
  }

  void formHelpers() {
    QWidget page;
    auto* original = Named(new QRadioButton("Original Size"), "OriginalRadio");
    auto* stretch = Named(new QRadioButton("Stretch"), "StretchRadio");
    QGroupBox* group = RadioPair("Image Size", original, stretch, &page);
    QCOMPARE(page.findChild<QRadioButton*>("StretchRadio"), stretch);
    QCOMPARE(group->title(), QString("Image Size"));
    QCOMPARE(group->layout()->itemAt(0)->widget(), original);
    QCOMPARE(group->layout()->itemAt(1)->widget(), stretch);
    original->setChecked(true);
    stretch->setChecked(true);
    // Both radios share the group box, so checking one unchecks the other.
    QVERIFY(!original->isChecked());  // one choice of two

    QLabel* heading = Heading("Author: ", &page);
    QVERIFY(heading->font().bold());
    QCOMPARE(heading->property("role").toString(), QString("heading"));
    QCOMPARE(heading->parent(), &page);
  }

  void flatPanelShowsItsCaption() {
    FlatPanel panel("MyShow");
    panel.setFrameShape(QFrame::NoFrame);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::yellow);
    panel.setPalette(pal);
    panel.setAutoFillBackground(true);
    panel.resize(200, 40);
    QVERIFY(panel.sizeHint().width() > panel.fontMetrics().horizontalAdvance("MyShow"));
    // A panel with no caption and the same palette and size gives the image the captioned one must
    // differ from.
    const QImage empty = [&] {
      FlatPanel blank;
      blank.setPalette(pal);
      blank.setAutoFillBackground(true);
      blank.resize(200, 40);
      return blank.grab().toImage();
    }();
    const QImage shown = panel.grab().toImage();
    QVERIFY(shown != empty);
    // At x 20 (half of 200 minus 80) near the top, the black background still shows.
    QCOMPARE(shown.pixelColor(shown.width() / 2 - 80, 2), QColor(Qt::black));
    panel.SetCaption("Other");
    QCOMPARE(panel.Caption(), QString("Other"));
  }
};

QTEST_MAIN(WidgetsTest)
#include "WidgetsTest.moc"

/*
 * Checks the application's look. The built-in sheet must equal the data file in both the source
 * and build folders. A sheet file beside the program is found whatever its letter case, and any
 * damaged or unusable one falls back to the built-in sheet. Each control shows the keyboard focus,
 * a checked row's mark differs clearly from an unchecked one, and title fonts scale the base font.
 * UseLook changes the sheet of the one application, so tests that set it clear it again before the
 * next test function runs.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

#include "support/TestSupport.h"
#include "widgets/CheckListBox.h"
#include "widgets/Look.h"
#include "widgets/SpeedButton.h"

using namespace dorix::widgets;
using dorix::test::Scratch;

class LookTest : public QObject {
  Q_OBJECT

  static QByteArray Sheet() {
    // The built-in sheet as the source tree holds it. The tests below compare against these bytes.
    return dorix::test::ReadFile(dorix::test::SourceDir() + "/data/DorixSaver.003");
  }

 private slots:
  void builtInLookIsTheShippedSkin() {
    const QByteArray sheet = Sheet();
    QVERIFY(!sheet.isEmpty());
    QCOMPARE(BuiltInStyleSheet(), QString::fromUtf8(sheet));
    // The build lays the same file beside the program.
    QCOMPARE(dorix::test::ReadFile(dorix::test::BuildDir() + "/DorixSaver.003"), sheet);
  }

  void skinBesideTheProgramIsUsed_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("as shipped") << "DorixSaver.003";
    // The lower-case row shows that the lookup ignores letter case.
    QTest::newRow("name in another case") << "dorixsaver.003";
  }
  void skinBesideTheProgramIsUsed() {
    QFETCH(QString, name);
    Scratch dir;
    const QByteArray skin = "QPushButton { color: #123456; }\n";
    dir.Write(name.toStdString(), skin);
    QCOMPARE(UseLook(dir.Path()), LookSource::Skin);
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(skin));
    QPushButton button;
    button.ensurePolished();
    // The button's text colour coming from #123456 shows the sheet actually reached the widgets,
    // not only qApp.
    QCOMPARE(button.palette().color(QPalette::ButtonText), QColor(0x12, 0x34, 0x56));
    // Under the sheet lies the flat base style.
    qApp->setStyleSheet({});
    QCOMPARE(QApplication::style()->name(), QString("fusion"));
  }

  void missingOrDamagedSkinFallsBackToTheBuiltInLook_data() {
    // A null QByteArray stands for "write no file", while QByteArray("") writes an empty one.
    // isNull tells the two apart below.
    QTest::addColumn<QByteArray>("content");  // empty: no file
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("a folder of that name") << QByteArray() << true;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("not a style sheet") << QByteArray("\x89PNG\r\n\x1A\n\0\0", 10) << false;
    QTest::newRow("cut off") << QByteArray("QPushButton { color: red;") << false;
    // 2 << 20 is 2,097,152 spaces before a valid rule, so the rule itself would pass and only the
    // size should make the file be refused.
    QTest::newRow("far too large") << QByteArray(2 << 20, ' ') + "A { }" << false;
  }
  void missingOrDamagedSkinFallsBackToTheBuiltInLook() {
    QFETCH(QByteArray, content);
    QFETCH(bool, asFolder);
    Scratch dir;
    if (asFolder)
      QVERIFY(QDir().mkpath(QString::fromStdString(dir.Path("DorixSaver.003"))));
    else if (!content.isNull())
      dir.Write("DorixSaver.003", content);
    // A different sheet is set first, so the comparison below proves UseLook replaced it rather
    // than left it.
    qApp->setStyleSheet("QLabel { color: red; }");
    QCOMPARE(UseLook(dir.Path()), LookSource::BuiltIn);
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(Sheet()));
  }

  // Under the look, the control that has the keyboard's focus shows it: each kind of
  // control the windows hold looks otherwise with the focus than without.
  void focusIsInSightOnEveryControl() {
    Scratch dir;
    // The scratch folder holds no sheet file, so this applies the built-in look.
    UseLook(dir.Path());
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* elsewhere = new QLineEdit(&window);
    column->addWidget(elsewhere);
    std::vector<std::pair<const char*, QWidget*>> controls;
    const auto add = [&](const char* what, QWidget* w) {
      column->addWidget(w);
      controls.emplace_back(what, w);
    };
    add("push button", new QPushButton("&Add"));
    auto* arrow = new SpeedButton(window.style()->standardIcon(QStyle::SP_ArrowUp), "Move Up");
    arrow->setText("Move &Up");
    add("speed button", arrow);
    auto* bar = new QWidget;
    bar->setProperty("role", "outlook-page");
    auto* item = new QToolButton(bar);
    item->setProperty("role", "outlook-item");
    item->setText("&Images");
    item->setCheckable(true);
    item->setChecked(true);
    item->setFocusPolicy(Qt::TabFocus);
    item->resize(80, 40);
    bar->setMinimumSize(90, 50);
    add("step", bar);
    // The layout holds the bar, but the entry is repointed to the tool button inside it, since
    // that is what takes the focus.
    controls.back().second = item;
    add("check box", new QCheckBox("Loop Play"));
    add("radio button", new QRadioButton("Shuffle"));
    auto* list = new CheckListBox;
    list->AddItem("/pictures/a.jpg", true);
    add("list", list);
    auto* tree = new QTreeWidget;
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"Arc Wiping"}));
    add("tree", tree);
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, "Ima&ge Options");
    tabs->addTab(new QWidget, "M&usic Options");
    add("tab bar", tabs);
    // Likewise the tab widget stays in the layout while the tab bar is what gets focus and is
    // grabbed.
    controls.back().second = tabs->tabBar();
    auto* speed = new QScrollBar(Qt::Horizontal);
    speed->setObjectName("SpeedScrollBar");
    speed->setRange(0, 4);
    speed->setFocusPolicy(Qt::StrongFocus);
    add("speed bar", speed);
    window.show();
    // The window must be active, or setFocus would not give any control the focus and hasFocus
    // would fail.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const auto& [what, control] : controls) {
      // Focus is moved to the line edit before each grab, so "without" is the control's own
      // unfocused look.
      elsewhere->setFocus(Qt::TabFocusReason);
      const QImage without = control->grab().toImage();
      control->setFocus(Qt::TabFocusReason);
      QVERIFY2(control->hasFocus(), what);
      const QImage with = control->grab().toImage();
      QVERIFY2(with != without, what);
    }
    // Clears the sheet so it does not carry into the next test function.
    qApp->setStyleSheet({});
  }

  // The check mark of the selected row of a check list stands out from its box.
  void checkMarkOfTheSelectedRowStandsOut() {
    Scratch dir;
    UseLook(dir.Path());
    CheckListBox list;
    list.resize(240, 80);
    QListWidgetItem* item = list.AddItem("/pictures/a.jpg", true);
    list.AddItem("/pictures/b.jpg", true);
    list.setCurrentRow(0);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QRect row = list.visualItemRect(item);
    // A square at the row's left edge with the row height as its side. A 20-pixel row gives a
    // 20x20 box covering the check indicator.
    const QRect box(row.left(), row.top(), row.height(), row.height());
    const QImage checked = list.viewport()->grab(box).toImage();
    item->setCheckState(Qt::Unchecked);
    const QImage unchecked = list.viewport()->grab(box).toImage();
    // The mark is what the two differ by: enough pixels, and clearly.
    int marked = 0;
    for (int y = 0; y < checked.height(); ++y)
      for (int x = 0; x < checked.width(); ++x)
        marked += std::abs(qGray(checked.pixel(x, y)) - qGray(unchecked.pixel(x, y))) > 96 ? 1 : 0;
    QVERIFY2(marked >= 8, qPrintable(QString::number(marked)));
    qApp->setStyleSheet({});
  }

  void titleFontGrowsFromTheDesktopFont() {
    QFont base("DejaVu Sans");
    base.setPointSizeF(10);
    const QFont title = TitleFont(base, 1.5);
    // 10 pt times 1.5 gives 15 pt, and a 20-pixel font gives 30 pixels, so either unit is scaled.
    QCOMPARE(title.pointSizeF(), 15.0);
    QVERIFY(title.bold());
    QFont pixels = base;
    pixels.setPixelSize(20);
    QCOMPARE(TitleFont(pixels, 1.5).pixelSize(), 30);
  }
};

QTEST_MAIN(LookTest)
#include "LookTest.moc"

/*
 * Builds the Build step's page: a stacked notebook of four sheets (name, author, readme, build
 * status) above a row of buttons, and the button logic that walks those sheets. The sheets are
 * added in the order of the Sheet enum, so their stack indices equal Default, Author, Readme and
 * Building. "Next >>" moves forward through the first two sheets and otherwise presses Build. "<<
 * Back" moves backward, and the page-change handler keeps both buttons' enabled states in line
 * with the current sheet.
 */
#include "builder/window/BuildPage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/FormHelpers.h"
#include "widgets/SpeedButton.h"

namespace dorix {

using widgets::Named;

namespace {

// The same note is made for both the name and the author sheets; it is created without a parent,
// and MakeSheet gives it one.
QLabel* Note(QWidget* parent) {
  auto* note =
      new QLabel(QStringLiteral("Note: Click \"Build\" button to create your own screen saver "
                                "installation, or click \"Next\" to input more information (Optional)."),
                 parent);
  note->setWordWrap(true);
  return note;
}

// The group stretches to fill the sheet, and the note, when given, sits under it at its own
// height. The sheet has no parent until the notebook's addWidget takes it.
QWidget* MakeSheet(QGroupBox* group, QLabel* note) {
  auto* sheet = new QWidget;
  group->setParent(sheet);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(group, 1);
  if (note) {
    note->setParent(sheet);
    column->addWidget(note);
  }
  return sheet;
}

}  // namespace

TBuildPage::TBuildPage(QWidget* parent) : QWidget(parent) {
  // Adding in this order makes the indices 0 to 3 match the Sheet enum that NextBClick, BackBClick
  // and Notebook1PageChanged compare against.
  Notebook1 = Named(new QStackedWidget(this), "Notebook1");
  Notebook1->addWidget(BuildDefaultSheet());
  Notebook1->addWidget(BuildAuthorSheet());
  Notebook1->addWidget(BuildReadmeSheet());
  Notebook1->addWidget(BuildStatusSheet());

  SpeedButton5 = Named(new widgets::TSpeedButton(style()->standardIcon(QStyle::SP_ArrowLeft),
                                                 QStringLiteral("Back (5/5)"), this),
                       "SpeedButton5");
  BackB = Named(new QPushButton(QStringLiteral("<< Back"), this), "BackB");
  // The first addWidget made Default current before currentChanged was connected, so the handler
  // never ran for it; Back is therefore disabled here by hand.
  BackB->setEnabled(false);
  NextB = Named(new QPushButton(QStringLiteral("Next >>"), this), "NextB");
  BuildB = Named(new QPushButton(QStringLiteral("Build"), this), "BuildB");

  connect(NextB, &QPushButton::clicked, this, &TBuildPage::NextBClick);
  connect(BackB, &QPushButton::clicked, this, &TBuildPage::BackBClick);
  connect(Notebook1, &QStackedWidget::currentChanged, this, &TBuildPage::Notebook1PageChanged);
  // The three fields exist only because the sheet builders above ran first; moving this loop
  // earlier would connect through unset pointers.
  for (QLineEdit* edit : {NameEdit, AuthorEdit, WebsiteEdit})
    connect(edit, &QLineEdit::returnPressed, this, &TBuildPage::NameEditKeyDown);

  auto* row = new QHBoxLayout;
  row->addWidget(SpeedButton5);
  row->addStretch(1);
  row->addWidget(BackB);
  row->addWidget(NextB);
  row->addWidget(BuildB);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->addWidget(Notebook1, 1);
  column->addLayout(row);
}

QWidget* TBuildPage::BuildDefaultSheet() {
  auto* group = new QGroupBox(QStringLiteral("Screen Saver Name"));
  NameEdit = Named(new QLineEdit(group), "NameEdit");
  auto* form = new QFormLayout(group);
  form->addRow(QStringLiteral("Name:"), NameEdit);
  return Named(MakeSheet(group, Note(nullptr)), "Default");
}

QWidget* TBuildPage::BuildAuthorSheet() {
  auto* group = new QGroupBox(QStringLiteral("Author Information"));
  AuthorEdit = Named(new QLineEdit(group), "AuthorEdit");
  WebsiteEdit = Named(new QLineEdit(QStringLiteral("http://"), group), "WebsiteEdit");
  auto* form = new QFormLayout(group);
  form->addRow(QStringLiteral("Author:"), AuthorEdit);
  form->addRow(QStringLiteral("Website:"), WebsiteEdit);
  return Named(MakeSheet(group, Note(nullptr)), "author");
}

QWidget* TBuildPage::BuildReadmeSheet() {
  auto* group = new QGroupBox(QStringLiteral("Readme Text"));
  ReadmeMemo = Named(new QPlainTextEdit(group), "ReadmeMemo");
  // In its own sheet, as a font set on the widget alone gives way to the look's polish.
  ReadmeMemo->setStyleSheet(QStringLiteral("QPlainTextEdit { font-family: Verdana; }"));
  Button6 = Named(new QPushButton(QStringLiteral("Load From File..."), group), "Button6");
  auto* column = new QVBoxLayout(group);
  column->addWidget(ReadmeMemo, 1);
  column->addWidget(Button6, 0, Qt::AlignRight);
  return Named(MakeSheet(group, nullptr), "readme");
}

QWidget* TBuildPage::BuildStatusSheet() {
  auto* group = new QGroupBox(QString::fromLatin1(kBuildingTitle));
  // The group is kept as StatusGroup so that its title can later change from kBuildingTitle to one
  // of the end-of-run titles.
  StatusGroup = Named(group, "StatusGroup");
  StatusMemo = Named(new QPlainTextEdit(group), "StatusMemo");
  StatusMemo->setReadOnly(true);
  StatusMemo->setFrameShape(QFrame::NoFrame);
  // With wrapping off, each report line stays on a single line, and the memo scrolls sideways
  // instead.
  StatusMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* column = new QVBoxLayout(group);
  column->addWidget(StatusMemo);
  return Named(MakeSheet(group, nullptr), "build");
}

void TBuildPage::ClickBuild() {
  // Going through click() runs whatever is connected to BuildB's clicked signal, and only while
  // the button is enabled, so neither Enter nor Next can start a build the button currently
  // refuses.
  if (BuildB->isEnabled()) BuildB->click();
}

void TBuildPage::NextBClick() {
  const int page = Notebook1->currentIndex();
  // From Default (0) or Author (1), Next moves one sheet on; for example, Author goes to Readme
  // (2). On Readme or Building it presses Build instead.
  if (page == Default || page == Author) {
    Notebook1->setCurrentIndex(page + 1);
  } else {
    ClickBuild();
  }
}

void TBuildPage::BackBClick() {
  const int page = Notebook1->currentIndex();
  // From Building, Back returns straight to Default and skips Readme; from any other sheet it
  // moves one back, clamped at 0.
  Notebook1->setCurrentIndex(page == Building ? Default : std::max(page - 1, 0));
}

void TBuildPage::Notebook1PageChanged() {
  const int page = Notebook1->currentIndex();
  // Back is disabled only on Default. Next is re-enabled on every sheet except Building, where it
  // keeps whatever state it already had.
  BackB->setEnabled(page != Default);
  if (page != Building) NextB->setEnabled(true);
}

void TBuildPage::NameEditKeyDown() {
  ClickBuild();
}

}  // namespace dorix

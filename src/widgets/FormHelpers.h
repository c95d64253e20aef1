#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;

namespace dorix::widgets {

// Small helpers for forms laid out in code: the settings dialog's pages and the
// builder's wizard pages.

// Gives the widget the name of its control (tests and the skin find it by that name)
// and hands it back.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A bold label that the look's style sheet knows as a heading.
QLabel* Heading(const QString& text, QWidget* parent);

// Two radio buttons side by side in a titled group: one setting with two choices,
// of which the buttons, sharing the group, allow exactly one.
QGroupBox* RadioPair(const QString& title, QRadioButton* first, QRadioButton* second, QWidget* parent);

}  // namespace dorix::widgets

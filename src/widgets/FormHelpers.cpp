/*
 * Builds parts of forms laid out in code: a bold label that the style sheet knows by role
 * "heading", and a titled group box holding two radio buttons in a row.
 */
#include "widgets/FormHelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace dorix::widgets {

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("role", "heading");
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

QGroupBox* RadioPair(const QString& title, QRadioButton* first, QRadioButton* second, QWidget* parent) {
  auto* group = new QGroupBox(title, parent);
  auto* row = new QHBoxLayout(group);
  row->addWidget(first);
  row->addWidget(second);
  row->addStretch(1);
  return group;
}

}  // namespace dorix::widgets

#include "builder/window/OptionControls.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "widgets/ColorComboBox.h"
#include "widgets/SpinEdit.h"

namespace dorix {

using builder::BindingKind;
using builder::OptionBinding;

namespace {

// The control as the kind its row binds: a control of another kind is as wrong as a
// missing one.
template <typename Control>
Control* Bound(const QWidget& page, const OptionBinding& row) {
  auto* control = qobject_cast<Control*>(OptionControl(page, row));
  if (!control)
    throw std::logic_error("the option control " + std::string(row.Control) +
                           " is not of the kind its row binds");
  return control;
}

}  // namespace

QWidget* OptionControl(const QWidget& page, const OptionBinding& row) {
  const QString name = QString::fromUtf8(row.Control.data(), static_cast<qsizetype>(row.Control.size()));
  auto* control = page.findChild<QWidget*>(name);
  if (!control)
    throw std::logic_error("the option control " + std::string(row.Control) + " is missing from its page " +
                           page.objectName().toStdString());
  return control;
}

void ShowOptionControls(const QWidget& page, builder::OptionPage which, const builder::OptionValues& o) {
  for (const OptionBinding& b : builder::OptionBindings()) {
    if (builder::PageOf(b) != which) continue;
    const std::string name(b.Control);
    switch (b.Kind) {
      case BindingKind::Check:
        Bound<QAbstractButton>(page, b)->setChecked(o.Checked(name));
        break;
      case BindingKind::Radio:
        // Only the group's chosen button is checked; the others follow by exclusion.
        if (o.Checked(name)) Bound<QAbstractButton>(page, b)->setChecked(true);
        break;
      case BindingKind::Colour:
        Bound<widgets::ColorComboBox>(page, b)->SetValue(o.Number(name));
        break;
      case BindingKind::Spin:
        Bound<widgets::SpinEdit>(page, b)->SetValue(o.Number(name));
        break;
      case BindingKind::Speed: {
        auto* bar = Bound<QScrollBar>(page, b);
        const QSignalBlocker block(bar);
        bar->setValue(o.Number(name));
        break;
      }
      case BindingKind::Text:
        Bound<QLineEdit>(page, b)->setText(QString::fromStdString(o.Text(name)));
        break;
      case BindingKind::Font:
        OptionControl(page, b);  // the sample panel, shown by its page
        break;
    }
  }
}

void CollectOptionControls(const QWidget& page, builder::OptionPage which, builder::OptionValues& o) {
  for (const OptionBinding& b : builder::OptionBindings()) {
    if (builder::PageOf(b) != which) continue;
    const std::string name(b.Control);
    switch (b.Kind) {
      case BindingKind::Check:
        o.SetChecked(name, Bound<QAbstractButton>(page, b)->isChecked());
        break;
      case BindingKind::Radio:
        // The last checked button of a group wins; with none checked the value stays.
        if (Bound<QAbstractButton>(page, b)->isChecked()) o.SetChecked(name, true);
        break;
      case BindingKind::Colour:
        o.SetNumber(name, static_cast<int32_t>(Bound<widgets::ColorComboBox>(page, b)->Value()));
        break;
      case BindingKind::Spin:
        o.SetSpinText(name, Bound<widgets::SpinEdit>(page, b)->text().toStdString());
        break;
      case BindingKind::Speed:
        o.SetNumber(name, Bound<QScrollBar>(page, b)->value());
        break;
      case BindingKind::Text:
        o.SetText(name, Bound<QLineEdit>(page, b)->text().toStdString());
        break;
      case BindingKind::Font:
        // The caption font lives in the model; the sample only shows it (a change of
        // style may give the panel another font at any time).
        break;
    }
  }
}

}  // namespace dorix

#pragma once

// The option controls of a page, bound through the option table: the model's values
// shown in them, and read back before every store. Every row of the page must find its
// control there; a row whose control is missing (a name misspelt in the table or on the
// page) throws std::logic_error instead of being passed over.

#include "builder/project/OptionBindings.h"

class QWidget;

namespace dorix {

// The control of row among page's children.
QWidget* OptionControl(const QWidget& page, const builder::OptionBinding& row);
// The rows of which, from values into page's controls, and back. The font row is the
// Options page's own (its sample panel and dialog).
void ShowOptionControls(const QWidget& page, builder::OptionPage which, const builder::OptionValues& values);
void CollectOptionControls(const QWidget& page, builder::OptionPage which, builder::OptionValues& values);

}  // namespace dorix

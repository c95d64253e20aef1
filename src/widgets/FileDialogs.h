#pragma once

class QFileDialog;

namespace dorix::widgets {

// Qt's own file dialog opens too narrow for its columns, cutting Size and Date
// Modified. Before it is shown: its list gives every column but the name the width of
// what it holds, the name takes the rest, and the dialog opens wide enough for all of
// them (within the screen). A dialog of the desktop's own is left as it is.
void FitFileDialogColumns(QFileDialog& dialog);

}  // namespace dorix::widgets

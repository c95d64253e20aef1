#pragma once

class QWidget;

namespace dorix::widgets {

// Moves a window, frame included, to the middle of the free area of its screen (the
// primary screen while it has none).
void CentreOnDesktop(QWidget* window);

}  // namespace dorix::widgets

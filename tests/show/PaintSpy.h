#pragma once

#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <vector>

namespace dorix::test {

// Records the regions a widget paints, when installed as its event filter.
class PaintSpy : public QObject {
 public:
  std::vector<QRegion> regions;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
    return false;
  }
};

}  // namespace dorix::test

// QtCore and the most used QtGui and QtWidgets headers, for the targets that link
// QtWidgets themselves (cmake/DorixQt.cmake); see QtCorePch.h for what may not be here.
#pragma once

#include "QtCorePch.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

// The Qt headers that most of our Qt sources and every test include, compiled once per
// build (cmake/DorixPch.cmake). Only headers that read no macro differing between our
// targets belong here: the compiler keeps one precompiled copy for targets that link
// different Qt modules, and refuses it where a macro it read differs. That rules out
// QtTest's headers, which read QT_GUI_LIB, QT_WIDGETS_LIB and the test's own folders
// (QT_TESTCASE_BUILDDIR); each test still includes <QtTest> itself, and QtCore, the
// bulk of it, comes from here.
#pragma once

#include <QtCore/QtCore>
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

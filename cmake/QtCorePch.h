// QtCore, compiled once per build for every target that links Qt (cmake/DorixQt.cmake):
// every test includes all of it through <QtTest>, and most Qt sources much of it.
//
// Only what reads no macro differing between our targets belongs here: GCC refuses a
// precompiled header where a macro it read differs. That rules out QtTest's headers,
// which read QT_GUI_LIB, QT_WIDGETS_LIB and the test's folders (QT_TESTCASE_BUILDDIR).
// Nor may it hold QtGui or QtWidgets: their headers redefine qApp, which in a target
// that links only QtCore would then name a class it does not link.
#pragma once

#include <QtCore/QtCore>

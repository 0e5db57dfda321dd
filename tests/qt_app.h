#pragma once
// One QApplication per test program and small helpers that drive widgets with synthetic input
// (offscreen or on the test run's X display).

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace testing_support {

// Never destroyed: at exit Qt's own statics (the font cache among them) are gone before a static
// application would be, and its destructor would touch them.
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "veldor-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline void mouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), QPointF(w.mapToGlobal(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

inline void press(QWidget& w, QPoint pos) { mouse(w, QEvent::MouseButtonPress, pos); }

inline void click(QWidget& w, QPoint pos) {
    mouse(w, QEvent::MouseButtonPress, pos);
    mouse(w, QEvent::MouseButtonRelease, pos);
}

inline void key(QWidget& w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(&w, &e);
}

// `angle` in eighths of a degree, 120 a notch; positive turns the wheel away from the user.
inline void wheel(QWidget& w, QPoint pos, int angle) {
    QWheelEvent e(QPointF(pos), QPointF(w.mapToGlobal(pos)), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// Runs the event loop until `done` holds; false when `ms` passed first.
template <class Pred> bool waitFor(Pred done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs the event loop for `ms` milliseconds.
inline void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace testing_support

// A plain window of the tests' own, on whatever platform Qt picks: prints "focused" and
// "unfocused" as it gains and loses the keyboard focus, and "key N" for each key it gets, so
// that a test can give it the focus and see where typed keys go.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRasterWindow>
#include <cstdio>

namespace {

class FocusWindow : public QRasterWindow {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan);
    }
    void focusInEvent(QFocusEvent*) override { say("focused"); }
    void focusOutEvent(QFocusEvent*) override { say("unfocused"); }
    void keyPressEvent(QKeyEvent* event) override {
        say(QByteArray("key ") + QByteArray::number(event->key()));
    }

  private:
    static void say(const QByteArray& line) {
        std::fputs(line.constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    FocusWindow window;
    window.setTitle(QStringLiteral("velnor tests: focus window"));
    window.resize(400, 300);
    window.show();
    return QGuiApplication::exec();
}

// The start-up benchmark's yardstick: a plain Qt window that paints once, then prints the
// same marker as the program and quits. With --text it also draws a line in each of the
// program's font lists, which shows what loading those fonts costs by itself.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

// As the theme lists them (sans, serif, mono), with the CJK faces under Debian's names.
const QStringList fontLists[] = {
    {"Inter", "Noto Sans CJK SC", "PingFang SC", "Microsoft YaHei", "Segoe UI", "system-ui", "sans-serif"},
    {"Noto Serif CJK SC", "Songti SC", "Georgia", "SimSun", "serif"},
    {"JetBrains Mono", "SFMono-Regular", "Cascadia Mono", "Consolas", "Courier New", "monospace"},
};

class BareWindow : public QWidget {
public:
    explicit BareWindow(bool text) : text_(text) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF5, 0xF3, 0xEE));
        if (text_) {
            int y = 24;
            for (const QStringList& families : fontLists)
                for (QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
                    QFont font;
                    font.setFamilies(families);
                    font.setPointSizeF(10.5);
                    font.setWeight(weight);
                    p.setFont(font);
                    p.drawText(16, y, QStringLiteral("今天 Today 计划 2025-03-30"));
                    y += 24;
                }
        }
        if (painted_) return;
        painted_ = true;
        QTimer::singleShot(0, [] {
            std::fputs("zenplot.first-frame\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

private:
    bool text_;
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    BareWindow window(text);
    window.resize(1440, 900);
    window.show();
    return QApplication::exec();
}

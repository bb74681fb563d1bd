#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace zp {

class MarqueeLine;

struct Quote {
    QString en;
    QString zh;
};

// The built-in quotes, read once from the program's resources.
const std::vector<Quote>& builtInQuotes();

// The first section of the Today page: one quote, picked at random when the banner is made,
// and a refresh button that moves to another one. In Chinese the Chinese line comes first and
// the English one under it; in English only the English line shows.
class QuoteBanner : public QWidget {
    Q_OBJECT
public:
    explicit QuoteBanner(QWidget* parent = nullptr);

    int index() const { return index_; }
    void setIndex(int index);
    // Another quote, never the one shown, each of the others equally likely.
    void showAnother();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();

    int index_ = 0;
    MarqueeLine* zh_;
    MarqueeLine* en_;
    QWidget* refresh_;
};

} // namespace zp

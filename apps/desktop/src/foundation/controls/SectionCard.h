#pragma once

#include <QWidget>

class QLabel;

namespace zp {

class Fade;

// The titled card that frames a section of a page: title, optional subtitle, a rule, the body.
class SectionCard : public QWidget {
    Q_OBJECT
public:
    SectionCard(const QString& title, const QString& subtitle, QWidget* child, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    bool isHovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();

    QLabel* title_;
    QLabel* subtitle_;
    QWidget* header_;
    bool hovered_ = false;
    Fade* fade_;
};

} // namespace zp

#pragma once

#include <QWidget>

namespace zp {

// A module's title over a full-width rule, heading the learning resource section.
class LearningModuleHeader : public QWidget {
    Q_OBJECT
public:
    explicit LearningModuleHeader(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

} // namespace zp

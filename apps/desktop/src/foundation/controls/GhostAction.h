#pragma once

#include <QAbstractButton>

#include <functional>

namespace zp {

// The outlined box of the page's small buttons: `lineStrong` border, corner radius 4, `sunken`
// while hovered, else `card`.
void paintOutlinedBox(QWidget* widget, bool hovered);

// The page's outlined text button; without a tap callback it is disabled.
class GhostAction : public QAbstractButton {
    Q_OBJECT
public:
    GhostAction(const QString& key, const QString& label, std::function<void()> onTap, bool compact,
                QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> onTap_;
    bool compact_;
};

} // namespace zp

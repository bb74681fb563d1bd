#pragma once

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace zp {

class ProviderContainer;

// A bottom sheet: a modal dialog with a drawn drag handle (36 × 4) above its title.
class MobileSheet : public QDialog {
    Q_OBJECT
public:
    MobileSheet(const QString& key, const QString& title, QWidget* parent);

    QLabel* titleLabel() const { return title_; }
    QVBoxLayout* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QVBoxLayout* body_;
};

// Opens the sheet through the container's dialogs; it deletes itself when it closes.
void openMobileSheet(ProviderContainer& container, QWidget* context, QDialog* sheet);

} // namespace zp

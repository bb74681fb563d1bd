#pragma once

#include <QDialog>
#include <QPalette>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The foot of an editing sheet.
struct MobileSheetFoot {
    QLabel* error;
    QPushButton* save;
    QPushButton* cancel;
};

// A bottom sheet: a modal dialog with a drawn drag handle (36 × 4) above its title, without a
// window frame, as wide as the phone window and standing on its bottom edge.
class MobileSheet : public QDialog {
    Q_OBJECT
public:
    MobileSheet(const QString& key, const QString& title, QWidget* parent);

    QLabel* titleLabel() const { return title_; }
    QVBoxLayout* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Adds the foot an editing sheet ends with: an error line, hidden while empty, then Cancel,
    // which closes the sheet, and a default Save running onSave. Keys: keyPrefix + "-error",
    // "-save" and "-cancel".
    MobileSheetFoot addSaveFoot(const QString& keyPrefix, const QString& saveText, bool flatCancel,
                                std::function<void()> onSave);

private:
    QLabel* title_;
    QVBoxLayout* body_;
};

// Shows text on an error line, or hides the line when text is empty.
void showErrorLine(QLabel* line, const QString& text);

// Keeps a phone window (a sheet, or a page shown as a window of its own) on the theme's palette
// with the background of the theme palette's role: Base for the card colour, Window for the
// paper. Being a window, it does not inherit its parent's palette, so it takes it again whenever
// the parent's changes.
void followThemePalette(QWidget* window, QPalette::ColorRole background);

// Opens the sheet through the container's dialogs; it deletes itself when it closes.
void openMobileSheet(ProviderContainer& container, QWidget* context, QDialog* sheet);

} // namespace zp

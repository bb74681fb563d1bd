#pragma once

#include "apps/desktop/src/features/today/DayLogEdits.h"
#include "core_data/stores/ProjectStore.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QProgressBar;

namespace zp {

class DialogButton;
class ProviderContainer;
class ReviewTextField;
class SectionCard;
class ShellLabel;

// The review texts of a day log, as the card writes them back.
struct ReviewValues {
    std::string learning, good, improve, controllable, uncontrollable;
    bool operator==(const ReviewValues&) const = default;
};

// The part of a review text filed to a project: trimmed, cut before the first sentence end
// ("。！？!?；;" or a line feed; an ASCII full stop is no cut), at most 40 UTF-16 units, then "…".
QString reviewExcerpt(const QString& text);

// The Review card over the selected day's log: three texts saved 700 ms after the last edit
// and when the card leaves the screen or goes; "Save to today" saves at once; "File to
// project" turns the texts into an increment of an active project.
class ReviewSection : public QWidget {
    Q_OBJECT
public:
    enum class NoticeKind { success, failure, information };

    explicit ReviewSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~ReviewSection() override;

    std::optional<QString> noticeText() const { return notice_; }
    NoticeKind noticeKind() const { return noticeKind_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class NoticeSink;

    void refresh();
    void relabel();
    ReviewValues current() const;
    void show(const ReviewValues& values);
    void saveToDay();
    void toProject();
    void setNotice(std::optional<QString> text, NoticeKind kind = NoticeKind::information);
    void setBusy(bool busy);

    ProviderContainer& container_;
    std::unique_ptr<DayLogEdits<ReviewValues>> edits_;
    std::unique_ptr<NoticeSink> sink_;
    std::optional<DayLogData> row_;
    std::string controllable_, uncontrollable_;
    std::optional<std::vector<ProjectRow>> projects_;
    bool busy_ = false;
    std::optional<QString> notice_;
    NoticeKind noticeKind_ = NoticeKind::information;

    SectionCard* card_;
    QProgressBar* loading_;
    ShellLabel* error_;
    ShellLabel* noRow_;
    QWidget* editor_;
    struct Field {
        ShellLabel* label;
        ReviewTextField* edit;
    };
    Field learning_, good_, improve_;
    DialogButton* saveToDay_;
    ShellLabel* saveCaption_;
    QWidget* noticeRow_;
    ShellLabel* noticeIcon_;
    ShellLabel* noticeLine_;
    DialogButton* toProject_;
    ShellLabel* saveError_;
};

} // namespace zp

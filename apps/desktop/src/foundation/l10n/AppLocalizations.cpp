/*
 * Builds the two string tables, Chinese and English, and the lookups that turn stored keys into
 * display names. zh() and en() each own one static table; forLanguage and l10nFor only choose
 * between them, so the references handed out stay valid until the process shuts down. The label
 * lookups answer in the language of the table they are called on, either through pick() and
 * isEnglish(), which compares the object's address with en(), or through the table's own text
 * methods. Unknown festival keys and domain codes come back as they are, while a weekday out of
 * range throws.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

#include "core_domain/Errors.h"

#include <QHash>

namespace zp {

namespace {

// Has no body of its own and only joins the bases. AppLocalizations and AboutZhL10n both inherit
// AboutL10n virtually, so the table holds a single AboutL10n, and aboutTitle() called through an
// AppLocalizations reference lands in the Chinese override. With ordinary inheritance there would
// be two copies and the call would miss it. A new area therefore needs its interface among the
// bases of AppLocalizations and a part in each of the two tables.
class AppLocalizationsZh final : public AppLocalizations,
                                 public SettingsZhL10n,
                                 public SettingsPageZhL10n,
                                 public AboutZhL10n,
                                 public CommonZhL10n,
                                 public DomainZhL10n,
                                 public TodayZhL10n,
                                 public CalendarZhL10n,
                                 public CalendarViewsZhL10n,
                                 public TimelineZhL10n,
                                 public HabitZhL10n,
                                 public DialogZhL10n,
                                 public ProjectsZhL10n,
                                 public ProjectPageZhL10n,
                                 public GoalsZhL10n,
                                 public LearningZhL10n,
                                 public LearningStudyZhL10n,
                                 public LearningPageZhL10n,
                                 public ShellZhL10n,
                                 public ControlsZhL10n,
                                 public SlotDialogsZhL10n,
                                 public ReviewZhL10n,
                                 public TodoPoolZhL10n,
                                 public DayGridZhL10n,
                                 public SnapshotsZhL10n,
                                 public SyncPageZhL10n,
                                 public AboutPageZhL10n,
                                 public SyncWebDavZhL10n,
                                 public MobileZhL10n {};

// Names the English part of each area that the Chinese table names, in the same order, which keeps
// the two lists easy to compare.
class AppLocalizationsEn final : public AppLocalizations,
                                 public SettingsEnL10n,
                                 public SettingsPageEnL10n,
                                 public AboutEnL10n,
                                 public CommonEnL10n,
                                 public DomainEnL10n,
                                 public TodayEnL10n,
                                 public CalendarEnL10n,
                                 public CalendarViewsEnL10n,
                                 public TimelineEnL10n,
                                 public HabitEnL10n,
                                 public DialogEnL10n,
                                 public ProjectsEnL10n,
                                 public ProjectPageEnL10n,
                                 public GoalsEnL10n,
                                 public LearningEnL10n,
                                 public LearningStudyEnL10n,
                                 public LearningPageEnL10n,
                                 public ShellEnL10n,
                                 public ControlsEnL10n,
                                 public SlotDialogsEnL10n,
                                 public ReviewEnL10n,
                                 public TodoPoolEnL10n,
                                 public DayGridEnL10n,
                                 public SnapshotsEnL10n,
                                 public SyncPageEnL10n,
                                 public AboutPageEnL10n,
                                 public SyncWebDavEnL10n,
                                 public MobileEnL10n {};

// Both pointers refer to string literals, so an entry owns nothing and can be copied freely.
struct FestivalNames {
    const char* zh;
    const char* en;
};

// Built on the first call and then shared. The keys are matched exactly, so a changed spelling
// here makes festivalLabel show the raw key.
const QHash<QString, FestivalNames>& festivalNames() {
    static const QHash<QString, FestivalNames> names{
        {QStringLiteral("new_year"), {"元旦", "New Year's Day"}},
        {QStringLiteral("valentines_day"), {"情人节", "Valentine's Day"}},
        {QStringLiteral("womens_day"), {"妇女节", "Women's Day"}},
        {QStringLiteral("tree_planting_day"), {"植树节", "Arbor Day"}},
        {QStringLiteral("april_fools_day"), {"愚人节", "April Fools' Day"}},
        {QStringLiteral("labour_day"), {"劳动节", "Labour Day"}},
        {QStringLiteral("youth_day"), {"青年节", "Youth Day"}},
        {QStringLiteral("childrens_day"), {"儿童节", "Children's Day"}},
        {QStringLiteral("teachers_day"), {"教师节", "Teachers' Day"}},
        {QStringLiteral("national_day"), {"国庆节", "National Day"}},
        {QStringLiteral("christmas_eve"), {"平安夜", "Christmas Eve"}},
        {QStringLiteral("christmas_day"), {"圣诞节", "Christmas Day"}},
        {QStringLiteral("spring_festival"), {"春节", "Spring Festival"}},
        {QStringLiteral("lantern_festival"), {"元宵节", "Lantern Festival"}},
        {QStringLiteral("dragon_head_day"), {"龙抬头", "Dragon Head Raising Day"}},
        {QStringLiteral("dragon_boat_festival"), {"端午节", "Dragon Boat Festival"}},
        {QStringLiteral("qixi_festival"), {"七夕节", "Qixi Festival"}},
        {QStringLiteral("ghost_festival"), {"中元节", "Ghost Festival"}},
        {QStringLiteral("mid_autumn_festival"), {"中秋节", "Mid-Autumn Festival"}},
        {QStringLiteral("double_ninth_festival"), {"重阳节", "Double Ninth Festival"}},
        {QStringLiteral("laba_festival"), {"腊八节", "Laba Festival"}},
        {QStringLiteral("xiaonian"), {"小年", "Little New Year"}},
        {QStringLiteral("chuxi"), {"除夕", "Lunar New Year's Eve"}},
        {QStringLiteral("qingming_festival"), {"清明", "Qingming Festival"}},
        {QStringLiteral("winter_solstice"), {"冬至", "Winter Solstice"}},
    };
    return names;
}

} // namespace

const AppLocalizations& AppLocalizations::zh() {
    static const AppLocalizationsZh table;
    return table;
}

// This object's address is what isEnglish() tests, so English texts must come from this one and
// not from a second AppLocalizationsEn. A constructor of the table must not call isEnglish() or
// pick(), since that would enter en() again while its static is still being initialised.
const AppLocalizations& AppLocalizations::en() {
    static const AppLocalizationsEn table;
    return table;
}

const AppLocalizations& AppLocalizations::forLanguage(AppLanguage language) {
    return language == AppLanguage::en ? en() : zh();
}

// For "qixi_festival" the Chinese table gives "七夕节" and the English one "Qixi Festival"; a key
// such as "foo" is not found and is returned as "foo".
QString AppLocalizations::festivalLabel(const QString& key) const {
    auto it = festivalNames().constFind(key);
    if (it == festivalNames().constEnd()) return key;
    // The names are plain char literals, so they have to be decoded as UTF-8 here for the Chinese
    // ones to come out right.
    return QString::fromUtf8(isEnglish() ? it->en : it->zh);
}

// The comparison is case-sensitive: "Birthday" or an empty type is labelled as an anniversary.
QString AppLocalizations::contactEventTypeLabel(const QString& type) const {
    if (type == QLatin1String("birthday")) return pick(QStringLiteral("生日"), QStringLiteral("Birthday"));
    return pick(QStringLiteral("纪念日"), QStringLiteral("Anniversary"));
}

QString AppLocalizations::projectDomainLabel(const QString& code) const {
    // Tested first, since the final return would otherwise hand back an empty label; a null
    // QString counts as empty too.
    if (code.isEmpty()) return pick(QStringLiteral("未分类"), QStringLiteral("Uncategorized"));
    if (code == QLatin1String("career")) return projectsDomainCareer();
    if (code == QLatin1String("wealth")) return projectsDomainWealth();
    if (code == QLatin1String("family")) return projectsDomainFamily();
    if (code == QLatin1String("learning")) return projectsDomainLearning();
    if (code == QLatin1String("social")) return projectsDomainSocial();
    if (code == QLatin1String("health")) return projectsDomainHealth();
    // Keeps a code without a translation visible: "travel" is shown as "travel", and so is
    // "Career", because case matters.
    return code;
}

// QDate::dayOfWeek() counts the same way, but gives 0 for an invalid date, and 0 throws here.
// Callers that may hold an invalid date must check it first.
QString weekdayNameOf(const AppLocalizations& l10n, int isoWeekday) {
    switch (isoWeekday) {
    case 1: return l10n.mon();
    case 2: return l10n.tue();
    case 3: return l10n.wed();
    case 4: return l10n.thu();
    case 5: return l10n.fri();
    case 6: return l10n.sat();
    case 7: return l10n.sun();
    default: throw InvalidArgumentError("isoWeekday", "必须在 1..7", std::to_string(isoWeekday), false);
    }
}

// The result refers to a static table and not into the preferences, so it may outlive them. It
// does not follow a later change of their language.
const AppLocalizations& l10nFor(const AppPreferences& preferences) {
    return AppLocalizations::forLanguage(preferences.language);
}

} // namespace zp
